// Block matching on 8-bit planes of `width` bytes a line, no spare bytes between lines.

#ifndef MODULES_SCALVOR_KERNELS_BLOCK_MATCHING_H_
#define MODULES_SCALVOR_KERNELS_BLOCK_MATCHING_H_

#include <cstddef>
#include <cstdint>

namespace scalvor {

namespace block_matching_detail {
// An 8 x 8 or 16 x 16 block inside both planes, by rows of `width` bytes.
double SquareBlockMean8(const std::uint8_t* a, const std::uint8_t* b, std::ptrdiff_t width);
double SquareBlockMean16(const std::uint8_t* a, const std::uint8_t* b, std::ptrdiff_t width);
// Any block at any position: the pairs inside both planes.
double AnyBlockMean(const std::uint8_t* a, const std::uint8_t* b, int row_a, int column_a,
                    int row_b, int column_b, int block_height, int block_width, int height,
                    int width);
}  // namespace block_matching_detail

// Mean absolute difference of the block of A at (row_a, column_a) and the block of B at
// (row_b, column_b): (sum of |b - a| + 0.5) / pairs, over the sample pairs that lie inside both
// planes; 0.5 when no pair counts (also for a block height of 0 or less). A block inside both
// planes takes a SIMD path whose sum and count, hence result, are those of the tested loop.
//
// Inline, so that a caller's loop over the blocks of a picture keeps the tests of the motion
// search's 8 x 8 and 16 x 16 blocks out of the call: a position read unsigned (a negative one
// wraps past every limit) at most the plane's size less the block's, the planes a block in size.
inline double BlockMeanAbsDifference(const std::uint8_t* a, const std::uint8_t* b, int row_a,
                                     int column_a, int row_b, int column_b, int block_height,
                                     int block_width, int height, int width) {
  const auto u = [](int v) { return static_cast<std::uint32_t>(v); };
  const std::uint32_t last_row = u(height) - u(block_height);
  const std::uint32_t last_column = u(width) - u(block_width);
  if (block_height == block_width && (block_width == 8 || block_width == 16) &&
      height >= block_height && width >= block_width && u(row_a) <= last_row &&
      u(row_b) <= last_row && u(column_a) <= last_column && u(column_b) <= last_column) {
    const std::uint8_t* pa = a + static_cast<std::ptrdiff_t>(row_a) * width + column_a;
    const std::uint8_t* pb = b + static_cast<std::ptrdiff_t>(row_b) * width + column_b;
    return block_width == 16 ? block_matching_detail::SquareBlockMean16(pa, pb, width)
                             : block_matching_detail::SquareBlockMean8(pa, pb, width);
  }
  return block_matching_detail::AnyBlockMean(a, b, row_a, column_a, row_b, column_b, block_height,
                                             block_width, height, width);
}
// The per-sample bounds-tested loop alone.
double BlockMeanAbsDifferenceScalar(const std::uint8_t* a, const std::uint8_t* b, int row_a,
                                    int column_a, int row_b, int column_b, int block_height,
                                    int block_width, int height, int width);

// Exhaustive search around the position (*row_a, *column_a) for the block of B at
// (row_b, column_b): every displacement (i, j) with |i| <= row_range (outer loop, ascending) and
// |j| <= column_range, except (0, 0); a cost strictly below the best so far becomes the best and
// its position is written back. Returns the best cost (`best` when nothing beat it).
double RefineMotionVector(const std::uint8_t* a, const std::uint8_t* b, int row_b, int column_b,
                          int* row_a, int* column_a, int row_range, int column_range,
                          int block_height, int block_width, int height, int width, double best);

}  // namespace scalvor

#endif  // MODULES_SCALVOR_KERNELS_BLOCK_MATCHING_H_
