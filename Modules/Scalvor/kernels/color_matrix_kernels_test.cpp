/*
 * Checks the colour-matrix line converters against a model of one group that uses division in
 * place of shifts. The first test runs every pair of U and V values through both layouts, both
 * matrices and both tables, converting in place. The second pins a few results worked out by hand,
 * then compares lines that take the block path with short or unaligned ones.
 */
#include "Modules/Scalvor/kernels/color_matrix_kernels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "Modules/Scalvor/kernels/guarded_buffer_test_support.h"

namespace scalvor {
namespace {

using testing::GuardedBuffer;

// The conversion of one group as the matrix rules state it, in 64-bit arithmetic.
void ModelGroup(const ColorMatrixQ14& m, int y0, int u, int y1, int v, int out[4]) {
  // One correction per matrix row. The results go out in the order Y0, U, Y1, V, whatever the
  // layout under test.
  int d[3];
  for (int r = 0; r < 3; ++r) {
    std::int64_t t = (static_cast<std::int64_t>(m.rows[r][0]) * (u - 128) +
                      static_cast<std::int64_t>(m.rows[r][1]) * (v - 128));
    // Division cuts toward zero while the kernels' arithmetic shift rounds down, hence the added
    // 63: -65 gives -(128 / 64) = -2, as -65 >> 6 does.
    t = t >= 0 ? t / 64 : -((-t + 63) / 64);  // floor division
    t = std::clamp<std::int64_t>(t, -32768, 32767);
    // The two signs are not mirror images. t = 127 gives 0, but t = -1 gives -(384 / 256) = -1,
    // because (-1 - 128) >> 8 rounds down.
    d[r] = static_cast<int>(t >= 0 ? (t + 128) / 256 : -((-(t - 128) + 255) / 256));
  }
  out[0] = std::clamp(y0 + d[0], 0, 255);
  out[1] = std::clamp(128 + d[1], 0, 255);
  out[2] = std::clamp(y1 + d[0], 0, 255);
  out[3] = std::clamp(128 + d[2], 0, 255);
}

TEST(ColorMatrixKernels, EveryChromaPairBothLayoutsBothMatrices) {
  std::mt19937 rng(13);
  // 256 x 256 groups, one for each pair of U and V.
  constexpr int kGroups = 65536;
  for (const ColorMatrixQ14* matrix : {&Bt601ToBt709Matrix, &Bt709ToBt601Matrix}) {
    for (int index : {0, 2}) {
      const bool luma_first = index == 2;
      for (const auto* table : {&ColorMatrixLineTable, &ColorMatrixLineTableScalar}) {
        for (int phase : {0, 12, 2}) {
          GuardedBuffer src(4 * kGroups, phase);
          std::vector<int> expected(4 * kGroups);
          for (int g = 0; g < kGroups; ++g) {
            // The low byte of the group number is U and the high byte V: group 4660 has U 52 and V
            // 18.
            const int u = g & 255;
            const int v = g >> 8;
            const int y0 = static_cast<int>(rng() % 256);
            const int y1 = static_cast<int>(rng() % 256);
            std::uint8_t* p = src.data() + 4 * g;
            if (luma_first) {
              p[0] = y0, p[1] = u, p[2] = y1, p[3] = v;
            } else {
              p[0] = u, p[1] = y0, p[2] = v, p[3] = y1;
            }
            int out[4];
            ModelGroup(*matrix, y0, u, y1, v, out);
            // The model's order already matches Y U Y V lines; for U Y V Y the pairs are swapped.
            const int* order = luma_first ? out : nullptr;
            const int uyvy[4] = {out[1], out[0], out[3], out[2]};
            if (!luma_first) order = uyvy;
            // The expected bytes must be complete before the call, which overwrites its own
            // source.
            std::copy(order, order + 4, expected.begin() + 4 * g);
          }
          // In place, as the engines convert; the last group's bytes cut to an odd pixel count
          // leave that pixel alone.
          (*table)[index](src.data(), src.data(), 2 * kGroups, matrix);
          for (int i = 0; i < 4 * kGroups; ++i) {
            ASSERT_EQ(src.data()[i], expected[i]) << "index " << index << " byte " << i;
          }
          ASSERT_TRUE(src.GuardsIntact());
        }
      }
    }
  }
}

TEST(ColorMatrixKernels, WorkedExamplesShortLinesAndNeutralChroma) {
  // Converts a single group with equal luma samples and returns Y0, U, V, Y1. One group is too
  // short for a block, so this checks the one-group path.
  const auto convert = [](const ColorMatrixQ14& m, int u, int v, int y) {
    std::uint8_t group[4] = {static_cast<std::uint8_t>(u), static_cast<std::uint8_t>(y),
                             static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(y)};
    ConvertUyvyLineColorMatrix(group, group, 2, &m);
    return std::vector<int>{group[1], group[0], group[2], group[3]};
  };
  // With u = -112 and v = 0, row 0 gives 212016 >> 6 = 3312 and d = 13, so luma is 113. Row 1
  // gives t = -29206 and d = -115, so U is 13.
  EXPECT_EQ(convert(Bt601ToBt709Matrix, 16, 128, 100), (std::vector<int>{113, 13, 119, 113}));
  EXPECT_EQ(convert(Bt709ToBt601Matrix, 16, 128, 100), (std::vector<int>{88, 16, 136, 88}));
  EXPECT_EQ(convert(Bt601ToBt709Matrix, 240, 240, 100), (std::vector<int>{63, 255, 251, 63}));
  // Row 1 gives t = -32493 and d = -128, which takes U exactly to 0.
  EXPECT_EQ(convert(Bt601ToBt709Matrix, 16, 16, 100), (std::vector<int>{136, 0, 4, 136}));

  // Neutral chroma leaves every byte; a 6-pixel line and an unaligned destination give the
  // bytes of the block path.
  std::mt19937 rng(1);
  std::vector<std::uint8_t> line(4 * 40);
  for (auto& b : line) b = static_cast<std::uint8_t>(rng());
  // u and v are then 0, so all three corrections are 0 and the luma passes through.
  for (int g = 0; g < 40; ++g) line[4 * g] = line[4 * g + 2] = 128;
  std::vector<std::uint8_t> out(line.size());
  ConvertUyvyLineColorMatrix(line.data(), out.data(), 80, &Bt601ToBt709Matrix);
  EXPECT_EQ(out, line);
  for (auto& b : line) b = static_cast<std::uint8_t>(rng());
  GuardedBuffer aligned(4 * 40, 0);
  GuardedBuffer odd(4 * 40, 3);
  ConvertYuyvLineColorMatrix(line.data(), aligned.data(), 80, &Bt709ToBt601Matrix);
  ConvertYuyvLineColorMatrix(line.data(), odd.data(), 80, &Bt709ToBt601Matrix);
  EXPECT_EQ(aligned.Bytes(), odd.Bytes());
  GuardedBuffer six(12, 0);
  // Six pixels are three groups, one short of a block, so they are converted singly and must equal
  // the start of the long line.
  ConvertYuyvLineColorMatrix(line.data(), six.data(), 6, &Bt709ToBt601Matrix);
  EXPECT_TRUE(std::equal(six.data(), six.data() + 12, aligned.data()));
  EXPECT_TRUE(six.GuardsIntact());
}

}  // namespace
}  // namespace scalvor
