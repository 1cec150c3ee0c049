#include "Modules/Scalvor/kernels/fir_line_kernels.h"

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdint>

#include "Modules/Scalvor/kernels/simd_common.h"

namespace scalvor {
namespace {

using simd::Unroll;
#if SCALVOR_HAVE_SSE2
using simd::LoadAt;
using simd::MaddWeights;
using simd::PrepareWeights;
using simd::WeightedSum;
#endif

// How the samples of one colour component are visited by the sample-by-sample routine.
enum class Walk {
  kUniform,    // every `step` bytes from `phase`, neighbours m x `spacing` bytes away
  kLumaPairs,  // the U V Y Y layout's luma: bytes 2, 3, 6, 7, ... of each 4-byte group
};

struct Component {
  int phase;
  int step;
  int spacing;
  // Bytes between the sample and the byte whose position decides whether a tap is inside the
  // region. Non-zero only for V of the luma-first layouts, which is tested at the luma before it.
  int test_back;
  Walk walk = Walk::kUniform;
};

// How the 16-byte block routine sees a layout.
enum class BlockKind {
  kNarrowParity,  // bytes; even bytes one spacing, odd bytes another
  kLumaPairs,     // U V Y Y: chroma 4 bytes apart, luma alternately 1 and 3 bytes apart
  kWideParity,    // 16-bit words; words at offset 0 of each 4-byte lane one spacing, at 2 another
};

template <int kIndex>
struct Layout;

// U Y V Y.
template <>
struct Layout<0> {
  static constexpr bool kWide = false;
  static constexpr BlockKind kBlock = BlockKind::kNarrowParity;
  static constexpr int kEvenSpacing = 4;
  static constexpr int kOddSpacing = 2;
  static constexpr Component kComponents[] = {{0, 4, 4, 0}, {2, 4, 4, 0}, {1, 2, 2, 0}};
  static constexpr int Margin(int) { return 32; }
};

// U V Y Y.
template <>
struct Layout<1> {
  static constexpr bool kWide = false;
  static constexpr BlockKind kBlock = BlockKind::kLumaPairs;
  static constexpr int kEvenSpacing = 0;
  static constexpr int kOddSpacing = 0;
  static constexpr Component kComponents[] = {
      {0, 4, 4, 0}, {1, 4, 4, 0}, {2, 0, 0, 0, Walk::kLumaPairs}};
  static constexpr int Margin(int) { return 32; }
};

// Y U Y V.
template <>
struct Layout<2> {
  static constexpr bool kWide = false;
  static constexpr BlockKind kBlock = BlockKind::kNarrowParity;
  static constexpr int kEvenSpacing = 2;
  static constexpr int kOddSpacing = 4;
  static constexpr Component kComponents[] = {{1, 4, 4, 0}, {3, 4, 4, 1}, {0, 2, 2, 0}};
  static constexpr int Margin(int) { return 32; }
};

// Three bytes per pixel. A block starts at any byte of a pixel, which is harmless because all
// three components are spaced alike.
template <>
struct Layout<4> {
  static constexpr bool kWide = false;
  static constexpr BlockKind kBlock = BlockKind::kNarrowParity;
  static constexpr int kEvenSpacing = 3;
  static constexpr int kOddSpacing = 3;
  static constexpr Component kComponents[] = {{0, 3, 3, 0}, {1, 3, 3, 0}, {2, 3, 3, 0}};
  static constexpr int Margin(int variant) { return variant <= 4 ? 48 : 32; }
};

// Four bytes per pixel, the fourth filtered like the others.
template <>
struct Layout<5> {
  static constexpr bool kWide = false;
  static constexpr BlockKind kBlock = BlockKind::kNarrowParity;
  static constexpr int kEvenSpacing = 4;
  static constexpr int kOddSpacing = 4;
  static constexpr Component kComponents[] = {
      {0, 4, 4, 0}, {1, 4, 4, 0}, {2, 4, 4, 0}, {3, 4, 4, 0}};
  static constexpr int Margin(int) { return 32; }
};

// One 8-bit plane.
template <>
struct Layout<6> {
  static constexpr bool kWide = false;
  static constexpr BlockKind kBlock = BlockKind::kNarrowParity;
  static constexpr int kEvenSpacing = 1;
  static constexpr int kOddSpacing = 1;
  static constexpr Component kComponents[] = {{0, 1, 1, 0}};
  static constexpr int Margin(int) { return 16; }
};

// U Y V Y in words.
template <>
struct Layout<7> {
  static constexpr bool kWide = true;
  static constexpr BlockKind kBlock = BlockKind::kWideParity;
  static constexpr int kEvenSpacing = 8;
  static constexpr int kOddSpacing = 4;
  static constexpr Component kComponents[] = {{0, 8, 8, 0}, {4, 8, 8, 0}, {2, 4, 4, 0}};
  static constexpr int Margin(int) { return 64; }
};

// Y U Y V in words.
template <>
struct Layout<8> {
  static constexpr bool kWide = true;
  static constexpr BlockKind kBlock = BlockKind::kWideParity;
  static constexpr int kEvenSpacing = 4;
  static constexpr int kOddSpacing = 8;
  static constexpr Component kComponents[] = {{2, 8, 8, 0}, {6, 8, 8, 2}, {0, 4, 4, 0}};
  static constexpr int Margin(int) { return 64; }
};

// Three words per pixel.
template <>
struct Layout<9> {
  static constexpr bool kWide = true;
  static constexpr BlockKind kBlock = BlockKind::kWideParity;
  static constexpr int kEvenSpacing = 6;
  static constexpr int kOddSpacing = 6;
  static constexpr Component kComponents[] = {{0, 6, 6, 0}, {2, 6, 6, 0}, {4, 6, 6, 0}};
  static constexpr int Margin(int) { return 96; }
};

// Four words per pixel.
template <>
struct Layout<10> {
  static constexpr bool kWide = true;
  static constexpr BlockKind kBlock = BlockKind::kWideParity;
  static constexpr int kEvenSpacing = 8;
  static constexpr int kOddSpacing = 8;
  static constexpr Component kComponents[] = {
      {0, 8, 8, 0}, {2, 8, 8, 0}, {4, 8, 8, 0}, {6, 8, 8, 0}};
  static constexpr int Margin(int) { return 64; }
};

// One plane of words.
template <>
struct Layout<11> {
  static constexpr bool kWide = true;
  static constexpr BlockKind kBlock = BlockKind::kWideParity;
  static constexpr int kEvenSpacing = 2;
  static constexpr int kOddSpacing = 2;
  static constexpr Component kComponents[] = {{0, 2, 2, 0}};
  static constexpr int Margin(int) { return 32; }
};

// Kernel index 3 has no layout of its own: it runs the four-bytes-per-pixel routines.
constexpr int LayoutOfKernelIndex(int kernel_index) { return kernel_index == 3 ? 5 : kernel_index; }

template <bool kWide>
inline void StoreResult(std::uint8_t* out, int acc) {
  const int value = std::clamp(acc >> 9, 0, 255);
  out[0] = static_cast<std::uint8_t>(value);
  // A stale high byte would make the word mean something else than the result.
  if constexpr (kWide) out[1] = 0;
}

// The sample-by-sample routine. With kTested it is the edge routine: every tap is tested against
// the bounds and samples at or beyond `line_bytes` are skipped. Without, it is the portable block
// routine, for spans whose taps are all known to lie inside the region.
template <class L, int kVariant, bool kTested>
void FilterSpan(const std::uint8_t* src, std::uint8_t* dst, int position, int count, int line_bytes,
                int left_bound, int right_bound, const int (&weights)[kVariant + 2]) {
  constexpr int kPairs = kVariant + 1;
  const int end = kTested ? std::min(position + count, line_bytes) : position + count;
  const int span_end = end - position;
  const int centre_weight = weights[kPairs];
  for (const Component& component : L::kComponents) {
    if (component.walk == Walk::kUniform) {
      for (int q = component.phase; q < span_end; q += component.step) {
        const int centre = src[q];
        const int tested = position + q - component.test_back;
        int acc = 256 + centre_weight * centre;
        Unroll<kPairs>([&](auto k) {
          constexpr int kM = decltype(k)::value + 1;
          const int d = kM * component.spacing;
          int left = centre;
          int right = centre;
          if (!kTested || tested - d >= left_bound) left = src[q - d];
          if (!kTested || tested + d <= right_bound - 2) right = src[q + d];
          acc += weights[kPairs - kM] * (left + right);
        });
        StoreResult<L::kWide>(dst + q, acc);
      }
    } else {
      // Luma sample n lies at byte 4 (n div 2) + 2 + (n mod 2): from an even sample the odd
      // neighbours lie 2m - 1 bytes after and 2m + 1 before, from an odd one the other way round.
      for (int q = 2; q < span_end; q += (q & 3) == 2 ? 1 : 3) {
        const bool odd = (q & 3) == 3;
        const int centre = src[q];
        const int tested = position + q;
        int acc = 256 + centre_weight * centre;
        Unroll<kPairs>([&](auto k) {
          constexpr int kM = decltype(k)::value + 1;
          int d_left = 2 * kM;
          int d_right = 2 * kM;
          if constexpr (kM % 2 == 1) {
            d_left += odd ? -1 : 1;
            d_right += odd ? 1 : -1;
          }
          int left = centre;
          int right = centre;
          if (!kTested || tested - d_left >= left_bound) left = src[q - d_left];
          if (!kTested || tested + d_right <= right_bound - 2) right = src[q + d_right];
          acc += weights[kPairs - kM] * (left + right);
        });
        StoreResult<L::kWide>(dst + q, acc);
      }
    }
  }
}

#if SCALVOR_HAVE_SSE2

// Even bytes and odd bytes in two passes of eight zero-extended lanes; terms are ordered like the
// record: outermost pair first, centre last.
template <class L, int kVariant>
inline void BlockNarrowParity(const std::uint8_t* src, std::uint8_t* dst,
                              const MaddWeights<kVariant + 2>& w) {
  constexpr int kPairs = kVariant + 1;
  constexpr int kSe = L::kEvenSpacing;
  constexpr int kSo = L::kOddSpacing;
  const __m128i low_bytes = _mm_set1_epi16(0x00FF);
  __m128i even[kPairs + 1];
  __m128i odd[kPairs + 1];
  Unroll<kPairs>([&](auto k) {
    constexpr int kM = decltype(k)::value + 1;
    const __m128i le = LoadAt(src - kM * kSe);
    const __m128i re = LoadAt(src + kM * kSe);
    even[kPairs - kM] = _mm_add_epi16(_mm_and_si128(le, low_bytes), _mm_and_si128(re, low_bytes));
    if constexpr (kSe == kSo) {
      odd[kPairs - kM] = _mm_add_epi16(_mm_srli_epi16(le, 8), _mm_srli_epi16(re, 8));
    } else {
      const __m128i lo = LoadAt(src - kM * kSo);
      const __m128i ro = LoadAt(src + kM * kSo);
      odd[kPairs - kM] = _mm_add_epi16(_mm_srli_epi16(lo, 8), _mm_srli_epi16(ro, 8));
    }
  });
  const __m128i centre = LoadAt(src);
  even[kPairs] = _mm_and_si128(centre, low_bytes);
  odd[kPairs] = _mm_srli_epi16(centre, 8);
  const __m128i packed = _mm_packus_epi16(WeightedSum(even, w), WeightedSum(odd, w));
  _mm_store_si128(reinterpret_cast<__m128i*>(dst),
                  _mm_unpacklo_epi8(packed, _mm_srli_si128(packed, 8)));
}

// U V Y Y. Chroma works on lanes [U of groups 0..3 | V of groups 0..3]. Luma works on lanes
// [first luma of groups 0..3 | second luma of groups 0..3]: a neighbour an even number 2j of
// samples away lies in the same lane of the block shifted by j groups, an odd one in the other
// half of the lane set, which one pack of two shifted blocks provides.
template <class L, int kVariant>
inline void BlockLumaPairs(const std::uint8_t* src, std::uint8_t* dst,
                           const MaddWeights<kVariant + 2>& w) {
  constexpr int kPairs = kVariant + 1;
  constexpr int kLumaReach = (kPairs + 1) / 2;  // farthest group shift that luma needs
  const __m128i byte_mask = _mm_set1_epi32(0xFF);
  // Per group shift g in -kPairs..kPairs: u, v, first luma (a), second luma (b) in 32-bit lanes.
  __m128i u[2 * kPairs + 1];
  __m128i v[2 * kPairs + 1];
  __m128i a[2 * kLumaReach + 1];
  __m128i b[2 * kLumaReach + 1];
  Unroll<2 * kPairs + 1>([&](auto k) {
    constexpr int kG = decltype(k)::value - kPairs;
    const __m128i x = LoadAt(src + 4 * kG);
    u[kG + kPairs] = _mm_and_si128(x, byte_mask);
    v[kG + kPairs] = _mm_and_si128(_mm_srli_epi32(x, 8), byte_mask);
    if constexpr (kG >= -kLumaReach && kG <= kLumaReach) {
      a[kG + kLumaReach] = _mm_and_si128(_mm_srli_epi32(x, 16), byte_mask);
      b[kG + kLumaReach] = _mm_srli_epi32(x, 24);
    }
  });
  const auto chroma = [&](int g) { return _mm_packs_epi32(u[g + kPairs], v[g + kPairs]); };
  const auto ag = [&](int g) { return a[g + kLumaReach]; };
  const auto bg = [&](int g) { return b[g + kLumaReach]; };

  __m128i chroma_terms[kPairs + 1];
  __m128i luma_terms[kPairs + 1];
  Unroll<kPairs>([&](auto k) {
    constexpr int kM = decltype(k)::value + 1;
    chroma_terms[kPairs - kM] = _mm_add_epi16(chroma(-kM), chroma(kM));
    __m128i left;
    __m128i right;
    if constexpr (kM % 2 == 0) {
      constexpr int kJ = kM / 2;
      left = _mm_packs_epi32(ag(-kJ), bg(-kJ));
      right = _mm_packs_epi32(ag(kJ), bg(kJ));
    } else {
      constexpr int kJ = (kM - 1) / 2;
      left = _mm_packs_epi32(bg(-(kJ + 1)), ag(-kJ));
      right = _mm_packs_epi32(bg(kJ), ag(kJ + 1));
    }
    luma_terms[kPairs - kM] = _mm_add_epi16(left, right);
  });
  chroma_terms[kPairs] = chroma(0);
  luma_terms[kPairs] = _mm_packs_epi32(ag(0), bg(0));

  // Bytes U0..U3 V0..V3 Y0..Y3 Y'0..Y'3 back into groups U V Y Y'.
  const __m128i z = _mm_packus_epi16(WeightedSum(chroma_terms, w), WeightedSum(luma_terms, w));
  const __m128i shifted = _mm_srli_si128(z, 4);
  const __m128i uv = _mm_unpacklo_epi8(z, shifted);
  const __m128i yy = _mm_unpackhi_epi8(z, shifted);
  _mm_store_si128(reinterpret_cast<__m128i*>(dst), _mm_unpacklo_epi16(uv, yy));
}

// Eight words, the value in each low byte; both word kinds are filtered in one pass.
template <class L, int kVariant>
inline void BlockWideParity(const std::uint8_t* src, std::uint8_t* dst,
                            const MaddWeights<kVariant + 2>& w) {
  constexpr int kPairs = kVariant + 1;
  constexpr int kSe = L::kEvenSpacing;
  constexpr int kSo = L::kOddSpacing;
  const __m128i low_bytes = _mm_set1_epi16(0x00FF);
  const __m128i even_words = _mm_set1_epi32(0x000000FF);
  const __m128i odd_words = _mm_set1_epi32(0x00FF0000);
  const auto shifted = [&](int e, int o) {
    if constexpr (kSe == kSo) {
      return _mm_and_si128(LoadAt(src + e), low_bytes);
    } else {
      return _mm_or_si128(_mm_and_si128(LoadAt(src + e), even_words),
                          _mm_and_si128(LoadAt(src + o), odd_words));
    }
  };
  __m128i terms[kPairs + 1];
  Unroll<kPairs>([&](auto k) {
    constexpr int kM = decltype(k)::value + 1;
    terms[kPairs - kM] = _mm_add_epi16(shifted(-kM * kSe, -kM * kSo), shifted(kM * kSe, kM * kSo));
  });
  terms[kPairs] = _mm_and_si128(LoadAt(src), low_bytes);
  const __m128i result =
      _mm_min_epi16(_mm_max_epi16(WeightedSum(terms, w), _mm_setzero_si128()), _mm_set1_epi16(255));
  _mm_store_si128(reinterpret_cast<__m128i*>(dst), result);
}

template <class L, int kVariant>
inline void FirBlocks(const std::uint8_t* src, std::uint8_t* dst, int blocks,
                      const FirCoefficientRecord* coefficients) {
  const MaddWeights<kVariant + 2> w = PrepareWeights<kVariant + 2>(coefficients);
  for (int b = 0; b < blocks; ++b) {
    const std::uint8_t* s = src + 16 * static_cast<std::ptrdiff_t>(b);
    std::uint8_t* d = dst + 16 * static_cast<std::ptrdiff_t>(b);
    if constexpr (L::kBlock == BlockKind::kNarrowParity) {
      BlockNarrowParity<L, kVariant>(s, d, w);
    } else if constexpr (L::kBlock == BlockKind::kLumaPairs) {
      BlockLumaPairs<L, kVariant>(s, d, w);
    } else {
      BlockWideParity<L, kVariant>(s, d, w);
    }
  }
}

#endif  // SCALVOR_HAVE_SSE2

// One table entry: head and tail sample by sample, the 16-byte blocks between them.
template <int kKernelIndex, int kVariant, bool kSimd>
void FirEntry(const std::uint8_t* src, std::uint8_t* dst, int region_start, int region_bytes,
              int line_bytes, const FirCoefficientRecord* coefficients, int head_align,
              int tail_remainder) {
  using L = Layout<LayoutOfKernelIndex(kKernelIndex)>;
  constexpr int kMargin = L::Margin(kVariant);
  int weights[kVariant + 2];
  for (int i = 0; i < kVariant + 2; ++i) weights[i] = coefficients->vectors[i].lanes[0];

  const int region_end = region_start + region_bytes;
  if (region_bytes < head_align + tail_remainder + 2 * kMargin) {
    // Too narrow for head, blocks and tail not to overlap: the whole region sample by sample,
    // with the bounds that the split would have applied in effect.
    FilterSpan<L, kVariant, true>(src, dst, region_start, region_bytes, line_bytes, region_start,
                                  region_end, weights);
    return;
  }
  const int head = head_align + kMargin;
  const int tail = tail_remainder + kMargin;
  const int middle = region_bytes - head - tail;
  FilterSpan<L, kVariant, true>(src, dst, region_start, head, line_bytes, region_start, line_bytes,
                                weights);
#if SCALVOR_HAVE_SSE2
  if constexpr (kSimd) {
    FirBlocks<L, kVariant>(src + head, dst + head, middle / 16, coefficients);
  } else {
    FilterSpan<L, kVariant, false>(src + head, dst + head, region_start + head, middle, INT_MAX,
                                   INT_MIN, INT_MAX, weights);
  }
#else
  FilterSpan<L, kVariant, false>(src + head, dst + head, region_start + head, middle, INT_MAX,
                                 INT_MIN, INT_MAX, weights);
#endif
  const int tail_start = head + middle;
  FilterSpan<L, kVariant, true>(src + tail_start, dst + tail_start, region_start + tail_start, tail,
                                line_bytes, 0, region_end, weights);
}

template <bool kSimd, int... kEntry>
constexpr FirLineKernelArray MakeFirLineTable(std::integer_sequence<int, kEntry...>) {
  return {&FirEntry<kEntry / 7, kEntry % 7, kSimd>...};
}

}  // namespace

constinit const FirLineKernelArray FirLineKernelTableScalar =
    MakeFirLineTable<false>(std::make_integer_sequence<int, kFirLineKernelCount>{});

constinit const FirLineKernelArray FirLineKernelTable = MakeFirLineTable<SCALVOR_HAVE_SSE2 != 0>(
    std::make_integer_sequence<int, kFirLineKernelCount>{});

int FirLineKernelMargin(int entry) {
  constexpr int kMargins[12] = {32, 32, 32, 32, 48, 32, 16, 64, 64, 96, 64, 32};
  if (entry < 0 || entry >= kFirLineKernelCount) return 0;
  const int kernel_index = entry / 7;
  if (kernel_index == 4 && entry % 7 >= 5) return 32;
  return kMargins[kernel_index];
}

}  // namespace scalvor
