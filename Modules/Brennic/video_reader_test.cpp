/*
 * Runs the video reader against the fake server in ConnectedLibrary and checks the bytes it hands
 * back. A test builds a clip, often with a freshly encoded stream, adds it before opening a
 * reader, reads frames and ends with Release. Expected pictures come from libavcodec, from the
 * library's own converter or from direct calls of the worker library with the arguments the reader
 * should use. Refusals, growing clips and the retry throttle are judged by results, log lines and
 * counted requests.
 */
#include "Modules/Brennic/video_reader.h"

#include <gtest/gtest.h>

extern "C" {
#include <libavutil/pixfmt.h>
}

#include "Modules/Brennic/library_binding.h"
#include "Modules/Brennic/picture_convert.h"
#include "Modules/Brennic/reader_fixture_test_support.h"
#include "Modules/Brennic/timecode.h"
#include "Modules/Brennic/worker_library.h"

namespace brennic {
namespace {

using BrennicDefinitions::CVideoBufferReaderObj;
using BrennicDefinitions::MediaInfo;
using BrennicDefinitions::VideoFrameRequest;
using testing::ClipSpec;
using testing::ConnectedLibrary;
using testing::EncodedVideo;
using testing::VideoSpec;

// One row of the codec comparison: what is encoded, how the clip's record describes it, and how
// the reader's frames line up with a plain decode. The parts are set by hand and have to agree,
// since the record alone tells the reader how to treat the stream.
struct CodecCase {
  const char* name;
  bool pal;
  VideoSpec video;
  VideoCodec codec;
  std::uint32_t record_codec;  // bits 0-3 of the video flags
  std::uint8_t kind;           // with bit 4 for 16:9
  std::uint32_t format_bit;
  bool reduced;
  bool field_records;
  int shift;     // frames the long-GOP field rule moves the picture on
  int vbi_rows;  // rows above the picture in the coded raster
};

VideoSpec Desc(const char* encoder, int w, int h, AVPixelFormat f, int num, int den, int gop,
               bool interlaced = false) {
  VideoSpec s;
  s.encoder = encoder;
  s.width = w;
  s.height = h;
  s.pixel_format = f;
  s.rate_num = num;
  s.rate_den = den;
  s.gop = gop;
  s.interlaced = interlaced;
  // With ten frames, CheckCodecs can read frame 7 and still find reference picture 8 when the
  // shift is one.
  s.frames = 10;
  return s;
}

// The buffer is exactly as large as the reader demands and starts as 0xEE, so bytes left unwritten
// show up in a comparison. NoRetry and NoAdjust stay 0, so the retry and the clip's own adjustment
// can take part.
std::vector<std::uint8_t> Read(CVideoBufferReaderObj* reader, int frame, int width, int height,
                               int format = 0, bool* ok = nullptr) {
  const std::size_t line = HostLineBytes(static_cast<HostLayout>(format), width);
  std::vector<std::uint8_t> buffer(line * height, 0xEE);
  VideoFrameRequest r{};
  r.Frame = frame;
  r.Format = format;
  r.Width = width;
  r.Height = height;
  r.Buffer = buffer.data();
  r.BufferSize = static_cast<std::uint32_t>(buffer.size());
  const bool result = reader->ReadBuffer(&r);
  if (ok != nullptr) *ok = result;
  return buffer;
}

// Reads frames of a clip in each case and compares them with libavcodec's own decode of the same
// stream after the same conversion.
void CheckCodecs(std::initializer_list<CodecCase> cases) {
  for (const CodecCase& c : cases) {
    SCOPED_TRACE(c.name);
    const EncodedVideo video = testing::EncodeVideo(c.video);
    // A fatal assertion leaves only this helper: the remaining cases are skipped, and the calling
    // test carries on after the call.
    ASSERT_EQ(video.units.size(), 10u) << "encoder " << c.video.encoder;
    testing::LibraryCounts counts;
    counts.pal = c.pal;
    ConnectedLibrary lib(counts);
    ClipSpec desc;
    desc.key = "CODEC001";
    desc.kind = c.kind;
    desc.gop_n = static_cast<std::uint8_t>(c.video.gop);
    desc.gop_m = 1;
    // With field records the ten coded units count as five frames in the record. Frame 7 below
    // passes the reader's bounds check only because a double-rate clip offers twice that number.
    desc.duration = c.field_records ? 5 : 10;
    testing::SetFormatBit(desc, c.format_bit);
    if (c.reduced) desc.format_bits[3] |= 0x100;
    testing::FakeClip clip = testing::MakeClip(desc);
    clip.transfer = testing::VideoScript(video, c.record_codec, c.field_records, c.pal);
    lib.server.AddClip(clip);

    CVideoBufferReaderObj* reader = lib.brennic()->CreateVideoReader(
        testing::ClipKey("CODEC001").low(), testing::ClipKey("CODEC001").high(), 0);
    ASSERT_NE(reader, nullptr);
    MediaInfo info{};
    reader->GetMediaInfo(&info);
    const int width = static_cast<int>(info.CodedWidth);
    // The request asks for the picture without the vertical-interval rows: 512 coded rows less 32
    // leave 480, and 608 less 32 leave 576.
    const int height = static_cast<int>(info.CodedHeight) - c.vbi_rows;
    const auto reference =
        testing::ReferenceDecode(c.codec, video, c.video.width, c.video.height, kFourCcUyvy);
    ASSERT_EQ(reference.size(), 10u);
    // Starts in sequence, then jumps ahead to 7 and back to 4, so the reader also has to find
    // frames that do not follow the last one.
    for (int frame : {0, 1, 2, 3, 7, 4}) {
      SCOPED_TRACE(frame);
      bool ok = false;
      const auto picture = Read(reader, frame, width, height, 0, &ok);
      ASSERT_TRUE(ok) << lib.rirade.Dump();
      // A long-GOP clip is expected one picture further on: frame 3 has to match reference picture
      // 4.
      const auto& want = reference[static_cast<std::size_t>(frame + c.shift)];
      // The picture below any vertical-interval rows, row by row.
      const std::size_t line = static_cast<std::size_t>(width) * 2;
      const std::size_t skip = static_cast<std::size_t>(c.vbi_rows) * c.video.width * 2;
      // A sample of rows is enough and keeps failure output short. The step is odd, so even and
      // odd rows, and with them both fields of an interlaced picture, are compared.
      for (int y = 0; y < height; y += 37) {
        ASSERT_EQ(
            0,
            std::memcmp(picture.data() + y * line,
                        want.data() + skip + static_cast<std::size_t>(y) * c.video.width * 2, line))
            << "row " << y;
      }
    }
    // Release deletes the reader and gives its streamer back while the library it came from still
    // exists.
    reader->Release();
  }
}

// Both rasters carry 32 rows above the picture, which the reader has to cut off, and a GOP of 5,
// which brings the shift of one frame. The two cases cover the 525-line and the 625-line system.
TEST(VideoReaderTest, TallMpeg2PicturesMatchLibavcodec) {
  CheckCodecs({{"MPEG-2 4:2:2, 512 lines", false,
                Desc("mpeg2video", 720, 512, AV_PIX_FMT_YUV422P, 30000, 1001, 5, true),
                VideoCodec::kMpeg2, 1, 1, 16 + 3, false, false, 1, 32},
               {"MPEG-2 4:2:2, 608 lines", true,
                Desc("mpeg2video", 720, 608, AV_PIX_FMT_YUV422P, 25, 1, 5, true),
                VideoCodec::kMpeg2, 1, 1, 48 + 2, false, false, 1, 32}});
}

// The same one-frame shift at full HD size, with no rows above the picture to cut off.
TEST(VideoReaderTest, Hd1080Mpeg2MatchesLibavcodec) {
  CheckCodecs(
      {{"MPEG-2 1080", false, Desc("mpeg2video", 1920, 1080, AV_PIX_FMT_YUV420P, 30000, 1001, 5),
        VideoCodec::kMpeg2, 1, 1, 80 + 3, false, false, 1, 0}});
}

TEST(VideoReaderTest, H264MatchesLibavcodec) {
  CheckCodecs(
      {{"H.264 720p59.94", false, Desc("libx264", 1280, 720, AV_PIX_FMT_YUV420P, 60000, 1001, 5),
        VideoCodec::kH264, 10, 10, 64 + 6, false, true, 0, 0}});
}

// Kinds 4, 5 and 6 with intra-only streams, hence no shift. The HD case has kind 0x16, which is 6
// with the 16:9 bit; that bit makes the reader take the clip's frame size instead of 720 by 576.
TEST(VideoReaderTest, DvFamilyMatchesLibavcodec) {
  CheckCodecs({{"DV25", false, Desc("dvvideo", 720, 480, AV_PIX_FMT_YUV411P, 30000, 1001, 1, true),
                VideoCodec::kDv, 4, 4, 0 + 3, false, false, 0, 0},
               {"DV50", true, Desc("dvvideo", 720, 576, AV_PIX_FMT_YUV422P, 25, 1, 1, true),
                VideoCodec::kDv, 5, 5, 32 + 2, false, false, 0, 0},
               {"DVCPRO HD", true, Desc("dvvideo", 1440, 1080, AV_PIX_FMT_YUV422P, 25, 1, 1, true),
                VideoCodec::kDv, 6, 0x16, 80 + 2, true, false, 0, 0}});
}

TEST(VideoReaderTest, RequestsRefusedBeforeAnyServerWork) {
  ConnectedLibrary lib;
  ClipSpec desc;
  desc.key = "SHORT001";
  desc.duration = 10;
  testing::SetFormatBit(desc, 3);
  lib.server.AddClip(testing::MakeClip(desc));
  CVideoBufferReaderObj* reader = lib.brennic()->CreateVideoReader(
      testing::ClipKey("SHORT001").low(), testing::ClipKey("SHORT001").high(), 0);
  ASSERT_NE(reader, nullptr);
  EXPECT_EQ(lib.brennic()->CreateVideoReader(testing::ClipKey("SHORT001").low(),
                                             testing::ClipKey("SHORT001").high(), 0),
            nullptr)
      << "the only video streamer is lent";
  // Clears what opening the reader sent, so the check for transfers sees only what the reads
  // cause.
  lib.server.ClearRequests();
  std::vector<std::uint8_t> buffer(720 * 480 * 2);
  VideoFrameRequest r{};
  r.Frame = 1;
  r.Width = 720;
  r.Height = 480;
  r.Buffer = nullptr;
  r.BufferSize = static_cast<std::uint32_t>(buffer.size());
  // Without this a refused buffer would lead to a streamer reset and a second attempt.
  r.NoRetry = 1;
  EXPECT_FALSE(reader->ReadBuffer(&r));
  r.Buffer = buffer.data();
  // One byte short of 720 * 480 * 2 = 691200.
  r.BufferSize = static_cast<std::uint32_t>(buffer.size() - 1);
  EXPECT_FALSE(reader->ReadBuffer(&r));
  // Only picture transfers are ruled out. Frame 1 of 10 is close enough to the end for the reader
  // to ask for the clip's id data again.
  EXPECT_TRUE(lib.server.Transfers().empty());
  r.Frame = -3;
  EXPECT_FALSE(reader->ReadBuffer(&r));
  EXPECT_EQ(lib.rirade.Count("Invalid frame -3 request for Clip one in VideoBufferReader."), 1);
  // Valid frames are 0 to 9, so 10 is the first one past the end. The buffer size is put right
  // again, which leaves the frame number as the only reason to refuse.
  r.Frame = 10;
  r.BufferSize = static_cast<std::uint32_t>(buffer.size());
  EXPECT_FALSE(reader->ReadBuffer(&r));
  EXPECT_EQ(lib.rirade.Count("Invalid frame requested for Clip one, requested: 10, available 10."),
            1);
  reader->Release();
}

TEST(VideoReaderTest, GrowingClipsGiveBlackInTheGapsAndFollowTheDuration) {
  ConnectedLibrary lib;
  ClipSpec desc;
  desc.key = "GROW0001";
  // Both bits, 0x40 and 0x04, have to be set before the reader loads segments and looks for gaps.
  desc.flags = 0x44;
  desc.duration = 300;
  testing::SetFormatBit(desc, 3);
  testing::FakeClip clip = testing::MakeClip(desc);
  auto tc = [](std::int64_t f) { return FramesToTimecode(f, kStandard525, false); };
  // Leaves a gap from frame 100 to 199.
  clip.marks = {{tc(0), tc(100)}, {tc(200), tc(300)}};
  // The transfer ends without sending a picture, so a true result can only come from the black
  // path.
  clip.transfer = [](const testing::TransferRequest&, testing::DataLink& link) {
    link.Send(testing::EndRecord(1));
  };
  lib.server.AddClip(clip);
  CVideoBufferReaderObj* reader = lib.brennic()->CreateVideoReader(
      testing::ClipKey("GROW0001").low(), testing::ClipKey("GROW0001").high(), 0);
  ASSERT_NE(reader, nullptr);
  bool ok = false;
  // Frame 150 lies in the gap. It is also 150 frames from the end, beyond the margin of 120 at
  // 29.97, so this read does not yet ask for a new duration.
  const auto black = Read(reader, 150, 8, 2, 0, &ok);
  EXPECT_TRUE(ok);
  EXPECT_EQ(std::vector<std::uint8_t>(black.begin(), black.begin() + 4),
            (std::vector<std::uint8_t>{0x80, 0x01, 0x80, 0x01}))
      << "the pattern 0x01800180 in the host's byte order";
  const auto yuyv = Read(reader, 150, 8, 2, 1, &ok);
  EXPECT_EQ(std::vector<std::uint8_t>(yuyv.begin(), yuyv.begin() + 4),
            (std::vector<std::uint8_t>{0x01, 0x80, 0x01, 0x80}));

  // Near the end the server is asked again; a longer clip raises the known duration. (The
  // picture itself never comes: the read gives up soon.)
  lib.rirade.SetSetting(setting::kTimeoutMediaStreamerReadData, 50);
  // Writes 400 as a little-endian word at byte 16, where the reader looks for the duration: 0x90,
  // 0x01, 0, 0.
  lib.server.UpdateClip(testing::KeyOf("GROW0001"), [](testing::FakeClip& c) {
    for (int i = 0; i < 4; ++i) c.id_data[16 + i] = static_cast<std::uint8_t>(400 >> (8 * i));
  });
  lib.server.ClearRequests();
  // Frame 250 is 50 from the end, so the duration is asked for again, and it lies in the second
  // segment, so a picture is really fetched.
  Read(reader, 250, 8, 2, 0, &ok);
  // One query even though the failed read may be retried, because the duration check runs once per
  // ReadBuffer, ahead of the attempts.
  EXPECT_EQ(lib.server.RequestsOf(0xC8, 0x4A).size(), 1u);
  MediaInfo info{};
  auto* concrete = static_cast<CVideoBufferReader*>(reader);
  // Looks at the reader's own info, which sets the limit for later frame numbers. The clip is not
  // double-rate, so the record's 400 is taken unchanged.
  EXPECT_EQ(concrete->info().DurationFrames, 400u);
  (void)info;
  reader->Release();
}

TEST(VideoReaderTest, WithoutTheWorkerLibraryRgbComesFromTheOwnConverter) {
  testing::LibraryCounts counts;
  // Keeps the reader off the worker library, so conversion and scaling both have to come from its
  // own code.
  counts.no_worker_scaling = true;
  ConnectedLibrary lib(counts);
  const EncodedVideo video =
      testing::EncodeVideo(Desc("dvvideo", 720, 480, AV_PIX_FMT_YUV411P, 30000, 1001, 1, true));
  ASSERT_EQ(video.units.size(), 10u);
  ClipSpec desc;
  desc.key = "RGBCLIP1";
  desc.kind = 4;
  desc.duration = 10;
  testing::SetFormatBit(desc, 3);
  testing::FakeClip clip = testing::MakeClip(desc);
  clip.transfer = testing::VideoScript(video, 4, false, false);
  lib.server.AddClip(clip);
  CVideoBufferReaderObj* reader = lib.brennic()->CreateVideoReader(
      testing::ClipKey("RGBCLIP1").low(), testing::ClipKey("RGBCLIP1").high(), 0);
  ASSERT_NE(reader, nullptr);
  EXPECT_FALSE(static_cast<CVideoBufferReader*>(reader)->uses_worker_library());
  bool ok = false;
  // This read serves as the reference for the two below, so they test conversion and scaling and
  // not the decoder.
  const auto uyvy = Read(reader, 2, 720, 480, 0, &ok);
  ASSERT_TRUE(ok);
  const auto bgra = Read(reader, 2, 720, 480, 3, &ok);
  ASSERT_TRUE(ok);
  std::vector<std::uint8_t> expected(720 * 480 * 4);
  // The source rows have 720 * 2 = 1440 bytes and the BGRA rows 720 * 4 = 2880; the last argument
  // asks for bottom-up rows.
  ConvertFromUyvy(uyvy.data(), 1440, 720, 480, HostLayout::kBgra, expected.data(), 2880, true);
  EXPECT_EQ(bgra, expected) << "rows bottom-up, alpha 255";
  const auto half = Read(reader, 2, 360, 240, 0, &ok);
  ASSERT_TRUE(ok);
  // Nearest-neighbour: the first pixel pair of each picture.
  EXPECT_EQ(std::vector<std::uint8_t>(half.begin(), half.begin() + 4),
            std::vector<std::uint8_t>(uyvy.begin(), uyvy.begin() + 4));
  reader->Release();
}

#ifdef MALVIC_TEST_LIBRARY_PATH

// A request by hand, for the bytes the tests set beyond Read's.
std::vector<std::uint8_t> ReadWith(CVideoBufferReaderObj* reader, VideoFrameRequest r, bool* ok) {
  // The request is taken by value, so the buffer fields set here do not reach the caller's copy.
  // The prefill is 0xEE, as in Read.
  const std::size_t line = HostLineBytes(static_cast<HostLayout>(r.Format), r.Width);
  std::vector<std::uint8_t> buffer(line * r.Height, 0xEE);
  r.Buffer = buffer.data();
  r.BufferSize = static_cast<std::uint32_t>(buffer.size());
  *ok = reader->ReadBuffer(&r);
  return buffer;
}

// Switches the clip's adjustment off, so a test that wants it has to set NoAdjust back to 0.
VideoFrameRequest Request(int frame, int width, int height, int format) {
  VideoFrameRequest r{};
  r.NoAdjust = 1;
  r.Frame = frame;
  r.Format = format;
  r.Width = width;
  r.Height = height;
  return r;
}

TEST(VideoReaderTest, TheWorkerLibraryConvertsScalesAndAdjusts) {
  testing::ProcessRirade();
  // Declared before the library that keeps a pointer to it, so it is destroyed after it.
  LibraryBinding binding(MALVIC_TEST_LIBRARY_PATH);
  const WorkerLibrary malvic(&binding);
  ASSERT_TRUE(malvic.available());
  testing::LibraryCounts counts;
  counts.malvic_binding = &binding;
  ConnectedLibrary lib(counts);
  const EncodedVideo video =
      testing::EncodeVideo(Desc("dvvideo", 720, 480, AV_PIX_FMT_YUV411P, 30000, 1001, 1, true));
  ASSERT_EQ(video.units.size(), 10u);
  ClipSpec desc;
  desc.key = "MALVIC01";
  desc.kind = 4;
  desc.duration = 10;
  testing::SetFormatBit(desc, 3);
  testing::FakeClip clip = testing::MakeClip(desc);
  // The reader takes brightness from byte 24 of the record as a signed value, here +30.
  clip.id_data[24] = 30;   // brightness
  clip.id_data[27] = 180;  // hue, big-endian on the wire: no change
  clip.transfer = testing::VideoScript(video, 4, false, false);
  lib.server.AddClip(clip);
  CVideoBufferReaderObj* reader = lib.brennic()->CreateVideoReader(
      testing::ClipKey("MALVIC01").low(), testing::ClipKey("MALVIC01").high(), 0);
  ASSERT_NE(reader, nullptr);
  EXPECT_TRUE(static_cast<CVideoBufferReader*>(reader)->uses_worker_library());

  bool ok = false;
  // The unadjusted picture at its own size is the input for each expected result below.
  const auto uyvy = ReadWith(reader, Request(2, 720, 480, 0), &ok);
  ASSERT_TRUE(ok);

  // The clip's adjustment runs on every picture that does not refuse it.
  VideoFrameRequest adjust = Request(2, 720, 480, 0);
  adjust.NoAdjust = 0;
  const auto adjusted = ReadWith(reader, adjust, &ok);
  ASSERT_TRUE(ok);
  std::vector<std::uint8_t> want = uyvy;
  PictureAdjustment brighter;
  brighter.brightness = 30;
  ASSERT_TRUE(malvic.AdjustColor({want.data(), 720, 480, 1440, 0}, brighter));
  // Guards against a pass by accident: if the adjustment changed nothing, the comparison with the
  // expected picture would prove little.
  EXPECT_NE(adjusted, uyvy);
  EXPECT_EQ(adjusted, want);

  // RGB through the worker library's conversion, bottom-up.
  const auto bgra = ReadWith(reader, Request(2, 720, 480, 3), &ok);
  ASSERT_TRUE(ok);
  // The same prefill as in ReadWith, so a byte that the conversion leaves alone compares equal on
  // both sides.
  std::vector<std::uint8_t> expected(bgra.size(), 0xEE);
  ASSERT_TRUE(
      malvic.ConvertFromUyvy(uyvy.data(), 720, 480, {expected.data(), 720, 480, 2880, 3}, false));
  EXPECT_EQ(bgra, expected);

  // A size change scales the first field with the worker library, not nearest-neighbour.
  const auto scaled = ReadWith(reader, Request(2, 360, 240, 0), &ok);
  ASSERT_TRUE(ok);
  std::vector<std::uint8_t> model(scaled.size(), 0xEE);
  // The source has 1440 bytes a row and the half-size result 720. The three flags match what the
  // reader passes for an interlaced clip on an ordinary video streamer.
  ASSERT_TRUE(malvic.Scale({const_cast<std::uint8_t*>(uyvy.data()), 720, 480, 1440, 0},
                           {model.data(), 360, 240, 720, 0}, false, false, false));
  EXPECT_EQ(scaled, model);
  reader->Release();
}

TEST(VideoReaderTest, FixedHdSizesScaleOnTheWorkerPool) {
  testing::ProcessRirade();
  LibraryBinding binding(MALVIC_TEST_LIBRARY_PATH);
  const WorkerLibrary malvic(&binding);
  ASSERT_TRUE(malvic.available());
  testing::LibraryCounts counts;
  counts.pal = true;
  counts.malvic_binding = &binding;
  ConnectedLibrary lib(counts);
  VideoSpec hd = Desc("dvvideo", 1440, 1080, AV_PIX_FMT_YUV422P, 25, 1, 1, true);
  // Two frames are enough here: the reads below all ask for frame 1, the last one.
  hd.frames = 2;
  const EncodedVideo video = testing::EncodeVideo(hd);
  ASSERT_EQ(video.units.size(), 2u);
  ClipSpec desc;
  desc.key = "FIXEDHD1";
  // Kind 6 with the 16:9 bit, so the reader works at the HD frame size.
  desc.kind = 0x16;
  desc.duration = 2;
  testing::SetFormatBit(desc, 80 + 2);
  desc.format_bits[3] |= 0x100;
  testing::FakeClip clip = testing::MakeClip(desc);
  clip.transfer = testing::VideoScript(video, 6, false, true);
  lib.server.AddClip(clip);
  CVideoBufferReaderObj* reader = lib.brennic()->CreateVideoReader(
      testing::ClipKey("FIXEDHD1").low(), testing::ClipKey("FIXEDHD1").high(), 0);
  ASSERT_NE(reader, nullptr);
  auto* concrete = static_cast<CVideoBufferReader*>(reader);
  bool ok = false;
  // Read at the coded size, this picture is the source for both expected results.
  const auto coded = ReadWith(reader, Request(1, 1440, 1080, 0), &ok);
  ASSERT_TRUE(ok);
  // A read that needs no fixed-size scaling must not start the workers; the same check after the
  // next read has to find them.
  EXPECT_FALSE(concrete->has_fixed_hd_workers());

  const auto wide = ReadWith(reader, Request(1, 1920, 1080, 0), &ok);
  ASSERT_TRUE(ok);
  EXPECT_TRUE(concrete->has_fixed_hd_workers());
  std::vector<std::uint8_t> want(wide.size(), 0xEE);
  // A second scaler with the same binding gives the expected picture independently of the reader's
  // own.
  FixedHdScaler scaler(&binding, true);
  ASSERT_TRUE(scaler.Run({const_cast<std::uint8_t*>(coded.data()), 1440, 1080, 2880, 0},
                         {want.data(), 1920, 1080, 3840, 0}, false, false));
  EXPECT_EQ(wide, want);

  // 1088 lines are no fixed-HD size: the general scale of the first field.
  const auto taller = ReadWith(reader, Request(1, 1920, 1088, 0), &ok);
  ASSERT_TRUE(ok);
  std::vector<std::uint8_t> general(taller.size(), 0xEE);
  ASSERT_TRUE(malvic.Scale({const_cast<std::uint8_t*>(coded.data()), 1440, 1080, 2880, 0},
                           {general.data(), 1920, 1088, 3840, 0}, false, false, false));
  EXPECT_EQ(taller, general);
  reader->Release();
}

#endif  // MALVIC_TEST_LIBRARY_PATH

TEST(VideoReaderTest, TheCodecPlugInDecodesTheDvClipsThatNeedIt) {
  LibraryBinding binding(TOVARIL_TEST_LIBRARY_PATH);
  void* plug_in = binding.CallEntry();
  ASSERT_NE(plug_in, nullptr);
  const EncodedVideo video =
      testing::EncodeVideo(Desc("dvvideo", 720, 480, AV_PIX_FMT_YUV411P, 30000, 1001, 1, true));
  ASSERT_EQ(video.units.size(), 10u);
  for (bool with_plug_in : {true, false}) {
    SCOPED_TRACE(with_plug_in);
    testing::LibraryCounts counts;
    counts.codec_interface = with_plug_in ? plug_in : nullptr;
    ConnectedLibrary lib(counts);
    // The option is on in both rounds, so the plug-in pointer is the only difference between
    // success and failure.
    lib.rirade.SetBool(bool_option::kCodecPlugInDecoding, true);
    ClipSpec desc;
    desc.key = "PLUGIN01";
    // Kind 6 without the 16:9 bit, so the reader decodes at 720 by 480, the size of the encoded
    // stream.
    desc.kind = 6;
    desc.duration = 10;
    testing::SetFormatBit(desc, 3);
    testing::FakeClip clip = testing::MakeClip(desc);
    clip.id_data[11] = 100;  // a data rate above 60
    clip.transfer = testing::VideoScript(video, 6, false, false);
    lib.server.AddClip(clip);
    CVideoBufferReaderObj* reader = lib.brennic()->CreateVideoReader(
        testing::ClipKey("PLUGIN01").low(), testing::ClipKey("PLUGIN01").high(), 0);
    ASSERT_NE(reader, nullptr);
    VideoFrameRequest r{};
    std::vector<std::uint8_t> buffer(720 * 480 * 2, 0);
    r.Frame = 1;
    r.Width = 720;
    r.Height = 480;
    r.Buffer = buffer.data();
    r.BufferSize = static_cast<std::uint32_t>(buffer.size());
    // The round without the plug-in is meant to fail; this ends it after one attempt with the
    // short timeout.
    r.NoRetry = 1;
    EXPECT_EQ(reader->ReadBuffer(&r), with_plug_in);
    if (with_plug_in) {
      // The buffer started as zeros, so this byte shows that a picture was written and not just
      // success reported.
      EXPECT_EQ(buffer[1000], 0x42);
    }
    reader->Release();
  }
}

// Walks the whole schedule with a made-up clock. Short tries fall at 4001, 8002, 12003 and 16004
// ms, the long one at 76005, and a short one is due again at 80006.
TEST(RecoveryThrottleTest, ShortAndLongTries) {
  RecoveryThrottle t(0);
  EXPECT_TRUE(t.TryDue(0)) << "the first recovery is at once";
  // These two calls stand in for what Recover does around a reset that did not help.
  t.set_allowed(false);
  t.Tried(0);
  std::int64_t now = 0;
  int short_tries = 0;
  for (int i = 0; i < 4; ++i) {
    // One millisecond too early: the wait has to be at least 4001 ms. A refused try is not
    // counted, so asking early costs nothing.
    EXPECT_FALSE(t.TryDue(now + 4000));
    now += 4001;
    EXPECT_TRUE(t.TryDue(now));
    t.Tried(now);
    ++short_tries;
  }
  EXPECT_FALSE(t.TryDue(now + 4001)) << "after four short tries only a long one";
  // The long wait has the same kind of edge, with 60001 ms as the first time allowed.
  EXPECT_FALSE(t.TryDue(now + 60000));
  now += 60001;
  EXPECT_TRUE(t.TryDue(now));
  t.Tried(now);
  EXPECT_TRUE(t.TryDue(now + 4001)) << "a long try allows short ones again";
  t.Succeeded();
  EXPECT_TRUE(t.allowed());
}

}  // namespace
}  // namespace brennic
