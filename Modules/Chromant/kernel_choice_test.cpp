#include "Modules/Chromant/kernel_choice.h"

#include <gtest/gtest.h>

namespace chromant {
namespace {

alignas(16) std::uint8_t g_buffer[256];

TEST(ClassifyKernelTest, ClassAndMode) {
  struct Case {
    std::size_t src_offset, dst_offset;
    std::int32_t src_stride, dst_stride;
    std::uint32_t width;
    std::uint8_t streaming;
    std::uint32_t scale_mode;
    int kernel_class, mode;
  };
  const Case cases[] = {
      {0, 0, 64, 32, 16, 0, 0, 0, 0},  {0, 0, 64, 32, 16, 1, 0, 1, 0},
      {16, 0, 48, 32, 16, 0, 0, 2, 0},  // source stride not a multiple of 32
      {0, 8, 64, 32, 16, 1, 0, 3, 0},   // destination off the grid
      {0, 0, 64, 32, 12, 0, 0, 2, 0},   // width not a multiple of 8
      {0, 0, 64, 32, 16, 0, 2, 0, 2},  {0, 0, 64, 32, 16, 0, 4, 0, 4},
      {0, 0, 64, 32, 16, 0, 5, 0, 0},  // unknown modes run unscaled
  };
  for (const Case& c : cases) {
    TranscodeDescriptor d{};
    d.pSrc = g_buffer + c.src_offset;
    d.pDst = g_buffer + c.dst_offset;
    d.lSrcStride = c.src_stride;
    d.lDstStride = c.dst_stride;
    d.ulDstWidth = c.width;
    d.bStreamingStores = c.streaming;
    d.ulScaleMode = c.scale_mode;
    const KernelClass k = ClassifyKernel(d);
    EXPECT_EQ(k.kernel_class, c.kernel_class);
    EXPECT_EQ(k.mode, c.mode);
  }
}

TEST(PlanScaledLinesTest, DownScalingWalks) {
  TranscodeDescriptor d{};
  d.pSrc = g_buffer + 128;
  d.pSrcAlpha = g_buffer + 64;
  d.pDst = g_buffer;
  d.lSrcStride = 10;
  d.lSrcAlphaStride = 3;
  d.ulDstLines = 7;
  d.ulScaleDirection = 1;

  // 4:1 of a bottom-up frame: second line four strides above, advance skip - 8 strides.
  d.ulScaleMode = 2;
  d.lSrcLineSkip = -5;
  ScaledLinePlan plan{};
  PlanScaledLines(d, plan);
  EXPECT_EQ(plan.first_source_line, d.pSrc);
  EXPECT_EQ(plan.second_source_line, d.pSrc - 40);
  EXPECT_EQ(plan.second_source_alpha_line, d.pSrcAlpha - 12);
  EXPECT_EQ(plan.source_advance, -5 - 80);
  EXPECT_EQ(plan.line_count, 7u);

  // 2:1 of a field: second line one stride below, advance skip + 4 strides.
  d.ulScaleMode = 1;
  d.lSrcLineSkip = 6;
  d.bSrcField = 1;
  plan = {};
  PlanScaledLines(d, plan);
  EXPECT_EQ(plan.second_source_line, d.pSrc + 10);
  EXPECT_EQ(plan.source_advance, 6 + 40);
  EXPECT_EQ(plan.source_alpha_advance, 12);
}

TEST(PlanScaledLinesTest, SameSizeCopiesAndLeavesNoLines) {
  TranscodeDescriptor d{};
  d.pSrc = g_buffer + 3;
  d.pDst = g_buffer + 5;
  d.lSrcLineSkip = 11;
  d.lDstLineSkip = -13;
  d.ulDstLines = 9;
  d.ulScaleMode = 1;
  ScaledLinePlan plan{};
  PlanScaledLines(d, plan);
  EXPECT_EQ(plan.first_source_line, d.pSrc);
  EXPECT_EQ(plan.destination, d.pDst);
  EXPECT_EQ(plan.source_advance, 11);
  EXPECT_EQ(plan.destination_skip, -13);
  EXPECT_EQ(plan.line_count, 0u);

  d.ulScaleDirection = 3;  // neither reduce nor enlarge: nothing at all
  plan = {};
  PlanScaledLines(d, plan);
  EXPECT_EQ(plan.first_source_line, nullptr);
  EXPECT_EQ(plan.line_count, 0u);
}

// A reduction reads factor x width source pixels and, for its last output line, source line
// factor x (lines - 1), or the one after factor x (lines - 2) for an odd line of a field source.
TEST(SourceHoldsReductionTest, WidthAndLastLine) {
  struct Case {
    std::uint32_t src_width, src_lines, dst_width, dst_lines, factor;
    std::uint8_t field;
    bool holds;
  };
  const Case cases[] = {
      {40, 8, 20, 4, 2, 0, true},  {39, 8, 20, 4, 2, 0, false},
      {40, 7, 20, 4, 2, 0, true},  {40, 6, 20, 4, 2, 0, false},
      {80, 13, 20, 4, 4, 0, true}, {80, 12, 20, 4, 4, 0, false},
      {80, 10, 20, 4, 4, 1, true}, {80, 9, 20, 4, 4, 1, false},
      {40, 5, 20, 3, 2, 1, true},  {40, 4, 20, 3, 2, 1, false},
      {0, 0, 0, 0, 2, 0, true},    {0xFFFFFFFF, 9, 0x80000000, 2, 2, 0, false},
  };
  for (const Case& c : cases) {
    TranscodeDescriptor d{};
    d.ulSrcWidth = c.src_width;
    d.ulSrcLines = c.src_lines;
    d.ulDstWidth = c.dst_width;
    d.ulDstLines = c.dst_lines;
    d.bSrcField = c.field;
    EXPECT_EQ(SourceHoldsReduction(d, c.factor), c.holds)
        << c.src_width << "x" << c.src_lines << " to " << c.dst_width << "x" << c.dst_lines;
  }
}

}  // namespace
}  // namespace chromant
