#include "Modules/Scalvor/kernels/block_matching.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "Modules/Scalvor/kernels/simd_common.h"

namespace scalvor {
namespace {

[[gnu::always_inline]] inline bool Inside(std::int64_t first, std::int64_t count,
                                          std::int64_t size) {
  return first >= 0 && first + count <= size;
}

#if SCALVOR_HAVE_SSE2
// Rows of exactly kWidth samples (8 or 16): one SAD instruction a row.
template <int kWidth>
std::uint64_t FixedWidthSum(const std::uint8_t* a, const std::uint8_t* b, int rows, int width) {
  __m128i acc = _mm_setzero_si128();
  for (int k = 0; k < rows; ++k) {
    const std::uint8_t* pa = a + static_cast<std::ptrdiff_t>(k) * width;
    const std::uint8_t* pb = b + static_cast<std::ptrdiff_t>(k) * width;
    if constexpr (kWidth == 16) {
      acc = _mm_add_epi64(acc, _mm_sad_epu8(simd::LoadAt(pa), simd::LoadAt(pb)));
    } else if (k + 1 < rows) {
      // Two rows of eight in one register.
      const auto two = [&](const std::uint8_t* p) {
        return _mm_castpd_si128(
            _mm_loadh_pd(_mm_castsi128_pd(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p))),
                         reinterpret_cast<const double*>(p + width)));
      };
      acc = _mm_add_epi64(acc, _mm_sad_epu8(two(pa), two(pb)));
      ++k;
    } else {
      acc = _mm_add_epi64(acc, _mm_sad_epu8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(pa)),
                                            _mm_loadl_epi64(reinterpret_cast<const __m128i*>(pb))));
    }
  }
  return static_cast<std::uint64_t>(_mm_cvtsi128_si64(acc)) +
         static_cast<std::uint64_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(acc, acc)));
}

// Square blocks of 8 or 16 rows: the row count is known, so the loop unrolls fully. The row
// pointers step two lines at a time, so no chain of row addresses is worked out before the first
// load. A row of eight is one 8-byte load a side: gathering two rows into one register would
// queue its high-half loads on the shuffle port.
template <int kSize>
[[gnu::always_inline]] inline std::uint64_t SquareSum(const std::uint8_t* a, const std::uint8_t* b,
                                                      std::ptrdiff_t width) {
  __m128i acc0 = _mm_setzero_si128();
  __m128i acc1 = _mm_setzero_si128();
  const auto row = [](const std::uint8_t* p) {
    if constexpr (kSize == 16) {
      return simd::LoadAt(p);
    } else {
      return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p));
    }
  };
  const std::ptrdiff_t two = 2 * width;
#pragma GCC unroll 16
  for (int k = 0; k < kSize; k += 2) {
    acc0 = _mm_add_epi64(acc0, _mm_sad_epu8(row(a), row(b)));
    acc1 = _mm_add_epi64(acc1, _mm_sad_epu8(row(a + width), row(b + width)));
    a += two;
    b += two;
  }
  const __m128i acc = _mm_add_epi64(acc0, acc1);
  return static_cast<std::uint64_t>(
      _mm_cvtsi128_si64(_mm_add_epi64(acc, _mm_unpackhi_epi64(acc, acc))));
}
#endif

[[gnu::always_inline]] inline std::uint64_t InteriorSum(const std::uint8_t* a,
                                                        const std::uint8_t* b, int block_height,
                                                        int block_width, int width) {
  std::uint64_t sum = 0;
#if SCALVOR_HAVE_SSE2
  if (block_width == block_height) {
    if (block_width == 16) return SquareSum<16>(a, b, width);
    if (block_width == 8) return SquareSum<8>(a, b, width);
  }
  if (block_width == 16) return FixedWidthSum<16>(a, b, block_height, width);
  if (block_width == 8) return FixedWidthSum<8>(a, b, block_height, width);
  __m128i acc = _mm_setzero_si128();
  for (int k = 0; k < block_height; ++k) {
    const std::uint8_t* pa = a + static_cast<std::ptrdiff_t>(k) * width;
    const std::uint8_t* pb = b + static_cast<std::ptrdiff_t>(k) * width;
    int l = 0;
    for (; l + 16 <= block_width; l += 16) {
      acc = _mm_add_epi64(acc, _mm_sad_epu8(simd::LoadAt(pa + l), simd::LoadAt(pb + l)));
    }
    if (l + 8 <= block_width) {
      acc = _mm_add_epi64(acc,
                          _mm_sad_epu8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(pa + l)),
                                       _mm_loadl_epi64(reinterpret_cast<const __m128i*>(pb + l))));
      l += 8;
    }
    for (; l < block_width; ++l) sum += static_cast<std::uint64_t>(std::abs(pb[l] - pa[l]));
  }
  sum += static_cast<std::uint64_t>(_mm_cvtsi128_si64(acc)) +
         static_cast<std::uint64_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(acc, acc)));
#else
  for (int k = 0; k < block_height; ++k) {
    for (int l = 0; l < block_width; ++l) {
      sum += static_cast<std::uint64_t>(std::abs(b[k * width + l] - a[k * width + l]));
    }
  }
#endif
  return sum;
}

// (sum + 0.5) / count. A power-of-two count has an exact reciprocal, so multiplying by it gives
// the same double as the division, at a fraction of the cost.
inline double MeanOf(std::uint64_t sum, std::int64_t count) {
  const double numerator = static_cast<double>(sum) + 0.5;
  if (count > 0 && (count & (count - 1)) == 0) {
    // 2^-k built from its exponent bits (k < 63 keeps it a normal double).
    const auto k = static_cast<std::uint64_t>(std::countr_zero(static_cast<std::uint64_t>(count)));
    return numerator * std::bit_cast<double>((1023 - k) << 52);
  }
  return numerator / static_cast<double>(count);
}

}  // namespace

double BlockMeanAbsDifferenceScalar(const std::uint8_t* a, const std::uint8_t* b, int row_a,
                                    int column_a, int row_b, int column_b, int block_height,
                                    int block_width, int height, int width) {
  std::int64_t sum = 0;
  std::int64_t count = 0;
  for (int k = 0; k < block_height; ++k) {
    const std::int64_t ra = static_cast<std::int64_t>(row_a) + k;
    const std::int64_t rb = static_cast<std::int64_t>(row_b) + k;
    if (ra < 0 || ra >= height || rb < 0 || rb >= height) continue;
    for (int l = 0; l < block_width; ++l) {
      const std::int64_t ca = static_cast<std::int64_t>(column_a) + l;
      const std::int64_t cb = static_cast<std::int64_t>(column_b) + l;
      if (ca < 0 || ca >= width || cb < 0 || cb >= width) continue;
      sum += std::abs(b[rb * width + cb] - a[ra * width + ca]);
      ++count;
    }
  }
  if (count == 0) return 0.5;
  return (static_cast<double>(sum) + 0.5) / static_cast<double>(count);
}

namespace {

// The offsets k in 0 .. block - 1 for which both first_a + k and first_b + k lie in
// 0 .. size - 1: one run [begin, end), empty when end <= begin.
struct Span {
  std::int64_t begin;
  std::int64_t end;
};
Span BothInside(int first_a, int first_b, int block, int size) {
  const std::int64_t lowest = std::min<std::int64_t>(first_a, first_b);
  const std::int64_t highest = std::max<std::int64_t>(first_a, first_b);
  return {std::max<std::int64_t>(0, -lowest),
          std::min<std::int64_t>(block, static_cast<std::int64_t>(size) - highest)};
}

}  // namespace

// Every block shape and position. A sample pair counts when its row counts in both planes and its
// column does too, so the pairs that count form one rectangle of the block: its sum and size
// are those of the per-sample tested loop.
double block_matching_detail::AnyBlockMean(const std::uint8_t* a, const std::uint8_t* b, int row_a,
                                           int column_a, int row_b, int column_b, int block_height,
                                           int block_width, int height, int width) {
  const Span rows = BothInside(row_a, row_b, block_height, height);
  const Span columns = BothInside(column_a, column_b, block_width, width);
  if (rows.end <= rows.begin || columns.end <= columns.begin) return 0.5;
  const auto at = [&](const std::uint8_t* plane, int row, int column) {
    return plane + (row + rows.begin) * static_cast<std::ptrdiff_t>(width) + column + columns.begin;
  };
  const int lines = static_cast<int>(rows.end - rows.begin);
  const int samples = static_cast<int>(columns.end - columns.begin);
  const std::uint64_t sum =
      InteriorSum(at(a, row_a, column_a), at(b, row_b, column_b), lines, samples, width);
  return MeanOf(sum, static_cast<std::int64_t>(lines) * samples);
}

namespace {

// The mean of a square block inside both planes. The sum of at most 256 differences is small, so
// it converts as a signed integer; 1 / 64 and 1 / 256 are exact.
template <int kSize>
double SquareMean(const std::uint8_t* a, const std::uint8_t* b, std::ptrdiff_t width) {
#if SCALVOR_HAVE_SSE2
  const auto sum = static_cast<std::int64_t>(SquareSum<kSize>(a, b, width));
#else
  const auto sum = static_cast<std::int64_t>(InteriorSum(a, b, kSize, kSize, width));
#endif
  return (static_cast<double>(sum) + 0.5) * (1.0 / (kSize * kSize));
}

}  // namespace

double block_matching_detail::SquareBlockMean8(const std::uint8_t* a, const std::uint8_t* b,
                                               std::ptrdiff_t width) {
  return SquareMean<8>(a, b, width);
}
double block_matching_detail::SquareBlockMean16(const std::uint8_t* a, const std::uint8_t* b,
                                                std::ptrdiff_t width) {
  return SquareMean<16>(a, b, width);
}

double RefineMotionVector(const std::uint8_t* a, const std::uint8_t* b, int row_b, int column_b,
                          int* row_a, int* column_a, int row_range, int column_range,
                          int block_height, int block_width, int height, int width, double best) {
  const int r0 = *row_a;
  const int c0 = *column_a;
  if (row_range < 0 || column_range < 0) return best;
  // When every candidate and the block of B lie inside the planes, each cost is the interior
  // sum over the whole block: the same value BlockMeanAbsDifference gives, without its tests.
  const bool interior = block_height > 0 && block_width > 0 &&
                        Inside(row_b, block_height, height) &&
                        Inside(column_b, block_width, width) &&
                        Inside(static_cast<std::int64_t>(r0) - row_range,
                               static_cast<std::int64_t>(block_height) + 2 * row_range, height) &&
                        Inside(static_cast<std::int64_t>(c0) - column_range,
                               static_cast<std::int64_t>(block_width) + 2 * column_range, width);
  const std::int64_t count = static_cast<std::int64_t>(block_height) * block_width;
  const std::uint8_t* block_b = b + static_cast<std::ptrdiff_t>(row_b) * width + column_b;
  for (int i = -row_range; i <= row_range; ++i) {
    for (int j = -column_range; j <= column_range; ++j) {
      if (i == 0 && j == 0) continue;
      double cost;
      if (interior) {
        const std::uint8_t* block_a = a + static_cast<std::ptrdiff_t>(r0 + i) * width + (c0 + j);
        cost = MeanOf(InteriorSum(block_a, block_b, block_height, block_width, width), count);
      } else {
        cost = BlockMeanAbsDifference(a, b, r0 + i, c0 + j, row_b, column_b, block_height,
                                      block_width, height, width);
      }
      if (cost < best) {
        best = cost;
        *row_a = r0 + i;
        *column_a = c0 + j;
      }
    }
  }
  return best;
}

}  // namespace scalvor
