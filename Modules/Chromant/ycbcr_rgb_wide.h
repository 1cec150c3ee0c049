// YCbCr to BGRA sixteen or thirty-two pixels at a time in 256- or 512-bit vectors, for
// processors that have them. Each 128-bit part does exactly what ConvertEight and
// InterleaveBgra do to eight pixels, so a wide block writes the bytes of two or four narrow
// blocks. Nothing here may run unless WidestVectors() allows its width: the functions are
// compiled for that instruction set alone.

#ifndef MODULES_CHROMANT_YCBCR_RGB_WIDE_H_
#define MODULES_CHROMANT_YCBCR_RGB_WIDE_H_

#include <immintrin.h>

#include <cstdint>

#include "Modules/Chromant/kernel_common.h"
#include "Modules/Chromant/ycbcr_rgb_math.h"

namespace chromant {

// The widest integer vectors a kernel may use: the processor's and the system's, or fewer.
enum class VectorWidth { k128, k256, k512 };
VectorWidth WidestVectors();

// The constants of YcbcrToRgb for 256-bit blocks. The luma offset moves into the rounding
// term, (Y - offset) x gain + 8192 = Y x gain + (8192 - offset x gain), the same 32-bit sum.
struct WideYcbcrToRgb {
  __m256i low, high, even_gain, odd_gain, round, blue, green, red;
};

[[gnu::target("avx2"), gnu::always_inline]] inline WideYcbcrToRgb Widen(const YcbcrToRgb& c) {
  return {_mm256_broadcastsi128_si256(c.low),
          _mm256_broadcastsi128_si256(c.high),
          _mm256_set1_epi32(c.gain_s & 0xFFFF),
          _mm256_set1_epi32(static_cast<int>(static_cast<std::uint32_t>(c.gain_s) << 16)),
          _mm256_set1_epi32(8192 - c.offset_s * c.gain_s),
          _mm256_broadcastsi128_si256(c.blue),
          _mm256_broadcastsi128_si256(c.green),
          _mm256_broadcastsi128_si256(c.red)};
}

// Sixteen pixels: pixels 0..7 in the low half of y and uv, 8..15 in the high half, laid out
// within each half as ConvertEight takes them. The sums are those of ConvertEight, but each
// pair's chroma sum meets the luma of its even and of its odd pixel in two separate vectors
// instead of being spread over both pixels first, which saves the processor's busiest unit
// (the shuffles) six of its operations. Out: per half, the four even pixels then the four odd.
[[gnu::target("avx2"), gnu::always_inline]] inline void ConvertSixteen(__m256i y, __m256i uv,
                                                                       const WideYcbcrToRgb& c,
                                                                       __m256i& b, __m256i& g,
                                                                       __m256i& r) {
  y = _mm256_min_epi16(_mm256_max_epi16(y, c.low), c.high);
  const __m256i cuv = _mm256_slli_epi16(_mm256_sub_epi16(uv, _mm256_set1_epi16(128)), 1);
  const __m256i even = _mm256_add_epi32(_mm256_madd_epi16(y, c.even_gain), c.round);
  const __m256i odd = _mm256_add_epi32(_mm256_madd_epi16(y, c.odd_gain), c.round);
  const auto channel = [&](__m256i k) __attribute__((always_inline, target("avx2"))) {
    const __m256i per_pair = _mm256_madd_epi16(cuv, k);
    return _mm256_packs_epi32(_mm256_srai_epi32(_mm256_add_epi32(even, per_pair), 14),
                              _mm256_srai_epi32(_mm256_add_epi32(odd, per_pair), 14));
  };
  b = channel(c.blue);
  g = channel(c.green);
  r = channel(c.red);
}

// The order of the fourth bytes within each eight pixels that ConvertSixteen gives its channels.
[[gnu::target("avx2"), gnu::always_inline]] inline __m128i EvenThenOddBytes(__m128i x) {
  return _mm_shuffle_epi8(x, _mm_setr_epi8(0, 2, 4, 6, 1, 3, 5, 7, 8, 10, 12, 14, 9, 11, 13, 15));
}

// Sixteen pixels of 16-bit channel values in ConvertSixteen's order to 64 bytes of B G R A in
// pixel order.
[[gnu::target("avx2"), gnu::always_inline]] inline void InterleaveBgraSixteen(__m256i b, __m256i g,
                                                                              __m256i r, __m256i a,
                                                                              __m256i& out0,
                                                                              __m256i& out1) {
  const __m256i br = _mm256_packus_epi16(b, r);
  const __m256i ga = _mm256_packus_epi16(g, a);
  const __m256i bg = _mm256_unpacklo_epi8(br, ga);
  const __m256i ra = _mm256_unpackhi_epi8(br, ga);
  // Per half: pixels 0, 2, 4, 6 and then 1, 3, 5, 7, each as four bytes.
  const __m256i even = _mm256_unpacklo_epi16(bg, ra);
  const __m256i odd = _mm256_unpackhi_epi16(bg, ra);
  const __m256i first = _mm256_unpacklo_epi32(even, odd);   // pixels 0..3 and 8..11
  const __m256i second = _mm256_unpackhi_epi32(even, odd);  // pixels 4..7 and 12..15
  out0 = _mm256_permute2x128_si256(first, second, 0x20);
  out1 = _mm256_permute2x128_si256(first, second, 0x31);
}

// 32 bytes at a destination on a 16-byte boundary (or anywhere, for kUnaligned). A streaming
// store of this width needs a 32-byte boundary; elsewhere it goes as two 16-byte halves.
template <Store kStore>
[[gnu::target("avx2"), gnu::always_inline]] inline void Put32(std::uint8_t* p, __m256i v) {
  if constexpr (kStore == Store::kStreaming) {
    if ((reinterpret_cast<std::uintptr_t>(p) & 31) == 0) {
      _mm256_stream_si256(reinterpret_cast<__m256i*>(p), v);
    } else {
      _mm_stream_si128(reinterpret_cast<__m128i*>(p), _mm256_castsi256_si128(v));
      _mm_stream_si128(reinterpret_cast<__m128i*>(p + 16), _mm256_extracti128_si256(v, 1));
    }
  } else {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v);
  }
}

// The block runner of WalkPairLines for line families with a wide block: pairs of narrow blocks
// go as one wide block, an odd last one as a narrow block. F supplies Sixteen<Store>(wide).
struct WideBlocks {
  template <Store kStore, class F>
  [[gnu::target("avx2"), gnu::noinline]] void Run(F& f, std::uint32_t n) const {
    const WideYcbcrToRgb wide = Widen(f.colour);
    F local = f;
    for (; n >= 2; n -= 2) local.template Sixteen<kStore>(wide);
    if (n != 0) local.template Block<kStore>();
    f = local;
  }
};

// The same sixteen-pixel steps on 512-bit vectors, thirty-two pixels at a time: each 128-bit
// quarter holds eight pixels, as each half does above. The multiply-adds that accumulate
// (vpdpwssd) give the sums of a multiply-add and an addition in one step.
#define CHROMANT_512_TARGET "avx512f,avx512bw,avx512vnni"
#define CHROMANT_512 gnu::target(CHROMANT_512_TARGET), gnu::always_inline

// The masked forms with every lane set stand in for the plain ones, whose definitions in this
// compiler's headers start from an undefined vector and set off its uninitialised-use warnings.
constexpr __mmask16 kAll16 = 0xFFFF;
constexpr __mmask8 kAll4 = 0x0F;  // four 64-bit lanes

struct WiderYcbcrToRgb {
  __m512i low, high, even_gain, odd_gain, round, blue, green, red;
  bool clamps;  // false when the bounds are 0 and 255, which no byte passes
};

[[CHROMANT_512]] inline WiderYcbcrToRgb Widen512(const YcbcrToRgb& c) {
  return {_mm512_maskz_broadcast_i32x4(kAll16, c.low),
          _mm512_maskz_broadcast_i32x4(kAll16, c.high),
          _mm512_set1_epi32(c.gain_s & 0xFFFF),
          _mm512_set1_epi32(static_cast<int>(static_cast<std::uint32_t>(c.gain_s) << 16)),
          _mm512_set1_epi32(8192 - c.offset_s * c.gain_s),
          _mm512_maskz_broadcast_i32x4(kAll16, c.blue),
          _mm512_maskz_broadcast_i32x4(kAll16, c.green),
          _mm512_maskz_broadcast_i32x4(kAll16, c.red),
          c.low_s > 0 || c.high_s < 255};
}

template <bool kClamp>
[[CHROMANT_512]] inline void ConvertThirtyTwo(__m512i y, __m512i uv, const WiderYcbcrToRgb& c,
                                              __m512i& b, __m512i& g, __m512i& r) {
  if constexpr (kClamp) y = _mm512_min_epi16(_mm512_max_epi16(y, c.low), c.high);
  const __m512i cuv = _mm512_slli_epi16(_mm512_sub_epi16(uv, _mm512_set1_epi16(128)), 1);
  const __m512i even = _mm512_dpwssd_epi32(c.round, y, c.even_gain);
  const __m512i odd = _mm512_dpwssd_epi32(c.round, y, c.odd_gain);
  const auto channel = [&](__m512i k) __attribute__((always_inline, target(CHROMANT_512_TARGET))) {
    return _mm512_packs_epi32(
        _mm512_maskz_srai_epi32(kAll16, _mm512_dpwssd_epi32(even, cuv, k), 14),
        _mm512_maskz_srai_epi32(kAll16, _mm512_dpwssd_epi32(odd, cuv, k), 14));
  };
  b = channel(c.blue);
  g = channel(c.green);
  r = channel(c.red);
}

[[CHROMANT_512]] inline void InterleaveBgraThirtyTwo(__m512i b, __m512i g, __m512i r, __m512i a,
                                                     __m512i& out0, __m512i& out1) {
  const __m512i br = _mm512_packus_epi16(b, r);
  const __m512i ga = _mm512_packus_epi16(g, a);
  const __m512i bg = _mm512_unpacklo_epi8(br, ga);
  const __m512i ra = _mm512_unpackhi_epi8(br, ga);
  const __m512i even = _mm512_unpacklo_epi16(bg, ra);
  const __m512i odd = _mm512_unpackhi_epi16(bg, ra);
  // Pixels 0..3, 8..11, 16..19, 24..27 and 4..7, 12..15, 20..23, 28..31.
  const __m512i first = _mm512_maskz_unpacklo_epi32(kAll16, even, odd);
  const __m512i second = _mm512_maskz_unpackhi_epi32(kAll16, even, odd);
  out0 = _mm512_permutex2var_epi64(first, _mm512_setr_epi64(0, 1, 8, 9, 2, 3, 10, 11), second);
  out1 = _mm512_permutex2var_epi64(first, _mm512_setr_epi64(4, 5, 12, 13, 6, 7, 14, 15), second);
}

template <Store kStore>
[[CHROMANT_512]] inline void Put64(std::uint8_t* p, __m512i v) {
  if constexpr (kStore == Store::kStreaming) {
    // A streaming store of this width needs a 64-byte boundary.
    if ((reinterpret_cast<std::uintptr_t>(p) & 63) == 0) {
      _mm512_stream_si512(reinterpret_cast<__m512i*>(p), v);
    } else {
      Put32<kStore>(p, _mm512_maskz_extracti64x4_epi64(kAll4, v, 0));
      Put32<kStore>(p + 32, _mm512_maskz_extracti64x4_epi64(kAll4, v, 1));
    }
  } else {
    _mm512_storeu_si512(p, v);
  }
}

// Four narrow blocks go as one 512-bit block; what is left as a 256-bit and a narrow block.
struct WiderBlocks {
  template <Store kStore, class F>
  [[gnu::target(CHROMANT_512_TARGET), gnu::noinline]] void Run(F& f, std::uint32_t n) const {
    const WiderYcbcrToRgb wider = Widen512(f.colour);
    F local = f;
    if (wider.clamps) {
      for (; n >= 4; n -= 4) local.template ThirtyTwo<kStore, true>(wider);
    } else {
      for (; n >= 4; n -= 4) local.template ThirtyTwo<kStore, false>(wider);
    }
    if (n >= 2) {
      local.template Sixteen<kStore>(Widen(f.colour));
      n -= 2;
    }
    if (n != 0) local.template Block<kStore>();
    f = local;
  }
};

}  // namespace chromant

#endif  // MODULES_CHROMANT_YCBCR_RGB_WIDE_H_
