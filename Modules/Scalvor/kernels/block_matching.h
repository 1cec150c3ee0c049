// Block matching on 8-bit planes of `width` bytes a line, no spare bytes between lines.

#ifndef MODULES_SCALVOR_KERNELS_BLOCK_MATCHING_H_
#define MODULES_SCALVOR_KERNELS_BLOCK_MATCHING_H_

#include <cstdint>

namespace scalvor {

// Mean absolute difference of the block of A at (row_a, column_a) and the block of B at
// (row_b, column_b): (sum of |b - a| + 0.5) / pairs, over the sample pairs that lie inside both
// planes; 0.5 when no pair counts (also for a block height of 0 or less). A block inside both
// planes takes a SIMD path whose sum and count, hence result, are those of the tested loop.
double BlockMeanAbsDifference(const std::uint8_t* a, const std::uint8_t* b, int row_a, int column_a,
                              int row_b, int column_b, int block_height, int block_width,
                              int height, int width);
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
