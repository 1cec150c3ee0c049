// YCbCr to BGRA sixteen or thirty-two pixels at a time in 256- or 512-bit vectors, for
// processors that have them. A wide block writes the bytes of two or four narrow blocks (the
// 512-bit one by doing in each 128-bit part what ConvertEight and InterleaveBgra do to eight
// pixels, the 256-bit one by arithmetic of its own that gives the same sums). Nothing here may
// run unless WidestVectors() allows its width: the functions are compiled for that instruction
// set alone.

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

// The sixteen-pixel step works on the source bytes as they come, in U Y V Y order (or Y U Y V,
// the order of luma-first sources), with each pair's sums laid out so that every multiply-add
// counts: one gives the even pixel's red sum from (4 Y0, 8 V), one the odd pixel's blue sum from
// (8 U, 4 Y1), one the difference 4 gain (Y0 - Y1) that carries a sum from one pixel of the pair
// to the other, and one the step from blue to green, 8 U (Cb->G - Cb->B) + 8 V Cr->G. Every sum is
// four times the channel's 32-bit sum of the pair arithmetic, so its upper 16 bits are that sum
// shifted right by 14: no shift is needed but one per channel to line the even pixels up with the
// odd ones. This holds only where blue has no Cr and red no Cb coefficient, as every matrix of the
// set-up has, and where the blue-to-green step fits 16 bits (FitsSixteenPixelStep).
struct WideYcbcrToRgb {
  __m256i red_even_bytes, blue_odd_bytes;  // byte weights in U Y V Y order
  __m256i red_even_bytes_luma_first, blue_odd_bytes_luma_first;
  __m256i red_even, blue_odd, luma_step, green_step;  // word pairs
  __m256i red_base, blue_base, green_base;            // rounding, offsets and chroma bias
  __m256i low_red, high_red, low_blue, high_blue;     // luma bounds in the luma words
  bool clamps;  // false when the bounds are 0 and 255, which no byte passes
};

inline bool FitsSixteenPixelStep(const YcbcrToRgb& c) {
  const int step = c.green_cb - c.blue_cb;
  return c.blue_cr == 0 && c.red_cb == 0 && step >= -32768 && step <= 32767;
}

[[gnu::target("avx2"), gnu::always_inline]] inline WideYcbcrToRgb Widen(const YcbcrToRgb& c) {
  const auto words = [](int a, int b) {
    return static_cast<int>((static_cast<std::uint32_t>(a) & 0xFFFF) |
                            (static_cast<std::uint32_t>(b) << 16));
  };
  // Four times (Y - offset) x gain + 8192, with 8 U and 8 V standing for 8 (U - 128), 8 (V - 128).
  const int base = 4 * (8192 - c.offset_s * c.gain_s);
  const int blue_base = base - 1024 * c.blue_cb;
  return {_mm256_set1_epi32(0x00080400),
          _mm256_set1_epi32(0x04000008),
          _mm256_set1_epi32(0x08000004),
          _mm256_set1_epi32(0x00040800),
          _mm256_set1_epi32(words(c.gain_s, c.red_cr)),
          _mm256_set1_epi32(words(c.blue_cb, c.gain_s)),
          _mm256_set1_epi32(words(c.gain_s, -c.gain_s)),
          _mm256_set1_epi32(words(c.green_cb - c.blue_cb, c.green_cr)),
          _mm256_set1_epi32(base - 1024 * c.red_cr),
          _mm256_set1_epi32(blue_base),
          _mm256_set1_epi32(base - 1024 * (c.green_cb + c.green_cr) - blue_base),
          _mm256_set1_epi32(words(4 * c.low_s, 0)),
          _mm256_set1_epi32(words(4 * c.high_s, 8 * 255)),
          _mm256_set1_epi32(words(0, 4 * c.low_s)),
          _mm256_set1_epi32(words(8 * 255, 4 * c.high_s)),
          c.low_s > 0 || c.high_s < 255};
}

// The upper 16 bits of the even pixels' sums and of the odd pixels', in pixel order.
[[gnu::target("avx2"), gnu::always_inline]] inline __m256i UpperHalves(__m256i even, __m256i odd) {
  return _mm256_blend_epi16(_mm256_srli_epi32(even, 16), odd, 0xAA);
}

// kGroups groups of sixteen pixels of source bytes, pixels 0..7 of a group in its low half: out,
// per group and channel, the sixteen 16-bit values of the pair arithmetic before the byte
// saturation, in pixel order. Two groups go stage by stage side by side: the chain of dependent
// steps of one group alone leaves vector units idle.
template <int kGroups, bool kClamp, bool kLumaFirst>
[[gnu::target("avx2"), gnu::always_inline]] inline void ConvertSixteens(const __m256i x[],
                                                                        const WideYcbcrToRgb& c,
                                                                        __m256i b[], __m256i g[],
                                                                        __m256i r[]) {
  __m256i y0_v[kGroups], u_y1[kGroups], red_even[kGroups], blue_odd[kGroups], step[kGroups],
      green[kGroups];
#pragma GCC unroll 2
  for (int i = 0; i < kGroups; ++i) {
    y0_v[i] = _mm256_maddubs_epi16(
        x[i], kLumaFirst ? c.red_even_bytes_luma_first : c.red_even_bytes);  // (4 Y0, 8 V)
    u_y1[i] = _mm256_maddubs_epi16(
        x[i], kLumaFirst ? c.blue_odd_bytes_luma_first : c.blue_odd_bytes);  // (8 U, 4 Y1)
    if constexpr (kClamp) {
      y0_v[i] = _mm256_min_epi16(_mm256_max_epi16(y0_v[i], c.low_red), c.high_red);
      u_y1[i] = _mm256_min_epi16(_mm256_max_epi16(u_y1[i], c.low_blue), c.high_blue);
    }
  }
#pragma GCC unroll 2
  for (int i = 0; i < kGroups; ++i) {
    red_even[i] = _mm256_add_epi32(_mm256_madd_epi16(y0_v[i], c.red_even), c.red_base);
    blue_odd[i] = _mm256_add_epi32(_mm256_madd_epi16(u_y1[i], c.blue_odd), c.blue_base);
  }
#pragma GCC unroll 2
  for (int i = 0; i < kGroups; ++i) {
    step[i] = _mm256_madd_epi16(_mm256_blend_epi16(y0_v[i], u_y1[i], 0xAA), c.luma_step);
    green[i] = _mm256_add_epi32(
        _mm256_madd_epi16(_mm256_blend_epi16(u_y1[i], y0_v[i], 0xAA), c.green_step), c.green_base);
  }
#pragma GCC unroll 2
  for (int i = 0; i < kGroups; ++i) {
    const __m256i blue_even = _mm256_add_epi32(blue_odd[i], step[i]);
    b[i] = UpperHalves(blue_even, blue_odd[i]);
    r[i] = UpperHalves(red_even[i], _mm256_sub_epi32(red_even[i], step[i]));
    g[i] =
        UpperHalves(_mm256_add_epi32(blue_even, green[i]), _mm256_add_epi32(blue_odd[i], green[i]));
  }
}

// Sixteen pixels of 16-bit channel values in pixel order to 64 bytes of B G R A, stored at p.
// Halves stored apart cost less than the lane crossing that would join them.
template <Store kStore>
[[gnu::target("avx2"), gnu::always_inline]] inline void PutBgraSixteen(std::uint8_t* p, __m256i b,
                                                                       __m256i g, __m256i r,
                                                                       __m256i a) {
  const __m256i br = _mm256_packus_epi16(b, r);
  const __m256i ga = _mm256_packus_epi16(g, a);
  const __m256i bg = _mm256_unpacklo_epi8(br, ga);
  const __m256i ra = _mm256_unpackhi_epi8(br, ga);
  const __m256i first = _mm256_unpacklo_epi16(bg, ra);   // pixels 0..3 and 8..11
  const __m256i second = _mm256_unpackhi_epi16(bg, ra);  // pixels 4..7 and 12..15
  Put16<kStore>(p, _mm256_castsi256_si128(first));
  Put16<kStore>(p + 16, _mm256_castsi256_si128(second));
  Put16<kStore>(p + 32, _mm256_extracti128_si256(first, 1));
  Put16<kStore>(p + 48, _mm256_extracti128_si256(second, 1));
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

// Widen for callers that are not compiled for 256-bit vectors: the constants go through memory.
[[gnu::target("avx2"), gnu::noinline]] inline void FillWide(const YcbcrToRgb& c,
                                                            WideYcbcrToRgb& wide) {
  wide = Widen(c);
}

// The block runner of WalkPairLines for line families with a wide block: pairs of narrow blocks
// go as one wide block, an odd last one as a narrow block. F supplies SixteenRun<Store, Clamp>.
// The constants are built once per conversion, not once per line.
struct WideBlocks {
  const WideYcbcrToRgb& wide;

  template <Store kStore, class F>
  [[gnu::target("avx2"), gnu::noinline]] void Run(F& f, std::uint32_t n) const {
    if (wide.clamps) {
      f.template SixteenRun<kStore, true>(wide, n / 2);
    } else {
      f.template SixteenRun<kStore, false>(wide, n / 2);
    }
    if (n % 2 != 0) f.template Block<kStore>();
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
