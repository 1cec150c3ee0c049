/*
 * Tests header checking, sizing and field access on encoded headers, then runs WriteSilence on a
 * ring kept in memory. TestRing fills its blocks and headers with known non-zero bytes, so the
 * tests can tell what the writer cleared, set or left alone. The expected sizes and sample counts
 * are worked out by hand from the layouts.
 */
#include "Modules/Brennic/stream_header.h"

#include <gtest/gtest.h>

#include <vector>

#include "Modules/Brennic/ostrel_encoder_test_support.h"
#include "Modules/Brennic/standards.h"

namespace brennic {
namespace {

using testing::OstrelHeader;

const std::uint8_t* U8(const std::string& s) {
  return reinterpret_cast<const std::uint8_t*>(s.data());
}

TEST(StreamHeaderTest, CheckersTakeOnlyTheirOwnSoundHeaders) {
  struct Case {
    const char* name;
    std::string header;
    bool valid60;
    bool valid72;
  };
  std::string seventh = OstrelHeader(0, 0).Encode();
  seventh[6] = 'X';  // "OSTRELX": the signature is compared up to its zero byte
  std::string anything_in_17 = OstrelHeader(1, 0).Encode();
  // Offset 68 is dword 17. It is changed after encoding, and the sum over dwords 0 to 16 does not
  // notice.
  anything_in_17.replace(68, 4, "\x12\x34\x56\x78");
  std::string v2 = OstrelHeader(1, 0).Set32(8, 2).Encode();
  // A version 1 header that gives its size as 60 suits neither checker: the first refuses the
  // version, the second the size.
  const Case cases[] = {
      {"version 0", OstrelHeader(0, 0).Encode(), true, false},
      {"version 1", OstrelHeader(1, 1).Encode(), false, true},
      {"sum 1", OstrelHeader(0, 0).Encode(true), false, false},
      {"version 1 in 60 bytes", OstrelHeader(0, 0).Set32(8, 1).Encode(), false, false},
      {"seventh byte", seventh, false, false},
      {"dword 17 is free", anything_in_17, false, true},
      {"version 2", v2, false, false},
      {"negative version", OstrelHeader(0, 0).Set32(8, 0xFFFFFFFF).Encode(), true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Both checkers run on every case, so the shorter headers are padded to the larger size.
    std::string padded = c.header;
    padded.resize(72, '\0');
    EXPECT_EQ(IsValidHeader60(U8(padded)), c.valid60);
    EXPECT_EQ(IsValidHeader72(U8(padded)), c.valid72);
  }
}

TEST(StreamHeaderTest, SizeOnAConnectionFollowsTheVersionElseThePreviousHeader) {
  const std::string v0 = OstrelHeader(0, 0).Encode();
  const std::string v1 = OstrelHeader(1, 0).Encode();
  const std::string v5 = OstrelHeader(1, 0).Set32(8, 5).Encode();
  EXPECT_EQ(HeaderSizeFor(U8(v0), kHeaderSizeV1), kHeaderSizeV0);
  EXPECT_EQ(HeaderSizeFor(U8(v1), kHeaderSizeV0), kHeaderSizeV1);
  // Version 5 names no layout, so the same bytes are sized once as 60 and once as 72, by the
  // previous header alone.
  EXPECT_EQ(HeaderSizeFor(U8(v5), kHeaderSizeV0), kHeaderSizeV0);
  EXPECT_EQ(HeaderSizeFor(U8(v5), kHeaderSizeV1), kHeaderSizeV1);
}

TEST(StreamHeaderTest, ViewsReadBothLayoutsAndAddPayloadsIn64Bits) {
  testing::VideoRecordSpec video;
  video.version = 0;
  video.start_field = 4;
  video.field_count = 2;
  video.codec = 10;
  video.picture_type = 3;
  video.ancillary2 = "ab";
  video.ancillary3 = "cde";
  video.picture = "pictur";
  const std::string v0 = testing::VideoRecord(video);
  HeaderView h0(U8(v0), kHeaderSizeV0);
  EXPECT_EQ(h0.start_field_v0(), 4u);
  EXPECT_EQ(h0.field_count_v0(), 2u);
  EXPECT_EQ(h0.picture_codec(), 10u);
  EXPECT_EQ(h0.picture_type(), 3u);
  // 6 picture bytes plus 2 and 3 ancillary bytes.
  EXPECT_EQ(h0.PayloadSize(), 11u);

  video.version = 1;
  const std::string v1 = testing::VideoRecord(video);
  HeaderView h1(U8(v1), kHeaderSizeV1);
  // A duration of 24024 ticks selects 12012 ticks a field, and dividing the start by that gives
  // back field 4.
  EXPECT_EQ(h1.start_ticks() / VideoFieldTicks(false, h1.duration_ticks()), 4u);
  EXPECT_EQ(h1.duration_ticks(), 24024u);
  EXPECT_EQ(h1.video_part2() + h1.video_part3(), 5u);
  EXPECT_EQ(h1.PayloadSize(), 11u);

  // Offsets 44, 52 and 60 are the three video parts of version 1. Their sum, 2 * 0xFFFFFFFF + 2,
  // would be 0 in 32 bits.
  const std::string huge =
      OstrelHeader(1, 0).Set32(44, 0xFFFFFFFF).Set32(52, 0xFFFFFFFF).Set32(60, 2).Encode();
  EXPECT_EQ(HeaderView(U8(huge), kHeaderSizeV1).PayloadSize(), 0x200000000ull)
      << "no 32-bit wrap to a small size";

  const std::string info = testing::ClipInfoRecord(1, std::string(10, 'x'), std::string(4, 'y'));
  // 10 + 4, so the second part is counted as well.
  EXPECT_EQ(HeaderView(U8(info), kHeaderSizeV1).PayloadSize(), 14u);
  testing::AudioRecordSpec audio_spec;
  audio_spec.version = 0;
  audio_spec.bits = 24;
  audio_spec.channels = 3;
  audio_spec.bytes_per_channel = 9;
  const std::string audio = testing::AudioRecord(audio_spec);
  HeaderView ha(U8(audio), kHeaderSizeV0);
  EXPECT_EQ(ha.bits_per_sample(), 24u);
  // 9 bytes for each of the 3 channels in the mask.
  EXPECT_EQ(ha.PayloadSize(), 27u);
}

TEST(StreamHeaderTest, FieldTicks) {
  EXPECT_EQ(VideoFieldTicks(true, 12012), 14400u);
  EXPECT_EQ(VideoFieldTicks(false, 12012), 12012u);
  EXPECT_EQ(VideoFieldTicks(false, 24024), 12012u);
  EXPECT_EQ(VideoFieldTicks(false, 36036), 12000u);
  EXPECT_EQ(AudioFieldTicks(false), 12012u);
  EXPECT_EQ(AudioFieldTicks(true), 14400u);
}

// A ring of plain slots whose claims always succeed, for the silence writer alone.
class TestRing final : public SilenceRing {
 public:
  // Each slot points into its own block, so blocks_ must not be resized while the ring is in use.
  // The fill values 0xAA and 0x5A mark bytes the writer has not touched.
  TestRing(std::size_t slots, std::int32_t data_kind, std::uint32_t capacity)
      : slots_(slots),
        data_kind_(data_kind),
        blocks_(slots, std::vector<std::uint8_t>(capacity, 0xAA)) {
    for (std::size_t i = 0; i < slots; ++i) {
      slots_[i].data = blocks_[i].data();
      slots_[i].capacity = capacity;
      slots_[i].header.fill(0x5A);
    }
  }
  std::int32_t DataKind() const override { return data_kind_; }
  StreamBuffer& SlotAt(std::size_t index) override { return slots_[index]; }
  // Wraps to slot 0 after the last slot and never reports a stop, so a test needs more slots than
  // pieces if it wants to look at each piece afterwards.
  bool ClaimNextSlot(std::size_t& index) override {
    ++claims;
    index = (index + 1) % slots_.size();
    return true;
  }
  int claims = 0;
  std::vector<StreamBuffer> slots_;

 private:
  std::int32_t data_kind_;
  std::vector<std::vector<std::uint8_t>> blocks_;
};

TEST(StreamHeaderTest, SilencePiecesEndOnUnitBoundaries) {
  struct Case {
    std::int32_t standard;
    std::vector<std::pair<std::int32_t, std::uint32_t>> pieces;  // start, fields
    std::vector<std::uint32_t> samples;
  };
  // In the 525-line case, 25 fields from 7 end at 32, but the last piece runs on to 40. Its first
  // piece has 3 * 8008 / 10 = 2402 samples, rounded down. The 625-line request ends on a boundary
  // at 12, with 960 samples a field.
  const Case cases[] = {
      {kStandard525, {{7, 3}, {10, 10}, {20, 10}, {30, 10}}, {2402, 8008, 8008, 8008}},
      {kStandard625, {{7, 1}, {8, 2}, {10, 2}}, {960, 1920, 1920}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.standard);
    TestRing ring(8, 36, 64);
    std::size_t slot = 0;
    const std::int32_t count = c.standard == kStandard525 ? 25 : 5;
    WriteSilence(ring, ClipId::FromText("CLIP0001"), 16, 2, slot, 7, count, false, c.standard);
    // One claim follows each piece, so the index has moved from 0 by the number of pieces.
    ASSERT_EQ(slot, c.pieces.size());
    for (std::size_t i = 0; i < c.pieces.size(); ++i) {
      const StreamBuffer& s = ring.slots_[i];
      EXPECT_EQ(s.field_number, c.pieces[i].first);
      EXPECT_EQ(s.field_count, c.pieces[i].second);
      EXPECT_EQ(s.samples_per_channel, c.samples[i]);
      EXPECT_EQ(s.sample_rate, 48000u);
      EXPECT_EQ(s.record_type, static_cast<std::int32_t>(kRecordAudio));
      EXPECT_EQ(s.is_50hz, c.standard == kStandard625);
      EXPECT_EQ(s.clip_id, ClipId::FromText("CLIP0001"));
      // The 0x5A bytes left in the header are part of the sum, so this holds only if the writer
      // adds up the header as it finally stands.
      EXPECT_TRUE(IsValidHeader72(s.header.data()));
      EXPECT_EQ(s.data[0], 0);
      EXPECT_EQ(s.data[63], 0) << "the whole block is cleared";
      // The first 525-line piece would need 2402 * 2 * 2 = 9608 bytes, so the size is cut to the
      // 64 bytes of the block.
      EXPECT_LE(s.payload_size, s.capacity);
    }
  }
}

TEST(StreamHeaderTest, SilenceHeaderFieldsAndKeepSlot) {
  TestRing ring(4, 36, 16);
  std::size_t slot = 2;
  // Fields 0 to 3 make two pieces of 2, both written to slot 2; the second starts at field 2 and
  // replaces the first.
  WriteSilence(ring, ClipId{}, 24, 2, slot, 0, 4, true, kStandard625);
  EXPECT_EQ(slot, 2u);
  EXPECT_EQ(ring.claims, 0);
  const StreamBuffer& s = ring.slots_[2];
  EXPECT_EQ(s.field_number, 2) << "the slot holds the last piece";
  HeaderView h(s.header.data(), kHeaderSizeV1);
  EXPECT_EQ(h.channel_mask(), 3u);
  // 2 fields of 960 samples at 3 bytes each.
  EXPECT_EQ(h.bytes_per_channel(), 5760u);
  EXPECT_EQ(h.version(), 1);
  EXPECT_EQ(ReadLe32(s.header.data() + 20), 0x5A5A5A5Au) << "other dwords keep what they held";

  TestRing video_only(4, 34, 16);
  slot = 0;
  // Data kind 34 and, below, a count of 0 both return before a slot is written or claimed.
  WriteSilence(video_only, ClipId{}, 16, 2, slot, 0, 4, false, kStandard525);
  EXPECT_EQ(video_only.claims, 0);
  WriteSilence(ring, ClipId{}, 16, 2, slot, 0, 0, false, kStandard525);
  EXPECT_EQ(ring.claims, 0);
}

}  // namespace
}  // namespace brennic
