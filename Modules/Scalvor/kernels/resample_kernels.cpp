#include "Modules/Scalvor/kernels/resample_kernels.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <utility>

#include "Modules/Scalvor/kernels/simd_common.h"
#include "Modules/Scalvor/kernels/wide_kernels.h"

#if SCALVOR_HAVE_SSE2
#include <immintrin.h>
#endif

namespace scalvor {
namespace {

// Kernel index 3 has no layout of its own: it resamples like index 5.
constexpr int LayoutOf(int index) { return index == 3 ? 5 : index; }
constexpr bool Is422(int layout) { return layout <= 2 || layout == 7 || layout == 8; }
constexpr int WordBytes(int layout) { return layout >= 7 ? 2 : 1; }
constexpr int NarrowOf(int layout) {
  constexpr int kNarrow[12] = {0, 1, 2, 3, 4, 5, 6, 0, 2, 4, 5, 6};
  return kNarrow[layout];
}
constexpr int SamplesPerPixel(int layout) {
  constexpr int kSamples[7] = {0, 0, 0, 4, 3, 4, 1};
  return kSamples[NarrowOf(layout)];
}

// Sample offsets of the narrow 4:2:2 layouts, in samples (bytes, or words in the wide forms).
template <int kNarrow>
constexpr int LumaOffset(int k) {
  if constexpr (kNarrow == 0) return 2 * k + 1;
  if constexpr (kNarrow == 1) return 4 * (k >> 1) + 2 + (k & 1);
  return 2 * k;
}
template <int kNarrow>
constexpr int UOffset(int g) {
  return kNarrow == 2 ? 4 * g + 1 : 4 * g;
}
template <int kNarrow>
constexpr int VOffset(int g) {
  return kNarrow == 0 ? 4 * g + 2 : kNarrow == 1 ? 4 * g + 1 : 4 * g + 3;
}

// How many samples of a kind at base + stride k have their (low) byte below `bytes`.
constexpr int CountUniform(int bytes, int word, int base, int stride) {
  const int samples = (bytes + word - 1) / word;
  return samples > base ? (samples - 1 - base) / stride + 1 : 0;
}
constexpr int CountLumaPairs(int bytes, int word) {
  const int samples = (bytes + word - 1) / word;
  return 2 * (samples / 4) + std::clamp(samples % 4 - 2, 0, 2);
}

template <int kNarrow>
constexpr int LumaCount(int bytes, int word) {
  if constexpr (kNarrow == 1) return CountLumaPairs(bytes, word);
  return CountUniform(bytes, word, LumaOffset<kNarrow>(0), 2);
}

struct ConstantStep {
  int step;
  int Luma(int) const { return step; }
  int Pair(int) const { return step; }
  // How many outputs from `start` on read an index at most `limit` without clamping.
  template <class F>
  int Unclamped(std::int32_t start, int limit, int outputs, F) const {
    if (limit < 0 || start < 0 || step < 0) return 0;
    const std::int64_t end = (static_cast<std::int64_t>(limit) + 1) << 14;
    if (start >= end) return 0;
    if (step == 0) return outputs;
    return static_cast<int>(std::min<std::int64_t>(outputs, (end - start + step - 1) / step));
  }
};

struct StepArray {
  const std::int32_t* steps;
  int Luma(int j) const { return steps[j]; }
  int Pair(int g) const { return steps[2 * g]; }
  // Steps may be anything: the outputs before the first whose position leaves [0, limit] are
  // counted by walking the steps (in 64 bits; inside that range the 32-bit accumulator of the
  // resampler holds the same value).
  template <class F>
  int Unclamped(std::int32_t start, int limit, int outputs, F step) const {
    if (limit < 0) return 0;
    const std::int64_t end = (static_cast<std::int64_t>(limit) + 1) << 14;
    std::int64_t acc = start;
    for (int j = 0; j < outputs; ++j) {
      if (acc < 0 || acc >= end) return j;
      acc += step(j);
    }
    return outputs;
  }
};

inline std::int32_t Advance(std::int32_t acc, int step) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(acc) +
                                   static_cast<std::uint32_t>(step));
}

inline int Interpolate(int s0, int s1, int f) { return (s0 * 16384 + f * (s1 - s0) + 8192) >> 14; }

// One sequence of samples (a kind) from source index positions into output positions; Offset
// gives a sample's byte offset in either line. The first `unclamped` outputs are known to read
// indexes (and, linear, their next ones) inside the line and skip the clamps.
template <bool kLinear, bool kFirstAtZero, class Offset, class Step>
inline void ResampleSequence(const std::uint8_t* src, std::uint8_t* dst, int outputs, int last,
                             std::int32_t start, Offset offset, Step step, int unclamped,
                             int first = 0) {
  if (last < 0) return;
  // `start` is the accumulator of output `first` (the outputs before it are made elsewhere).
  std::int32_t acc = start;
  int j = first;
  if (kFirstAtZero && first == 0 && outputs > 0 && unclamped > 0) {
    const int s0 = src[offset(0)];
    dst[offset(0)] = static_cast<std::uint8_t>(
        kLinear ? Interpolate(s0, src[offset(std::min(1, last))], acc & 0x3FFF) : s0);
    acc = Advance(acc, step(0));
    j = 1;
  }
  for (; j < unclamped; ++j) {
    const int index = acc >> 14;
    const int s0 = src[offset(index)];
    dst[offset(j)] = static_cast<std::uint8_t>(
        kLinear ? Interpolate(s0, src[offset(index + 1)], acc & 0x3FFF) : s0);
    acc = Advance(acc, step(j));
  }
  for (; j < outputs; ++j) {
    const int index = std::clamp((kFirstAtZero && j == 0) ? 0 : (acc >> 14), 0, last);
    const int s0 = src[offset(index)];
    int value = s0;
    if constexpr (kLinear) {
      value = Interpolate(s0, src[offset(std::min(index + 1, last))], acc & 0x3FFF);
    }
    dst[offset(j)] = static_cast<std::uint8_t>(value);
    acc = Advance(acc, step(j));
  }
}

// Whole pixels of the packed layouts: every sample of a pixel at the pixel's position.
template <int kSamples, int kWord, bool kLinear>
inline void CopyPixel(const std::uint8_t* s0, const std::uint8_t* s1, int f, std::uint8_t* out) {
  if constexpr (kLinear) {
    for (int s = 0; s < kSamples; ++s) {
      out[s * kWord] = static_cast<std::uint8_t>(Interpolate(s0[s * kWord], s1[s * kWord], f));
    }
  } else if constexpr (kWord == 1) {
    std::memcpy(out, s0, kSamples);
  } else {
    for (int s = 0; s < kSamples; ++s) out[s * kWord] = s0[s * kWord];
  }
}

#if SCALVOR_HAVE_SSE2
inline std::int32_t LoadPixel(const std::uint8_t* p) {
  std::int32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

// Eight Q14 interpolations: the (s0, s1) byte pairs of four outputs in each of two 64-bit words
// and their fractions likewise; (s0 x 16384 + f x (s1 - s0) + 8192) >> 14 for each, as one
// _mm_madd_epi16 of (s0, s1 - s0) by (16384, f), in eight 16-bit lanes.
inline __m128i InterpolatePairs(std::uint64_t p0, std::uint64_t p1, std::uint64_t f0,
                                std::uint64_t f1) {
  const __m128i p = _mm_set_epi64x(static_cast<std::int64_t>(p1), static_cast<std::int64_t>(p0));
  const __m128i f = _mm_set_epi64x(static_cast<std::int64_t>(f1), static_cast<std::int64_t>(f0));
  const __m128i whole = _mm_set1_epi16(16384);
  const __m128i round = _mm_set1_epi32(8192);
  const __m128i s0 = _mm_and_si128(p, _mm_set1_epi16(0xFF));
  const __m128i d = _mm_sub_epi16(_mm_srli_epi16(p, 8), s0);
  const __m128i lo = _mm_madd_epi16(_mm_unpacklo_epi16(s0, d), _mm_unpacklo_epi16(whole, f));
  const __m128i hi = _mm_madd_epi16(_mm_unpackhi_epi16(s0, d), _mm_unpackhi_epi16(whole, f));
  return _mm_packs_epi32(_mm_srai_epi32(_mm_add_epi32(lo, round), 14),
                         _mm_srai_epi32(_mm_add_epi32(hi, round), 14));
}

// Eight linear outputs of a one-byte plane at once: the sample pairs (s0, s1) and fractions are
// gathered as the scalar loop walks them, then s0 x 16384 + f x (s1 - s0) + 8192 is one
// _mm_madd_epi16 of (s0, s1 - s0) by (16384, f) per output, the same sum as Interpolate.
template <class Step>
inline std::int32_t LinearPlaneEights(const std::uint8_t* src, std::uint8_t* dst, int& j,
                                      int unclamped, std::int32_t acc, Step step) {
  // Four (s0, s1) pairs and four fractions gathered in general registers go into the vectors
  // whole: writing them to memory and loading sixteen bytes back would stall on the forwarding
  // of eight small stores.
  const auto four = [&](int first, std::uint64_t& pairs, std::uint64_t& fractions) {
    pairs = 0;
    fractions = 0;
    for (int k = 0; k < 4; ++k) {
      std::uint16_t pair;
      std::memcpy(&pair, src + (acc >> 14), 2);
      pairs |= static_cast<std::uint64_t>(pair) << (16 * k);
      fractions |= static_cast<std::uint64_t>(acc & 0x3FFF) << (16 * k);
      acc = Advance(acc, step(first + k));
    }
  };
  for (; j + 8 <= unclamped; j += 8) {
    std::uint64_t p0, f0, p1, f1;
    four(j, p0, f0);
    four(j + 4, p1, f1);
    const __m128i r = InterpolatePairs(p0, p1, f0, f1);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(dst + j), _mm_packus_epi16(r, r));
  }
  return acc;
}
#endif

#if SCALVOR_HAVE_SSE2
// The masked forms with every lane set: the plain ones of this compiler's headers start from
// an undefined vector and set off its uninitialised-use warnings.
constexpr __mmask16 kAll = 0xFFFF;

// The groups of sixteen outputs of the 512-bit kernels at a constant step: the sixteen positions
// are the accumulator plus 0 .. 15 steps (the wrapping sums of Advance), and a group is taken
// while every sample it reads (the one after each too, for `pairs`) lies in one window of
// `window` samples inside a line of `samples`.
class SixteenPositions {
 public:
  [[gnu::target("avx512f")]] SixteenPositions(int step, int window, bool pairs, int samples)
      : lane_steps_(_mm512_mullo_epi32(
            _mm512_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15),
            _mm512_set1_epi32(step))),
        step_(step),
        widest_(window - (pairs ? 2 : 1)),
        window_(window),
        samples_(samples) {}

  // The window's first sample for the group at `acc`, or -1 when the group does not fit one.
  int Base(std::int32_t acc) const {
    const int base = acc >> 14;
    const int span = (Advance(acc, 15 * step_) >> 14) - base;
    return span < 0 || span > widest_ || base + window_ > samples_ ? -1 : base;
  }
  // Each output's position (in its 32-bit lane).
  [[gnu::target("avx512f")]] __m512i Positions(std::int32_t acc) const {
    return _mm512_add_epi32(_mm512_set1_epi32(acc), lane_steps_);
  }
  // Each output's first sample within the window at `base`.
  [[gnu::target("avx512f")]] static __m512i Index(__m512i positions, int base) {
    return _mm512_sub_epi32(_mm512_maskz_srai_epi32(kAll, positions, 14), _mm512_set1_epi32(base));
  }
  std::int32_t Next(std::int32_t acc) const { return Advance(acc, 16 * step_); }

 private:
  __m512i lane_steps_;
  int step_;
  int widest_;
  int window_;
  int samples_;
};

// Sixteen linear outputs of a one-byte plane at once, for a constant step: the sixteen
// positions are the accumulator plus 0 .. 15 steps (the wrapping sums of Advance), and while
// the samples they read lie in one 64-byte window inside the line, one byte permutation picks
// every s0 and another every s1. The sum is LinearPlaneEights', in 32-bit lanes. Stops at the
// first sixteen that do not fit a window (a step above about four pixels, or the line's end).
[[gnu::target("avx512f,avx512bw,avx512vbmi")]] std::int32_t LinearPlaneSixteens(
    const std::uint8_t* src, std::uint8_t* dst, int& j, int unclamped, std::int32_t acc, int step,
    int src_bytes) {
  const SixteenPositions groups(step, 64, true, src_bytes);
  const __m512i fraction = _mm512_set1_epi32(0x3FFF);
  const __m512i whole = _mm512_set1_epi32(16384);
  const __m512i round = _mm512_set1_epi32(8192);
  const __m128i next = _mm_set1_epi8(1);
  for (; j + 16 <= unclamped; j += 16) {
    const int base = groups.Base(acc);
    if (base < 0) break;
    const __m512i a = groups.Positions(acc);
    const __m512i index = SixteenPositions::Index(a, base);
    const __m128i i0 = _mm512_maskz_cvtepi32_epi8(kAll, index);
    const __m512i window = _mm512_loadu_si512(src + base);
    const __m512i s0 = _mm512_maskz_cvtepu8_epi32(
        kAll,
        _mm512_maskz_extracti32x4_epi32(
            0x0F, _mm512_maskz_permutexvar_epi8(~__mmask64{0}, _mm512_zextsi128_si512(i0), window),
            0));
    const __m512i s1 = _mm512_maskz_cvtepu8_epi32(
        kAll, _mm512_maskz_extracti32x4_epi32(
                  0x0F,
                  _mm512_maskz_permutexvar_epi8(
                      ~__mmask64{0}, _mm512_zextsi128_si512(_mm_add_epi8(i0, next)), window),
                  0));
    // (s0, s1 - s0) by (16384, f) in each 32-bit lane.
    const __m512i samples =
        _mm512_or_si512(s0, _mm512_maskz_slli_epi32(kAll, _mm512_sub_epi32(s1, s0), 16));
    const __m512i weights =
        _mm512_or_si512(whole, _mm512_maskz_slli_epi32(kAll, _mm512_and_si512(a, fraction), 16));
    const __m512i sum = _mm512_add_epi32(_mm512_madd_epi16(samples, weights), round);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + j),
                     _mm512_maskz_cvtepi32_epi8(kAll, _mm512_maskz_srai_epi32(kAll, sum, 14)));
    acc = groups.Next(acc);
  }
  return acc;
}

// Sixteen four-byte pixels by nearest at once, for a constant step: the positions as in
// LinearPlaneSixteens, and while the pixels they pick lie in one window of 32 pixels inside the
// line, one two-register permutation of 32-bit lanes picks all sixteen. Stops at the first
// sixteen that do not fit a window (a step above about two pixels, or the line's end).
[[gnu::target("avx512f")]] std::int32_t NearestPixelSixteens(const std::uint8_t* src,
                                                             std::uint8_t* dst, int& j,
                                                             int unclamped, std::int32_t acc,
                                                             int step, int src_pixels) {
  const SixteenPositions groups(step, 32, false, src_pixels);
  for (; j + 16 <= unclamped; j += 16) {
    const int base = groups.Base(acc);
    if (base < 0) break;
    const __m512i index = SixteenPositions::Index(groups.Positions(acc), base);
    const std::uint8_t* window = src + 4 * static_cast<std::ptrdiff_t>(base);
    _mm512_storeu_si512(dst + 4 * j, _mm512_permutex2var_epi32(_mm512_loadu_si512(window), index,
                                                               _mm512_loadu_si512(window + 64)));
    acc = groups.Next(acc);
  }
  return acc;
}

// Sixteen linear outputs of four-byte pixels at once, for a constant step: the positions as in
// LinearPlaneSixteens, and while every pair they read lies in one window of 32 pixels inside the
// line, two two-register permutations of 32-bit lanes pick every s0 and every s1. Each byte is
// then LinearPixels4Avx2's s0 + (d x 2f + 16384) >> 15 in 16-bit lanes, so the bytes are its
// bytes. Stops at the first sixteen that do not fit a window (a step of about two pixels or
// more, or the line's end).
[[gnu::target("avx512f,avx512bw")]] std::int32_t LinearPixelSixteens(const std::uint8_t* src,
                                                                     std::uint8_t* dst, int& j,
                                                                     int unclamped,
                                                                     std::int32_t acc, int step,
                                                                     int src_pixels) {
  const SixteenPositions groups(step, 32, true, src_pixels);
  const __m512i one = _mm512_set1_epi32(1);
  const __m512i fraction = _mm512_set1_epi32(0x3FFF);
  // The doubled fractions of each 128-bit lane's pixels (0, 1) and (2, 3), a word per byte.
  const __m512i spread_low = _mm512_maskz_broadcast_i32x4(
      kAll, _mm_setr_epi8(0, 1, 0, 1, 0, 1, 0, 1, 4, 5, 4, 5, 4, 5, 4, 5));
  const __m512i spread_high = _mm512_maskz_broadcast_i32x4(
      kAll, _mm_setr_epi8(8, 9, 8, 9, 8, 9, 8, 9, 12, 13, 12, 13, 12, 13, 12, 13));
  const __m512i zero = _mm512_setzero_si512();
  for (; j + 16 <= unclamped; j += 16) {
    const int base = groups.Base(acc);
    if (base < 0) break;
    const __m512i a = groups.Positions(acc);
    const __m512i index = SixteenPositions::Index(a, base);
    const std::uint8_t* window = src + 4 * static_cast<std::ptrdiff_t>(base);
    const __m512i low = _mm512_loadu_si512(window);
    const __m512i high = _mm512_loadu_si512(window + 64);
    const __m512i s0 = _mm512_permutex2var_epi32(low, index, high);
    const __m512i s1 = _mm512_permutex2var_epi32(low, _mm512_add_epi32(index, one), high);
    const __m512i doubled = _mm512_maskz_slli_epi32(kAll, _mm512_and_si512(a, fraction), 1);
    const __m512i low0 = _mm512_unpacklo_epi8(s0, zero);
    const __m512i high0 = _mm512_unpackhi_epi8(s0, zero);
    const __m512i first = _mm512_add_epi16(
        low0, _mm512_mulhrs_epi16(_mm512_sub_epi16(_mm512_unpacklo_epi8(s1, zero), low0),
                                  _mm512_shuffle_epi8(doubled, spread_low)));
    const __m512i second = _mm512_add_epi16(
        high0, _mm512_mulhrs_epi16(_mm512_sub_epi16(_mm512_unpackhi_epi8(s1, zero), high0),
                                   _mm512_shuffle_epi8(doubled, spread_high)));
    _mm512_storeu_si512(dst + 4 * j, _mm512_packus_epi16(first, second));
    acc = groups.Next(acc);
  }
  return acc;
}

// Four groups of two pixels of an 8-bit 4:2:2 line (sixteen output bytes) at a time, for the
// groups whose luma and chroma all read unclamped: each byte's (s0, s1) pair and fraction are
// gathered in general registers, a group to a 64-bit word in the group's byte order, and the
// sixteen interpolations are those of LinearPlaneEights. Returns the groups made; the two
// accumulators are left at the next luma sample and the next pair.
template <int kNarrow, class LumaStep, class PairStep>
inline int Linear422Groups(const std::uint8_t* src, std::uint8_t* dst, int groups,
                           std::int32_t& acc_luma, std::int32_t& acc_pair, LumaStep luma_step,
                           PairStep pair_step) {
  constexpr int kU = UOffset<kNarrow>(0);
  constexpr int kV = VOffset<kNarrow>(0);
  constexpr int kY0 = LumaOffset<kNarrow>(0);
  constexpr int kY1 = LumaOffset<kNarrow>(1);
  const auto pair = [&](int a, int b) {
    return static_cast<std::uint64_t>(src[a]) | (static_cast<std::uint64_t>(src[b]) << 8);
  };
  int g = 0;
  for (; g + 4 <= groups; g += 4) {
    std::uint64_t pairs[4];
    std::uint64_t fractions[4];
    for (int q = 0; q < 4; ++q) {
      const int h = g + q;
      const int c = acc_pair >> 14;
      const std::uint64_t fc = static_cast<std::uint64_t>(acc_pair & 0x3FFF);
      acc_pair = Advance(acc_pair, pair_step(h));
      const int y0 = acc_luma >> 14;
      const std::uint64_t f0 = static_cast<std::uint64_t>(acc_luma & 0x3FFF);
      acc_luma = Advance(acc_luma, luma_step(2 * h));
      const int y1 = acc_luma >> 14;
      const std::uint64_t f1 = static_cast<std::uint64_t>(acc_luma & 0x3FFF);
      acc_luma = Advance(acc_luma, luma_step(2 * h + 1));
      pairs[q] = (pair(UOffset<kNarrow>(c), UOffset<kNarrow>(c + 1)) << (16 * kU)) |
                 (pair(VOffset<kNarrow>(c), VOffset<kNarrow>(c + 1)) << (16 * kV)) |
                 (pair(LumaOffset<kNarrow>(y0), LumaOffset<kNarrow>(y0 + 1)) << (16 * kY0)) |
                 (pair(LumaOffset<kNarrow>(y1), LumaOffset<kNarrow>(y1 + 1)) << (16 * kY1));
      fractions[q] =
          (fc << (16 * kU)) | (fc << (16 * kV)) | (f0 << (16 * kY0)) | (f1 << (16 * kY1));
    }
    const __m128i first = InterpolatePairs(pairs[0], pairs[1], fractions[0], fractions[1]);
    const __m128i second = InterpolatePairs(pairs[2], pairs[3], fractions[2], fractions[3]);
    simd::StoreAt(dst + 4 * g, _mm_packus_epi16(first, second));
  }
  return g;
}
#endif

// `uniform`: the constant step, when there is one.
template <int kSamples, int kWord, bool kLinear, bool kFirstAtZero, bool kSimd, class Step>
inline void ResamplePixels(const std::uint8_t* src, std::uint8_t* dst, int outputs, int last,
                           std::int32_t start, Step step, int unclamped,
                           const ConstantStep* uniform) {
  if (last < 0) return;
  constexpr int kPixelBytes = kSamples * kWord;
  std::int32_t acc = start;
  int j = 0;
  if (kFirstAtZero && outputs > 0 && unclamped > 0) {
    CopyPixel<kSamples, kWord, kLinear>(src, src + std::min(1, last) * kPixelBytes, acc & 0x3FFF,
                                        dst);
    acc = Advance(acc, step(0));
    j = 1;
  }
  if constexpr (kSimd && kLinear && kWord == 1 && kSamples == 4) {
    // Four-byte pixels at a constant step, sixteen at a time where the 512-bit kernels run and
    // eight where AVX2 does.
#if SCALVOR_HAVE_SSE2
    if (uniform != nullptr && simd::WidestVectorBits() >= 512) {
      acc = LinearPixelSixteens(src, dst, j, unclamped, acc, uniform->step, last + 1);
    }
#endif
    if (uniform != nullptr && j < unclamped && HaveAvx2()) {
      const int done = LinearPixels4Avx2(src, dst + j * kPixelBytes, unclamped - j, acc, step(j));
      acc = Advance(acc, static_cast<int>(static_cast<std::uint32_t>(step(j)) *
                                          static_cast<std::uint32_t>(done)));
      j += done;
    }
  }
#if SCALVOR_HAVE_SSE2
  if constexpr (kSimd && kLinear && kWord == 1 && kSamples == 1) {
    if (uniform != nullptr && simd::WidestVectorBits() >= 512) {
      acc = LinearPlaneSixteens(src, dst, j, unclamped, acc, uniform->step, last + 1);
    }
    acc = LinearPlaneEights(src, dst, j, unclamped, acc, step);
  }
  if constexpr (kSimd && !kLinear && kWord == 1 && kSamples == 1) {
    // A one-byte plane by nearest: eight picked bytes gathered in one register leave in one
    // 8-byte store, so the stores no longer set the pace.
    for (; j + 8 <= unclamped; j += 8) {
      std::uint64_t eight = 0;
      for (int k = 0; k < 8; ++k) {
        eight |= static_cast<std::uint64_t>(src[acc >> 14]) << (8 * k);
        acc = Advance(acc, step(j + k));
      }
      std::memcpy(dst + j, &eight, 8);
    }
  }
  if constexpr (kSimd && !kLinear && kWord == 1 && kSamples == 4) {
    // Four-byte pixels by nearest: each picked pixel is one 32-bit load into a vector lane, and
    // two pixels leave in one 8-byte store, which keeps the picks off the general registers.
    const auto pick = [&](int k) {
      const __m128i p = _mm_cvtsi32_si128(LoadPixel(src + (acc >> 14) * 4));
      acc = Advance(acc, step(k));
      return p;
    };
    if (uniform != nullptr && simd::WidestVectorBits() >= 512) {
      acc = NearestPixelSixteens(src, dst, j, unclamped, acc, uniform->step, last + 1);
    }
    for (; j + 4 <= unclamped; j += 4) {
      const __m128i p0 = pick(j);
      const __m128i p1 = pick(j + 1);
      const __m128i p2 = pick(j + 2);
      const __m128i p3 = pick(j + 3);
      simd::StoreAt(dst + 4 * j,
                    _mm_unpacklo_epi64(_mm_unpacklo_epi32(p0, p1), _mm_unpacklo_epi32(p2, p3)));
    }
  }
#endif
  for (; j < unclamped; ++j) {
    const std::uint8_t* s0 = src + (acc >> 14) * kPixelBytes;
    CopyPixel<kSamples, kWord, kLinear>(s0, s0 + kPixelBytes, acc & 0x3FFF, dst + j * kPixelBytes);
    acc = Advance(acc, step(j));
  }
  for (; j < outputs; ++j) {
    const int index = std::clamp((kFirstAtZero && j == 0) ? 0 : (acc >> 14), 0, last);
    CopyPixel<kSamples, kWord, kLinear>(src + index * kPixelBytes,
                                        src + std::min(index + 1, last) * kPixelBytes, acc & 0x3FFF,
                                        dst + j * kPixelBytes);
    acc = Advance(acc, step(j));
  }
}

template <int kIndex, bool kLinear, bool kFirstAtZero, bool kSimd, class Step>
void Resample(const std::uint8_t* src, std::uint8_t* dst, Step step, int src_bytes, int dst_bytes,
              std::int32_t start) {
  constexpr int kLayout = LayoutOf(kIndex);
  constexpr int kWord = WordBytes(kLayout);
  constexpr int kNarrow = NarrowOf(kLayout);
  if constexpr (Is422(kLayout)) {
    const auto luma = [](int k) { return kWord * LumaOffset<kNarrow>(k); };
    const auto u = [](int g) { return kWord * UOffset<kNarrow>(g); };
    const auto v = [](int g) { return kWord * VOffset<kNarrow>(g); };
    const auto luma_step = [&](int j) { return step.Luma(j); };
    const auto pair_step = [&](int g) { return step.Pair(g); };
    const int luma_out = LumaCount<kNarrow>(dst_bytes, kWord);
    const int luma_last = LumaCount<kNarrow>(src_bytes, kWord) - 1;
    const int luma_unclamped =
        step.Unclamped(start, luma_last - (kLinear ? 1 : 0), luma_out, luma_step);
    // A pair is written when its first byte lies in the line, read when its V does.
    const int pairs_out = CountUniform(dst_bytes, kWord, UOffset<kNarrow>(0), 4);
    const int pairs_in = CountUniform(src_bytes, kWord, VOffset<kNarrow>(0), 4);
    const int pairs_unclamped =
        step.Unclamped(start, pairs_in - 1 - (kLinear ? 1 : 0), pairs_out, pair_step);
    // Whole groups first where SSE2 takes them, then each kind on from where they stopped.
    int groups = 0;
    std::int32_t luma_acc = start;
    std::int32_t pair_acc = start;
#if SCALVOR_HAVE_SSE2
    if constexpr (kSimd && kLinear && kWord == 1 && !kFirstAtZero) {
      if (luma_last >= 1 && pairs_in >= 2) {
        const int whole = std::min(luma_unclamped / 2, pairs_unclamped);
        if constexpr (std::is_same_v<Step, ConstantStep> && kNarrow != 1) {
          // Eight groups at a time where AVX2 runs, for the layouts whose next luma is always
          // two bytes on.
          if (simd::WidestVectorBits() >= 256) {
            groups = Linear422Avx2(src, dst, whole, src_bytes, start, step.step, kNarrow == 2);
            const auto moved = [&](int count) {
              return static_cast<int>(static_cast<std::uint32_t>(step.step) *
                                      static_cast<std::uint32_t>(count));
            };
            luma_acc = Advance(luma_acc, moved(2 * groups));
            pair_acc = Advance(pair_acc, moved(groups));
          }
        }
        const int done = groups;
        groups += Linear422Groups<kNarrow>(
            src, dst + 4 * done, whole - done, luma_acc, pair_acc,
            [&](int j) { return luma_step(2 * done + j); },
            [&](int g) { return pair_step(done + g); });
      }
    }
#endif
    ResampleSequence<kLinear, kFirstAtZero>(src, dst, luma_out, luma_last, luma_acc, luma,
                                            luma_step, luma_unclamped, 2 * groups);
    ResampleSequence<kLinear, kFirstAtZero>(src, dst, pairs_out, pairs_in - 1, pair_acc, u,
                                            pair_step, pairs_unclamped, groups);
    ResampleSequence<kLinear, kFirstAtZero>(src, dst, pairs_out, pairs_in - 1, pair_acc, v,
                                            pair_step, pairs_unclamped, groups);
  } else {
    constexpr int kSamples = SamplesPerPixel(kLayout);
    constexpr int kPixelBytes = kSamples * kWord;
    const int outputs = dst_bytes / kPixelBytes;
    const int last = src_bytes / kPixelBytes - 1;
    const auto pixel_step = [&](int j) { return step.Luma(j); };
    const ConstantStep* uniform = nullptr;
    if constexpr (std::is_same_v<Step, ConstantStep>) uniform = &step;
    ResamplePixels<kSamples, kWord, kLinear, kFirstAtZero, kSimd>(
        src, dst, outputs, last, start, pixel_step,
        step.Unclamped(start, last - (kLinear ? 1 : 0), outputs, pixel_step), uniform);
  }
}

// The alpha fades of the linear sub-pixel entries, on the line just written.
template <int kIndex>
void FadeAlpha(std::uint8_t* dst, int dst_bytes, int fade_in, int fade_out) {
  constexpr int kLayout = LayoutOf(kIndex);
  constexpr int kWord = WordBytes(kLayout);
  constexpr int kPixelBytes = SamplesPerPixel(kLayout) * kWord;
  constexpr int kAlpha = (SamplesPerPixel(kLayout) - 1) * kWord;  // last sample of the pixel
  const int pixels = dst_bytes / kPixelBytes;
  const int fade_in_pixels = std::min(fade_in / kPixelBytes, pixels);
  if (fade_in_pixels > 0) {
    const int g = 16384 / fade_in_pixels;
    for (int k = 0; k < fade_in_pixels; ++k) {
      std::uint8_t& alpha = dst[k * kPixelBytes + kAlpha];
      alpha = static_cast<std::uint8_t>((alpha * k * g + 8192) >> 14);
    }
  }
  const int fade_out_pixels = fade_out / kPixelBytes;
  if (fade_out_pixels > 0) {
    const int g = 16384 / fade_out_pixels;
    const int first = (dst_bytes - fade_out) / kPixelBytes;
    for (int k = std::max(0, -first); k < fade_out_pixels && first + k < pixels; ++k) {
      std::uint8_t& alpha = dst[(first + k) * kPixelBytes + kAlpha];
      alpha = static_cast<std::uint8_t>((alpha * (16384 - k * g) + 8192) >> 14);
    }
  }
}

constexpr bool CarriesAlpha(int index) {
  return index == 3 || index == 5 || index == 6 || index == 10 || index == 11;
}

template <int kIndex, bool kLinear, bool kSimd>
void UniformEntry(const std::uint8_t* src, std::uint8_t* dst, int step, int src_bytes,
                  int dst_bytes) {
  Resample<kIndex, kLinear, false, kSimd>(src, dst, ConstantStep{step}, src_bytes, dst_bytes, 0);
}

template <int kIndex, bool kLinear, bool kSimd>
void StepArrayEntry(const std::uint8_t* src, std::uint8_t* dst, const std::int32_t* steps,
                    int src_bytes, int dst_bytes) {
  Resample<kIndex, kLinear, false, kSimd>(src, dst, StepArray{steps}, src_bytes, dst_bytes, 0);
}

template <int kIndex, bool kLinear, bool kSimd>
void SubPixelEntry(const std::uint8_t* src, std::uint8_t* dst, int step, int src_bytes,
                   int dst_bytes, int phase, int fade_in_a, int fade_in_b, int fade_out_a,
                   int fade_out_b) {
  // Every first output reads source index 0, except in the linear BGR32I entries, which start
  // where the phase points.
  constexpr bool kFirstAtZero = !(kLinear && (kIndex == 5 || kIndex == 10));
  Resample<kIndex, kLinear, kFirstAtZero, kSimd>(src, dst, ConstantStep{step}, src_bytes, dst_bytes,
                                                 phase);
  if constexpr (kLinear && CarriesAlpha(kIndex)) {
    FadeAlpha<kIndex>(dst, dst_bytes, fade_in_a + fade_in_b, fade_out_a + fade_out_b);
  } else {
    (void)fade_in_a, (void)fade_in_b, (void)fade_out_a, (void)fade_out_b;
  }
}

template <bool kLinear, bool kSimd, int... kI>
constexpr UniformResampleKernelArray MakeUniform(std::integer_sequence<int, kI...>) {
  return {&UniformEntry<kI, kLinear, kSimd>...};
}
template <bool kLinear, bool kSimd, int... kI>
constexpr StepArrayResampleKernelArray MakeStepArray(std::integer_sequence<int, kI...>) {
  return {&StepArrayEntry<kI, kLinear, kSimd>...};
}
template <bool kLinear, bool kSimd, int... kI>
constexpr SubPixelResampleKernelArray MakeSubPixel(std::integer_sequence<int, kI...>) {
  return {&SubPixelEntry<kI, kLinear, kSimd>...};
}

using Rows = std::make_integer_sequence<int, 12>;

}  // namespace

constinit const UniformResampleKernelArray UniformResampleNearestTable =
    MakeUniform<false, true>(Rows{});
constinit const UniformResampleKernelArray UniformResampleLinearTable =
    MakeUniform<true, true>(Rows{});
constinit const StepArrayResampleKernelArray StepArrayResampleNearestTable =
    MakeStepArray<false, true>(Rows{});
constinit const StepArrayResampleKernelArray StepArrayResampleLinearTable =
    MakeStepArray<true, true>(Rows{});
constinit const SubPixelResampleKernelArray SubPixelResampleNearestTable =
    MakeSubPixel<false, true>(Rows{});
constinit const SubPixelResampleKernelArray SubPixelResampleLinearTable =
    MakeSubPixel<true, true>(Rows{});

// The portable twins of the tables that take SSE2.
constinit const UniformResampleKernelArray UniformResampleNearestTableScalar =
    MakeUniform<false, false>(Rows{});
constinit const StepArrayResampleKernelArray StepArrayResampleNearestTableScalar =
    MakeStepArray<false, false>(Rows{});
constinit const SubPixelResampleKernelArray SubPixelResampleNearestTableScalar =
    MakeSubPixel<false, false>(Rows{});
constinit const UniformResampleKernelArray UniformResampleLinearTableScalar =
    MakeUniform<true, false>(Rows{});
constinit const StepArrayResampleKernelArray StepArrayResampleLinearTableScalar =
    MakeStepArray<true, false>(Rows{});
constinit const SubPixelResampleKernelArray SubPixelResampleLinearTableScalar =
    MakeSubPixel<true, false>(Rows{});

}  // namespace scalvor
