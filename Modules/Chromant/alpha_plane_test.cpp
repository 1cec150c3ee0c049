#include "Modules/Chromant/alpha_plane.h"

#include <gtest/gtest.h>

#include "Modules/Chromant/test_frames.h"

namespace chromant {
namespace {

using testing_frames::Describe;
using testing_frames::Plane;

TEST(AlphaPlaneTest, FillWritesLowByteAndNothingElse) {
  for (std::uint32_t width : {10u, 64u, 70u, 96u}) {  // 96: lines without a gap
    for (std::size_t offset : {0, 5}) {
      for (std::uint8_t stream : {0, 1}) {
        Plane src(16, 1), dst(96, 4, offset);
        TranscodeDescriptor d = Describe(src, 0, dst, width, width, 4);
        d.pSrc = nullptr;  // the fill reads no source
        d.ulConstantAlpha = 300;
        d.bStreamingStores = stream;
        ASSERT_EQ(ZEBK_SSE2_A8C_A8P_EX(&d), imaging::kSOk);
        EXPECT_EQ(dst.Content(width), std::vector<std::uint8_t>(4 * width, 44));
        EXPECT_TRUE(dst.OnlyLinesWritten(width));
      }
    }
  }
}

TEST(AlphaPlaneTest, CopyIsExactInEveryKernel) {
  // 70 bytes with the destination 5 and the source 3 bytes past a boundary: 11 head bytes, one
  // block, 27 tail bytes; also the aligned kernels, the byte-by-byte line and the streaming twins.
  struct Case {
    std::uint32_t width;
    std::size_t src_offset, dst_offset;
    std::size_t stride;
  };
  const Case cases[] = {
      {70, 3, 5, 96}, {64, 0, 0, 96}, {64, 0, 0, 80}, {10, 1, 9, 32}, {48, 4, 4, 48}};
  for (const Case& c : cases) {
    for (std::uint8_t stream : {0, 1}) {
      Plane src(c.stride, 6, c.src_offset), dst(c.stride, 6, c.dst_offset);
      src.FillRandom(c.width);
      TranscodeDescriptor d = Describe(src, c.width, dst, c.width, c.width, 6);
      d.bStreamingStores = stream;
      ASSERT_EQ(ZEBK_SSE2_A8P_A8P_EX(&d), imaging::kSOk);
      EXPECT_EQ(dst.Content(c.width), src.Content(c.width));
      EXPECT_TRUE(dst.OnlyLinesWritten(c.width));
    }
  }
}

TEST(AlphaPlaneTest, UyvyAlphaExtractionReadsTheAlphaFields) {
  Plane alpha(48, 3, 7), dst(48, 3);
  alpha.FillRandom(9);
  TranscodeDescriptor d{};
  d.pSrc = reinterpret_cast<const std::uint8_t*>(0x10);  // never read
  d.lSrcStride = 12345;
  d.lSrcLineSkip = -999;
  d.pSrcAlpha = alpha.data();
  d.lSrcAlphaStride = 48;
  d.lSrcAlphaLineSkip = 48 - 40;
  d.pDst = dst.data();
  d.lDstStride = 48;
  d.lDstLineSkip = 8;
  d.ulDstWidth = 40;
  d.ulSrcLines = 3;
  ASSERT_EQ(ZEBK_SSE2_UYVY16IA8P_A8P_EX(&d), imaging::kSOk);
  EXPECT_EQ(dst.Content(40), alpha.Content(40));
}

TEST(AlphaPlaneTest, MisleadingSkipFallsBackToGeneralKernel) {
  // Stride and width pass the aligned tests but the skip would put line 1 off the grid.
  Plane src(128, 3), dst(128, 3);
  src.FillRandom(11);
  TranscodeDescriptor d = Describe(src, 32, dst, 32, 32, 3);
  d.lDstStride = 64;
  d.lDstLineSkip = 8;
  d.lSrcLineSkip = 8;
  ASSERT_EQ(ZEBK_SSE2_A8P_A8P_EX(&d), imaging::kSOk);
  for (int line = 0; line < 3; ++line) {
    EXPECT_EQ(0, std::memcmp(dst.data() + 40 * line, src.data() + 40 * line, 32));
  }
}

}  // namespace
}  // namespace chromant
