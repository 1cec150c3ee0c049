#include "Modules/Brennic/audio_reader.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "Modules/Brennic/reader_fixture_test_support.h"

namespace brennic {
namespace {

using BrennicDefinitions::AudioSampleRequest;
using BrennicDefinitions::CAudioBufferReaderObj;
using testing::ClipKey;
using testing::ClipSpec;
using testing::ConnectedLibrary;
using testing::DataLink;
using testing::TransferRequest;

// The sample of channel `c` at clip sample `s`, as the PCM script writes it (16 bits).
std::int16_t Pattern(std::int64_t s, int c) { return static_cast<std::int16_t>(s * 3 + c * 1000); }

// PCM units of 10 fields (8008 samples) for the requested fields, 16 or 24 bits a sample.
testing::TransferScript PcmScript(int bits, int channels) {
  return [bits, channels](const TransferRequest& r, DataLink& link) {
    std::string out;
    const int bytes = bits / 8;
    for (std::uint32_t field = r.first / 10 * 10; field < r.first + r.count; field += 10) {
      testing::AudioRecordSpec a;
      a.start_field = field - r.first;
      a.field_count = 10;
      a.bits = static_cast<std::uint32_t>(bits);
      a.channels = static_cast<std::uint32_t>(channels);
      a.bytes_per_channel = 8008u * bytes;
      a.payload.resize(static_cast<std::size_t>(a.bytes_per_channel) * channels);
      for (int c = 0; c < channels; ++c) {
        for (int i = 0; i < 8008; ++i) {
          const std::int64_t s = static_cast<std::int64_t>(field) / 10 * 8008 + i;
          const std::int32_t v = static_cast<std::int32_t>(Pattern(s, c)) << (bits - 16);
          for (int k = 0; k < bytes; ++k) {
            a.payload[static_cast<std::size_t>(c) * a.bytes_per_channel + i * bytes + k] =
                static_cast<char>(v >> (8 * k));
          }
        }
      }
      out += testing::AudioRecord(a);
    }
    link.Send(out + testing::EndRecord(1));
  };
}

CAudioBufferReaderObj* OpenAudio(ConnectedLibrary& lib, const char* key, int bits, int channels,
                                 std::uint32_t frames = 300) {
  ClipSpec desc;
  desc.key = key;
  desc.audio_channels = static_cast<std::uint8_t>(channels);
  desc.audio_bits = static_cast<std::uint8_t>(bits);
  desc.duration = frames;
  testing::SetFormatBit(desc, 3);
  testing::FakeClip clip = testing::MakeClip(desc);
  clip.transfer = PcmScript(bits, channels);
  lib.server.AddClip(clip);
  return lib.brennic()->CreateAudioReader(ClipKey(key).low(), ClipKey(key).high());
}

TEST(AudioReaderTest, PcmReadsInPiecesAcrossUnits) {
  ConnectedLibrary lib;
  CAudioBufferReaderObj* reader = OpenAudio(lib, "AUDIO016", 16, 2);
  ASSERT_NE(reader, nullptr);
  EXPECT_EQ(lib.brennic()->CreateAudioReader(ClipKey("AUDIO016").low(), ClipKey("AUDIO016").high()),
            nullptr)
      << "no idle audio streamer left";
  std::vector<std::int16_t> samples(20000 * 2, 0x5555);
  AudioSampleRequest r{};
  r.Buffer = samples.data();
  r.Offset = 5000;
  r.Count = 20000;
  ASSERT_TRUE(reader->ReadSamples(&r)) << lib.rirade.Dump();
  for (int i = 0; i < 20000; i += 997) {
    EXPECT_EQ(samples[2 * i], Pattern(5000 + i, 0)) << i;
    EXPECT_EQ(samples[2 * i + 1], Pattern(5000 + i, 1)) << i;
  }
  std::vector<std::int16_t> stereo(10, 0);
  r.Buffer = stereo.data();
  r.Count = 5;
  r.Mode = 2;
  ASSERT_TRUE(reader->ReadSamples(&r));
  EXPECT_EQ(stereo[8], Pattern(5004, 0));
  reader->Release();
}

TEST(AudioReaderTest, WideSamplesTakeFourBytes) {
  ConnectedLibrary lib;
  CAudioBufferReaderObj* reader = OpenAudio(lib, "AUDIO024", 24, 8);
  ASSERT_NE(reader, nullptr);
  std::vector<std::int32_t> samples(100 * 8, 0);
  AudioSampleRequest r{};
  r.Buffer = samples.data();
  r.Offset = 8000;  // across the unit boundary at 8008
  r.Count = 100;
  ASSERT_TRUE(reader->ReadSamples(&r));
  for (int i = 0; i < 100; i += 9) {
    for (int c = 0; c < 8; ++c) {
      EXPECT_EQ(samples[static_cast<std::size_t>(i) * 8 + c],
                static_cast<std::int32_t>(Pattern(8000 + i, c)) << 16)
          << i << " " << c;
    }
  }
  reader->Release();
}

TEST(AudioReaderTest, BadRequestsAndTheEndOfTheClip) {
  ConnectedLibrary lib;
  CAudioBufferReaderObj* reader = OpenAudio(lib, "AUDIOEND", 16, 2, 25);
  ASSERT_NE(reader, nullptr);
  BrennicDefinitions::MediaInfo info{};
  reader->GetMediaInfo(&info);
  const std::int64_t available = static_cast<std::int64_t>(info.AudioSamples);
  AudioSampleRequest r{};
  std::int16_t buffer[4];
  r.Buffer = buffer;
  r.Offset = -1;
  r.Count = 1;
  EXPECT_FALSE(reader->ReadSamples(&r));
  EXPECT_EQ(lib.rirade.Count("Invalid sample request for Clip one, offset: -1, samples: 1"), 1);
  r.Offset = available;
  r.Count = 0;
  lib.server.ClearRequests();
  EXPECT_TRUE(reader->ReadSamples(&r));
  EXPECT_EQ(lib.server.RequestsOf(0xC8, 0x4A).size(), 1u) << "FixDuration still asks";
  r.Count = 1;
  EXPECT_FALSE(reader->ReadSamples(&r));
  EXPECT_EQ(lib.rirade.Count(Format("Invalid sample request for Clip one, requested: %lld, "
                                    "available: %lld",
                                    static_cast<long long>(available + 1),
                                    static_cast<long long>(available))),
            1);
  reader->Release();
}

TEST(AudioReaderTest, SharingOnlyWithAnOpenVideoReader) {
  ConnectedLibrary lib;
  ClipSpec desc;
  desc.key = "SHARE001";
  testing::SetFormatBit(desc, 3);
  lib.server.AddClip(testing::MakeClip(desc));
  auto* video =
      lib.brennic()->CreateVideoReader(ClipKey("SHARE001").low(), ClipKey("SHARE001").high(), 0);
  ASSERT_NE(video, nullptr);
  auto* shared = static_cast<CAudioBufferReader*>(lib.brennic()->CreateAudioReaderEx(
      ClipKey("SHARE001").low(), ClipKey("SHARE001").high(), video));
  ASSERT_NE(shared, nullptr);
  EXPECT_EQ(shared->streamer(), static_cast<CVideoBufferReader*>(video)->Streamer());
  const std::uint32_t block[8] = {0, 0, 0, 0, 0, 0, 0x12345678, 0};
  auto* own = static_cast<CAudioBufferReader*>(lib.brennic()->CreateAudioReaderEx(
      ClipKey("SHARE001").low(), ClipKey("SHARE001").high(), block));
  ASSERT_NE(own, nullptr) << "any other block takes an idle audio streamer";
  EXPECT_EQ(own->streamer(), lib.manager.AudioStreamers()[0]);
  own->Release();
  shared->Release();
  video->Release();
  EXPECT_NE(lib.manager.AcquireAudioStreamer(), nullptr) << "the audio streamer came back";
}

TEST(AudioReaderTest, QueryRangeQueuesATransfer) {
  ConnectedLibrary lib;
  CAudioBufferReaderObj* reader = OpenAudio(lib, "RANGE001", 24, 2);
  ASSERT_NE(reader, nullptr);
  BrennicDefinitions::AudioRangeRequest range{};
  range.FieldOffset = 20;
  range.FieldCount = 30;
  range.Restart = 1;
  EXPECT_TRUE(reader->QueryRange(&range));
  ASSERT_TRUE(lib.server.WaitFor([&] { return !lib.server.Transfers().empty(); }));
  EXPECT_EQ(lib.server.Transfers()[0].first, 20u);
  EXPECT_EQ(lib.server.Transfers()[0].count, 30u);
  EXPECT_EQ(lib.server.Transfers()[0].flags, 0x80 + 36);
  reader->Release();
}

TEST(AudioReaderTest, MpegTracksDecodeThroughTheCompressedPath) {
  testing::LibraryCounts counts;
  counts.pal = true;
  ConnectedLibrary lib(counts);
  lib.rirade.SetSetting(setting::kMediaConverterHandleUnsupportedAudio, 2);
  const testing::EncodedAudio mp2 = testing::EncodeMp2(2, 1152 * 60);
  ASSERT_FALSE(mp2.frames.empty());
  ClipSpec desc;
  desc.key = "MPEGAUD1";
  desc.audio_channels = 2;
  desc.duration = 25;
  desc.audio_mask = 1;
  testing::SetFormatBit(desc, 32 + 2);
  testing::FakeClip clip = testing::MakeClip(desc);
  clip.fields[23] = std::string("\x01", 1) + std::string(31, '\0');  // track 0 is compressed
  // Unit k (2 fields, 1920 samples) carries the frames that start in it.
  clip.transfer = [mp2](const TransferRequest& r, DataLink& link) {
    // The clip information first: the streamer counts 50 Hz ticks from then on.
    std::string out = testing::ClipInfoRecord(1, testing::ClipInfoPayload("MPEGAUD1", true, true));
    for (std::uint32_t field = r.first / 2 * 2; field < r.first + r.count; field += 2) {
      const std::int64_t unit = field / 2;
      std::string frames;
      for (std::size_t f = 0; f < mp2.frames.size(); ++f) {
        const std::int64_t start = static_cast<std::int64_t>(f) * 1152;
        if (start >= unit * 1920 && start < (unit + 1) * 1920) frames += mp2.frames[f];
      }
      testing::AudioRecordSpec a;
      a.version = 1;
      a.is_50hz = true;
      a.start_field = field - r.first;
      a.field_count = 2;
      a.bits = 16;
      a.channels = 1;
      a.bytes_per_channel = static_cast<std::uint32_t>(frames.size());
      a.payload = frames.empty() ? std::string(4, '\0') : frames;
      if (frames.empty()) a.bytes_per_channel = 4;
      out += testing::AudioRecord(a);
    }
    link.Send(out + testing::EndRecord(1));
  };
  lib.server.AddClip(clip);
  CAudioBufferReaderObj* reader =
      lib.brennic()->CreateAudioReader(ClipKey("MPEGAUD1").low(), ClipKey("MPEGAUD1").high());
  ASSERT_NE(reader, nullptr);
  std::vector<std::int16_t> samples(2 * 4000, 0);
  AudioSampleRequest r{};
  r.Buffer = samples.data();
  r.Offset = 6000;
  r.Count = 4000;
  ASSERT_TRUE(reader->ReadSamples(&r)) << lib.rirade.Dump();
  int worst = 0;
  for (int i = 0; i < 4000 * 2; ++i) {
    worst =
        std::max(worst, std::abs(samples[i] - mp2.decoded[static_cast<std::size_t>(6000 * 2 + i)]));
  }
  EXPECT_LE(worst, 8) << "the same samples as libavcodec's own decode";
  reader->Release();
}

}  // namespace
}  // namespace brennic
