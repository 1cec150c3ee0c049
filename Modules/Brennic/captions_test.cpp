/*
 * Checks the caption code byte by byte on packets and by round trips on waveforms and whole
 * blocks. Most inputs are made with the code's own BuildCdp and RenderLine21, so the fixed byte
 * values are what catch an error shared by writer and reader. Several tests keep one CaptionState
 * across calls, and there the order of the calls is part of what is tested.
 */
#include "Modules/Brennic/captions.h"

#include <gtest/gtest.h>

#include <cstring>

#include "Modules/Brennic/rirade_test_support.h"

namespace brennic {
namespace {

std::vector<std::uint8_t> Bytes(const std::uint8_t* p, std::size_t n) { return {p, p + n}; }

TEST(CaptionsTest, TranslationOfAFieldOnePair) {
  CaptionState state;
  std::uint8_t packet[kCdpPacketBytes] = {};
  const std::uint8_t pair[2] = {0x94, 0x2F};
  BuildCdp(state, 0, pair, packet);
  EXPECT_EQ(Bytes(packet + 18, 9),
            (std::vector<std::uint8_t>{0xFF, 0x03, 0x22, 0xFE, 0x8B, 0xFF, 0xFE, 0x00, 0x00}));
  // Six of the nine triplets remain filler.
  for (int t = 3; t < 9; ++t) {
    EXPECT_EQ(Bytes(packet + 18 + 3 * t, 3), (std::vector<std::uint8_t>{0xFA, 0x00, 0x00}));
  }
  EXPECT_EQ(packet[15], 0xFC);
  EXPECT_EQ(packet[45], 0x74);
  // 0x61 + 0x01 + 0x2B is 0x8D.
  EXPECT_EQ(packet[49], 0x8D);
  std::uint8_t sum = 0;
  for (int i = 6; i <= 48; ++i) sum = static_cast<std::uint8_t>(sum + packet[i]);
  EXPECT_EQ(sum, 0) << "the cdp checksum";
  EXPECT_EQ(state.packet_sequence, 1u);
  EXPECT_EQ(state.cdp_sequence, 1u);

  // A control code then text: the text opens a window and leaves the pen pending for field 2.
  const std::uint8_t control[2] = {0x91, 0x20};
  // The control pair sends nothing and leaves the sequence at 1, so the text packet takes 1 and
  // the field 1 packet below takes 2, whose header bits are those of 0x83.
  const std::uint8_t text[2] = {0xC1, 0xC2};
  BuildCdp(state, 0, control, packet);
  EXPECT_EQ(state.last_pair_class, 4u);
  BuildCdp(state, 0, text, packet);
  EXPECT_EQ(packet[18], 0xFF);
  // The window toggle starts out true, which selects this form of the window packet.
  EXPECT_EQ(packet[20], 0x2D);
  EXPECT_TRUE(state.pending_pen);
  // The pair passed for field 1 reaches only the leading triplet; the translated part uses the
  // saved 0xC1 0xC2.
  BuildCdp(state, 1, pair, packet);
  EXPECT_EQ(packet[19], (0x83 & 0xC0) | 0x05);
  EXPECT_EQ(packet[26], 0x41) << "the saved pair, parity stripped";
  EXPECT_FALSE(state.pending_pen);
}

TEST(CaptionsTest, ParseFollowsTheFrameRateCode) {
  struct Case {
    std::uint8_t code;
    bool ok;
    std::size_t triplets;
  };
  const Case cases[] = {{0, false, 0}, {1, true, 3}, {3, false, 0}, {4, true, 2},
                        {6, false, 0}, {7, true, 1}, {8, true, 1},  {9, false, 0}};
  CaptionState state;
  std::uint8_t packet[64] = {};
  const std::uint8_t pair[2] = {0xC1, 0x80};
  BuildCdp(state, 0, pair, packet);
  for (const Case& c : cases) {
    // Only the high half of the byte changes the outcome. The checksum is now stale, which
    // ParseCdp does not look at.
    packet[9] = static_cast<std::uint8_t>((c.code << 4) | 0x0F);
    std::vector<CcTriplet> t;
    EXPECT_EQ(ParseCdp(packet, sizeof(packet), &t), c.ok) << int(c.code);
    EXPECT_EQ(t.size(), c.triplets) << int(c.code);
    if (c.ok) {
      EXPECT_TRUE(t[0].valid);
      // Further triplets come from the translated part of the packet, so only the first is
      // compared with the pair.
      EXPECT_EQ(t[0].data[0], 0xC1);
    }
  }
  std::vector<CcTriplet> t;
  // Starting one byte in, the line begins with 0xFF where 0x00 is required.
  EXPECT_FALSE(ParseCdp(packet + 1, 40, &t)) << "no ancillary data flag";
}

TEST(CaptionsTest, Line21RoundTripsRepairParity) {
  testing::RecordingRirade rirade;
  const Services services = testing::TestServices(rirade);
  std::uint8_t line[kLine21Samples];
  for (std::uint8_t a : {0x94, 0xC1, 0x41, 0xA0}) {
    // All four second bytes have an odd number of ones, so only the first byte can cause a parity
    // message.
    for (std::uint8_t b : {0x2F, 0xC2, 0x80, 0x7F}) {
      const std::uint8_t pair[2] = {a, b};
      RenderLine21(pair, line);
      std::uint8_t x = 0, y = 0;
      ASSERT_TRUE(DecodeLine21(line, &x, &y, &services));
      // Bit 7 of what comes back is odd parity of the seven data bits.
      EXPECT_EQ(x & 0x7F, a & 0x7F);
      EXPECT_EQ(y & 0x7F, b & 0x7F);
      int ones = 0;
      for (int i = 0; i < 8; ++i) ones += (x >> i) & 1;
      EXPECT_EQ(ones % 2, 1);
    }
  }
  // Two of the four first bytes are even, each met by four second bytes: 2 * 4 = 8.
  EXPECT_EQ(rirade.Count("[Parity error1]"), 8) << "0x41 and 0xA0 carry even parity";
  EXPECT_EQ(rirade.Count("[Parity error2]"), 0);
  // Flattens the run-in and leaves the data bits, so the refusal comes from the run-in check,
  // which logs nothing.
  std::memset(line, 16, 200);
  std::uint8_t x = 0, y = 0;
  const int before = static_cast<int>(rirade.Lines().size());
  EXPECT_FALSE(DecodeLine21(line, &x, &y, &services)) << "no clock run-in";
  EXPECT_EQ(static_cast<int>(rirade.Lines().size()), before);
  const std::uint8_t pair[2] = {0xC1, 0xC2};
  RenderLine21(pair, line);
  // 245 is 191 plus two cells of 27. The run-in remains intact, so decoding gets as far as the
  // start bit and reports it.
  std::memset(line + 245, 16, 27);  // the start bit
  EXPECT_FALSE(DecodeLine21(line, &x, &y, &services));
  EXPECT_EQ(rirade.Count("[start bit not set]"), 1);
}

TEST(CaptionsTest, BlocksConvertBetweenLineWidths) {
  CaptionState state;
  std::vector<std::uint8_t> vanc(8 + 2 * 1920, 0);
  vanc[0] = 2;
  vanc[1] = 2;
  vanc[2] = 9;
  vanc[3] = 138;
  const std::uint8_t f1[2] = {0xC1, 0xC2};
  const std::uint8_t f2[2] = {0x94, 0x2F};
  BuildCdp(state, 0, f1, vanc.data() + 8);
  BuildCdp(state, 1, f2, vanc.data() + 8 + 1920);
  EXPECT_TRUE(HasFieldOneCaptions(vanc.data(), vanc.size(), 1920));
  std::uint8_t pair[2];
  ASSERT_TRUE(FindCaptionPair(vanc.data(), vanc.size(), 1920, 1, pair));
  EXPECT_EQ(pair[0], 0x94);
  // The block needs 8 + 2 * 1920 = 3848 bytes for its two entries, so 100 is refused before a
  // packet is read.
  EXPECT_FALSE(FindCaptionPair(vanc.data(), 100, 1920, 0, pair)) << "lines past the block";

  std::vector<std::uint8_t> line21;
  ASSERT_TRUE(VancToLine21(vanc.data(), vanc.size(), 1920, &line21, nullptr));
  // 8 + 2 * 720, whatever the width of the input lines.
  EXPECT_EQ(line21.size(), 1448u);
  EXPECT_EQ(line21[1], 2);
  EXPECT_EQ(line21[2], 21);
  EXPECT_EQ(line21[3], 149);
  std::vector<std::uint8_t> back;
  ASSERT_TRUE(Line21ToVanc(state, line21.data(), line21.size(), 1440, &back, nullptr));
  EXPECT_EQ(back.size(), 8u + 2 * 1440);
  ASSERT_TRUE(FindCaptionPair(back.data(), back.size(), 1440, 0, pair));
  // The pair survives the trip through the waveform although the packet around it is new and
  // carries a later sequence number.
  EXPECT_EQ(pair[0], 0xC1);
  EXPECT_EQ(pair[1], 0xC2);

  std::vector<std::uint8_t> hd720;
  ASSERT_TRUE(VancToVanc(state, vanc.data(), vanc.size(), 1920, 1280, &hd720));
  EXPECT_EQ(hd720[1], 1) << "1280-wide lines carry field 1 only";
  EXPECT_EQ(hd720[2], 9);
  // A capacity of two lines needs 1448 bytes.
  EXPECT_FALSE(Line21ToVanc(state, line21.data(), 100, 1920, &back, nullptr)) << "short input";

  std::vector<std::uint8_t> blank(2576);
  // The buffer is 8 bytes larger than needed; the answer is the size used, not the capacity.
  EXPECT_EQ(BuildBlankVanc(state, blank.data(), static_cast<std::uint32_t>(blank.size())), 2568u);
  EXPECT_EQ(Bytes(blank.data(), 4), (std::vector<std::uint8_t>{2, 1, 9, 20}));
  EXPECT_EQ(blank[8 + 15], 0xFD);
}

}  // namespace
}  // namespace brennic
