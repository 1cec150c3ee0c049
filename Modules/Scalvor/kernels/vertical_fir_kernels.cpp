/*
 * Filters one output line from symmetric taps on the lines around it. An entry first turns the
 * line number into tap lines, clamped by the rule of its kind, then into byte offsets from its
 * source pointer; from there both kinds share one line filter. That filter splits the span into
 * single bytes, 16-byte blocks and single bytes again, and the two routines must round and clamp
 * alike, or the output would change with the split. The tables instantiate this path per tap
 * count, and no state is kept between calls.
 */
#include "Modules/Scalvor/kernels/vertical_fir_kernels.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "Modules/Scalvor/kernels/simd_common.h"

namespace scalvor {
namespace {

using simd::Unroll;

// Byte offsets of the 2m + 1 tap lines from the kernel's source pointer, topmost tap first.
template <int kPairs>
struct TapOffsets {
  // The centre sits at index kPairs, with tap k above at kPairs - k and tap k below at kPairs + k.
  // Weights run outermost first, so kPairs - k also indexes the weight of that pair.
  std::ptrdiff_t offset[2 * kPairs + 1];
};

void FillTapLines(int pairs, int line, const int* above, const int* below, int* out) {
  for (int k = 1; k <= pairs; ++k) {
    out[pairs - k] = above[k - 1];
    out[pairs + k] = below[k - 1];
  }
  out[pairs] = line;
}

// Tap k of a frame or field: the tap must have k l further lines below it (twice its own
// distance), above it only its own; a tap that cannot be placed takes the next inner one.
void FrameTapLines(int pairs, int lines, int line, int shift, int* out) {
  const int step = 1 << shift;
  const int reach_above = line / step;
  const int reach_below = std::max(0, (lines - 1 - line) / (2 * step));
  int above[kFirMaxTaps];
  int below[kFirMaxTaps];
  for (int k = 1; k <= pairs; ++k) {
    above[k - 1] = line - step * std::min(k, reach_above);
    below[k - 1] = line + step * std::min(k, reach_below);
  }
  FillTapLines(pairs, line, above, below, out);
}

// Line 0 stands in above; below, min(line + k l, lines - k l) keeps every tap inside
// 0 .. lines - l, which the callers' loops rely on.
void IndexedTapLines(int pairs, int lines, int line, int shift, int* out) {
  const int step = 1 << shift;
  int above[kFirMaxTaps];
  int below[kFirMaxTaps];
  for (int k = 1; k <= pairs; ++k) {
    above[k - 1] = std::max(line - k * step, 0);
    below[k - 1] = std::max(0, std::min(line + k * step, lines - k * step));
  }
  FillTapLines(pairs, line, above, below, out);
}

// The edge routine: each byte with every tap read directly.
template <int kPairs>
void FilterBytes(const std::uint8_t* src, std::uint8_t* dst, const TapOffsets<kPairs>& taps,
                 const int (&weights)[kPairs + 1], int begin, int end) {
  for (int x = begin; x < end; ++x) {
    // 256 is half of the divisor 512, so the shift rounds to nearest: weights 128 and 256 with
    // outer bytes 10 and 20 and centre 30 give 256 + 7680 + 3840 = 11776, and 11776 >> 9 = 23 for
    // an exact 22.5.
    int acc = 256 + weights[kPairs] * src[taps.offset[kPairs] + x];
    Unroll<kPairs>([&](auto i) {
      constexpr int kK = decltype(i)::value + 1;
      acc += weights[kPairs - kK] *
             (src[taps.offset[kPairs - kK] + x] + src[taps.offset[kPairs + kK] + x]);
    });
    dst[x] = static_cast<std::uint8_t>(std::clamp(acc >> 9, 0, 255));
  }
}

#if SCALVOR_HAVE_SSE2

// The block routine: 16 bytes of every tap line in two halves of eight 16-bit lanes.
template <int kPairs>
void FilterBlocks(const std::uint8_t* src, std::uint8_t* dst, const TapOffsets<kPairs>& taps,
                  const FirCoefficientRecord* coefficients, int begin, int blocks) {
  const simd::MaddWeights<kPairs + 1> w = simd::PrepareWeights<kPairs + 1>(coefficients);
  const __m128i zero = _mm_setzero_si128();
  for (int b = 0; b < blocks; ++b) {
    const std::ptrdiff_t x = begin + 16 * static_cast<std::ptrdiff_t>(b);
    __m128i lo[kPairs + 1];
    __m128i hi[kPairs + 1];
    Unroll<kPairs>([&](auto i) {
      constexpr int kK = decltype(i)::value + 1;
      const __m128i up = simd::LoadAt(src + taps.offset[kPairs - kK] + x);
      const __m128i down = simd::LoadAt(src + taps.offset[kPairs + kK] + x);
      // Adding the mirrored taps first halves the multiplications; a sum is at most 2 x 255 = 510,
      // so it fits a signed 16-bit lane.
      lo[kPairs - kK] = _mm_add_epi16(_mm_unpacklo_epi8(up, zero), _mm_unpacklo_epi8(down, zero));
      hi[kPairs - kK] = _mm_add_epi16(_mm_unpackhi_epi8(up, zero), _mm_unpackhi_epi8(down, zero));
    });
    const __m128i centre = simd::LoadAt(src + taps.offset[kPairs] + x);
    lo[kPairs] = _mm_unpacklo_epi8(centre, zero);
    hi[kPairs] = _mm_unpackhi_epi8(centre, zero);
    // The two saturating packs, to signed 16 bits and then to unsigned bytes, equal the clamp in
    // FilterBytes: a value cut to 32767 would end as 255 anyway.
    simd::StoreAt(dst + x, _mm_packus_epi16(simd::WeightedSum(lo, w), simd::WeightedSum(hi, w)));
  }
}

#endif  // SCALVOR_HAVE_SSE2

template <int kPairs, bool kSimd>
void FilterLine(const std::uint8_t* src, std::uint8_t* dst, const TapOffsets<kPairs>& taps,
                int width, int head, int tail, const FirCoefficientRecord* coefficients) {
  int weights[kPairs + 1];
  // The byte routine takes lane 0 while the blocks load whole vectors, so the two agree only if a
  // vector repeats one weight in its lanes.
  for (int i = 0; i <= kPairs; ++i) weights[i] = coefficients->vectors[i].lanes[0];
  if constexpr (kSimd && SCALVOR_HAVE_SSE2) {
#if SCALVOR_HAVE_SSE2
    if (head >= 0 && tail >= 0 && head + tail <= width) {
      // Whatever does not fill a block goes to the last byte run, which may exceed tail: width 50,
      // head 3 and tail 4 give 43 / 16 = 2 blocks, and bytes 35 to 49 follow singly.
      const int blocks = (width - head - tail) / 16;
      FilterBytes<kPairs>(src, dst, taps, weights, 0, head);
      FilterBlocks<kPairs>(src, dst, taps, coefficients, head, blocks);
      FilterBytes<kPairs>(src, dst, taps, weights, head + 16 * blocks, width);
      return;
    }
#endif
  }
  // A span too narrow for the split, or the portable path: every byte on its own.
  FilterBytes<kPairs>(src, dst, taps, weights, 0, width);
}

template <int kVariant, bool kSimd>
void FrameEntry(const std::uint8_t* src, std::uint8_t* dst, int lines, int line, int width,
                int stride, int head, int tail, int shift,
                const FirCoefficientRecord* coefficients) {
  constexpr int kPairs = kVariant + 1;
  int tap_lines[2 * kPairs + 1];
  FrameTapLines(kPairs, lines, line, shift, tap_lines);
  TapOffsets<kPairs> taps;
  for (int t = 0; t < 2 * kPairs + 1; ++t) {
    // Relative to the current line, so taps above get negative offsets; the cast makes the product
    // pointer-sized before it can overflow an int.
    taps.offset[t] = static_cast<std::ptrdiff_t>(tap_lines[t] - line) * stride;
  }
  FilterLine<kPairs, kSimd>(src, dst, taps, width, head, tail, coefficients);
}

template <int kVariant, bool kSimd>
void IndexedEntry(const std::uint8_t* src, std::uint8_t* dst, int lines, int line, int width,
                  int stride, const FirCoefficientRecord* coefficients, int /*unused*/, int head,
                  int tail, int shift) {
  constexpr int kPairs = kVariant + 1;
  int tap_lines[2 * kPairs + 1];
  IndexedTapLines(kPairs, lines, line, shift, tap_lines);
  const std::ptrdiff_t line_distance = stride >> shift;
  TapOffsets<kPairs> taps;
  for (int t = 0; t < 2 * kPairs + 1; ++t) taps.offset[t] = tap_lines[t] * line_distance;
  FilterLine<kPairs, kSimd>(src, dst, taps, width, head, tail, coefficients);
}

template <bool kSimd, int... kV>
constexpr VerticalFirKernelArray MakeFrameTable(std::integer_sequence<int, kV...>) {
  // The pack expands in order, which puts variant v at index v.
  return {&FrameEntry<kV, kSimd>...};
}

template <bool kSimd, int... kV>
constexpr IndexedVerticalFirKernelArray MakeIndexedTable(std::integer_sequence<int, kV...>) {
  return {&IndexedEntry<kV, kSimd>...};
}

using Variants = std::make_integer_sequence<int, kVerticalFirKernelCount>;

}  // namespace

// Without SSE2 the flag is false and this table holds the same entries as the scalar one.
constinit const VerticalFirKernelArray VerticalFirKernelTable =
    MakeFrameTable<SCALVOR_HAVE_SSE2 != 0>(Variants{});
constinit const VerticalFirKernelArray VerticalFirKernelTableScalar =
    MakeFrameTable<false>(Variants{});
constinit const IndexedVerticalFirKernelArray IndexedVerticalFirKernelTable =
    MakeIndexedTable<SCALVOR_HAVE_SSE2 != 0>(Variants{});
constinit const IndexedVerticalFirKernelArray IndexedVerticalFirKernelTableScalar =
    MakeIndexedTable<false>(Variants{});

std::array<int, kFirMaxTaps> VerticalFirTapLines(int variant, int lines, int line, int shift) {
  std::array<int, kFirMaxTaps> out{};
  // Runs the same function as the kernels, so the result cannot drift from what they read. Just
  // the first 2 x variant + 3 values are set; the rest stay 0 and are not taps.
  FrameTapLines(variant + 1, lines, line, shift, out.data());
  return out;
}

std::array<int, kFirMaxTaps> IndexedVerticalFirTapLines(int variant, int lines, int line,
                                                        int shift) {
  std::array<int, kFirMaxTaps> out{};
  IndexedTapLines(variant + 1, lines, line, shift, out.data());
  return out;
}

}  // namespace scalvor
