// Pieces shared by the SSE2 line kernels: compile-time unrolling and the weighted sums of the
// FIR routines in 32-bit precision. Internal to the kernels; nothing here is exported.

#ifndef MODULES_SCALVOR_KERNELS_SIMD_COMMON_H_
#define MODULES_SCALVOR_KERNELS_SIMD_COMMON_H_

#include <cstdint>
#include <utility>

#include "Modules/Scalvor/kernels/fir_coefficients.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#define SCALVOR_HAVE_SSE2 1
#else
#define SCALVOR_HAVE_SSE2 0
#endif

namespace scalvor::simd {

// The widest vectors the kernels may use: 512 when the processor and the system offer the
// 512-bit byte permutations, 256 with AVX2, else 128. Tests lower the limit to run the narrower
// twins on a processor that has wider vectors.
int WidestVectorBits();
void LimitVectorBits(int bits);

template <int kCount, class F>
inline __attribute__((always_inline)) void Unroll(F&& f) {
  [&]<int... kI>(std::integer_sequence<int, kI...>) { (f(std::integral_constant<int, kI>{}), ...); }
  (std::make_integer_sequence<int, kCount>{});
}

#if SCALVOR_HAVE_SSE2

inline __m128i LoadAt(const std::uint8_t* p) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

inline void StoreAt(std::uint8_t* p, __m128i v) {
  _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v);
}

// Weights laid out for _mm_madd_epi16: term pairs (2k, 2k + 1) interleaved. An odd number of
// terms pairs the last one with a constant 1 weighted 256, which is the rounding.
template <int kTerms>
struct MaddWeights {
  static constexpr int kGroups = (kTerms + 1) / 2;
  __m128i group[kGroups];
};

template <int kTerms>
inline MaddWeights<kTerms> PrepareWeights(const FirCoefficientRecord* record) {
  MaddWeights<kTerms> w;
  const auto vec = [&](int i) {
    return _mm_load_si128(reinterpret_cast<const __m128i*>(record->vectors[i].lanes));
  };
  Unroll<kTerms / 2>([&](auto k) {
    constexpr int kK = decltype(k)::value;
    w.group[kK] = _mm_unpacklo_epi16(vec(2 * kK), vec(2 * kK + 1));
  });
  if constexpr (kTerms % 2 == 1) {
    w.group[kTerms / 2] = _mm_unpacklo_epi16(vec(kTerms - 1), _mm_set1_epi16(256));
  }
  return w;
}

// Sum of weight x term over eight 16-bit lanes in 32-bit precision, rounded, shifted by 9 and
// packed back to eight signed 16-bit lanes with saturation.
template <int kTerms>
inline __m128i WeightedSum(const __m128i (&terms)[kTerms], const MaddWeights<kTerms>& w) {
  __m128i lo = kTerms % 2 == 1 ? _mm_setzero_si128() : _mm_set1_epi32(256);
  __m128i hi = lo;
  Unroll<kTerms / 2>([&](auto k) {
    constexpr int kK = decltype(k)::value;
    const __m128i a = terms[2 * kK];
    const __m128i b = terms[2 * kK + 1];
    lo = _mm_add_epi32(lo, _mm_madd_epi16(_mm_unpacklo_epi16(a, b), w.group[kK]));
    hi = _mm_add_epi32(hi, _mm_madd_epi16(_mm_unpackhi_epi16(a, b), w.group[kK]));
  });
  if constexpr (kTerms % 2 == 1) {
    const __m128i a = terms[kTerms - 1];
    const __m128i one = _mm_set1_epi16(1);
    lo = _mm_add_epi32(lo, _mm_madd_epi16(_mm_unpacklo_epi16(a, one), w.group[kTerms / 2]));
    hi = _mm_add_epi32(hi, _mm_madd_epi16(_mm_unpackhi_epi16(a, one), w.group[kTerms / 2]));
  }
  return _mm_packs_epi32(_mm_srai_epi32(lo, 9), _mm_srai_epi32(hi, 9));
}

#endif  // SCALVOR_HAVE_SSE2

}  // namespace scalvor::simd

#endif  // MODULES_SCALVOR_KERNELS_SIMD_COMMON_H_
