// YCbCr to RGB arithmetic for eight pixels at a time and for one pixel pair, and the byte
// interleaving of 32-bit BGRA and 24-bit BGR. The pair code is the reference of the block code.

#ifndef MODULES_CHROMANT_YCBCR_RGB_MATH_H_
#define MODULES_CHROMANT_YCBCR_RGB_MATH_H_

#include <emmintrin.h>

#include <cstdint>

#include "Modules/Chromant/colour_setup.h"
#include "Modules/Chromant/kernel_common.h"

namespace chromant {

struct YcbcrToRgb {
  __m128i low, high, offset;
  __m128i gain_round;        // (gain, 8192) pairs against (y, 1) pairs: y * gain + 8192
  __m128i blue, green, red;  // (Cb, Cr) coefficient pairs against doubled chroma
  int low_s, high_s, offset_s, gain_s;
  int blue_cb, blue_cr, green_cb, green_cr, red_cb, red_cr;

  YcbcrToRgb(const TranscodeDescriptor& d, const CinemaRangeSource& setting) {
    CoefficientVector v[7];
    ColourCoefficientRecord record = PairedRecordFor(d, v);
    SetUpYcbcrToRgb(record, setting);
    const auto load = [](const CoefficientVector& c) {
      return _mm_load_si128(reinterpret_cast<const __m128i*>(c.lane));
    };
    offset_s = v[0].lane[0];
    gain_s = v[1].lane[0];
    blue_cb = v[2].lane[0], blue_cr = v[2].lane[1];
    red_cb = v[3].lane[0], red_cr = v[3].lane[1];
    green_cb = v[4].lane[0], green_cr = v[4].lane[1];
    low_s = v[5].lane[0], high_s = v[6].lane[0];
    offset = load(v[0]);
    low = load(v[5]);
    high = load(v[6]);
    blue = load(v[2]);
    red = load(v[3]);
    green = load(v[4]);
    gain_round = _mm_set_epi16(8192, static_cast<short>(gain_s), 8192, static_cast<short>(gain_s),
                               8192, static_cast<short>(gain_s), 8192, static_cast<short>(gain_s));
  }
};

// Channel value of one pixel: (y * gain + cu * kCb + cv * kCr + 8192) >> 14, saturated to 16
// bits and then to a byte.
inline std::uint8_t RgbChannel(int base, int cu, int cv, int k_cb, int k_cr) {
  return ClampByte(SaturateInt16((base + cu * k_cb + cv * k_cr) >> 14));
}

struct Bgr {
  std::uint8_t b, g, r;
};

inline void ConvertPair(int y0, int y1, int u, int v, const YcbcrToRgb& c, Bgr out[2]) {
  const int cu = 2 * (u - 128);
  const int cv = 2 * (v - 128);
  const int ys[2] = {y0, y1};
  for (int i = 0; i < 2; ++i) {
    int y = ys[i] < c.low_s ? c.low_s : (ys[i] > c.high_s ? c.high_s : ys[i]);
    const int base = (y - c.offset_s) * c.gain_s + 8192;
    out[i].b = RgbChannel(base, cu, cv, c.blue_cb, c.blue_cr);
    out[i].g = RgbChannel(base, cu, cv, c.green_cb, c.green_cr);
    out[i].r = RgbChannel(base, cu, cv, c.red_cb, c.red_cr);
  }
}

// Eight pixels: y holds eight 16-bit luma samples, uv four (U, V) 16-bit pairs. Out: eight
// 16-bit values per channel, saturated to 16 bits (the byte saturation is the packing's).
[[gnu::always_inline]] inline void ConvertEight(__m128i y, __m128i uv, const YcbcrToRgb& c,
                                                __m128i& b, __m128i& g, __m128i& r) {
  y = _mm_sub_epi16(_mm_min_epi16(_mm_max_epi16(y, c.low), c.high), c.offset);
  const __m128i cuv = _mm_slli_epi16(_mm_sub_epi16(uv, _mm_set1_epi16(128)), 1);
  const __m128i one = _mm_set1_epi16(1);
  const __m128i y_lo = _mm_madd_epi16(_mm_unpacklo_epi16(y, one), c.gain_round);
  const __m128i y_hi = _mm_madd_epi16(_mm_unpackhi_epi16(y, one), c.gain_round);
  const auto channel = [&](__m128i k) __attribute__((always_inline)) {
    const __m128i per_pair = _mm_madd_epi16(cuv, k);
    const __m128i lo = _mm_add_epi32(y_lo, _mm_unpacklo_epi32(per_pair, per_pair));
    const __m128i hi = _mm_add_epi32(y_hi, _mm_unpackhi_epi32(per_pair, per_pair));
    return _mm_packs_epi32(_mm_srai_epi32(lo, 14), _mm_srai_epi32(hi, 14));
  };
  b = channel(c.blue);
  g = channel(c.green);
  r = channel(c.red);
}

// Eight pixels of 16-bit channel values to 32 bytes of B G R A.
[[gnu::always_inline]] inline void InterleaveBgra(__m128i b, __m128i g, __m128i r, __m128i a,
                                                  __m128i& out0, __m128i& out1) {
  const __m128i br = _mm_packus_epi16(b, r);
  const __m128i ga = _mm_packus_epi16(g, a);
  const __m128i bg = _mm_unpacklo_epi8(br, ga);
  const __m128i ra = _mm_unpackhi_epi8(br, ga);
  out0 = _mm_unpacklo_epi16(bg, ra);
  out1 = _mm_unpackhi_epi16(bg, ra);
}

// Four B G R x pixels to their 12 bytes of B G R, in the low 12 bytes of the result.
[[gnu::always_inline]] inline __m128i DropFourthBytes(__m128i x) {
  const __m128i first = _mm_set_epi32(0, 0x00FFFFFF, 0, 0x00FFFFFF);
  const __m128i second = _mm_set_epi32(0x00FFFFFF, 0, 0x00FFFFFF, 0);
  const __m128i six =
      _mm_or_si128(_mm_and_si128(x, first), _mm_srli_epi64(_mm_and_si128(x, second), 8));
  const __m128i low_lane = _mm_set_epi32(0, 0, -1, -1);
  return _mm_or_si128(_mm_and_si128(six, low_lane),
                      _mm_srli_si128(_mm_andnot_si128(low_lane, six), 2));
}

// Sixteen pixels (four registers of B G R x) to 48 bytes of B G R in three registers.
[[gnu::always_inline]] inline void PackBgr24(__m128i p0, __m128i p1, __m128i p2, __m128i p3,
                                             __m128i out[3]) {
  const __m128i c0 = DropFourthBytes(p0);
  const __m128i c1 = DropFourthBytes(p1);
  const __m128i c2 = DropFourthBytes(p2);
  const __m128i c3 = DropFourthBytes(p3);
  out[0] = _mm_or_si128(c0, _mm_slli_si128(c1, 12));
  out[1] = _mm_or_si128(_mm_srli_si128(c1, 4), _mm_slli_si128(c2, 8));
  out[2] = _mm_or_si128(_mm_srli_si128(c2, 8), _mm_slli_si128(c3, 4));
}

// Four 3-byte pixels in the low 12 bytes of x to four 4-byte slots. The fourth byte of each slot
// is whatever followed the pixel; callers mask it or give it a zero weight.
[[gnu::always_inline]] inline __m128i SpreadBgr24(__m128i x) {
  return _mm_unpacklo_epi64(_mm_unpacklo_epi32(x, _mm_srli_si128(x, 3)),
                            _mm_unpacklo_epi32(_mm_srli_si128(x, 6), _mm_srli_si128(x, 9)));
}

// Byte 3 of the sixteen 4-byte pixels in p0..p3, in pixel order.
[[gnu::always_inline]] inline __m128i FourthBytes(__m128i p0, __m128i p1, __m128i p2, __m128i p3) {
  return _mm_packus_epi16(_mm_packs_epi32(_mm_srli_epi32(p0, 24), _mm_srli_epi32(p1, 24)),
                          _mm_packs_epi32(_mm_srli_epi32(p2, 24), _mm_srli_epi32(p3, 24)));
}

}  // namespace chromant

#endif  // MODULES_CHROMANT_YCBCR_RGB_MATH_H_
