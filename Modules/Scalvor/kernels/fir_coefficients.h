// Weights of the symmetric FIR filters that the horizontal and vertical line kernels apply, in the
// form the SSE2 kernels load them: every weight repeated in the eight 16-bit lanes of a vector.

#ifndef MODULES_SCALVOR_KERNELS_FIR_COEFFICIENTS_H_
#define MODULES_SCALVOR_KERNELS_FIR_COEFFICIENTS_H_

#include <cstdint>
#include <initializer_list>

namespace scalvor {

inline constexpr int kFirMinTaps = 3;
inline constexpr int kFirMaxTaps = 15;
inline constexpr int kFirStrengthRows = 19;  // one built-in row per step of five strength points
inline constexpr int kFirWeightOne = 512;    // Q9

// One signed Q9 weight in all eight lanes.
struct alignas(16) FirWeightVector {
  std::int16_t lanes[8];
};

// The weights of a symmetric filter of 2v + 3 taps, from the leftmost tap to the rightmost. The
// kernels read only the first v + 2 vectors: vector i (0 <= i <= v) weighs the pair of samples
// v + 1 - i places either side of the centre, vector v + 1 the centre sample itself.
struct alignas(16) FirCoefficientRecord {
  FirWeightVector vectors[kFirMaxTaps];
};

// Builds a record from the weights of every tap, leftmost first (at most 15 of them). Used where
// weights are not one of the built-in rows: tests, benchmarks, callers with their own filters.
constexpr FirCoefficientRecord MakeFirCoefficientRecord(std::initializer_list<int> weights) {
  FirCoefficientRecord record{};
  int i = 0;
  for (int w : weights) {
    if (i == kFirMaxTaps) break;
    for (auto& lane : record.vectors[i].lanes) lane = static_cast<std::int16_t>(w);
    ++i;
  }
  return record;
}

// The built-in low-pass row for `taps` (3..15; an even count shares the table of the odd count
// below it) and `strength` (0..99; 0..9 strongest smoothing, 95..99 nearly the identity). Gives
// null for a tap count or strength outside those ranges. The record lives as long as the library.
const FirCoefficientRecord* LookUpFirCoefficients(std::uint32_t taps, std::uint32_t strength);
// The name the line kernels first gave it.
inline const FirCoefficientRecord* SelectFilterCoefficients(std::uint32_t taps,
                                                            std::uint32_t strength) {
  return LookUpFirCoefficients(taps, strength);
}

}  // namespace scalvor

#endif  // MODULES_SCALVOR_KERNELS_FIR_COEFFICIENTS_H_
