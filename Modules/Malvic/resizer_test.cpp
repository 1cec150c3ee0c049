#include "Modules/Malvic/resizer.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "Modules/Malvic/malvic_test_support.h"
#include "Modules/Malvic/old_resizer.h"

namespace malvic {
namespace {

using MalvicDefinitions::DspTapRecord;
using MalvicDefinitions::MalvicFilterSettings;
using testing::Guarded;
using testing::TestLibrary;

// One request over two guarded buffers.
struct Request {
  Request(std::uint32_t format, std::uint32_t sw, std::uint32_t sh, std::uint32_t dw,
          std::uint32_t dh, std::uint32_t src_stride = 0, std::uint32_t dst_stride = 0)
      : src(std::size_t{sh} * (src_stride ? src_stride : sw * PixelSize(format))),
        dst(std::size_t{dh} * (dst_stride ? dst_stride : dw * PixelSize(format))) {
    src.Pattern(sw + sh);
    dst.Fill(0x77);
    r.Format = format;
    r.SrcWidth = sw;
    r.SrcHeight = sh;
    r.SrcStride = src_stride ? src_stride : sw * PixelSize(format);
    r.SrcBuffer = src.data();
    r.DstWidth = dw;
    r.DstHeight = dh;
    r.DstStride = dst_stride ? dst_stride : dw * PixelSize(format);
    r.DstBuffer = dst.data();
  }
  std::uint8_t* SrcLine(std::size_t y) { return src.data() + y * r.SrcStride; }
  std::uint8_t* DstLine(std::size_t y) { return dst.data() + y * r.DstStride; }
  bool LineEquals(std::size_t dst_line, std::size_t src_line) {
    return std::memcmp(DstLine(dst_line), SrcLine(src_line), r.DstStride) == 0;
  }
  Guarded src, dst;
  MalvicResizeRequest r{};
};

struct Jobs {
  std::vector<DataScale> seen;
  std::vector<DspTapRecord> taps;
  static void Observe(const DataScale& job, void* context) {
    auto* jobs = static_cast<Jobs*>(context);
    jobs->seen.push_back(job);
    jobs->taps.push_back(job.Params.Taps != nullptr ? *job.Params.Taps : DspTapRecord{});
  }
};

struct ResizerFixture : ::testing::Test {
  ResizerFixture() : resizer(t.services(), MalvicResizerConfig{2, 0}) {
    resizer.SetJobObserver(&Jobs::Observe, &jobs);
  }
  TestLibrary t;
  CResizer resizer;
  Jobs jobs;
};

TEST_F(ResizerFixture, EqualSizesCopyOnlyWithEqualAspects) {
  Request q(4, 64, 8, 64, 8);
  resizer.Resize(q.r);
  EXPECT_EQ(q.dst.Bytes(), q.src.Bytes());
  EXPECT_TRUE(jobs.seen.empty());
  // Different aspect codes: through the mode (11 scales).
  q.r.Mode = 11;
  q.r.DstAspect = 2;
  resizer.Resize(q.r);
  EXPECT_EQ(jobs.seen.size(), 1u);
  EXPECT_NE(resizer.pool(), nullptr);
}

TEST_F(ResizerFixture, InterlacedPlacementBecomesAProgressiveStretch) {
  Request q(4, 32, 576, 32, 480);
  q.r.Interlaced = 1;
  q.r.Mode = 5;
  q.r.SrcAspect = 1;  // not a small vertical change by aspect
  resizer.Resize(q.r);
  ASSERT_EQ(jobs.seen.size(), 1u);
  EXPECT_EQ(jobs.seen[0].Params.InRegion.Field, 0);
  EXPECT_EQ(jobs.seen[0].Params.OutRegion.Height, 480u);
  EXPECT_TRUE(q.dst.GuardsIntact());
}

TEST_F(ResizerFixture, SmallVerticalChangesPadOrCrop) {
  struct Case {
    std::uint32_t format, sh, dh;
    int top;  // lines skipped (crop) or added above (pad)
  };
  const Case cases[] = {{4, 486, 480, 2}, {0, 486, 480, 4}, {4, 480, 486, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.format) + ": " + std::to_string(c.sh) + " -> " +
                 std::to_string(c.dh));
    Request q(c.format, 16, c.sh, 16, c.dh);
    resizer.Resize(q.r);
    EXPECT_TRUE(jobs.seen.empty());
    if (c.dh < c.sh) {
      for (std::uint32_t y = 0; y < c.dh; ++y) ASSERT_TRUE(q.LineEquals(y, y + c.top)) << y;
    } else {
      const std::uint32_t bottom = c.dh - c.sh - c.top;
      for (int y = 0; y < c.top; ++y) ASSERT_TRUE(q.LineEquals(y, 0));
      for (std::uint32_t y = 0; y < c.sh; ++y) ASSERT_TRUE(q.LineEquals(c.top + y, y));
      for (std::uint32_t y = 0; y < bottom; ++y)
        ASSERT_TRUE(q.LineEquals(c.top + c.sh + y, c.sh - 1));
    }
  }
}

TEST_F(ResizerFixture, FitKeepsThePixelAspectAndCentres) {
  Request q(0, 64, 48, 192, 108);
  std::uint32_t fw = 0, fh = 0;
  FitSize(q.r, &fw, &fh);
  EXPECT_EQ(fw, 144u);
  EXPECT_EQ(fh, 108u);
  q.r.Mode = 1;
  resizer.Resize(q.r);
  // Left and right of the 144 columns placed at x 24 stay transparent black.
  for (std::uint32_t y = 0; y < 108; ++y) {
    for (std::uint32_t x : {0u, 23u, 168u, 191u}) {
      for (int c = 0; c < 4; ++c) ASSERT_EQ(q.dst[(y * 192 + x) * 4 + c], 0) << y << ":" << x;
    }
  }
  bool painted = false;
  for (std::uint32_t x = 24; x < 168; ++x) painted |= q.dst[(50 * 192 + x) * 4] != 0;
  EXPECT_TRUE(painted);
  EXPECT_TRUE(q.dst.GuardsIntact());
  // The full-size picture: 640 x 480 into 1920 x 1080 places 1440 columns at x 240.
  MalvicResizeRequest big{};
  big.SrcWidth = 640;
  big.SrcHeight = 480;
  big.DstWidth = 1920;
  big.DstHeight = 1080;
  FitSize(big, &fw, &fh);
  EXPECT_EQ(fw, 1440u);
  EXPECT_EQ(fh, 1080u);
}

TEST_F(ResizerFixture, PlacementTileAndThePaddedBlackFill) {
  // BGR32I placed at 0, 0 into a destination with padded lines: everything else of every line
  // is transparent black, the padding included, and nothing past the buffer.
  Request q(0, 4, 2, 10, 4, 0, 48);
  q.r.Mode = 5;
  resizer.Resize(q.r);
  for (std::uint32_t y = 0; y < 4; ++y) {
    for (std::uint32_t x = 0; x < 40; ++x) {
      const std::uint8_t expected = (y < 2 && x < 16) ? q.src[y * 16 + x] : 0;
      ASSERT_EQ(q.dst[y * 48 + x], expected) << y << ":" << x;
    }
  }
  EXPECT_TRUE(q.dst.GuardsIntact());
  // Mode 10: the 2 x 2 source repeats.
  Request tile(4, 2, 2, 6, 5);
  tile.r.Mode = 10;
  resizer.Resize(tile.r);
  for (std::uint32_t y = 0; y < 5; ++y) {
    for (std::uint32_t x = 0; x < 6; ++x) {
      ASSERT_EQ(tile.dst[y * 12 + x * 2], tile.src[(y % 2) * 4 + (x % 2) * 2]);
    }
  }
  // Bottom right (mode 4) of a YCbCr picture leaves the rest as it was.
  Request corner(4, 2, 2, 6, 4);
  corner.r.Mode = 4;
  resizer.Resize(corner.r);
  EXPECT_EQ(corner.dst[0], 0x77);
  EXPECT_EQ(corner.dst[3 * 12 + 11], corner.src[1 * 4 + 3]);
}

TEST_F(ResizerFixture, HighQualityDownscaleCarriesTheDownConvertTaps) {
  t.rirade.SetBool(kOptionDownConvertFilterEnable, true);
  t.rirade.SetSetting(30, 25);
  t.rirade.SetSetting(31, 9);
  t.rirade.SetSetting(32, 35);
  t.rirade.SetSetting(33, 7);
  Request q(4, 192, 108, 72, 48);
  q.r.Mode = 11;
  q.r.HighQuality = 1;
  q.r.AtomicTime = 12.5;
  resizer.Resize(q.r);
  ASSERT_EQ(jobs.seen.size(), 1u);
  const MalvicScaleParams& job = jobs.seen[0].Params;
  EXPECT_EQ(job.UseTaps, 1u);
  EXPECT_EQ(jobs.taps[0].HorizontalTaps, 9u);
  EXPECT_EQ(jobs.taps[0].HorizontalLevel, 25u);
  EXPECT_EQ(jobs.taps[0].VerticalTaps, 7u);
  EXPECT_EQ(jobs.taps[0].VerticalLevel, 35u);
  EXPECT_EQ(jobs.seen[0].AtomicTime, 12.5);
  // Without high quality: filter type 0 and no taps.
  q.r.HighQuality = 0;
  resizer.Resize(q.r);
  EXPECT_EQ(jobs.seen[1].Params.UseTaps, 0u);
  // An upscale looks at the up-convert switch, which is off.
  Request up(4, 72, 48, 192, 108);
  up.r.Mode = 12;
  up.r.HighQuality = 1;
  resizer.Resize(up.r);
  EXPECT_EQ(jobs.seen.back().Params.UseTaps, 0u);
}

TEST_F(ResizerFixture, RequestsThatDescribeNoImageDoNothing) {
  struct Case {
    const char* name;
    void (*edit)(MalvicResizeRequest&);
  };
  const Case cases[] = {
      {"no source", [](MalvicResizeRequest& r) { r.SrcBuffer = nullptr; }},
      {"zero height", [](MalvicResizeRequest& r) { r.DstHeight = 0; }},
      {"short source lines", [](MalvicResizeRequest& r) { r.SrcStride = 10; }},
      {"no pixel size", [](MalvicResizeRequest& r) { r.Format = 11; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Request q(4, 16, 8, 32, 16);
    q.r.Mode = 11;
    c.edit(q.r);
    const std::vector<std::uint8_t> before = q.dst.Bytes();
    resizer.Resize(q.r);
    EXPECT_EQ(q.dst.Bytes(), before);
  }
  EXPECT_TRUE(jobs.seen.empty());
}

TEST(ResizerGeometryTest, ModesOfTheScalingGeometry) {
  TestLibrary t;
  // Mode 14 with neither side 16:9: the whole images.
  MalvicResizeRequest r{};
  r.Mode = 14;
  r.SrcWidth = 720;
  r.SrcHeight = 576;
  r.DstWidth = 640;
  r.DstHeight = 480;
  ResizeGeometry g = ScalingGeometry(t.services(), r, 0, 0);
  EXPECT_EQ(g.source, (ResizeRect{0, 0, 720, 576}));
  EXPECT_EQ(g.destination, (ResizeRect{0, 0, 640, 480}));
  // A 16:9 source: its left 14/16 fitted into the destination.
  r.SrcWidth = 1920;
  r.SrcHeight = 1080;
  r.DstWidth = 720;
  r.DstHeight = 576;
  g = ScalingGeometry(t.services(), r, 0, 0);
  EXPECT_EQ(g.source, (ResizeRect{0, 0, 1680, 1080}));
  EXPECT_EQ(g.destination, AspectFit(1680, 1080, 720, 576));
  EXPECT_EQ(AspectFit(1680, 1080, 720, 576), (ResizeRect{0, 57, 720, 519}));
  // A 16:9 destination: a 14:9 window of the source onto the middle of the destination.
  r.SrcWidth = 720;
  r.SrcHeight = 576;
  r.DstWidth = 1920;
  r.DstHeight = 1080;
  g = ScalingGeometry(t.services(), r, 0, 0);
  EXPECT_EQ(g.destination, (ResizeRect{120, 0, 1800, 1080}));
  EXPECT_EQ(g.source, AspectFit(1680, 1080, 720, 576));
}

TEST(ResizerGeometryTest, LetterboxAndCropAskTheScalersFit) {
  TestLibrary t;
  static scalvor::DspScalerHelperParams seen;
  t.services().scalvor.scaler_helper = [](const scalvor::DspScalerHelperParams* q,
                                          scalvor::DspScalerHelperResult* a) {
    seen = *q;
    *a = {1441, 1080, 1, 1};  // an odd width
    return kSOk;
  };
  MalvicResizeRequest r{};
  r.Mode = 12;
  r.SrcWidth = 720;
  r.SrcHeight = 576;
  r.DstWidth = 1920;
  r.DstHeight = 1080;
  const ResizeGeometry g = ScalingGeometry(t.services(), r, 1, 2);
  EXPECT_EQ(seen.ulInAspectX, 4u);
  EXPECT_EQ(seen.ulInAspectY, 3u);
  EXPECT_EQ(seen.ulOutAspectX, 16u);
  EXPECT_EQ(seen.ulInRegionWidth, 720u);
  EXPECT_EQ(seen.ulFlags, 0u);  // 16:9 destination: fit by height, no crop
  // Centred, the odd width widened by one (left edge 239 is odd, so it moves left).
  EXPECT_EQ(g.destination, (ResizeRect{238, 0, 1680, 1080}));
  EXPECT_EQ(g.source, (ResizeRect{0, 0, 720, 576}));
  r.Mode = 13;
  ScalingGeometry(t.services(), r, 0, 0);
  EXPECT_EQ(seen.ulInAspectX, 720u);
  EXPECT_EQ(seen.ulFlags, 3u);  // square pixels: fit when the destination is wider; crop
}

// ---- the old resizer ----

TEST(OldResizerTest, FiltersWithMitchellWeightsInQ14) {
  EXPECT_DOUBLE_EQ(MitchellFilter(0), 16.0 / 18.0);
  EXPECT_NEAR(MitchellFilter(1), 1.0 / 18.0, 1e-12);
  EXPECT_EQ(MitchellFilter(2), 0.0);
  TestLibrary t;
  ContributionList list;
  ASSERT_TRUE(list.Build(t.services(), 960, 1920, 4));
  // Scale 0.5, support 4: item 100 reads source pixels 197 to 204.
  ASSERT_EQ(list.count(100), 8u);
  EXPECT_EQ(list.entries(100)[0].offset, 197u * 4);
  EXPECT_EQ(list.entries(100)[7].offset, 204u * 4);
  for (std::uint32_t item : {0u, 100u, 959u}) {
    int sum = 0;
    for (std::uint32_t k = 0; k < list.count(item); ++k) sum += list.entries(item)[k].weight;
    EXPECT_NEAR(sum, 16384, 4) << item;
  }
  // Item 0's taps before pixel 0 are clamped to it and merged into one entry.
  EXPECT_EQ(list.entries(0)[0].offset, 0u);
  EXPECT_NE(list.entries(0)[1].offset, 0u);
  EXPECT_EQ(NearestTable(7, 4, 0, 1), (std::vector<std::uint64_t>{0, 0, 1, 1, 2, 2, 3}));
}

TEST(OldResizerTest, SameSizesCopyLinesWhateverTheAspects) {
  TestLibrary t;
  Request q(0, 8, 4, 8, 4);
  q.r.SrcAspect = 1;
  q.r.DstAspect = 2;
  COldResizer(t.services()).Resize(q.r);
  EXPECT_EQ(q.dst.Bytes(), q.src.Bytes());
}

TEST(OldResizerTest, InterlacedFramesGoFieldByField) {
  TestLibrary t;
  // 720 x 486 to 720 x 480 in mode 11: each field of 243 lines loses its first 3.
  Request q(4, 720, 486, 720, 480);
  q.r.Interlaced = 1;
  q.r.Mode = 11;
  COldResizer(t.services()).Resize(q.r);
  for (std::uint32_t y = 0; y < 480; ++y) ASSERT_TRUE(q.LineEquals(y, y + 6)) << y;
  // Mode 14 keeps the field path: fields of one colour each stay apart under nearest sampling.
  Request f(4, 64, 40, 48, 20);
  for (std::uint32_t y = 0; y < 40; ++y) std::memset(f.SrcLine(y), y % 2 == 0 ? 20 : 200, 128);
  f.r.Interlaced = 1;
  f.r.Mode = 14;
  COldResizer(t.services()).Resize(f.r);
  for (std::uint32_t y = 0; y < 20; ++y) ASSERT_EQ(f.DstLine(y)[10], y % 2 == 0 ? 20 : 200) << y;
}

TEST(OldResizerTest, FilteredFormatsAndTheirMargins) {
  TestLibrary t;
  // YUYV16I has no filtered path: nothing is written.
  Request yuyv(6, 32, 16, 16, 8);
  yuyv.r.Mode = 11;
  yuyv.r.HighQuality = 1;
  const std::vector<std::uint8_t> before = yuyv.dst.Bytes();
  COldResizer(t.services()).Resize(yuyv.r);
  EXPECT_EQ(yuyv.dst.Bytes(), before);
  // A uniform BGR32I picture downscaled keeps its colour; OpaqueAlpha writes 255.
  Request rgb(0, 64, 32, 24, 12);
  for (std::size_t i = 0; i < rgb.src.size(); i += 4) {
    rgb.src[i] = 10;
    rgb.src[i + 1] = 20;
    rgb.src[i + 2] = 30;
    rgb.src[i + 3] = 40;
  }
  rgb.r.Mode = 11;
  rgb.r.HighQuality = 1;
  rgb.r.OpaqueAlpha = 1;
  COldResizer(t.services()).Resize(rgb.r);
  for (std::size_t i = 0; i < rgb.dst.size(); i += 4) {
    ASSERT_EQ(rgb.dst[i], 10);
    ASSERT_EQ(rgb.dst[i + 2], 30);
    ASSERT_EQ(rgb.dst[i + 3], 255);
  }
  // A pillarbox (a 4:3 picture into a wider one by its pixels): the margins are opaque black.
  Request box(0, 40, 30, 80, 30);
  box.r.Mode = 12;
  box.r.HighQuality = 1;
  COldResizer(t.services()).Resize(box.r);
  const std::uint8_t black[4] = {0, 0, 0, 255};
  EXPECT_EQ(std::memcmp(box.dst.data(), black, 4), 0);
  EXPECT_EQ(std::memcmp(box.dst.data() + (15 * 80 + 79) * 4, black, 4), 0);
  EXPECT_TRUE(box.dst.GuardsIntact());
}

// The filtered path against the two passes written out as the lists define them: each
// intermediate item a Q14 sum of source items, each destination byte a Q14 sum down its column.
TEST(OldResizerTest, FilteredPicturesMatchTheTwoPassModel) {
  TestLibrary t;
  struct Sizes {
    std::uint32_t sw, sh, dw, dh;
  };
  // Down in both directions, and up (more lines made than read, each read by several items).
  for (const Sizes z : {Sizes{40, 24, 26, 17}, Sizes{20, 9, 34, 30}})
    for (const std::uint32_t format : {0u, 2u, 4u}) {
      SCOPED_TRACE(format);
      const std::uint32_t sw = z.sw, sh = z.sh, dw = z.dw, dh = z.dh;
      const std::uint32_t p = PixelSize(format);
      const bool pairs = format == 4;
      Request req(format, sw, sh, dw, dh);
      req.r.Mode = 11;
      req.r.HighQuality = 1;
      COldResizer(t.services()).Resize(req.r);
      ASSERT_TRUE(req.dst.GuardsIntact());

      ContributionList across, down;
      ASSERT_TRUE(
          across.Build(t.services(), pairs ? dw / 2 : dw, pairs ? sw / 2 : sw, pairs ? 4 : p));
      ASSERT_TRUE(down.Build(t.services(), dh, sh, p));
      const auto q14 = [](std::int64_t sum) {
        return static_cast<std::uint8_t>(std::clamp<std::int64_t>(sum >> 14, 0, 255));
      };
      std::vector<std::uint8_t> middle(std::size_t{sh} * dw * p);
      for (std::uint32_t y = 0; y < sh; ++y) {
        for (std::uint32_t i = 0; i < across.items(); ++i) {
          for (std::uint32_t c = 0; c < (pairs ? 4 : p); ++c) {
            std::int64_t sum = 0;
            for (std::uint32_t k = 0; k < across.count(i); ++k) {
              sum += std::int64_t{req.SrcLine(y)[across.entries(i)[k].offset + c]} *
                     across.entries(i)[k].weight;
            }
            middle[(std::size_t{y} * dw * p) + i * (pairs ? 4 : p) + c] = q14(sum);
          }
        }
      }
      for (std::uint32_t x = 0; x < dw * p; ++x) {
        for (std::uint32_t j = 0; j < dh; ++j) {
          std::int64_t sum = 0;
          for (std::uint32_t k = 0; k < down.count(j); ++k) {
            const std::uint32_t line = down.entries(j)[k].offset / p;
            sum += std::int64_t{middle[std::size_t{line} * dw * p + x]} * down.entries(j)[k].weight;
          }
          ASSERT_EQ(req.DstLine(j)[x], q14(sum)) << "line " << j << " byte " << x;
        }
      }
    }
}

TEST(OldResizerTest, NearestSamplingAndUyvyPairs) {
  TestLibrary t;
  Request q(4, 4, 2, 8, 2);
  q.r.Mode = 15;
  COldResizer(t.services()).Resize(q.r);
  // Pairs: every destination pair is a whole source pair.
  for (std::uint32_t y = 0; y < 2; ++y) {
    for (std::uint32_t pair = 0; pair < 4; ++pair) {
      const std::uint8_t* d = q.DstLine(y) + pair * 4;
      const bool from_first = std::memcmp(d, q.SrcLine(y), 4) == 0;
      const bool from_second = std::memcmp(d, q.SrcLine(y) + 4, 4) == 0;
      EXPECT_TRUE(from_first || from_second) << y << ":" << pair;
    }
  }
  EXPECT_TRUE(q.dst.GuardsIntact());
}

// Nearest sampling reads UYVY16I in whole pairs inside the source line: an odd width's last pair
// is its last whole one, and a line of one pixel (half a pair) gives nothing to sample.
TEST(OldResizerTest, NearestUyvyPairsStayInsideTheSourceLine) {
  struct Case {
    const char* name;
    std::uint32_t width, stride;
    bool samples;
  };
  const Case cases[] = {
      {"three pixels", 3, 6, true},
      {"one pixel", 1, 2, false},
      {"one pixel in a padded line", 1, 3, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestLibrary t;
    Request q(4, c.width, 4, 8, 6, c.stride);
    q.r.Mode = 15;
    COldResizer(t.services()).Resize(q.r);
    for (std::uint32_t y = 0; y < 6; ++y) {
      for (std::uint32_t pair = 0; pair < 4; ++pair) {
        const std::uint8_t* d = q.DstLine(y) + pair * 4;
        const bool untouched = std::all_of(d, d + 4, [](std::uint8_t b) { return b == 0x77; });
        bool from_source = false;
        for (std::uint32_t line = 0; line < 4; ++line) {
          from_source = from_source || std::memcmp(d, q.SrcLine(line), 4) == 0;
        }
        EXPECT_TRUE(c.samples ? from_source : untouched) << y << ":" << pair;
      }
    }
    EXPECT_TRUE(q.dst.GuardsIntact());
  }
}

}  // namespace
}  // namespace malvic
