#include "Modules/Scalvor/kernels/wide_kernels.h"

#include <immintrin.h>

#include <cstring>

namespace scalvor {

#define SCALVOR_AVX2 __attribute__((target("avx2")))

bool HaveAvx2() {
  static const bool have = __builtin_cpu_supports("avx2") != 0;
  return have;
}

namespace {

// The source pair of one output (its pixel and the next, eight bytes) in every 64-bit lane: a
// load alone, which leaves the shuffle unit to the interpolation.
SCALVOR_AVX2 inline __m256i WidePairEverywhere(const std::uint8_t* src, std::int32_t offset) {
  std::int64_t pair;
  std::memcpy(&pair, src + offset, 8);
  return _mm256_set1_epi64x(pair);
}

// Four outputs' pairs, in the 64-bit lanes in the order given.
SCALVOR_AVX2 inline __m256i WideFourPairs(const std::uint8_t* src, std::int32_t q0, std::int32_t q1,
                                          std::int32_t q2, std::int32_t q3) {
  const __m256i low =
      _mm256_blend_epi32(WidePairEverywhere(src, q0), WidePairEverywhere(src, q1), 0x0C);
  const __m256i high =
      _mm256_blend_epi32(WidePairEverywhere(src, q2), WidePairEverywhere(src, q3), 0xC0);
  return _mm256_blend_epi32(low, high, 0xF0);
}

// Four outputs from their pairs (two in each lane) and their doubled fractions (a word per
// byte): s0 + (d x 2f + 16384) >> 15 with d = s1 - s0, which is (s0 x 16384 + f x d + 8192) >> 14
// exactly, since s0 x 16384 leaves the rounding and the shift alone.
SCALVOR_AVX2 inline __m256i WideInterpolate4(__m256i pairs, __m256i fractions) {
  // Each pixel's s0 and s1 bytes of one channel side by side in a 16-bit lane.
  const __m256i side_by_side =
      _mm256_setr_epi8(0, 4, 1, 5, 2, 6, 3, 7, 8, 12, 9, 13, 10, 14, 11, 15, 0, 4, 1, 5, 2, 6, 3, 7,
                       8, 12, 9, 13, 10, 14, 11, 15);
  const __m256i t = _mm256_shuffle_epi8(pairs, side_by_side);
  const __m256i s0 = _mm256_and_si256(t, _mm256_set1_epi16(0xFF));
  const __m256i s1 = _mm256_srli_epi16(t, 8);
  return _mm256_add_epi16(s0, _mm256_mulhrs_epi16(_mm256_sub_epi16(s1, s0), fractions));
}

SCALVOR_AVX2 inline std::int32_t WideAdvance(std::int32_t acc, std::int32_t step) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(acc) +
                                   static_cast<std::uint32_t>(step));
}

}  // namespace

SCALVOR_AVX2 int LinearPixels4Avx2(const std::uint8_t* src, std::uint8_t* dst, int count,
                                   std::int32_t start, std::int32_t step) {
  // The accumulators of the eight outputs of a group, one per 32-bit lane: outputs 0-3 in the
  // low lane, 4-7 in the high one.
  std::int32_t first[8];
  std::int32_t acc = start;
  for (int k = 0; k < 8; ++k) {
    first[k] = acc;
    acc = WideAdvance(acc, step);
  }
  __m256i accs = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(first));
  const __m256i eight_steps =
      _mm256_set1_epi32(static_cast<std::int32_t>(static_cast<std::uint32_t>(step) * 8u));
  // The doubled fraction of outputs (0, 1 | 4, 5) and (2, 3 | 6, 7), four words each.
  const __m256i spread_a = _mm256_setr_epi8(0, 1, 0, 1, 0, 1, 0, 1, 4, 5, 4, 5, 4, 5, 4, 5, 0, 1, 0,
                                            1, 0, 1, 0, 1, 4, 5, 4, 5, 4, 5, 4, 5);
  const __m256i spread_b = _mm256_setr_epi8(8, 9, 8, 9, 8, 9, 8, 9, 12, 13, 12, 13, 12, 13, 12, 13,
                                            8, 9, 8, 9, 8, 9, 8, 9, 12, 13, 12, 13, 12, 13, 12, 13);
  int j = 0;
  for (; j + 8 <= count; j += 8) {
    // The byte offsets of the eight source pairs, through memory into the address registers.
    alignas(32) std::int32_t at[8];
    _mm256_store_si256(reinterpret_cast<__m256i*>(at),
                       _mm256_slli_epi32(_mm256_srai_epi32(accs, 14), 2));
    const __m256i doubled = _mm256_slli_epi32(_mm256_and_si256(accs, _mm256_set1_epi32(0x3FFF)), 1);
    const __m256i x = WideInterpolate4(WideFourPairs(src, at[0], at[1], at[4], at[5]),
                                       _mm256_shuffle_epi8(doubled, spread_a));
    const __m256i y = WideInterpolate4(WideFourPairs(src, at[2], at[3], at[6], at[7]),
                                       _mm256_shuffle_epi8(doubled, spread_b));
    // Lane by lane: outputs 0-3, then 4-7.
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + 4 * j), _mm256_packus_epi16(x, y));
    accs = _mm256_add_epi32(accs, eight_steps);
  }
  return j;
}

SCALVOR_AVX2 int BlendBlocksAvx2(const std::uint8_t* a, const std::uint8_t* b, std::uint8_t* out,
                                 int weight_b, int weight_a, int bytes) {
  // The SSE2 blocks' sums, two 16-byte blocks a step: every step stays within its 16-byte lane.
  int i = 0;
  if (weight_a + weight_b == 16384 && weight_b >= 0 && weight_b < 16384) {
    // With the weights adding up to one, a x weight_a + b x weight_b = a x 16384 + weight_b x
    // (b - a): the result is a + (weight_b x (b - a) + 8192) >> 14, one rounding multiply of the
    // difference by 2 x weight_b, on the even and the odd bytes in their 16-bit lanes.
    const __m256i doubled = _mm256_set1_epi16(static_cast<std::int16_t>(2 * weight_b));
    const __m256i even = _mm256_set1_epi16(0xFF);
    for (; i + 32 <= bytes; i += 32) {
      const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(a + i));
      const __m256i y = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b + i));
      const __m256i xe = _mm256_and_si256(x, even);
      const __m256i xo = _mm256_srli_epi16(x, 8);
      const __m256i re = _mm256_add_epi16(
          xe, _mm256_mulhrs_epi16(_mm256_sub_epi16(_mm256_and_si256(y, even), xe), doubled));
      const __m256i ro = _mm256_add_epi16(
          xo, _mm256_mulhrs_epi16(_mm256_sub_epi16(_mm256_srli_epi16(y, 8), xo), doubled));
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i),
                          _mm256_or_si256(re, _mm256_slli_epi16(ro, 8)));
    }
    return i;
  }
  const __m256i weights = _mm256_set1_epi32(static_cast<int>(
      (static_cast<std::uint32_t>(weight_b) << 16) | static_cast<std::uint16_t>(weight_a)));
  const __m256i round = _mm256_set1_epi32(8192);
  const __m256i zero = _mm256_setzero_si256();
  for (; i + 32 <= bytes; i += 32) {
    const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(a + i));
    const __m256i y = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b + i));
    const __m256i lo = _mm256_unpacklo_epi8(x, y);
    const __m256i hi = _mm256_unpackhi_epi8(x, y);
    const __m256i l0 = _mm256_madd_epi16(_mm256_unpacklo_epi8(lo, zero), weights);
    const __m256i l1 = _mm256_madd_epi16(_mm256_unpackhi_epi8(lo, zero), weights);
    const __m256i h0 = _mm256_madd_epi16(_mm256_unpacklo_epi8(hi, zero), weights);
    const __m256i h1 = _mm256_madd_epi16(_mm256_unpackhi_epi8(hi, zero), weights);
    const __m256i w0 = _mm256_packs_epi32(_mm256_srai_epi32(_mm256_add_epi32(l0, round), 14),
                                          _mm256_srai_epi32(_mm256_add_epi32(l1, round), 14));
    const __m256i w1 = _mm256_packs_epi32(_mm256_srai_epi32(_mm256_add_epi32(h0, round), 14),
                                          _mm256_srai_epi32(_mm256_add_epi32(h1, round), 14));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), _mm256_packus_epi16(w0, w1));
  }
  return i;
}

#undef SCALVOR_AVX2

}  // namespace scalvor
