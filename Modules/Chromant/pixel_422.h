// Interleaved 8-bit 4:2:2 layouts and the BT.601/BT.709 matrix change on pixel pairs.
//
// Blocks are brought into U Y V Y order in the register, worked on there and put back into the
// destination's order, so one arithmetic serves every layout. The scalar pair functions are the
// reference for the block code: both must give the same bytes for every input.

#ifndef MODULES_CHROMANT_PIXEL_422_H_
#define MODULES_CHROMANT_PIXEL_422_H_

#include <emmintrin.h>

#include <cstdint>

#include "Modules/Chromant/colour_setup.h"
#include "Modules/Chromant/kernel_common.h"

namespace chromant {

enum class Layout422 { kYuyv, kUyvy, kUvyy };

// One pixel pair in U Y V Y order.
struct Pair422 {
  int u;
  int y0;
  int v;
  int y1;
};

template <Layout422 kLayout>
inline Pair422 ReadPair(const std::uint8_t* p) {
  if constexpr (kLayout == Layout422::kYuyv) return {p[1], p[0], p[3], p[2]};
  if constexpr (kLayout == Layout422::kUyvy) return {p[0], p[1], p[2], p[3]};
  return {p[0], p[2], p[1], p[3]};
}

template <Layout422 kLayout>
inline void PairBytes(const Pair422& q, std::uint8_t out[4]) {
  const auto b = [](int v) { return static_cast<std::uint8_t>(v); };
  if constexpr (kLayout == Layout422::kYuyv) {
    out[0] = b(q.y0), out[1] = b(q.u), out[2] = b(q.y1), out[3] = b(q.v);
  } else if constexpr (kLayout == Layout422::kUyvy) {
    out[0] = b(q.u), out[1] = b(q.y0), out[2] = b(q.v), out[3] = b(q.y1);
  } else {
    out[0] = b(q.u), out[1] = b(q.v), out[2] = b(q.y0), out[3] = b(q.y1);
  }
}

[[gnu::always_inline]] inline __m128i SwapBytePairs(__m128i x) {
  return _mm_or_si128(_mm_slli_epi16(x, 8), _mm_srli_epi16(x, 8));
}

// U V Y0 Y1 <-> U Y0 V Y1: the middle two bytes of every pair change places.
[[gnu::always_inline]] inline __m128i SwapMiddleBytes(__m128i x) {
  const __m128i keep = _mm_set1_epi32(static_cast<int>(0xFF0000FFu));
  const __m128i mid = _mm_set1_epi32(0x0000FF00);
  return _mm_or_si128(_mm_and_si128(x, keep),
                      _mm_or_si128(_mm_slli_epi32(_mm_and_si128(x, mid), 8),
                                   _mm_and_si128(_mm_srli_epi32(x, 8), mid)));
}

// Both reorderings are their own inverse, so the same call goes to and from U Y V Y.
template <Layout422 kLayout>
[[gnu::always_inline]] inline __m128i ReorderUyvy(__m128i x) {
  if constexpr (kLayout == Layout422::kYuyv) return SwapBytePairs(x);
  if constexpr (kLayout == Layout422::kUyvy) return x;
  return SwapMiddleBytes(x);
}

// Stands in for the matrix change in kernels that only move samples.
struct NoMatrix {};

// The matrix change of one call, in the forms the block and the pair code use.
struct MatrixChange {
  __m128i luma, cb, cr, low, high;
  int luma_cb, luma_cr, cb_cb, cb_cr, cr_cb, cr_cr, low_s, high_s;

  explicit MatrixChange(const TranscodeDescriptor& d) {
    CoefficientVector v[5];
    MatrixChangeRecord record{};
    record.ulSrcStandardDefinition = d.ulSrcStandardDefinition;
    record.ulSrcRange = d.ulSrcFlag2;
    record.ulDstStandardDefinition = d.ulDstStandardDefinition;
    record.ulDstRange = d.ulDstFlag2;
    record.ulBitDepth = 8;
    record.bPairedLayout = 1;
    record.bClampLuma = d.bClampLegal;
    record.bFullRange = d.bFullRange;
    record.pLumaDelta = &v[0];
    record.pCbCoefficients = &v[1];
    record.pCrCoefficients = &v[2];
    record.pLow = &v[3];
    record.pHigh = &v[4];
    SetUpMatrixChange(record);
    const auto load = [](const CoefficientVector& c) {
      return _mm_load_si128(reinterpret_cast<const __m128i*>(c.lane));
    };
    luma = load(v[0]), cb = load(v[1]), cr = load(v[2]), low = load(v[3]), high = load(v[4]);
    luma_cb = v[0].lane[0], luma_cr = v[0].lane[1];
    cb_cb = v[1].lane[0], cb_cr = v[1].lane[1];
    cr_cb = v[2].lane[0], cr_cr = v[2].lane[1];
    low_s = v[3].lane[0], high_s = v[4].lane[0];
  }
};

// Rounds a Q8 correction half away from zero, per 16-bit lane: floor(t / 256) plus bit 7,
// minus one for negative t. Equal to (t + 128) >> 8 for t >= 0 and (t - 128) >> 8 below 0,
// without the 16-bit overflow of adding 128 near the ends of the range.
[[gnu::always_inline]] inline __m128i RoundCorrection(__m128i t) {
  return _mm_add_epi16(
      _mm_add_epi16(_mm_srai_epi16(t, 8), _mm_and_si128(_mm_srli_epi16(t, 7), _mm_set1_epi16(1))),
      _mm_srai_epi16(t, 15));
}

inline int RoundCorrection(int t) { return t >= 0 ? (t + 128) >> 8 : (t - 128) >> 8; }

inline int MatrixTerm(int u, int v, int a, int b) { return SaturateInt16((u * a + v * b) >> 6); }

inline Pair422 ChangeMatrix(const Pair422& q, const MatrixChange& m) {
  const int u = q.u - 128;
  const int v = q.v - 128;
  const int ry = RoundCorrection(MatrixTerm(u, v, m.luma_cb, m.luma_cr));
  const int ru = RoundCorrection(MatrixTerm(u, v, m.cb_cb, m.cb_cr));
  const int rv = RoundCorrection(MatrixTerm(u, v, m.cr_cb, m.cr_cr));
  const auto luma = [&](int y) {
    y = y < m.low_s ? m.low_s : (y > m.high_s ? m.high_s : y);
    y += ry;
    return y < m.low_s ? m.low_s : (y > m.high_s ? m.high_s : y);
  };
  return {ClampByte(128 + ru), luma(q.y0), ClampByte(128 + rv), luma(q.y1)};
}

[[gnu::always_inline]] inline __m128i MatrixTerms(__m128i uv_a, __m128i uv_b,
                                                  __m128i coefficients) {
  return RoundCorrection(_mm_packs_epi32(_mm_srai_epi32(_mm_madd_epi16(uv_a, coefficients), 6),
                                         _mm_srai_epi32(_mm_madd_epi16(uv_b, coefficients), 6)));
}

// 16 pixels in U Y V Y order, in two registers.
[[gnu::always_inline]] inline void ChangeMatrix(__m128i& a, __m128i& b, const MatrixChange& m) {
  const __m128i low_byte = _mm_set1_epi16(0x00FF);
  const __m128i bias = _mm_set1_epi16(128);
  const __m128i uv_a = _mm_sub_epi16(_mm_and_si128(a, low_byte), bias);
  const __m128i uv_b = _mm_sub_epi16(_mm_and_si128(b, low_byte), bias);
  const __m128i ry = MatrixTerms(uv_a, uv_b, m.luma);
  const __m128i ru = MatrixTerms(uv_a, uv_b, m.cb);
  const __m128i rv = MatrixTerms(uv_a, uv_b, m.cr);
  const auto luma = [&](__m128i y, __m128i r) __attribute__((always_inline)) {
    y = _mm_min_epi16(_mm_max_epi16(y, m.low), m.high);
    return _mm_min_epi16(_mm_max_epi16(_mm_add_epi16(y, r), m.low), m.high);
  };
  const __m128i ya = luma(_mm_srli_epi16(a, 8), _mm_unpacklo_epi16(ry, ry));
  const __m128i yb = luma(_mm_srli_epi16(b, 8), _mm_unpackhi_epi16(ry, ry));
  const auto chroma = [&](__m128i c) __attribute__((always_inline)) {
    c = _mm_add_epi16(c, bias);
    return _mm_min_epi16(_mm_max_epi16(c, _mm_setzero_si128()), low_byte);
  };
  const __m128i ca = chroma(_mm_unpacklo_epi16(ru, rv));
  const __m128i cb = chroma(_mm_unpackhi_epi16(ru, rv));
  a = _mm_or_si128(ca, _mm_slli_epi16(ya, 8));
  b = _mm_or_si128(cb, _mm_slli_epi16(yb, 8));
}

}  // namespace chromant

#endif  // MODULES_CHROMANT_PIXEL_422_H_
