#include "Modules/Brennic/scale_kernels.h"

#include <cmath>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#define BRENNIC_HAVE_SSE2 1
#else
#define BRENNIC_HAVE_SSE2 0
#endif

namespace brennic {
namespace {

// Writes the first three bytes of a destination pixel; the fourth byte of a 32-bit pixel stays.
inline void PutPixel(std::uint8_t* q, const std::uint32_t (&value)[3]) {
  for (int c = 0; c < 3; ++c) q[c] = static_cast<std::uint8_t>(value[c]);
}

void SumRowsPortable(const std::uint8_t* first, std::size_t stride, int rows, std::size_t count,
                     std::uint16_t* sums) {
  std::memset(sums, 0, count * sizeof(std::uint16_t));
  for (int j = 0; j < rows; ++j) {
    const std::uint8_t* row = first + static_cast<std::size_t>(j) * stride;
    for (std::size_t i = 0; i < count; ++i) sums[i] = static_cast<std::uint16_t>(sums[i] + row[i]);
  }
}

void BoxColumnsPortable(const std::uint16_t* sums, int in_pixel, int block, std::uint32_t area,
                        bool, int count, std::uint8_t* dst, int out_pixel) {
  for (int x = 0; x < count; ++x, dst += out_pixel) {
    const std::uint16_t* p = sums + static_cast<std::size_t>(x) * block * in_pixel;
    std::uint32_t sum[3] = {0, 0, 0};
    for (int i = 0; i < block; ++i, p += in_pixel) {
      sum[0] += p[0];
      sum[1] += p[1];
      sum[2] += p[2];
    }
    for (std::uint32_t& s : sum) s /= area;
    PutPixel(dst, sum);
  }
}

void WeighRowsPortable(const std::uint8_t* first, std::size_t stride, const float* weights,
                       int rows, std::size_t count, float* acc) {
  for (std::size_t i = 0; i < count; ++i) acc[i] = 0.0f;
  for (int j = 0; j < rows; ++j) {
    const float w = weights[j];
    const std::uint8_t* row = first + static_cast<std::size_t>(j) * stride;
    for (std::size_t i = 0; i < count; ++i) acc[i] += w * row[i];
  }
}

// The rounding of one area pixel: a quotient of non-negative floats, to the nearest integer
// with halves away from zero, kept to its low byte.
inline std::uint32_t RoundedQuotient(float sum, float weight) {
  return weight > 0 ? static_cast<std::uint8_t>(std::lround(sum / weight)) : 0u;
}

void WeighColumnsPortable(const float* acc, int in_pixel, const AreaColumn* columns,
                          const float* weights, float row_weight, int count, std::uint8_t* dst,
                          int out_pixel) {
  for (int x = 0; x < count; ++x, dst += out_pixel) {
    const AreaColumn& c = columns[x];
    const float* p = acc + static_cast<std::size_t>(c.first) * in_pixel;
    float sum[3] = {0, 0, 0};
    for (int i = 0; i < c.count; ++i, p += in_pixel) {
      const float w = weights[4 * (static_cast<std::size_t>(c.weight) + i)];
      sum[0] += w * p[0];
      sum[1] += w * p[1];
      sum[2] += w * p[2];
    }
    const float weight = c.weight_sum * row_weight;
    const std::uint32_t value[3] = {RoundedQuotient(sum[0], weight),
                                    RoundedQuotient(sum[1], weight),
                                    RoundedQuotient(sum[2], weight)};
    PutPixel(dst, value);
  }
}

void AlternateUnitsPortable(const std::uint8_t* line, int count, std::uint8_t* out) {
  for (int i = 0; i < count; ++i) std::memcpy(out + 4 * i, line + 8 * i, 4);
}

void GatherUnitsPortable(const std::uint8_t* line, const std::uint32_t* offsets, int count,
                         std::uint8_t* out) {
  for (int i = 0; i < count; ++i) std::memcpy(out + 4 * i, line + offsets[i], 4);
}

constexpr ScaleKernels kPortable = {SumRowsPortable,        BoxColumnsPortable,
                                    WeighRowsPortable,      WeighColumnsPortable,
                                    AlternateUnitsPortable, GatherUnitsPortable};

#if BRENNIC_HAVE_SSE2

inline __m128i Load(const void* p) { return _mm_loadu_si128(static_cast<const __m128i*>(p)); }
inline __m128i Load64(const void* p) { return _mm_loadl_epi64(static_cast<const __m128i*>(p)); }
inline void Store(void* p, __m128i v) { _mm_storeu_si128(static_cast<__m128i*>(p), v); }

void SumRowsSse2(const std::uint8_t* first, std::size_t stride, int rows, std::size_t count,
                 std::uint16_t* sums) {
  const __m128i zero = _mm_setzero_si128();
  std::size_t i = 0;
  // 32 bytes across, all lines down, in registers: one pass over the sums. The sums are
  // spelt out one by one so that they stay in registers whatever the optimiser unrolls.
  for (; i + 32 <= count; i += 32) {
    __m128i s0 = zero, s1 = zero, s2 = zero, s3 = zero;
    const std::uint8_t* p = first + i;
    for (int j = 0; j < rows; ++j, p += stride) {
      const __m128i a = Load(p);
      const __m128i b = Load(p + 16);
      s0 = _mm_add_epi16(s0, _mm_unpacklo_epi8(a, zero));
      s1 = _mm_add_epi16(s1, _mm_unpackhi_epi8(a, zero));
      s2 = _mm_add_epi16(s2, _mm_unpacklo_epi8(b, zero));
      s3 = _mm_add_epi16(s3, _mm_unpackhi_epi8(b, zero));
    }
    Store(sums + i, s0);
    Store(sums + i + 8, s1);
    Store(sums + i + 16, s2);
    Store(sums + i + 24, s3);
  }
  for (; i + 16 <= count; i += 16) {
    __m128i lo = zero;
    __m128i hi = zero;
    const std::uint8_t* p = first + i;
    for (int j = 0; j < rows; ++j, p += stride) {
      const __m128i v = Load(p);
      lo = _mm_add_epi16(lo, _mm_unpacklo_epi8(v, zero));
      hi = _mm_add_epi16(hi, _mm_unpackhi_epi8(v, zero));
    }
    Store(sums + i, lo);
    Store(sums + i + 8, hi);
  }
  if (i < count) SumRowsPortable(first + i, stride, rows, count - i, sums + i);
}

// Writes the first three of every four bytes of `bytes` as `n` destination pixels, keeping the
// fourth byte of 32-bit pixels and never writing past the third byte of the last pixel of the
// line (`last` says the line ends with these pixels).
inline void PutPixels(__m128i bytes, int n, bool last, std::uint8_t* dst, int out_pixel) {
  if (out_pixel == 4 && n == 4) {
    const __m128i keep = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    const __m128i old = Load(dst);
    Store(dst, _mm_or_si128(_mm_andnot_si128(keep, bytes), _mm_and_si128(keep, old)));
    return;
  }
  alignas(16) std::uint8_t b[16];
  _mm_store_si128(reinterpret_cast<__m128i*>(b), bytes);
  if (out_pixel == 4) {
    for (int k = 0; k < n; ++k) std::memcpy(dst + 4 * k, b + 4 * k, 3);
    return;
  }
  // 24-bit pixels: the fourth byte written is the next pixel's first, written again after.
  for (int k = 0; k < n; ++k) {
    std::memcpy(dst + 3 * k, b + 4 * k, last && k == n - 1 ? 3 : 4);
  }
}

// n / d rounded down for every 16-bit n, by multiplication: the unsigned method whose 17-bit
// multiplier is split into a 16-bit one and n itself. Divisors 1 to 65535.
class Divisor16 {
 public:
  explicit Divisor16(std::uint32_t d) {
    int l = 0;
    while ((1u << l) < d) ++l;
    const std::uint64_t m = (std::uint64_t{1} << 16) * ((std::uint64_t{1} << l) - d) / d + 1;
    multiplier_ = _mm_set1_epi16(static_cast<short>(m));
    shift1_ = _mm_cvtsi32_si128(l < 1 ? l : 1);
    shift2_ = _mm_cvtsi32_si128(l > 1 ? l - 1 : 0);
  }
  __m128i Divide(__m128i n) const {
    const __m128i t = _mm_mulhi_epu16(n, multiplier_);
    const __m128i half = _mm_srl_epi16(_mm_sub_epi16(n, t), shift1_);
    return _mm_srl_epi16(_mm_add_epi16(t, half), shift2_);
  }

 private:
  __m128i multiplier_;
  __m128i shift1_;
  __m128i shift2_;
};

// The sums of a block of 32-bit pixels in 16-bit lanes: its even pixels in lanes 0-3 and its
// odd ones in lanes 4-7 (a last odd pixel goes to lanes 0-3). kBlock is the block's width
// where it is known when compiling, else 0.
template <int kBlock>
inline __m128i BlockHalves(const std::uint16_t* p, int block) {
  if constexpr (kBlock > 0) block = kBlock;
  __m128i s = _mm_setzero_si128();
  int i = 0;
  for (; i + 2 <= block; i += 2) s = _mm_add_epi16(s, Load(p + 4 * i));
  if (i < block) s = _mm_add_epi16(s, Load64(p + 4 * i));
  return s;
}

// The sums of a block of 24-bit pixels in 16-bit lanes 0-2 (lane 3 is not used).
template <int kBlock>
inline __m128i BlockSum3(const std::uint16_t* p, int block) {
  if constexpr (kBlock > 0) block = kBlock;
  __m128i s = Load64(p);
  for (int i = 1; i < block; ++i) s = _mm_add_epi16(s, Load64(p + 3 * i));
  return s;
}

// Blocks whose sums stay within 16 bits: two destination pixels a register, from sums to bytes.
template <int kInPixel, int kBlock>
void BoxColumnsNarrowSse2(const std::uint16_t* sums, int block, std::uint32_t area, int count,
                          std::uint8_t* dst, int out_pixel) {
  const __m128i zero = _mm_setzero_si128();
  const Divisor16 divisor(area);
  const std::size_t step = static_cast<std::size_t>(kBlock > 0 ? kBlock : block) * kInPixel;
  // Pixels x and x + 1 (lanes 0-3 and 4-7); nothing for a pixel past the line.
  const auto two = [&](int x) {
    const std::uint16_t* p = sums + x * step;
    const bool second = x + 1 < count;
    if constexpr (kInPixel == 4) {
      const __m128i a = BlockHalves<kBlock>(p, block);
      const __m128i b = second ? BlockHalves<kBlock>(p + step, block) : zero;
      return divisor.Divide(_mm_add_epi16(_mm_unpacklo_epi64(a, b), _mm_unpackhi_epi64(a, b)));
    } else {
      const __m128i b = second ? BlockSum3<kBlock>(p + step, block) : zero;
      return divisor.Divide(_mm_unpacklo_epi64(BlockSum3<kBlock>(p, block), b));
    }
  };
  for (int x = 0; x < count; x += 4) {
    const int n = count - x < 4 ? count - x : 4;
    const __m128i lo = two(x);
    const __m128i hi = n > 2 ? two(x + 2) : zero;
    PutPixels(_mm_packus_epi16(lo, hi), n, x + n == count,
              dst + static_cast<std::size_t>(x) * out_pixel, out_pixel);
  }
}

// The narrow column pass with the small block widths unrolled.
template <int kInPixel>
void BoxColumnsNarrowSse2(const std::uint16_t* sums, int block, std::uint32_t area, int count,
                          std::uint8_t* dst, int out_pixel) {
  switch (block) {
    case 1:
      return BoxColumnsNarrowSse2<kInPixel, 1>(sums, block, area, count, dst, out_pixel);
    case 2:
      return BoxColumnsNarrowSse2<kInPixel, 2>(sums, block, area, count, dst, out_pixel);
    case 3:
      return BoxColumnsNarrowSse2<kInPixel, 3>(sums, block, area, count, dst, out_pixel);
    case 4:
      return BoxColumnsNarrowSse2<kInPixel, 4>(sums, block, area, count, dst, out_pixel);
    default:
      return BoxColumnsNarrowSse2<kInPixel, 0>(sums, block, area, count, dst, out_pixel);
  }
}

// (n + 0.5) / area in float, truncated, is n / area rounded down while the error of the float
// reciprocal stays below half a step of 1 / area: areas up to 8192 have a wide margin.
constexpr std::uint32_t kFloatDivisionAreas = 8192;

// Blocks whose sums pass 16 bits: one pixel a register, in 32-bit lanes.
void BoxColumnsWideSse2(const std::uint16_t* sums, int in_pixel, int block, std::uint32_t area,
                        int count, std::uint8_t* dst, int out_pixel) {
  const __m128i zero = _mm_setzero_si128();
  const __m128 inverse = _mm_set1_ps(1.0f / static_cast<float>(area));
  const __m128 half = _mm_set1_ps(0.5f);
  const std::size_t step = static_cast<std::size_t>(block) * in_pixel;
  const auto pixel = [&](int x) {
    const std::uint16_t* p = sums + x * step;
    __m128i s = zero;
    for (int i = 0; i < block; ++i, p += in_pixel) {
      s = _mm_add_epi32(s, _mm_unpacklo_epi16(Load64(p), zero));
    }
    return _mm_cvttps_epi32(_mm_mul_ps(_mm_add_ps(_mm_cvtepi32_ps(s), half), inverse));
  };
  for (int x = 0; x < count; x += 4) {
    const int n = count - x < 4 ? count - x : 4;
    const __m128i q0 = pixel(x);
    const __m128i q1 = n > 1 ? pixel(x + 1) : zero;
    const __m128i q2 = n > 2 ? pixel(x + 2) : zero;
    const __m128i q3 = n > 3 ? pixel(x + 3) : zero;
    PutPixels(_mm_packus_epi16(_mm_packs_epi32(q0, q1), _mm_packs_epi32(q2, q3)), n, x + n == count,
              dst + static_cast<std::size_t>(x) * out_pixel, out_pixel);
  }
}

void BoxColumnsSse2(const std::uint16_t* sums, int in_pixel, int block, std::uint32_t area,
                    bool wide, int count, std::uint8_t* dst, int out_pixel) {
  if (!wide && in_pixel == 4) {
    BoxColumnsNarrowSse2<4>(sums, block, area, count, dst, out_pixel);
  } else if (!wide) {
    BoxColumnsNarrowSse2<3>(sums, block, area, count, dst, out_pixel);
  } else if (area <= kFloatDivisionAreas) {
    BoxColumnsWideSse2(sums, in_pixel, block, area, count, dst, out_pixel);
  } else {
    BoxColumnsPortable(sums, in_pixel, block, area, wide, count, dst, out_pixel);
  }
}

void WeighRowsSse2(const std::uint8_t* first, std::size_t stride, const float* weights, int rows,
                   std::size_t count, float* acc) {
  if (rows < 1) {
    WeighRowsPortable(first, stride, weights, rows, count, acc);
    return;
  }
  const __m128i zero = _mm_setzero_si128();
  std::size_t i = 0;
  for (; i + 16 <= count; i += 16) {
    const std::uint8_t* p = first + i;
    // The four float vectors of 16 bytes, spelt out so that they stay in registers.
    __m128 f0, f1, f2, f3;
    const auto floats = [&](const std::uint8_t* line) {
      const __m128i v = Load(line);
      const __m128i lo = _mm_unpacklo_epi8(v, zero);
      const __m128i hi = _mm_unpackhi_epi8(v, zero);
      f0 = _mm_cvtepi32_ps(_mm_unpacklo_epi16(lo, zero));
      f1 = _mm_cvtepi32_ps(_mm_unpackhi_epi16(lo, zero));
      f2 = _mm_cvtepi32_ps(_mm_unpacklo_epi16(hi, zero));
      f3 = _mm_cvtepi32_ps(_mm_unpackhi_epi16(hi, zero));
    };
    // The first line needs no addition: 0 + w x v is w x v, the products being positive.
    floats(p);
    const __m128 w0 = _mm_set1_ps(weights[0]);
    __m128 a0 = _mm_mul_ps(w0, f0);
    __m128 a1 = _mm_mul_ps(w0, f1);
    __m128 a2 = _mm_mul_ps(w0, f2);
    __m128 a3 = _mm_mul_ps(w0, f3);
    for (int j = 1; j < rows; ++j) {
      p += stride;
      floats(p);
      const __m128 w = _mm_set1_ps(weights[j]);
      a0 = _mm_add_ps(a0, _mm_mul_ps(w, f0));
      a1 = _mm_add_ps(a1, _mm_mul_ps(w, f1));
      a2 = _mm_add_ps(a2, _mm_mul_ps(w, f2));
      a3 = _mm_add_ps(a3, _mm_mul_ps(w, f3));
    }
    _mm_storeu_ps(acc + i, a0);
    _mm_storeu_ps(acc + i + 4, a1);
    _mm_storeu_ps(acc + i + 8, a2);
    _mm_storeu_ps(acc + i + 12, a3);
  }
  if (i < count) WeighRowsPortable(first + i, stride, weights, rows, count - i, acc + i);
}

// kCount: the number of weights of the columns where it is known when compiling (the scaler
// gives every column the same number), else 0; a column of another number takes the loop.
template <int kCount>
void WeighColumnsSse2(const float* acc, int in_pixel, const AreaColumn* columns,
                      const float* weights, float row_weight, int count, std::uint8_t* dst,
                      int out_pixel) {
  const __m128i zero = _mm_setzero_si128();
  const __m128 half = _mm_set1_ps(0.5f);
  const __m128i low_byte = _mm_set1_epi32(0xFF);
  const auto pixel = [&](const AreaColumn& c) {
    const float weight = c.weight_sum * row_weight;
    if (!(weight > 0)) return zero;
    const float* p = acc + static_cast<std::size_t>(c.first) * in_pixel;
    const float* w = weights + 4 * static_cast<std::size_t>(c.weight);
    __m128 sum = _mm_setzero_ps();
    if (kCount > 0 && c.count == kCount) {
      for (int i = 0; i < kCount; ++i) {
        sum = _mm_add_ps(sum, _mm_mul_ps(_mm_loadu_ps(w + 4 * i), _mm_loadu_ps(p + i * in_pixel)));
      }
    } else {
      for (int i = 0; i < c.count; ++i) {
        sum = _mm_add_ps(sum, _mm_mul_ps(_mm_loadu_ps(w + 4 * i), _mm_loadu_ps(p + i * in_pixel)));
      }
    }
    const __m128 value = _mm_div_ps(sum, _mm_set1_ps(weight));
    // Halves away from zero, for non-negative values: the fraction is exact in float.
    const __m128i whole = _mm_cvttps_epi32(value);
    const __m128 fraction = _mm_sub_ps(value, _mm_cvtepi32_ps(whole));
    const __m128i up = _mm_castps_si128(_mm_cmpge_ps(fraction, half));
    return _mm_and_si128(_mm_sub_epi32(whole, up), low_byte);
  };
  for (int x = 0; x < count; x += 4) {
    const int n = count - x < 4 ? count - x : 4;
    const __m128i q0 = pixel(columns[x]);
    const __m128i q1 = n > 1 ? pixel(columns[x + 1]) : zero;
    const __m128i q2 = n > 2 ? pixel(columns[x + 2]) : zero;
    const __m128i q3 = n > 3 ? pixel(columns[x + 3]) : zero;
    PutPixels(_mm_packus_epi16(_mm_packs_epi32(q0, q1), _mm_packs_epi32(q2, q3)), n, x + n == count,
              dst + static_cast<std::size_t>(x) * out_pixel, out_pixel);
  }
}

void WeighColumnsSse2(const float* acc, int in_pixel, const AreaColumn* columns,
                      const float* weights, float row_weight, int count, std::uint8_t* dst,
                      int out_pixel) {
  using Kernel =
      void (*)(const float*, int, const AreaColumn*, const float*, float, int, std::uint8_t*, int);
  static constexpr Kernel kByCount[] = {
      WeighColumnsSse2<0>, WeighColumnsSse2<1>, WeighColumnsSse2<2>,
      WeighColumnsSse2<3>, WeighColumnsSse2<4>, WeighColumnsSse2<5>,
      WeighColumnsSse2<6>, WeighColumnsSse2<7>, WeighColumnsSse2<8>};
  const int n = count > 0 ? columns[0].count : 0;
  kByCount[n >= 0 && n <= 8 ? n : 0](acc, in_pixel, columns, weights, row_weight, count, dst,
                                     out_pixel);
}

void AlternateUnitsSse2(const std::uint8_t* line, int count, std::uint8_t* out) {
  const auto even = [](const std::uint8_t* p) {
    return _mm_castps_si128(_mm_shuffle_ps(
        _mm_castsi128_ps(Load(p)), _mm_castsi128_ps(Load(p + 16)), _MM_SHUFFLE(2, 0, 2, 0)));
  };
  int i = 0;
  for (; i + 8 <= count; i += 8) {
    Store(out + 4 * i, even(line + 8 * i));
    Store(out + 4 * i + 16, even(line + 8 * i + 32));
  }
  for (; i + 4 <= count; i += 4) Store(out + 4 * i, even(line + 8 * i));
  if (i < count) AlternateUnitsPortable(line + 8 * i, count - i, out + 4 * i);
}

inline __m128i LoadUnit(const std::uint8_t* p) {
  std::int32_t v;
  std::memcpy(&v, p, 4);
  return _mm_cvtsi32_si128(v);
}

// Four units of the line into one register.
inline __m128i GatherFour(const std::uint8_t* line, const std::uint32_t* offsets) {
  const __m128i ab = _mm_unpacklo_epi32(LoadUnit(line + offsets[0]), LoadUnit(line + offsets[1]));
  const __m128i cd = _mm_unpacklo_epi32(LoadUnit(line + offsets[2]), LoadUnit(line + offsets[3]));
  return _mm_unpacklo_epi64(ab, cd);
}

void GatherUnitsSse2(const std::uint8_t* line, const std::uint32_t* offsets, int count,
                     std::uint8_t* out) {
  int i = 0;
  for (; i + 8 <= count; i += 8) {
    Store(out + 4 * i, GatherFour(line, offsets + i));
    Store(out + 4 * i + 16, GatherFour(line, offsets + i + 4));
  }
  for (; i + 4 <= count; i += 4) Store(out + 4 * i, GatherFour(line, offsets + i));
  if (i < count) GatherUnitsPortable(line, offsets + i, count - i, out + 4 * i);
}

constexpr ScaleKernels kSse2 = {SumRowsSse2,      BoxColumnsSse2,     WeighRowsSse2,
                                WeighColumnsSse2, AlternateUnitsSse2, GatherUnitsSse2};

#endif  // BRENNIC_HAVE_SSE2

}  // namespace

const ScaleKernels& PortableScaleKernels() { return kPortable; }

const ScaleKernels& FastScaleKernels() {
#if BRENNIC_HAVE_SSE2
  return kSse2;
#else
  return kPortable;
#endif
}

}  // namespace brennic
