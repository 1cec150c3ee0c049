#pragma once

// Row kernels of the DIB scaler and the nearest-neighbour resampler. Each comes as an SSE2
// routine and a portable twin that gives the same bytes; `ScaleKernelsFor` hands out the SSE2
// set where the target has it. The float kernels keep the order and precision of every
// multiplication and addition of the portable form, so the SSE2 lanes round exactly as it does.

#include <cstddef>
#include <cstdint>

namespace brennic {

// One destination pixel of the area scaler: its first source pixel and the `count` weights
// from `weight` on in the shared weight list (of the columns: each weight held four times over,
// so that a vector kernel takes it in one load).
struct AreaColumn {
  std::int32_t first = 0;
  std::int32_t weight = 0;
  std::int32_t count = 0;
  float weight_sum = 0;  // the weights added up in order, as the pixel divides by them
};

struct ScaleKernels {
  // sums[i] = the bytes i of `rows` lines from `first` (`stride` apart) added up; at most 257
  // lines, so that a 16-bit sum holds them.
  void (*sum_rows)(const std::uint8_t* first, std::size_t stride, int rows, std::size_t count,
                   std::uint16_t* sums);
  // Each of `count` destination pixels: the first three values of `block` consecutive pixels
  // of `sums` (`in_pixel` values a pixel) added up and divided by `area`, written as the first
  // three bytes of a pixel of `out_pixel` bytes. `sums` holds one value more than the pixels
  // use. `wide` says the block's sum may pass 65535.
  void (*box_columns)(const std::uint16_t* sums, int in_pixel, int block, std::uint32_t area,
                      bool wide, int count, std::uint8_t* dst, int out_pixel);
  // acc[i] = weights[0] x line 0 [i] + weights[1] x line 1 [i] + ..., in float, line by line.
  void (*weigh_rows)(const std::uint8_t* first, std::size_t stride, const float* weights, int rows,
                     std::size_t count, float* acc);
  // Each destination pixel: the first three values of its columns of `acc` weighted and added
  // up in order, divided by weight_sum x row_weight and rounded; 0 where that is not positive.
  // `acc` holds one value more than the pixels use.
  void (*weigh_columns)(const float* acc, int in_pixel, const AreaColumn* columns,
                        const float* weights, float row_weight, int count, std::uint8_t* dst,
                        int out_pixel);
  // out[4i .. 4i + 3] = line[8i .. 8i + 3]: every other four-byte unit; the line holds
  // 2 x count units.
  void (*alternate_units)(const std::uint8_t* line, int count, std::uint8_t* out);
  // out[4i .. 4i + 3] = the four bytes at line + offsets[i].
  void (*gather_units)(const std::uint8_t* line, const std::uint32_t* offsets, int count,
                       std::uint8_t* out);
};

const ScaleKernels& PortableScaleKernels();
// The SSE2 set where the target has SSE2, else the portable one.
const ScaleKernels& FastScaleKernels();

}  // namespace brennic
