/*
 * Checks the header parser, the sample width conversion and the decoder against fixed byte
 * patterns and a freshly encoded layer II stream. The first two tests need no codec; the last
 * compares the decoder's output byte for byte with reference samples from the test support code.
 */
#include "Modules/Brennic/audio_decoding.h"

#include <gtest/gtest.h>

#include <cstring>

#include "Modules/Brennic/test_media_test_support.h"

namespace brennic {
namespace {

TEST(MpegAudioHeaderTest, Table) {
  struct Case {
    std::uint8_t bytes[4];
    bool ok;
    int layer, rate, bitrate, channels, length;
  };
  // The third byte holds both indexes: 0xE4 is bitrate index 14 and rate index 1, so 384 kbit/s at
  // 48 kHz for layer II. Each rejected case changes one field of the first, valid header.
  const Case cases[] = {
      {{0xFF, 0xFD, 0xE4, 0x00}, true, 2, 48000, 384, 2, 1152},  // MPEG-1 layer II 384 kbit/s
      {{0xFF, 0xFF, 0x94, 0xC0}, true, 1, 48000, 288, 1, 4 * (288 * 12000 / 48000)},
      {{0xFF, 0xF5, 0x84, 0x00}, true, 2, 24000, 64, 2, 64 * 144000 / 24000},  // ID 0: 13818-3
      {{0xFF, 0xF9, 0xE4, 0x00}, false, 0, 0, 0, 0, 0},                        // layer code 0
      {{0xFF, 0xFD, 0xEC, 0x00}, false, 0, 0, 0, 0, 0},                        // rate index 3
      {{0xFE, 0xFD, 0xE4, 0x00}, false, 0, 0, 0, 0, 0},                        // no sync
  };
  for (const Case& c : cases) {
    MpegAudioFrame f;
    EXPECT_EQ(ParseMpegAudioHeader(&f, c.bytes, 4), c.ok);
    // After a rejection the frame keeps its defaults, so there is nothing more to compare.
    if (!c.ok) continue;
    EXPECT_EQ(f.layer, c.layer);
    EXPECT_EQ(f.sample_rate, c.rate);
    EXPECT_EQ(f.bitrate, c.bitrate);
    EXPECT_EQ(f.channels, c.channels);
    EXPECT_EQ(f.frame_length, c.length);
  }
  MpegAudioFrame f;
  // The bytes are those of a valid header, so only the length can cause the refusal.
  EXPECT_FALSE(ParseMpegAudioHeader(&f, cases[0].bytes, 3));
}

TEST(SampleWidthTest, ConversionsAndPackedSamples) {
  const std::uint8_t s24[6] = {0x11, 0x22, 0x33, 0xAA, 0xBB, 0xCC};
  std::uint8_t out[8] = {};
  ASSERT_TRUE(ConvertSampleWidth(out, 16, s24, 24, 2));
  EXPECT_EQ(std::vector<std::uint8_t>(out, out + 4),
            (std::vector<std::uint8_t>{0x22, 0x33, 0xBB, 0xCC}))
      << "the upper two bytes stay";
  // Two 20-bit samples in five bytes, low nibble first: 0x12345 and 0xABCDE.
  const std::uint8_t s20[5] = {0x45, 0x23, 0xE1, 0xCD, 0xAB};
  ASSERT_TRUE(ConvertSampleWidth(out, 24, s20, 20, 2));
  EXPECT_EQ(std::vector<std::uint8_t>(out, out + 6),
            (std::vector<std::uint8_t>{0x50, 0x34, 0x12, 0xE0, 0xCD, 0xAB}));
  EXPECT_FALSE(ConvertSampleWidth(out, 24, s20, 20, 1)) << "an odd count of 20-bit samples";
  // 20 bits are accepted as a source but not as a destination.
  EXPECT_FALSE(ConvertSampleWidth(out, 20, s24, 24, 2));
  EXPECT_EQ(ExtractPackedSample(s20, 1, 20), static_cast<std::int32_t>(0xABCDE000u));
  // Bytes AA BB CC form 0xCCBBAA, moved up by 8 to fill the 32 bits.
  EXPECT_EQ(ExtractPackedSample(s24, 1, 24), static_cast<std::int32_t>(0xCCBBAA00u));
}

TEST(MpegAudioDecoderTest, DecodesWhatLibavcodecDecodes) {
  const testing::EncodedAudio mp2 = testing::EncodeMp2(2, 1152 * 8);
  ASSERT_GE(mp2.frames.size(), 8u);
  std::string stream;
  // Joined without separators, so Decode has to find each frame boundary from the header's length.
  for (const auto& f : mp2.frames) stream += f;
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(stream.data());
  MpegAudioDecoder decoder;
  ASSERT_TRUE(decoder.Open(bytes, stream.size(), ClipId::FromText("K"), true));
  EXPECT_EQ(decoder.SampleRate(), 48000);
  EXPECT_EQ(decoder.Channels(), 2);
  EXPECT_TRUE(decoder.SameKey(ClipId::FromText("K")));
  // Eight frames of 1152 samples, two channels of two bytes each: 36864 bytes.
  std::vector<std::uint8_t> out(1152 * 8 * 4);
  std::size_t size = out.size();
  ASSERT_TRUE(decoder.Decode(out.data(), &size, bytes, stream.size()));
  // Must hold before the comparison below, which reads `size` bytes from both buffers.
  ASSERT_EQ(size, mp2.decoded.size() * 2);
  EXPECT_EQ(std::memcmp(out.data(), mp2.decoded.data(), size), 0);
  size = 0;
  EXPECT_FALSE(decoder.Decode(nullptr, &size, bytes, stream.size()));
}

}  // namespace
}  // namespace brennic
