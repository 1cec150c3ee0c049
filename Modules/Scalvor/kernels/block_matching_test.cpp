/*
 * Checks the block cost and the motion search against models written out here as plain loops.
 * Seeded random planes go through the fast path, the tested loop and the model, and costs are
 * compared as exact doubles, which works because each side forms the same integer sum and count
 * before one division. Smaller tests pin costs worked out by hand, the order of candidates and the
 * handling of ties.
 */
#include "Modules/Scalvor/kernels/block_matching.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <random>
#include <vector>

namespace scalvor {
namespace {

// The cost as the matching rules state it.
double ModelCost(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b, int ra,
                 int ca, int rb, int cb, int bh, int bw, int h, int w) {
  long long sum = 0;
  long long n = 0;
  for (int k = 0; k < bh; ++k) {
    for (int l = 0; l < bw; ++l) {
      const int ya = ra + k, yb = rb + k, xa = ca + l, xb = cb + l;
      // A pair counts only if both its samples lie inside, so a block of A over the edge also
      // drops the matching samples of B.
      if (ya < 0 || ya >= h || yb < 0 || yb >= h || xa < 0 || xa >= w || xb < 0 || xb >= w) {
        continue;
      }
      sum += std::abs(b[yb * w + xb] - a[ya * w + xa]);
      ++n;
    }
  }
  return n == 0 ? 0.5 : (sum + 0.5) / n;
}

TEST(BlockMeanAbsDifference, InteriorPathEqualsTheTestedLoopEverywhere) {
  std::mt19937 rng(23);
  constexpr int kH = 37;
  constexpr int kW = 53;
  std::vector<std::uint8_t> a(kH * kW);
  std::vector<std::uint8_t> b(kH * kW);
  for (auto& x : a) x = static_cast<std::uint8_t>(rng());
  for (auto& x : b) x = static_cast<std::uint8_t>(rng());
  for (int trial = 0; trial < 3000; ++trial) {
    // Every third trial a square 8 x 8 or 16 x 16 block, the shapes with a path of their own.
    int bh = static_cast<int>(rng() % 34) - 1;
    // Sizes run from -1 to 32; a size of 0 or less yields no pairs, hence a cost of 0.5.
    int bw = static_cast<int>(rng() % 34) - 1;
    if (trial % 3 == 0) bh = bw = trial % 2 == 0 ? 8 : 16;
    // Rows start between -10 and 46 on a plane of 37, so blocks fall inside, across an edge and
    // wholly outside.
    const int ra = static_cast<int>(rng() % (kH + 20)) - 10;
    const int ca = static_cast<int>(rng() % (kW + 20)) - 10;
    const int rb = static_cast<int>(rng() % (kH + 20)) - 10;
    const int cb = static_cast<int>(rng() % (kW + 20)) - 10;
    const double fast = BlockMeanAbsDifference(a.data(), b.data(), ra, ca, rb, cb, bh, bw, kH, kW);
    const double tested =
        BlockMeanAbsDifferenceScalar(a.data(), b.data(), ra, ca, rb, cb, bh, bw, kH, kW);
    ASSERT_EQ(fast, tested);
    ASSERT_EQ(fast, ModelCost(a, b, ra, ca, rb, cb, bh, bw, kH, kW));
  }
}

TEST(BlockMeanAbsDifference, WorkedCosts) {
  constexpr int kW = 24;
  std::vector<std::uint8_t> a(kW * kW, 50);
  std::vector<std::uint8_t> b(kW * kW, 50);
  // Equal blocks still cost 0.5 / 64 = 0.0078125: the added half keeps a cost above zero.
  EXPECT_EQ(BlockMeanAbsDifference(a.data(), b.data(), 4, 4, 8, 8, 8, 8, kW, kW), 0.0078125);
  std::vector<std::uint8_t> c(kW * kW, 60);
  EXPECT_EQ(BlockMeanAbsDifference(a.data(), c.data(), 4, 4, 8, 8, 8, 8, kW, kW),
            (10.0 * 64 + 0.5) / 64);
  // Partly outside: 4 of 8 columns count; wholly outside: 0.5.
  EXPECT_EQ(BlockMeanAbsDifference(a.data(), c.data(), 0, -4, 0, 0, 2, 8, kW, kW),
            (10.0 * 8 + 0.5) / 8);
  // Column 24 is the first one past the plane, so no pair is left.
  EXPECT_EQ(BlockMeanAbsDifference(a.data(), c.data(), 0, kW, 0, 0, 8, 8, kW, kW), 0.5);
  EXPECT_EQ(BlockMeanAbsDifference(a.data(), c.data(), 0, 0, 0, 0, 0, 8, kW, kW), 0.5);
}

TEST(RefineMotionVector, SearchOrderTiesAndNoImprovement) {
  constexpr int kW = 32;
  std::vector<std::uint8_t> b(kW * kW);
  std::mt19937 rng(29);
  for (auto& x : b) x = static_cast<std::uint8_t>(rng());
  // A is B moved by (+1, +1): the block of B at (10, 10) matches A at (11, 11).
  std::vector<std::uint8_t> a(kW * kW, 0);
  for (int y = 1; y < kW; ++y) {
    for (int x = 1; x < kW; ++x) a[y * kW + x] = b[(y - 1) * kW + (x - 1)];
  }
  int row = 10;
  int column = 10;
  // The search skips displacement (0, 0), so the cost of the starting position has to come from
  // the caller.
  const double start = BlockMeanAbsDifference(a.data(), b.data(), 10, 10, 10, 10, 8, 8, kW, kW);
  const double best =
      RefineMotionVector(a.data(), b.data(), 10, 10, &row, &column, 1, 1, 8, 8, kW, kW, start);
  // The match at (+1, +1) is the last candidate visited, so the loops must include the upper end
  // of both ranges.
  EXPECT_EQ(row, 11);
  EXPECT_EQ(column, 11);
  EXPECT_EQ(best, 0.5 / 64);

  // A flat picture ties everywhere: the first candidate (-1, -1) wins over a worse start.
  std::vector<std::uint8_t> flat(kW * kW, 9);
  row = column = 10;
  RefineMotionVector(flat.data(), flat.data(), 10, 10, &row, &column, 1, 1, 8, 8, kW, kW, 1.0);
  EXPECT_EQ(row, 9);
  EXPECT_EQ(column, 9);
  // Nothing beats the given cost: position and cost stay; a negative range searches nothing.
  row = column = 10;
  // 0.001 lies below 0.0078125, the least an 8 x 8 block can cost with all 64 pairs counted.
  EXPECT_EQ(RefineMotionVector(flat.data(), flat.data(), 10, 10, &row, &column, 2, 2, 8, 8, kW, kW,
                               0.001),
            0.001);
  EXPECT_EQ(row, 10);
  EXPECT_EQ(
      RefineMotionVector(flat.data(), flat.data(), 10, 10, &row, &column, -1, 3, 8, 8, kW, kW, 5.0),
      5.0);
  EXPECT_EQ(column, 10);
}

TEST(RefineMotionVector, MatchesAModelSearchInsideAndAtTheEdges) {
  std::mt19937 rng(37);
  constexpr int kH = 40;
  constexpr int kW = 48;
  std::vector<std::uint8_t> a(kH * kW);
  std::vector<std::uint8_t> b(kH * kW);
  // Values of 0 to 63 differ by about 21 on average, so candidates often beat the start of 30;
  // full-range bytes differ by about 85 and seldom would.
  for (auto& x : a) x = static_cast<std::uint8_t>(rng() % 64);
  for (auto& x : b) x = static_cast<std::uint8_t>(rng() % 64);
  for (int trial = 0; trial < 200; ++trial) {
    const int bh = 4 + static_cast<int>(rng() % 13);
    const int bw = 4 + static_cast<int>(rng() % 13);
    const int rb = static_cast<int>(rng() % kH) - 2;
    const int cb = static_cast<int>(rng() % kW) - 2;
    const int r0 = static_cast<int>(rng() % kH);
    const int c0 = static_cast<int>(rng() % kW);
    // When both ranges are 0 only the skipped centre remains, and the start cost and position must
    // come back unchanged.
    const int rr = static_cast<int>(rng() % 4);
    const int cr = static_cast<int>(rng() % 4);
    const double start = 30.0;
    double best = start;
    int want_r = r0;
    int want_c = c0;
    // Same visiting order as the search, since the first of several equal costs wins. Candidates
    // are measured from the fixed r0 and c0, not from the best so far. One wholly outside, such as
    // row 40, costs 0.5 and can win.
    for (int i = -rr; i <= rr; ++i) {
      for (int j = -cr; j <= cr; ++j) {
        if (i == 0 && j == 0) continue;
        const double cost = ModelCost(a, b, r0 + i, c0 + j, rb, cb, bh, bw, kH, kW);
        if (cost < best) best = cost, want_r = r0 + i, want_c = c0 + j;
      }
    }
    int row = r0;
    int column = c0;
    ASSERT_EQ(RefineMotionVector(a.data(), b.data(), rb, cb, &row, &column, rr, cr, bh, bw, kH, kW,
                                 start),
              best);
    ASSERT_EQ(row, want_r);
    ASSERT_EQ(column, want_c);
  }
}

}  // namespace
}  // namespace scalvor
