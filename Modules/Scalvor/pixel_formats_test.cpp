/*
 * Checks the format look-ups and the pair geometry against tables of expected values. The first
 * test runs each format code through all the per-code functions, so a change in one switch shows
 * up beside the answers of the others; the second covers buffer types and bottom-up regions for
 * both the whole-pixel and the sub-pixel pair.
 */
#include "Modules/Scalvor/pixel_formats.h"

#include <gtest/gtest.h>

#include "Modules/Scalvor/kernels/fir_coefficients.h"

namespace scalvor {
namespace {

TEST(PixelFormats, EveryRoutineOverTheFormatTable) {
  struct Row {
    std::uint32_t code, bytes, kernel, compare, group;
    bool rgb, two_plane;
  };
  // Columns follow Row: code, bytes, kernel, compare, group, rgb, two_plane. Code 31 lies just
  // past the two-plane range 27 to 30, and 77 is in none of the switches, so it pins the defaults.
  const Row rows[] = {
      {0, 4, 5, 3, 1, true, false},     {1, 3, 4, 2, 1, true, false},
      {2, 2, 0, 0, 0, false, false},    {5, 0, 0, 0, 1, true, true},
      {16, 2, 0, 0, 0, false, false},   {17, 4, 3, 0, 0, false, false},
      {18, 1, 0, 0, 0, false, false},   {21, 2, 0, 0, 2, false, false},
      {22, 4, 7, 0, 0, false, false},   {23, 6, 9, 0, 0, false, false},
      {24, 2, 1, 0, 2, false, false},   {25, 2, 2, 1, 2, false, false},
      {27, 0, 0, 0, 0, true, true},     {28, 0, 0, 0, 2, false, true},
      {29, 0, 0, 0, 0, false, true},    {30, 0, 0, 0, 2, false, true},
      {31, 0, 8, 0, 0, false, false},   {33, 0, 0, 0, 2, false, false},
      {64, 2, 0, 0, 0, false, false},   {128, 8, 0, 0, 0, false, false},
      {129, 8, 10, 0, 0, false, false}, {132, 4, 0, 0, 0, false, false},
      {258, 4, 0, 0, 0, false, false},  {260, 2, 0, 0, 0, false, false},
      {261, 1, 6, 4, 1, false, false},  {262, 0, 11, 0, 0, false, false},
      {263, 0, 0, 0, 1, false, false},  {512, 1, 0, 0, 0, false, false},
      {513, 2, 0, 0, 0, false, false},  {77, 0, 0, 0, 0, false, false},
  };
  for (const Row& r : rows) {
    const auto f = static_cast<ePixelFormat>(r.code);
    EXPECT_EQ(BytesPerPixel(f), r.bytes) << r.code;
    EXPECT_EQ(KernelTableIndex(f), static_cast<int>(r.kernel)) << r.code;
    // Two look-ups of the kernel index have to agree for every code in the table.
    EXPECT_EQ(KernelIndexOfFormat(f), KernelTableIndex(f)) << r.code;
    EXPECT_EQ(CompareKernelIndex(f), static_cast<int>(r.compare)) << r.code;
    EXPECT_EQ(PixelGroupSize(f), r.group) << r.code;
    EXPECT_EQ(IsRgbFormat(f), r.rgb) << r.code;
    EXPECT_EQ(IsTwoPlaneFormat(f), r.two_plane) << r.code;
  }
  const struct {
    std::uint32_t code, primary, secondary;
  } planes[] = {{5, 3, 1}, {27, 6, 0}, {28, 2, 1}, {29, 4, 0}, {30, 2, 1}, {0, 4, 0}, {262, 0, 0}};
  for (const auto& p : planes) {
    const PlaneBytes b = PlaneBytesPerPixel(static_cast<ePixelFormat>(p.code));
    EXPECT_EQ(b.primary, p.primary) << p.code;
    EXPECT_EQ(b.secondary, p.secondary) << p.code;
  }
  // 101 pixels of 3 bytes make 303, and the next multiple of 16 is 304.
  EXPECT_EQ(AlignedLineBytes(101, imaging::kBGR24I, 16), 304u);
  EXPECT_EQ(LookUpFirCoefficients(9, 52), SelectFilterCoefficients(9, 52));
}

TEST(PixelFormats, HeightFactorAndBottomUpRegions) {
  // The last two cases pair one known type with an unknown one, -1 or 7, which must leave the
  // factor at 1.0.
  const struct {
    std::int32_t in, out;
    double factor;
  } cases[] = {{0, 2, 2.0}, {1, 2, 2.0}, {2, 0, 0.5},  {2, 1, 0.5},
               {0, 1, 1.0}, {2, 2, 1.0}, {-1, 2, 1.0}, {7, 0, 1.0}};
  for (const auto& c : cases) {
    DSP_BUFFER pair{};
    pair.In.Buffer.eBufferType = c.in;
    pair.Out.Buffer.eBufferType = c.out;
    // Exact comparison is fine here, as the factors are powers of two.
    EXPECT_EQ(BufferTypeHeightFactor(pair), c.factor);
    DSP_SUBPIXEL_BUFFER sub{};
    sub.In.Buffer.eBufferType = c.in;
    sub.Out.Buffer.eBufferType = c.out;
    EXPECT_EQ(BufferTypeHeightFactor(sub), static_cast<float>(c.factor));
  }
  DSP_BUFFER pair{};
  pair.In.ulHeight = pair.Out.ulHeight = 1080;
  pair.In.Buffer.Region = {{0, 0}, 1920, 100};
  pair.Out.Buffer.Region = {{0, 7}, 1920, 100};
  // Only In is bottom-up: its y becomes 1080 - 100 - 0 = 980, while Out must keep its 7.
  pair.In.eImageOrientation = imaging::kBottomUp;
  NormalizeBottomUpRegions(pair);
  EXPECT_EQ(pair.In.Buffer.Region.ptOffset.y, 980);
  EXPECT_EQ(pair.Out.Buffer.Region.ptOffset.y, 7);
  DSP_SUBPIXEL_BUFFER sub{};
  sub.Out.ulHeight = 576;
  // The roles are swapped here, with Out flipped, and the quarter line must not be rounded away:
  // the result is 465.25.
  sub.Out.Buffer.Region = {{0, 10.5}, 10, 100.25};
  sub.Out.eImageOrientation = imaging::kBottomUp;
  NormalizeBottomUpRegions(sub);
  EXPECT_DOUBLE_EQ(sub.Out.Buffer.Region.ptOffset.y, 576 - 10.5 - 100.25);
}

}  // namespace
}  // namespace scalvor
