#include "Modules/Scalvor/compare_copy.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Modules/Scalvor/engine_test_support.h"
#include "Modules/Scalvor/kernels/color_matrix_kernels.h"

namespace scalvor {
namespace {

using testing::PairOf;
using testing::TestImage;

// The result members are packed: read them by value.
double Mse(const DspCompareParams& p, int c) { return p.dMeanSquareError[c]; }
double Psnr(const DspCompareParams& p, int c) { return p.dPsnr[c]; }

DspCompareParams CompareOf(const TestImage& a, const TestImage& b, TestImage& d) {
  DspCompareParams p{};
  p.pFirst = a.buffer->data();
  p.pSecond = b.buffer->data();
  p.pDifference = d.buffer->data();
  p.ulWidth = a.width;
  p.ulHeight = a.height;
  p.ulPrimaryStrideBytes = a.stride;
  p.ulSecondaryStrideBytes = a.secondary_stride;
  p.ePixelFormat = a.format;
  for (int c = 0; c < 4; ++c) p.dMeanSquareError[c] = p.dPsnr[c] = -1;
  return p;
}

TEST(Compare, ChannelsDifferencesAndStatistics) {
  // Identical images: every error 0, every PSNR 20 log10(255 / sqrt(0.00001)), all 128.
  TestImage a(6, 4, imaging::kBGR32I);
  TestImage b(6, 4, imaging::kBGR32I);
  TestImage d(6, 4, imaging::kBGR32I);
  a.Fill(1);
  std::copy(a.buffer->data(), a.buffer->data() + a.total, b.buffer->data());
  DspCompareParams p = CompareOf(a, b, d);
  ASSERT_EQ(DspCompare(&p), imaging::kSOk);
  for (int c = 0; c < 4; ++c) {
    EXPECT_EQ(Mse(p, c), 0.0);
    EXPECT_NEAR(Psnr(p, c), 98.13, 0.01);
  }
  EXPECT_EQ(d.Bytes(), std::vector<std::uint8_t>(d.total, 128));

  // UYVY with an odd width compares whole pairs; the chroma channels divide by the pixels.
  TestImage u1(5, 2, imaging::kUYVY16I, 2);
  TestImage u2(5, 2, imaging::kUYVY16I, 2);
  TestImage ud(5, 2, imaging::kUYVY16I, 2);
  u1.FillWith(10);
  u2.FillWith(200);
  u1.Line(0)[0] = 20;  // one U sample differs by 190 - 10 = 180 instead of 190
  ud.FillWith(77);
  p = CompareOf(u1, u2, ud);
  ASSERT_EQ(DspCompare(&p), imaging::kSOk);
  // 10 bytes a line: 5 luma, U at 0, 4, 8 and V at 2, 6; every channel divided by 10 pixels.
  EXPECT_DOUBLE_EQ(Mse(p, 0), 190.0 * 190 * 10 / 10);
  EXPECT_DOUBLE_EQ(Mse(p, 1), (190.0 * 190 * 5 + 180.0 * 180) / 10);
  EXPECT_DOUBLE_EQ(Mse(p, 2), 190.0 * 190 * 4 / 10);
  EXPECT_EQ(Mse(p, 3), -1);       // not a channel of the format
  EXPECT_EQ(ud.Line(0)[0], 0);    // 20 - 200 clamped
  EXPECT_EQ(ud.Line(0)[10], 77);  // the stride's padding is not compared
  // 200 against 10 writes 255.
  p = CompareOf(u2, u1, ud);
  ASSERT_EQ(DspCompare(&p), imaging::kSOk);
  EXPECT_EQ(ud.Line(0)[1], 255);

  // A8P writes channel 3 only; a two-plane format both planes.
  TestImage plane_a(4, 3, imaging::kA8P);
  TestImage plane_b(4, 3, imaging::kA8P);
  TestImage plane_d(4, 3, imaging::kA8P);
  plane_a.FillWith(3);
  plane_b.FillWith(1);
  p = CompareOf(plane_a, plane_b, plane_d);
  ASSERT_EQ(DspCompare(&p), imaging::kSOk);
  EXPECT_EQ(Mse(p, 0), -1);
  EXPECT_DOUBLE_EQ(Mse(p, 3), 4.0);
  TestImage t1(4, 2, imaging::kUYVY16IA8P);
  TestImage t2(4, 2, imaging::kUYVY16IA8P);
  TestImage td(4, 2, imaging::kUYVY16IA8P);
  t1.FillWith(50);
  t2.FillWith(50);
  std::fill(t2.buffer->data() + 16, t2.buffer->data() + 24, 53);  // the alpha plane
  p = CompareOf(t1, t2, td);
  ASSERT_EQ(DspCompare(&p), imaging::kSOk);
  EXPECT_EQ(Mse(p, 0), 0.0);
  EXPECT_DOUBLE_EQ(Mse(p, 3), 9.0);
}

TEST(Compare, RefusesFormatsAndEmptyImages) {
  TestImage a(4, 2, imaging::kBGR32I);
  TestImage d(4, 2, imaging::kBGR32I);
  DspCompareParams p = CompareOf(a, a, d);
  p.ePixelFormat = imaging::kPixelFormat22;
  EXPECT_EQ(DspCompare(&p), imaging::kEInvalidArg);
  p = CompareOf(a, a, d);
  p.ulWidth = 0;
  EXPECT_EQ(DspCompare(&p), imaging::kEInvalidArg);
  EXPECT_EQ(Mse(p, 0), -1);  // the result record is left alone
  p.ulWidth = 4;
  p.ulHeight = 0;
  EXPECT_EQ(DspCompare(&p), imaging::kEInvalidArg);
  EXPECT_EQ(DspCompare(nullptr), imaging::kEPointer);
}

TEST(SmartCopy, CopiesConvertsAndKeepsAlphaPlanes) {
  TestImage in(8, 4, imaging::kUYVY16IA8P);
  TestImage out(8, 4, imaging::kUYVY16IA8P);
  in.Fill(5);
  out.FillWith(0);
  DSP_BUFFER pair = PairOf(in, out);
  pair.Out.eColorSpace = imaging::kColorSpaceBt709;
  ASSERT_EQ(DspBufferSmartCopy(&pair), imaging::kSOk);
  std::vector<std::uint8_t> expected = in.Bytes();
  for (int y = 0; y < 4; ++y) {
    ConvertUyvyLineColorMatrix(in.Line(y), expected.data() + 16 * y, 8, &Bt601ToBt709Matrix);
  }
  EXPECT_EQ(out.Bytes(), expected);  // the alpha plane copied unconverted

  TestImage rgb_in(4, 3, imaging::kBGR32I);
  TestImage rgb_out(4, 3, imaging::kBGR32I);
  rgb_in.Fill(6);
  pair = PairOf(rgb_in, rgb_out);
  pair.Out.eColorSpace = imaging::kColorSpaceBt709;
  ASSERT_EQ(DspBufferSmartCopy(&pair), imaging::kSOk);
  EXPECT_EQ(rgb_out.Bytes(), rgb_in.Bytes());

  TestImage wide(4, 3, imaging::kPixelFormat22);
  TestImage wide_out(4, 3, imaging::kPixelFormat22);
  wide.Fill(7);
  pair = PairOf(wide, wide_out);
  ASSERT_EQ(DspBufferSmartCopy(&pair), imaging::kSOk);
  EXPECT_EQ(wide_out.Bytes(), wide.Bytes());
  pair.Out.ePixelFormat = imaging::kBGR32I;
  EXPECT_EQ(DspBufferSmartCopy(&pair), imaging::kEInvalidArg);
  EXPECT_EQ(DspBufferSmartCopy(nullptr), imaging::kEPointer);
}

}  // namespace
}  // namespace scalvor
