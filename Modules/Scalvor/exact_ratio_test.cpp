#include "Modules/Scalvor/exact_ratio.h"

#include <gtest/gtest.h>

#include <vector>

#include "Modules/Scalvor/engine_test_support.h"

namespace scalvor {
namespace {

using imaging::DSP_BUFFER_PROCESS_FIELDA;
using imaging::DSP_BUFFER_PROCESS_FIELDB;
using testing::PairOf;
using testing::TestImage;

DspScalerParams FastParams(const DSP_BUFFER& pair, std::uint32_t kind) {
  DspScalerParams p{};
  p.ulFastPath = 1;
  p.ulKind = kind;
  p.Buffer = pair;
  return p;
}

// The luma and chroma of pixel x of a U Y V Y line.
int Luma(const std::uint8_t* line, int x) { return line[2 * x + 1]; }
int Cb(const std::uint8_t* line, int x) { return line[4 * (x / 2)]; }
int Cr(const std::uint8_t* line, int x) { return line[4 * (x / 2) + 2]; }

TEST(ExactRatio, EnlargementsRepeatPixelsWithTheirGroupsChroma) {
  for (int n : {2, 4}) {
    TestImage in(8, 6, imaging::kUYVY16I);
    TestImage out(8 * n, 6 * n, imaging::kUYVY16I);
    in.Fill(1);
    DspScalerParams p = FastParams(PairOf(in, out), 0);
    ASSERT_EQ(DspScaler(&p), imaging::kSOk);
    for (int y = 0; y < 6 * n; ++y) {
      for (int x = 0; x < 8 * n; ++x) {
        const std::uint8_t* s = in.Line(y / n);
        ASSERT_EQ(Luma(out.Line(y), x), Luma(s, x / n)) << n << " " << y << "," << x;
        ASSERT_EQ(Cb(out.Line(y), x), Cb(s, x / n));
        ASSERT_EQ(Cr(out.Line(y), x), Cr(s, x / n));
      }
    }
    TestImage bgr(5, 3, imaging::kBGR32I);
    TestImage big(5 * n, 3 * n, imaging::kBGR32I);
    bgr.Fill(2);
    p = FastParams(PairOf(bgr, big), 0);
    ASSERT_EQ(DspScaler(&p), imaging::kSOk);
    for (int y = 0; y < 3 * n; ++y) {
      for (int x = 0; x < 5 * n; ++x) {
        ASSERT_TRUE(std::equal(big.Line(y) + 4 * x, big.Line(y) + 4 * x + 4,
                               bgr.Line(y / n) + 4 * (x / n)));
      }
    }
  }
}

TEST(ExactRatio, ReductionsDecimateOrAverage) {
  for (int b : {2, 4}) {
    TestImage in(16, 8, imaging::kYUYV16I);
    TestImage out(16 / b, 8 / b, imaging::kYUYV16I);
    in.Fill(3);
    DspScalerParams p = FastParams(PairOf(in, out), 0);
    ASSERT_EQ(DspScaler(&p), imaging::kSOk);
    for (int y = 0; y < 8 / b; ++y) {
      const std::uint8_t* s = in.Line(b * y);
      for (int g = 0; g < 8 / b; ++g) {
        const std::uint8_t* d = out.Line(y) + 4 * g;
        EXPECT_EQ(d[0], s[2 * (2 * b * g)]);      // luma 2 b g
        EXPECT_EQ(d[2], s[2 * (2 * b * g + b)]);  // luma 2 b g + b
        EXPECT_EQ(d[1], s[4 * b * g + 1]);        // the chroma of group b g
        EXPECT_EQ(d[3], s[4 * b * g + 3]);
      }
    }
  }
  // Linear halving: the rounded mean of each 2 x 2 block.
  TestImage plane(10, 6, imaging::kA8P);
  TestImage half(5 + 1, 3, imaging::kA8P);
  plane.Fill(4);
  DSP_BUFFER pair = PairOf(plane, half);
  pair.Out.Buffer.Region.ulWidth = 5;
  pair.Out.ulWidth = 6;
  DspScalerParams p = FastParams(pair, 1);
  ASSERT_EQ(DspScaler(&p), imaging::kSOk);
  for (int y = 0; y < 3; ++y) {
    for (int x = 0; x < 5; ++x) {
      const int sum = plane.Line(2 * y)[2 * x] + plane.Line(2 * y)[2 * x + 1] +
                      plane.Line(2 * y + 1)[2 * x] + plane.Line(2 * y + 1)[2 * x + 1];
      ASSERT_EQ(half.Line(y)[x], (sum + 2) >> 2);
    }
  }
}

TEST(ExactRatio, RefusalsAndTheGeneralPath) {
  TestImage in(16, 8, imaging::kBGR32I);
  TestImage out(8, 4, imaging::kBGR32I);
  in.Fill(5);
  out.Fill(6);
  const std::vector<std::uint8_t> before = out.Bytes();
  DspScalerParams p = FastParams(PairOf(in, out), 1);
  EXPECT_EQ(DspScaler(&p), imaging::kENotImpl);  // no linear halving of BGR32I
  p.Buffer.Out.Buffer.Region.ulHeight = 3;       // height ratio off by more than 0.1
  p.ulKind = 0;
  EXPECT_EQ(DspScaler(&p), imaging::kEInvalidArg);
  EXPECT_EQ(out.Bytes(), before);

  TestImage mip(16, 8, imaging::kPixelFormat263);
  TestImage mip2(32, 16, imaging::kPixelFormat263);
  TestImage mip4(64, 32, imaging::kPixelFormat263);
  mip.Fill(1);
  p = FastParams(PairOf(mip, mip2), 0);
  EXPECT_EQ(DspScaler(&p), imaging::kSOk);
  p = FastParams(PairOf(mip, mip4), 0);
  EXPECT_EQ(DspScaler(&p), imaging::kEInvalidArg);

  // Pairs the path does not take: a field flag on progressive frames, an odd 4:2:2 width.
  DSP_BUFFER pair = PairOf(in, out);
  pair.ulFlags = DSP_BUFFER_PROCESS_FIELDA;
  EXPECT_EQ(CheckExactRatioPath(p, pair), imaging::kEInvalidArg);
  pair = PairOf(in, out);
  pair.In.eInterlace = pair.Out.eInterlace = 0;
  EXPECT_EQ(CheckExactRatioPath(p, pair), imaging::kEInvalidArg);
  pair.ulFlags = DSP_BUFFER_PROCESS_FIELDA;
  EXPECT_EQ(CheckExactRatioPath(p, pair), imaging::kSOk);
  TestImage uyvy(10, 4, imaging::kUYVY16I);
  TestImage uyvy2(20, 8, imaging::kUYVY16I);
  pair = PairOf(uyvy, uyvy2);
  pair.In.Buffer.Region.ulWidth = 5;
  pair.Out.Buffer.Region.ulWidth = 10;
  EXPECT_EQ(CheckExactRatioPath(p, pair), imaging::kEInvalidArg);
}

TEST(ExactRatio, OneFieldStaysInItsFieldAndBandsSplitTheRows) {
  // Field B of an interlaced frame halved: every destination odd line from source odd lines.
  TestImage in(8, 16, imaging::kA8P);
  TestImage out(4, 8, imaging::kA8P);
  for (int y = 0; y < 16; ++y) std::fill(in.Line(y), in.Line(y) + 8, static_cast<std::uint8_t>(y));
  out.FillWith(200);
  DSP_BUFFER pair = PairOf(in, out);
  pair.In.eInterlace = pair.Out.eInterlace = 0;
  pair.ulFlags = DSP_BUFFER_PROCESS_FIELDB;
  DspScalerParams p = FastParams(pair, 0);
  ASSERT_EQ(DspScaler(&p), imaging::kSOk);
  for (int y = 0; y < 8; ++y) {
    // Destination field line k of field B is frame line 2k + 1, from source field line 2k.
    EXPECT_EQ(out.Line(y)[0], y % 2 == 1 ? 2 * 2 * (y / 2) + 1 : 200) << y;
  }
  p.ulKind = 1;
  out.FillWith(200);
  ASSERT_EQ(DspScaler(&p), imaging::kSOk);
  for (int y = 1; y < 8; y += 2) {
    const int a = 4 * (y / 2) + 1;  // source field lines 2k and 2k + 1 of field B
    EXPECT_EQ(out.Line(y)[0], (2 * a + 2 * (a + 2) + 2) >> 2) << y;
  }

  // Bands: the union of the band calls is the whole call, each band writing its own rows.
  TestImage src(12, 10, imaging::kBGR32I);
  TestImage whole(24, 20, imaging::kBGR32I);
  TestImage banded(24, 20, imaging::kBGR32I);
  src.Fill(8);
  whole.FillWith(0);
  banded.FillWith(0);
  p = FastParams(PairOf(src, whole), 0);
  ASSERT_EQ(DspScaler(&p), imaging::kSOk);
  for (std::uint32_t band = 1; band <= 3; ++band) {
    p = FastParams(PairOf(src, banded), 0);
    p.Buffer.ulBandCount = 3;
    p.Buffer.ulBandNumber = band;
    ASSERT_EQ(DspScaler(&p), imaging::kSOk);
  }
  EXPECT_EQ(banded.Bytes(), whole.Bytes());
}

}  // namespace
}  // namespace scalvor
