/*
 * Drives the public DspSubPixelScaler on small images and compares the results with expected
 * bytes. ModelSubPixel recomputes the geometry (spans, start phases, steps, vertical mixing) but
 * borrows the library's horizontal kernels, so it checks which samples are used rather than the
 * kernels' arithmetic. The other tests work with exact fade values, with a converting engine
 * against its non-converting twin, and with regions that must be refused without touching the
 * destination.
 */
#include "Modules/Scalvor/subpixel_engines.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Modules/Scalvor/engine_test_support.h"
#include "Modules/Scalvor/kernels/resample_kernels.h"

namespace scalvor {
namespace {

using testing::TestImage;

// The zeroed record leaves options, mode and edges off, which selects the unfiltered path. The
// pair is copied, so later changes have to go to p.Buffer.
DspSubPixelScalerParams SubPixel(const DSP_SUBPIXEL_BUFFER& pair, std::uint32_t kind) {
  DspSubPixelScalerParams p{};
  p.ulKind = kind;
  p.Buffer = pair;
  return p;
}

struct Region {
  double x, y, w, h;
};

// The sub-pixel engines' mapping on a progressive BGR32I pair: whole-pixel spans of the regions,
// the start phases of the source or the destination, the vertical position from its start value.
std::vector<std::uint8_t> ModelSubPixel(const TestImage& in, const TestImage& out, Region ri,
                                        Region ro, int kind, int resize_class) {
  // Starts from the destination's present bytes, so pixels outside the region are compared too;
  // the model therefore has to run before the scaler.
  std::vector<std::uint8_t> result = out.Bytes();
  const int sx = static_cast<int>(std::trunc(ri.x));
  const int sy = static_cast<int>(std::trunc(ri.y));
  const int dx = static_cast<int>(std::trunc(ro.x));
  const int dy = static_cast<int>(std::trunc(ro.y));
  // A span is the difference of two truncated ends, not the truncated size: a region at 0.75 with
  // width 1.5 ends at 2.25 and covers 2 pixels. The image size caps it.
  const int sw =
      std::min(static_cast<int>(std::trunc(ri.x + ri.w)) - sx, static_cast<int>(in.width) - sx);
  const int sh =
      std::min(static_cast<int>(std::trunc(ri.y + ri.h)) - sy, static_cast<int>(in.height) - sy);
  const int dw =
      std::min(static_cast<int>(std::trunc(ro.x + ro.w)) - dx, static_cast<int>(out.width) - dx);
  const int dh =
      std::min(static_cast<int>(std::trunc(ro.y + ro.h)) - dy, static_cast<int>(out.height) - dy);
  const auto fraction = [](double v) {
    return static_cast<int>(std::trunc((v - std::trunc(v)) * 16384));
  };
  const bool destination = (kind == 0 && resize_class == 2) || (kind == 1 && resize_class != 0);
  const int column_phase = destination ? fraction(ro.x) : fraction(ri.x);
  std::uint32_t position =
      static_cast<std::uint32_t>(destination ? fraction(ro.y) : fraction(ri.y));
  if (kind == 1 && resize_class == 2) position *= 2;
  const bool width_changes = resize_class != 1;
  const int hstep = (sw * 4 << 14) / (dw * 4);
  const int vstep = resize_class != 0 ? (sh << 14) / dh : 16384;
  // Makes one line of output width from a source line. Entry 5 is the BGR32I kernel and the four
  // zeros mean no side fades; without a width change the spans are equal and the bytes are copied.
  const auto horizontal = [&](int line) {
    std::vector<std::uint8_t> o(dw * 4);
    const std::uint8_t* s = in.Line(sy + line) + 4 * sx;
    if (!width_changes) {
      std::copy(s, s + dw * 4, o.begin());
    } else {
      (kind == 1 ? SubPixelResampleLinearTable : SubPixelResampleNearestTable)[5](
          s, o.data(), hstep, sw * 4, dw * 4, column_phase, 0, 0, 0, 0);
    }
    return o;
  };
  for (int k = 0; k < dh; ++k) {
    std::vector<std::uint8_t> line;
    if (resize_class == 0) {
      line = horizontal(std::min(k, static_cast<int>(in.height) - 1 - sy));
    } else {
      const int u = k == 0 ? 0 : std::min(sh - 1, static_cast<int>(position >> 14));
      line = horizontal(u);
      const int phase = static_cast<int>(position & 16383);
      if (kind == 1 && phase != 0) {
        const std::vector<std::uint8_t> lower = horizontal(std::min(sh - 1, u + 1));
        for (std::size_t b = 0; b < line.size(); ++b) {
          // Rounds to nearest by adding half of 16384: 100 above 200 at phase 4096 gives 2056192
          // >> 14 = 125.
          line[b] = static_cast<std::uint8_t>(
              (line[b] * (16384 - phase) + lower[b] * phase + 8192) >> 14);
        }
      }
      position += static_cast<std::uint32_t>(vstep);
    }
    std::copy(line.begin(), line.end(), result.begin() + (dy + k) * out.stride + 4 * dx);
  }
  return result;
}

TEST(SubPixelEngines, FirstHalfFollowsTheMappingWithItsStartPhases) {
  // resize_class is stated by hand and has to fit the sizes: 0 for equal heights, 1 for equal
  // widths, 2 when both differ. The last case halves exactly, so its steps are 32768 and its
  // vertical phases are all 0.
  const struct {
    Region in, out;
    int resize_class;
  } cases[] = {
      {{3.25, 2.0, 20.0, 10.0}, {1.0, 2.0, 14.0, 10.0}, 0},
      {{2.0, 1.5, 20.0, 10.0}, {1.0, 2.5, 20.0, 13.0}, 1},
      {{3.75, 2.25, 18.0, 11.0}, {2.5, 1.5, 25.0, 15.0}, 2},
      {{1.0, 1.0, 24.0, 12.0}, {0.0, 0.0, 12.0, 6.0}, 2},
  };
  for (const auto& c : cases) {
    for (int kind : {0, 1}) {
      TestImage in(28, 16, imaging::kBGR32I);
      TestImage out(30, 20, imaging::kBGR32I);
      in.Fill(11);
      out.FillWith(0);
      DSP_SUBPIXEL_BUFFER pair = testing::SubPixelPairOf(in, out);
      pair.In.Buffer.Region = {{c.in.x, c.in.y}, c.in.w, c.in.h};
      pair.Out.Buffer.Region = {{c.out.x, c.out.y}, c.out.w, c.out.h};
      const std::vector<std::uint8_t> expected =
          ModelSubPixel(in, out, c.in, c.out, kind, c.resize_class);
      DspSubPixelScalerParams p = SubPixel(pair, static_cast<std::uint32_t>(kind));
      ASSERT_EQ(DspSubPixelScaler(&p), imaging::kSOk);
      EXPECT_EQ(out.Bytes(), expected) << "class " << c.resize_class << " kind " << kind;
      EXPECT_TRUE(out.GuardsIntact());
    }
  }
}

TEST(SubPixelEngines, SoftEdgesFadeAlphaAndLines) {
  // Left and right edge counts fade the alpha of the linear engines only.
  TestImage in(16, 8, imaging::kBGR32I);
  std::fill(in.buffer->data(), in.buffer->data() + in.total, 255);
  for (std::uint32_t kind : {0u, 1u}) {
    TestImage out(12, 8, imaging::kBGR32I);
    DspSubPixelScalerParams p = SubPixel(testing::SubPixelPairOf(in, out), kind);
    p.EdgeFractions.dEdgeA[2] = 4.0 / 12;  // four pixels at the left
    ASSERT_EQ(DspSubPixelScaler(&p), imaging::kSOk);
    // The alpha of pixel x is 255 * x / 4, rounded: 63.75 gives 64, 127.5 gives 128 and 191.25
    // gives 191. Pixel 4 is past the fade, and nearest engines pass no counts to the kernel, so
    // their alpha stays at 255.
    const int expected[4] = {0, 64, 128, 191};
    for (int x = 0; x < 5; ++x) {
      EXPECT_EQ(out.Line(3)[4 * x + 3], kind == 1 && x < 4 ? expected[x] : 255) << kind << " " << x;
      EXPECT_EQ(out.Line(3)[4 * x], 255);
    }
  }
  // A progressive UYVY region ending above the buffer's last line, height-only linear, bottom
  // counts summing to 2: a line of zeros at the end, the picture at half weight above it.
  TestImage src(8, 6, imaging::kUYVY16I);
  TestImage dst(8, 12, imaging::kUYVY16I);
  src.FillWith(200);
  dst.FillWith(9);
  DSP_SUBPIXEL_BUFFER pair = testing::SubPixelPairOf(src, dst);
  pair.Out.Buffer.Region.ulHeight = 10;
  DspSubPixelScalerParams p = SubPixel(pair, 1);
  p.EdgeFractions.dEdgeA[1] = 0.2;  // two lines (counts from dEdgeB would extend the region)
  ASSERT_EQ(DspSubPixelScaler(&p), imaging::kSOk);
  EXPECT_EQ(dst.Line(9)[1], 0);
  EXPECT_EQ(dst.Line(8)[1], 100);
  EXPECT_EQ(dst.Line(7)[1], 200);
  EXPECT_EQ(dst.Line(10)[1], 9);  // below the region
}

TEST(SubPixelEngines, ConvertingEnginesMatchTheirTwinsOnNeutralChroma) {
  TestImage in(16, 8, imaging::kUYVY16I);
  // The fixed seed repeats the same luma in each run. With both chroma bytes at 128 the colour
  // conversion has nothing to change, so the outputs can be compared byte for byte.
  std::mt19937 rng(5);
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 32; ++x)
      in.Line(y)[x] = x % 2 == 0 ? 128 : static_cast<std::uint8_t>(rng());
  }
  for (int resize_class = 0; resize_class < 3; ++resize_class) {
    for (std::uint32_t kind : {0u, 1u}) {
      const std::uint32_t w = resize_class == 1 ? 16 : 10;
      const std::uint32_t h = resize_class == 0 ? 8 : 13;
      TestImage twin(w, h, imaging::kUYVY16I);
      TestImage converting(w, h, imaging::kUYVY16I);
      DspSubPixelScalerParams p = SubPixel(testing::SubPixelPairOf(in, twin), kind);
      ASSERT_EQ(DspSubPixelScaler(&p), imaging::kSOk);
      p.Buffer.Out = converting.SubPixelRecord();
      p.Buffer.Out.eColorSpace = imaging::kColorSpaceBt709;
      ASSERT_EQ(DspSubPixelScaler(&p), imaging::kSOk);
      EXPECT_EQ(converting.Bytes(), twin.Bytes()) << resize_class << " " << kind;
    }
  }
  DspSubPixelScalerParams p = SubPixel(testing::SubPixelPairOf(in, in), 2);
  // Half the width makes this a width-only resize of the reserved kind 2, which ends in a table
  // slot that writes nothing, so one image can serve as both sides.
  p.Buffer.Out.Buffer.Region.ulWidth = 8;
  EXPECT_EQ(DspSubPixelScaler(&p), imaging::kENotImpl);
}

// Region values that no line control can place (NaN, infinite, beyond any image), given or made
// by the factors, are refused on the frame and the filtered path alike; the first and the last
// row are served, inside the destination.
TEST(SubPixelEngines, RegionsNoLineControlCanPlaceAreRefused) {
  struct Case {
    const char* name;
    void (*change)(DspSubPixelScalerParams&);
    HResult expected;
  };
  const Case cases[] = {
      {"a quarter-pixel region", [](DspSubPixelScalerParams&) {}, imaging::kSOk},
      {"destination x NaN",
       [](DspSubPixelScalerParams& p) { p.Buffer.Out.Buffer.Region.ptOffset.x = std::nan(""); },
       imaging::kEInvalidArg},
      {"destination y far above the image",
       [](DspSubPixelScalerParams& p) { p.Buffer.Out.Buffer.Region.ptOffset.y = -1e30; },
       imaging::kEInvalidArg},
      {"destination width huge",
       [](DspSubPixelScalerParams& p) { p.Buffer.Out.Buffer.Region.ulWidth = 1e30; },
       imaging::kEInvalidArg},
      {"destination height infinite",
       [](DspSubPixelScalerParams& p) { p.Buffer.Out.Buffer.Region.ulHeight = HUGE_VAL; },
       imaging::kEInvalidArg},
      {"a NaN factor",
       [](DspSubPixelScalerParams& p) {
         // Bit 0 has the output region derived from the factors; without it the NaN would not
         // reach the region.
         p.ulOptions = 1;
         p.fWidthFactor = std::nanf("");
         p.fHeightFactor = 0.5f;
       },
       imaging::kEInvalidArg},
      // Not refused: soft top and bottom edges each as long as half the region, on fields,
      // fade lines inside the destination only.
      {"fades longer than a field's run",
       [](DspSubPixelScalerParams& p) {
         p.Buffer.In.eInterlace = p.Buffer.Out.eInterlace = imaging::kInterlacedNeedsFieldSelection;
         p.Buffer.ulFlags = imaging::DSP_BUFFER_PROCESS_FIELDA | imaging::DSP_BUFFER_PROCESS_FIELDB;
         // Half of the 5.5 lines is 2.75 lines for each fade, while each field holds only about
         // half of the region's lines.
         p.EdgeFractions.dEdgeA[0] = p.EdgeFractions.dEdgeA[1] = 0.5;
       },
       imaging::kSOk},
      // Not refused: the frame's extra line for whole field pairs stays inside the image.
      {"factors filling a bottom-up frame to its odd last line",
       [](DspSubPixelScalerParams& p) {
         p.Buffer.Out.eImageOrientation = imaging::kBottomUp;
         p.Buffer.Out.Buffer.Region.ptOffset.y = 0.0;
         p.Buffer.Out.Buffer.Region.ulHeight = 3.0;
         p.ulOptions = 1;
         // The factors replace the height of 3 set above: 7 * 5 / 7 makes 5 lines, an odd count in
         // an image of 6.
         p.fWidthFactor = 11.0f / 15.0f;
         p.fHeightFactor = 5.0f / 7.0f;
       },
       imaging::kSOk},
  };
  // Strength 50 turns the filter on in both directions, as 100 means none. The parameter record
  // keeps just its address, so it has to outlive the calls.
  const DspFirFilterSettings fir{5, 50, 0, 5, 50, {0, 0}};
  for (const bool filtered : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (filtered ? ", filtered" : ""));
      TestImage in(16, 8, imaging::kBGR32I);
      TestImage out(12, 6, imaging::kBGR32I);
      in.Fill(9);
      out.FillWith(7);
      DspSubPixelScalerParams p = SubPixel(testing::SubPixelPairOf(in, out), 1);
      p.Buffer.In.Buffer.Region = {{0.25, 0.5}, 15.0, 7.0};
      p.Buffer.Out.Buffer.Region = {{0.5, 0.25}, 11.0, 5.5};
      if (filtered) {
        p.ulMode = kScalerModeFiltered;
        p.ulFilterKind = 1;
        p.pFilterSettings = &fir;
      }
      // Applied last, so that a row can override any of the values set above.
      c.change(p);
      const std::vector<std::uint8_t> before = out.Bytes();
      EXPECT_EQ(DspSubPixelScaler(&p), c.expected);
      if (c.expected != imaging::kSOk) {
        EXPECT_EQ(out.Bytes(), before);
      }
      EXPECT_TRUE(out.GuardsIntact());
    }
  }
}

}  // namespace
}  // namespace scalvor
