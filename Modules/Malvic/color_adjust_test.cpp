/*
 * Checks the colour adjustment at two levels. Coefficients and brightness offsets are first pinned
 * to exact numbers; then AdjustColor runs on small patterned buffers and its bytes are compared
 * with ModelPixel, a scalar model fed with the matrix and offset from the same builder functions.
 * An error in those builders therefore shows in the first test, and an error in the pixel loops in
 * the second. The remaining tests cover a region away from the image's start and the order in
 * which a bad block is refused.
 */
#include "Modules/Malvic/color_adjust.h"

#include <gtest/gtest.h>

#include "Modules/Malvic/malvic_test_support.h"

namespace malvic {
namespace {

using testing::Guarded;
using testing::Image;
using testing::Whole;

// Coefficients are nine row-major numbers in 13-bit fixed point, so 8192 stands for 1.0 and
// contrast 99 gives 16186 / 8192, about 1.98. Hue 180 is the neutral angle; 0 and 360 both negate
// the chroma rows but leave their -1 in different places (index 7 and index 5), so the two are not
// interchangeable bit for bit.
TEST(ColorMatrixTest, CoefficientsOfTheSettings) {
  struct Case {
    const char* name;
    int contrast, saturation, hue;
    bool rgb, sd;
    ColorMatrix expected;
  };
  const Case cases[] = {
      {"neutral YCbCr", 0, 0, 180, false, false, {8192, 0, 0, 0, 8192, 0, 0, 0, 8192}},
      {"contrast 99", 99, 0, 180, false, false, {16186, 0, 0, 0, 16186, 0, 0, 0, 16186}},
      {"contrast -99", -99, 0, 180, false, false, {197, 0, 0, 0, 197, 0, 0, 0, 197}},
      {"saturation -100", 0, -100, 180, false, false, {8192, 0, 0, 0, 10, 0, 0, 0, 10}},
      {"hue 0", 0, 0, 0, false, false, {8192, 0, 0, 0, -8192, 0, 0, -1, -8192}},
      {"hue 360", 0, 0, 360, false, false, {8192, 0, 0, 0, -8192, -1, 0, 0, -8192}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(BuildColorMatrix(c.contrast, c.saturation, c.hue, c.rgb, c.sd), c.expected);
  }
  // Neutral settings on RGB: N x T is the identity but for the tables' rounding, so each
  // coefficient lands within one code of it.
  for (bool sd : {true, false}) {
    const ColorMatrix k = BuildColorMatrix(0, 0, 180, true, sd);
    for (int i = 0; i < 9; ++i) {
      // Indices 0, 4 and 8 are the diagonal. The tolerance is one-sided: 8191 or 8192 there, -1 or
      // 0 elsewhere.
      const int identity = i % 4 == 0 ? 8192 : 0;
      EXPECT_GE(k[i], identity - 1) << i;
      EXPECT_LE(k[i], identity) << i;
    }
  }
  // Settings that push a coefficient past the 16-bit store are held at its end, not wrapped.
  const ColorMatrix extreme = BuildColorMatrix(99, 100, 45, true, false);
  EXPECT_EQ(*std::max_element(extreme.begin(), extreme.end()), 32767);
  // Brightness is halved towards zero: -1 gives 0, where an arithmetic right shift would give -1,
  // and 3 gives 1.
  EXPECT_EQ(BrightnessOffset(-1, false), 0);
  EXPECT_EQ(BrightnessOffset(3, false), 1);
  EXPECT_EQ(BrightnessOffset(3, true), 1);
  EXPECT_EQ(BrightnessOffset(-100, true), -50);
}

int Clamp(int v, int lo, int hi) { return std::min(std::max(v, lo), hi); }

// The per-pixel formulas, independent of the kernels.
void ModelPixel(std::uint32_t format, const ColorMatrix& k, int o, const std::uint8_t* s,
                std::uint8_t* d) {
  if (format == 0 || format == 2) {
    const int b = s[0], g = s[1], r = s[2];
    // The offset is raised to the matrix's 13-bit scale and 4096 adds one half before the shift.
    // With a neutral matrix, r = 100 and o = 5: (819200 + 40960 + 4096) >> 13 = 105.
    const int c = 8192 * o + 4096;
    d[2] = static_cast<std::uint8_t>(Clamp((k[0] * r + k[1] * g + k[2] * b + c) >> 13, 0, 255));
    d[1] = static_cast<std::uint8_t>(Clamp((k[3] * r + k[4] * g + k[5] * b + c) >> 13, 0, 255));
    d[0] = static_cast<std::uint8_t>(Clamp((k[6] * r + k[7] * g + k[8] * b + c) >> 13, 0, 255));
    // Format 2 has three bytes a pixel, so d[3] stays unset and the caller must not compare it.
    if (format == 0) d[3] = s[3];
    return;
  }
  const bool uyvy = format == 4;
  // Four bytes carry two luma samples and one shared chroma pair; these indices are all that
  // separates the two byte orders.
  const int u = uyvy ? 0 : 1, v = uyvy ? 2 : 3, y0 = uyvy ? 1 : 0, y1 = uyvy ? 3 : 2;
  // The bounds depend on the byte order and hold for luma and chroma alike.
  const int lo = uyvy ? 16 : 0, hi = uyvy ? 235 : 255;
  const int uu = s[u] - 128, vv = s[v] - 128;
  // Contrast pivots on luma 16: a sample of 16 with no offset stays 16 whatever k[0] is. Chroma
  // below pivots on 128 in the same way and takes no brightness.
  d[y0] = static_cast<std::uint8_t>(
      Clamp((((s[y0] - 16) * k[0] + 8192 * o + 4096) >> 13) + 16, lo, hi));
  d[y1] = static_cast<std::uint8_t>(
      Clamp((((s[y1] - 16) * k[0] + 8192 * o + 4096) >> 13) + 16, lo, hi));
  d[u] = static_cast<std::uint8_t>(Clamp(((uu * k[4] + vv * k[5] + 4096) >> 13) + 128, lo, hi));
  d[v] = static_cast<std::uint8_t>(Clamp(((uu * k[7] + vv * k[8] + 4096) >> 13) + 128, lo, hi));
}

TEST(AdjustColorTest, KernelsMatchTheFormulasIncludingTheTails) {
  struct Case {
    std::uint32_t format;
    std::uint32_t width;
    int contrast, brightness, saturation, hue;
  };
  // Rows of 148, 108 and 76 bytes (widths 37, 36 and 38) are not multiples of 16 and leave a tail;
  // the widths 16 and 40 give 64, 32 and 80 bytes and leave none.
  const Case cases[] = {
      {0, 37, 30, 10, 20, 200}, {0, 16, -80, -128, 100, 10}, {2, 36, 45, 5, -30, 90},
      {4, 38, 60, 20, 50, 300}, {4, 16, -40, -7, -100, 180}, {6, 40, 20, 100, 80, 120},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("format " + std::to_string(c.format));
    const std::uint32_t bpp = c.format == 0 ? 4 : (c.format == 2 ? 3 : 2);
    // The stride equals the row's bytes, with no padding, so the comparison below can run through
    // all three lines as one sequence.
    const std::uint32_t stride = c.width * bpp, h = 3;
    Guarded in(std::size_t{stride} * h), out(std::size_t{stride} * h);
    in.Pattern(c.format + c.width);
    MalvicColorAdjustParams p{};
    p.In = Image(in.data(), c.width, h, stride, c.format);
    p.Out = Image(out.data(), c.width, h, stride, c.format);
    p.InRegion = Whole(p.In);
    p.OutRegion = Whole(p.Out);
    p.OpWidth = c.width;
    p.OpHeight = h;
    p.Contrast = static_cast<std::int8_t>(c.contrast);
    p.Brightness = static_cast<std::int8_t>(c.brightness);
    p.Saturation = static_cast<std::int8_t>(c.saturation);
    p.Hue = static_cast<std::uint16_t>(c.hue);
    p.StreamingStores = 1;
    ASSERT_EQ(AdjustColor(p), kSOk);
    const bool rgb = c.format <= 2;
    // The `true` has to agree with the StandardDefinition that Image() sets, because the RGB
    // matrix is built for one definition.
    const ColorMatrix k = BuildColorMatrix(c.contrast, c.saturation, c.hue, rgb, true);
    const int o = BrightnessOffset(c.brightness, rgb);
    // A YCbCr step is two pixels, since neither can be computed without the shared chroma.
    const std::size_t unit = rgb ? bpp : 4;
    for (std::size_t at = 0; at + unit <= std::size_t{stride} * h; at += unit) {
      std::uint8_t expected[4];
      ModelPixel(c.format, k, o, &in[at], expected);
      for (std::size_t b = 0; b < unit; ++b) ASSERT_EQ(out[at + b], expected[b]) << at + b;
    }
    EXPECT_TRUE(out.GuardsIntact());
  }
}

TEST(AdjustColorTest, ARegionAwayFromTheImageStartChangesOnlyItsLines) {
  Guarded in(8 * 32), out(8 * 32);
  in.Pattern(5);
  out.Fill(0x33);
  MalvicColorAdjustParams p{};
  p.In = Image(in.data(), 16, 8, 32, 4);
  p.Out = Image(out.data(), 16, 8, 32, 4);
  p.InRegion = {0, 2, 1, 8, 6};
  p.OutRegion = {0, 4, 2, 8, 6};
  p.OpWidth = 8;
  p.OpHeight = 6;
  p.Hue = 180;
  ASSERT_EQ(AdjustColor(p), kSOk);
  for (std::size_t y = 0; y < 8; ++y) {
    for (std::size_t x = 0; x < 32; ++x) {
      const bool inside = y >= 2 && x >= 8 && x < 24;
      if (!inside) {
        ASSERT_EQ(out[y * 32 + x], 0x33) << y << ":" << x;
      }
    }
  }
  EXPECT_TRUE(out.GuardsIntact());
}

TEST(AdjustColorTest, ChecksAndTheAlphaPlane) {
  Guarded in(12 * 2 * 2 + 12 * 2, 0), out(12 * 2 * 2 + 12 * 2, 0);
  in.Pattern(1);
  out.Fill(0);
  MalvicColorAdjustParams p{};
  p.In = Image(in.data(), 12, 2, 24, 5, 12);
  p.Out = Image(out.data(), 12, 2, 24, 5, 12);
  p.InRegion = Whole(p.In);
  p.OutRegion = Whole(p.Out);
  p.OpWidth = 12;
  p.OpHeight = 2;
  p.Hue = 180;
  // UYVY16IA8P needs widths of 8: refused after the alpha plane went across.
  EXPECT_EQ(AdjustColor(p), kENotImpl);
  for (std::size_t i = 0; i < 24; ++i) EXPECT_EQ(out[48 + i], in[48 + i]);
  for (std::size_t i = 0; i < 48; ++i) EXPECT_EQ(out[i], 0);
  struct Case {
    const char* name;
    void (*edit)(MalvicColorAdjustParams&);
  };
  // The unedited block returns kENotImpl, so kEInvalidArg here can be put down to the one edited
  // field. The numeric cases sit one step past the limits.
  const Case cases[] = {
      {"contrast 100", [](MalvicColorAdjustParams& q) { q.Contrast = 100; }},
      {"contrast -100", [](MalvicColorAdjustParams& q) { q.Contrast = -100; }},
      {"saturation 101", [](MalvicColorAdjustParams& q) { q.Saturation = 101; }},
      {"hue 361", [](MalvicColorAdjustParams& q) { q.Hue = 361; }},
      {"odd width", [](MalvicColorAdjustParams& q) { q.OpWidth = 11; }},
      {"misaligned", [](MalvicColorAdjustParams& q) { ++q.Out.Buffer; }},
      {"definitions differ", [](MalvicColorAdjustParams& q) { q.Out.StandardDefinition = 0; }},
      {"unknown layout", [](MalvicColorAdjustParams& q) { q.In.Format = 8; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MalvicColorAdjustParams q = p;
    c.edit(q);
    EXPECT_EQ(AdjustColor(q), kEInvalidArg);
  }
}

}  // namespace
}  // namespace malvic
