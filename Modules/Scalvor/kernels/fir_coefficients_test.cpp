/*
 * Checks the built-in FIR weight tables through the lookup functions alone. Selected rows are
 * compared with literal weights, then the mapping from strength to row and the null results are
 * tested. The last two tests check properties instead of values: symmetry, sum and falling centre
 * weight for every row, and the cut-off frequency computed from the weights. Row r is reached
 * throughout by strength 95 - 5r, the lowest strength of its range except in the last row.
 */
#include "Modules/Scalvor/kernels/fir_coefficients.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

namespace scalvor {
namespace {

// Reads lane 0 only; EveryRowIsASymmetricLowPass checks that the other seven lanes agree with it.
std::vector<int> Weights(const FirCoefficientRecord* record, int taps) {
  std::vector<int> w;
  for (int i = 0; i < taps; ++i) w.push_back(record->vectors[i].lanes[0]);
  return w;
}

// Rows 0 (strength 95..99), 9 (50..54) and 18 (0..9) of each table are fixed values.
TEST(FirCoefficients, PublishedRowsAreExact) {
  const struct {
    int taps;
    std::uint32_t strength;
    std::vector<int> weights;
  } cases[] = {
      {3, 99, {13, 486, 13}},
      {3, 52, {113, 287, 113}},
      {3, 0, {163, 186, 163}},
      {4, 9, {163, 186, 163}},
      {5, 97, {-1, 14, 486, 14, -1}},
      {5, 50, {15, 105, 271, 105, 15}},
      {6, 5, {92, 105, 117, 105, 92}},
      {7, 95, {1, -8, 20, 487, 20, -8, 1}},
      {7, 54, {-1, 1, 127, 257, 127, 1, -1}},
      {7, 7, {62, 70, 81, 87, 81, 70, 62}},
      {9, 99, {-1, 6, -14, 22, 486, 22, -14, 6, -1}},
      {9, 52, {0, -13, 0, 142, 254, 142, 0, -13, 0}},
      {10, 3, {45, 50, 58, 67, 70, 67, 58, 50, 45}},
      {11, 96, {1, -4, 10, -17, 23, 486, 23, -17, 10, -4, 1}},
      {11, 51, {1, 0, -23, 0, 149, 257, 149, 0, -23, 0, 1}},
      {12, 0, {35, 38, 44, 51, 57, 62, 57, 51, 44, 38, 35}},
      {13, 98, {-1, 4, -8, 14, -20, 24, 486, 24, -20, 14, -8, 4, -1}},
      {13, 53, {0, 5, 0, -30, 0, 153, 256, 153, 0, -30, 0, 5, 0}},
      {14, 8, {30, 30, 33, 38, 45, 52, 55, 52, 45, 38, 33, 30, 30}},
      {15, 99, {1, -3, 6, -11, 16, -21, 24, 486, 24, -21, 16, -11, 6, -3, 1}},
      {15, 50, {-1, 0, 9, 0, -35, 0, 156, 256, 156, 0, -35, 0, 9, 0, -1}},
      {15, 1, {22, 24, 28, 32, 38, 42, 46, 47, 46, 42, 38, 32, 28, 24, 22}},
  };
  for (const auto& c : cases) {
    const FirCoefficientRecord* record = SelectFilterCoefficients(c.taps, c.strength);
    ASSERT_NE(nullptr, record) << c.taps << " taps, strength " << c.strength;
    // The length comes from the expected list, not from `taps`, because an even count returns the
    // row of the odd count below: 4 taps give three weights.
    EXPECT_EQ(c.weights, Weights(record, static_cast<int>(c.weights.size())))
        << c.taps << " taps, strength " << c.strength;
  }
  // The whole 3-tap table, strongest row last.
  const int centres[] = {486, 462, 438, 412, 388, 365, 344, 323, 304, 287,
                         270, 255, 241, 229, 217, 207, 197, 188, 186};
  // Row 0 asks for strength 95 and row 17 for 10. Row 18 would ask for 5, but takes 0 to reach the
  // very bottom of its range.
  for (int row = 0; row < 19; ++row) {
    EXPECT_EQ(centres[row],
              SelectFilterCoefficients(3, row == 18 ? 0 : 95 - 5 * row)->vectors[1].lanes[0])
        << "row " << row;
  }
  const int centres15[] = {486, 461, 435, 410, 384, 358, 333, 307,
                           282, 256, 230, 205, 180, 152, 127};
  // Covers strengths 95 down to 25; vectors[7] is the centre of 15 taps.
  for (int row = 0; row < 15; ++row) {
    EXPECT_EQ(centres15[row], SelectFilterCoefficients(15, 95 - 5 * row)->vectors[7].lanes[0])
        << "row " << row;
  }
}

TEST(FirCoefficients, StrengthPicksTheRow) {
  // Strength 0..9 share the strongest row; 10..14 the next; 95..99 the weakest.
  EXPECT_EQ(SelectFilterCoefficients(7, 0), SelectFilterCoefficients(7, 9));
  // These are pointer comparisons: strengths of one row must return the same record, and strengths
  // 9 and 10 different ones.
  EXPECT_NE(SelectFilterCoefficients(7, 9), SelectFilterCoefficients(7, 10));
  EXPECT_EQ(SelectFilterCoefficients(7, 10), SelectFilterCoefficients(7, 14));
  EXPECT_EQ(SelectFilterCoefficients(7, 95), SelectFilterCoefficients(7, 99));
  // Tap counts just outside 3..15 and zero, then the first strength past 99 and the largest 32-bit
  // one, which would expose a range check made on a signed or wrapped value.
  for (auto [taps, strength] : {std::pair<std::uint32_t, std::uint32_t>{2, 50},
                                {16, 50},
                                {0, 50},
                                {3, 100},
                                {15, 0xFFFFFFFFu}}) {
    EXPECT_EQ(nullptr, SelectFilterCoefficients(taps, strength)) << taps << " " << strength;
  }
}

// Every row: 16-byte aligned, eight equal lanes per vector, symmetric, summing to 512 within 3,
// and smoothing more as the strength falls (the centre weight never grows).
TEST(FirCoefficients, EveryRowIsASymmetricLowPass) {
  // Odd counts suffice, as even ones share their tables.
  for (int taps = 3; taps <= 15; taps += 2) {
    int previous_centre = 0;
    for (int row = 0; row < 19; ++row) {
      const std::uint32_t strength = row == 18 ? 0 : 95 - 5 * row;
      const FirCoefficientRecord* record = SelectFilterCoefficients(taps, strength);
      ASSERT_NE(nullptr, record);
      EXPECT_EQ(0u, reinterpret_cast<std::uintptr_t>(record) % 16);
      int sum = 0;
      for (int i = 0; i < taps; ++i) {
        for (std::int16_t lane : record->vectors[i].lanes) {
          EXPECT_EQ(record->vectors[i].lanes[0], lane);
        }
        // Tap i mirrors tap taps - 1 - i: of 5 taps, 1 pairs with 3 and the centre, 2, with
        // itself.
        EXPECT_EQ(record->vectors[i].lanes[0], record->vectors[taps - 1 - i].lanes[0]);
        sum += record->vectors[i].lanes[0];
      }
      // Integer weights need not add up to exactly 512: the 15-tap row at strength 50 sums to 514.
      EXPECT_NEAR(512, sum, 3) << taps << " taps row " << row;
      const int centre = record->vectors[taps / 2].lanes[0];
      // Row 0 has no row before it, and comparing it with the initial 0 would fail.
      if (row > 0) {
        EXPECT_LE(centre, previous_centre) << taps << " taps row " << row;
      }
      previous_centre = centre;
    }
  }
}

// Row r low-passes with its half-amplitude point near (19 - r) / 20 of the Nyquist frequency
// where the filter is long enough to reach it; row 9 of 9 taps and more is a half-band filter.
TEST(FirCoefficients, CutOffsFollowTheRows) {
  for (int taps = 9; taps <= 15; taps += 2) {
    // The cut-offs expected here run from 0.9 (row 1) or 0.85 (row 2) down to 0.25 (row 14).
    for (int row = taps <= 11 ? 2 : 1; row <= 14; ++row) {
      const FirCoefficientRecord* r = LookUpFirCoefficients(taps, 95 - 5 * row);
      const int c = taps / 2;
      double sum = 0;
      // The sum of the weights is the response at frequency 0, so h / sum below starts near 1
      // whatever the exact sum is.
      for (int t = 0; t < taps; ++t) sum += r->vectors[t].lanes[0];
      // Stays at 1.0, the Nyquist frequency, if the response never drops below half.
      double half = 1.0;
      for (int i = 1; i <= 1000; ++i) {
        const double f = i / 1000.0;
        double h = r->vectors[c].lanes[0];
        // In a symmetric filter the two taps at distance k combine into 2 x weight x cos(pi f k),
        // so the response is real and needs no sine terms.
        for (int k = 1; k <= c; ++k) h += 2 * r->vectors[c - k].lanes[0] * std::cos(M_PI * f * k);
        // The sweep rises in steps of 0.001, so this is the first crossing; later ripples do not
        // matter.
        if (h / sum < 0.5) {
          half = f;
          break;
        }
      }
      // Row 9 expects 0.5 and accepts 0.465 to 0.535.
      EXPECT_NEAR(half, (19 - row) / 20.0, 0.035) << taps << " taps row " << row;
    }
    // Strength 52 lies in 50..54, which is row 9.
    const FirCoefficientRecord* nine = LookUpFirCoefficients(taps, 52);
    const int c = taps / 2;
    EXPECT_GE(nine->vectors[c].lanes[0], 254);
    EXPECT_LE(nine->vectors[c].lanes[0], 257);
    // A half-band filter has zero weights at even distances from the centre and about half the
    // total, 256 of 512, at the centre. With 9 taps this checks vectors 2 and 0.
    for (int k = 2; k <= c; k += 2) EXPECT_EQ(nine->vectors[c - k].lanes[0], 0) << taps;
  }
}

}  // namespace
}  // namespace scalvor
