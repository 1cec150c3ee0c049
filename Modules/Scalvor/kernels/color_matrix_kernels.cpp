#include "Modules/Scalvor/kernels/color_matrix_kernels.h"

#include <algorithm>
#include <cstdint>

#include "Modules/Scalvor/kernels/simd_common.h"

namespace scalvor {
namespace {

inline int Correction(int a, int b, int u, int v) {
  const int t = std::clamp((a * u + b * v) >> 6, -32768, 32767);
  // 32-bit rounding; a saturating 16-bit form gives other d only where the result clamps anyway.
  return t >= 0 ? (t + 128) >> 8 : (t - 128) >> 8;
}

inline std::uint8_t Saturate(int x) { return static_cast<std::uint8_t>(std::clamp(x, 0, 255)); }

// One group; kLumaFirst: Y0 U Y1 V, else U Y0 V Y1.
template <bool kLumaFirst>
inline void ConvertGroup(const std::uint8_t* src, std::uint8_t* dst, const ColorMatrixQ14& m) {
  const int y0 = src[kLumaFirst ? 0 : 1];
  const int y1 = src[kLumaFirst ? 2 : 3];
  const int u = src[kLumaFirst ? 1 : 0] - 128;
  const int v = src[kLumaFirst ? 3 : 2] - 128;
  const int d0 = Correction(m.rows[0][0], m.rows[0][1], u, v);
  const int d1 = Correction(m.rows[1][0], m.rows[1][1], u, v);
  const int d2 = Correction(m.rows[2][0], m.rows[2][1], u, v);
  dst[kLumaFirst ? 0 : 1] = Saturate(y0 + d0);
  dst[kLumaFirst ? 2 : 3] = Saturate(y1 + d0);
  dst[kLumaFirst ? 1 : 0] = Saturate(128 + d1);
  dst[kLumaFirst ? 3 : 2] = Saturate(128 + d2);
}

#if SCALVOR_HAVE_SSE2
// Four groups (eight pixels) at once.
template <bool kLumaFirst>
inline void ConvertBlock(const std::uint8_t* src, std::uint8_t* dst, const __m128i (&rows)[3]) {
  const __m128i x = simd::LoadAt(src);
  const __m128i low_bytes = _mm_set1_epi32(0x00FF00FF);
  // (U, V) of each group as two 16-bit lanes of one 32-bit lane, centred on 0.
  const __m128i chroma =
      kLumaFirst ? _mm_and_si128(_mm_srli_epi16(x, 8), low_bytes) : _mm_and_si128(x, low_bytes);
  const __m128i uv = _mm_sub_epi16(chroma, _mm_set1_epi16(128));
  const auto correction = [&](const __m128i& row) {
    const __m128i t32 = _mm_srai_epi32(_mm_madd_epi16(uv, row), 6);
    const __m128i t = _mm_packs_epi32(t32, t32);  // saturated to 16 bits, groups 0..3 twice
    const __m128i negative = _mm_srai_epi16(t, 15);
    // +128 for t >= 0, -128 for t < 0, saturating; then the arithmetic shift by 8.
    const __m128i offset = _mm_sub_epi16(_mm_xor_si128(_mm_set1_epi16(128), negative), negative);
    return _mm_srai_epi16(_mm_adds_epi16(t, offset), 8);
  };
  const __m128i d0 = correction(rows[0]);
  const __m128i e1 = _mm_add_epi16(correction(rows[1]), _mm_set1_epi16(128));
  const __m128i e2 = _mm_add_epi16(correction(rows[2]), _mm_set1_epi16(128));
  // Per group the four 16-bit values to add to the group's (luma kept, chroma cleared) lanes.
  __m128i add_lo;
  __m128i add_hi;
  if constexpr (kLumaFirst) {
    const __m128i a = _mm_unpacklo_epi16(d0, e1);  // d0 e1 per group
    const __m128i b = _mm_unpacklo_epi16(d0, e2);
    add_lo = _mm_unpacklo_epi32(a, b);
    add_hi = _mm_unpackhi_epi32(a, b);
  } else {
    const __m128i a = _mm_unpacklo_epi16(e1, d0);
    const __m128i b = _mm_unpacklo_epi16(e2, d0);
    add_lo = _mm_unpacklo_epi32(a, b);
    add_hi = _mm_unpackhi_epi32(a, b);
  }
  const __m128i zero = _mm_setzero_si128();
  const __m128i luma_lanes = kLumaFirst ? _mm_set1_epi32(0x000000FF) : _mm_set1_epi32(0x00FF0000);
  const __m128i lo = _mm_and_si128(_mm_unpacklo_epi8(x, zero), luma_lanes);
  const __m128i hi = _mm_and_si128(_mm_unpackhi_epi8(x, zero), luma_lanes);
  simd::StoreAt(dst, _mm_packus_epi16(_mm_add_epi16(lo, add_lo), _mm_add_epi16(hi, add_hi)));
}
#endif

template <bool kLumaFirst, bool kSimd>
void ConvertLine(const std::uint8_t* src, std::uint8_t* dst, int pixels,
                 const ColorMatrixQ14* matrix) {
  const int groups = pixels / 2;
  int g = 0;
#if SCALVOR_HAVE_SSE2
  if constexpr (kSimd) {
    // Groups are independent, so the blocks may start anywhere; the stores are unaligned.
    const __m128i rows[3] = {_mm_load_si128(reinterpret_cast<const __m128i*>(matrix->rows[0])),
                             _mm_load_si128(reinterpret_cast<const __m128i*>(matrix->rows[1])),
                             _mm_load_si128(reinterpret_cast<const __m128i*>(matrix->rows[2]))};
    for (; g + 4 <= groups; g += 4) ConvertBlock<kLumaFirst>(src + 4 * g, dst + 4 * g, rows);
  }
#endif
  for (; g < groups; ++g) ConvertGroup<kLumaFirst>(src + 4 * g, dst + 4 * g, *matrix);
}

template <bool kSimd>
constexpr ColorMatrixLineKernelArray MakeTable() {
  ColorMatrixLineKernelArray table{};
  for (auto& entry : table) entry = &ConvertLine<false, kSimd>;
  table[2] = &ConvertLine<true, kSimd>;
  return table;
}

}  // namespace

void ConvertUyvyLineColorMatrix(const std::uint8_t* src, std::uint8_t* dst, int pixels,
                                const ColorMatrixQ14* matrix) {
  ConvertLine<false, true>(src, dst, pixels, matrix);
}

void ConvertYuyvLineColorMatrix(const std::uint8_t* src, std::uint8_t* dst, int pixels,
                                const ColorMatrixQ14* matrix) {
  ConvertLine<true, true>(src, dst, pixels, matrix);
}

constinit const ColorMatrixLineKernelArray ColorMatrixLineTable = MakeTable<true>();
constinit const ColorMatrixLineKernelArray ColorMatrixLineTableScalar = MakeTable<false>();

}  // namespace scalvor
