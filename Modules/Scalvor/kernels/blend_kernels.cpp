/*
 * Blends two byte lines with Q14 weights and builds the per-format tables of alpha-clearing
 * copies. Each public blend and table exists twice, from templates whose kSimd flag turns the
 * vector path on or off; without SSE2 both run the same byte loops. The blend splits a line into
 * head, body and tail, and only the body goes through blocks, AVX2 first where the processor has
 * it. Both paths must give identical bytes, so a change to rounding in one belongs in the other
 * too.
 */
#include "Modules/Scalvor/kernels/blend_kernels.h"

#include <cstdint>
#include <cstring>

#include "Modules/Scalvor/kernels/simd_common.h"
#include "Modules/Scalvor/kernels/wide_kernels.h"

namespace scalvor {
namespace {

void BlendBytes(const std::uint8_t* a, const std::uint8_t* b, std::uint8_t* out, int weight_b,
                int weight_a, int begin, int end) {
  // With A's weight at zero the result is B whatever weight_b holds.
  if (weight_a == 0) {
    for (int i = begin; i < end; ++i) out[i] = b[i];
    return;
  }
  for (int i = begin; i < end; ++i) {
    // Adding 8192, half of 16384, rounds to nearest: a = 10 at weight 4096 and b = 20 at 12288 sum
    // to 286720, and (286720 + 8192) >> 14 = 18. Weights adding up to 16384 keep the result within
    // 255, so the cast drops nothing.
    out[i] = static_cast<std::uint8_t>((a[i] * weight_a + b[i] * weight_b + 8192) >> 14);
  }
}

#if SCALVOR_HAVE_SSE2
// The range must be a multiple of 16 long, since each pass writes a full block. No copy branch is
// needed for a zero weight_a: with weight_b at 16384 the formula yields b itself.
void BlendBlocks(const std::uint8_t* a, const std::uint8_t* b, std::uint8_t* out, int weight_b,
                 int weight_a, int begin, int end) {
  // Bytes of A and B interleaved in 16-bit lanes meet the interleaved weights in one
  // multiply-add: the full 32-bit products, summed, before the shift.
  const __m128i weights = _mm_set1_epi32(static_cast<int>(
      (static_cast<std::uint32_t>(weight_b) << 16) | static_cast<std::uint16_t>(weight_a)));
  const __m128i round = _mm_set1_epi32(8192);
  const __m128i zero = _mm_setzero_si128();
  for (int i = begin; i < end; i += 16) {
    const __m128i x = simd::LoadAt(a + i);
    const __m128i y = simd::LoadAt(b + i);
    const __m128i lo = _mm_unpacklo_epi8(x, y);  // a0 b0 a1 b1 ... as bytes
    const __m128i hi = _mm_unpackhi_epi8(x, y);
    const auto sum = [&](__m128i pairs) {
      return _mm_srai_epi32(_mm_add_epi32(_mm_madd_epi16(pairs, weights), round), 14);
    };
    // Sums lie in 0..255, so neither pack saturates. w0 holds results 0 to 7 and w1 results 8 to
    // 15, which puts the bytes back in source order.
    const __m128i w0 =
        _mm_packs_epi32(sum(_mm_unpacklo_epi8(lo, zero)), sum(_mm_unpackhi_epi8(lo, zero)));
    const __m128i w1 =
        _mm_packs_epi32(sum(_mm_unpacklo_epi8(hi, zero)), sum(_mm_unpackhi_epi8(hi, zero)));
    simd::StoreAt(out + i, _mm_packus_epi16(w0, w1));
  }
}
#endif

template <bool kSimd>
void Blend(const std::uint8_t* a, const std::uint8_t* b, std::uint8_t* out, int weight_b,
           int weight_a, int head, int tail, int total) {
#if SCALVOR_HAVE_SSE2
  if constexpr (kSimd) {
    const int body = total - head - tail;
    // Head 3, tail 5 and total 40 leave a body of 32, which qualifies. Any split that fails the
    // test drops to the byte loop over the whole line, so a bad head or tail costs speed and not
    // correctness.
    if (head >= 0 && tail >= 0 && body >= 0 && body % 16 == 0) {
      BlendBytes(a, b, out, weight_b, weight_a, 0, head);
      // Pairs of blocks where AVX2 runs, then any block left.
      const int wide =
          HaveAvx2() ? BlendBlocksAvx2(a + head, b + head, out + head, weight_b, weight_a, body)
                     : 0;
      BlendBlocks(a, b, out, weight_b, weight_a, head + wide, head + body);
      BlendBytes(a, b, out, weight_b, weight_a, head + body, total);
      return;
    }
  }
#endif
  (void)head, (void)tail;
  BlendBytes(a, b, out, weight_b, weight_a, 0, total);
}

// Alpha-clearing copies: kPixel bytes a pixel, the last kAlpha bytes of each pixel cleared.
template <int kPixel, int kAlpha, bool kSimd>
void CopyClearAlpha(const std::uint8_t* src, std::uint8_t* dst, int bytes) {
  int i = 0;
#if SCALVOR_HAVE_SSE2
  // The mask depends on kPixel alone and fits the two pairs in use, <4, 1> and <8, 2>; another
  // kAlpha would need its own mask. Sixteen is a multiple of both pixel sizes, so the loop below
  // resumes on a pixel boundary.
  if constexpr (kSimd) {
    const __m128i mask = kPixel == 4
                             ? _mm_set1_epi32(0x00FFFFFF)
                             : _mm_set1_epi64x(static_cast<long long>(0x0000FFFFFFFFFFFFull));
    for (; i + 16 <= bytes; i += 16) {
      simd::StoreAt(dst + i, _mm_and_si128(simd::LoadAt(src + i), mask));
    }
  }
#endif
  // A partial pixel at the end is left untouched: 7 bytes of 4-byte pixels write bytes 0 to 3
  // only.
  for (; i + kPixel <= bytes; i += kPixel) {
    std::memcpy(dst + i, src + i, kPixel - kAlpha);
    std::memset(dst + i + kPixel - kAlpha, 0, kAlpha);
  }
}

template <bool kSimd>
void ZeroLine(const std::uint8_t*, std::uint8_t* dst, int bytes) {
  int i = 0;
#if SCALVOR_HAVE_SSE2
  if constexpr (kSimd) {
    for (; i + 16 <= bytes; i += 16) simd::StoreAt(dst + i, _mm_setzero_si128());
  }
#endif
  for (; i < bytes; ++i) dst[i] = 0;
}

// Fills the rows with nothing to clear, so a caller can call through any entry without a null
// test.
void LeaveLine(const std::uint8_t*, std::uint8_t*, int) {}

// The position in this list is the kernel index, so entries must not be reordered.
template <bool kSimd>
constexpr AlphaClearLineKernelArray MakeAlphaClearTable() {
  return {&LeaveLine,
          &LeaveLine,
          &LeaveLine,
          &CopyClearAlpha<4, 1, kSimd>,
          &LeaveLine,
          &CopyClearAlpha<4, 1, kSimd>,
          &ZeroLine<kSimd>,
          &LeaveLine,
          &LeaveLine,
          &LeaveLine,
          &CopyClearAlpha<8, 2, kSimd>,
          &ZeroLine<kSimd>};
}

}  // namespace

void BlendLinesQ14(const std::uint8_t* a, const std::uint8_t* b, std::uint8_t* out, int weight_b,
                   int weight_a, int head, int tail, int total) {
  Blend<true>(a, b, out, weight_b, weight_a, head, tail, total);
}

void BlendLinesQ14Scalar(const std::uint8_t* a, const std::uint8_t* b, std::uint8_t* out,
                         int weight_b, int weight_a, int head, int tail, int total) {
  Blend<false>(a, b, out, weight_b, weight_a, head, tail, total);
}

// constinit has the compiler fill the table, so it is ready before any dynamic initializer runs.
constinit const AlphaClearLineKernelArray AlphaClearLineTable = MakeAlphaClearTable<true>();
constinit const AlphaClearLineKernelArray AlphaClearLineTableScalar = MakeAlphaClearTable<false>();

}  // namespace scalvor
