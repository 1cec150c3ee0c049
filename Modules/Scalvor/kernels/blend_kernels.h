// The Q14 line blend of the scalers and the alpha-clearing copies of their soft edges.

#ifndef MODULES_SCALVOR_KERNELS_BLEND_KERNELS_H_
#define MODULES_SCALVOR_KERNELS_BLEND_KERNELS_H_

#include <array>
#include <cstdint>

namespace scalvor {

// out[i] = (a[i] x weight_a + b[i] x weight_b + 8192) >> 14 for i < total; a zero weight of A
// copies B. The first `head` and the last `tail` bytes go one at a time, the bytes between them
// in 16-byte blocks (total - head - tail, a multiple of 16; otherwise every byte goes one at a
// time). Callers pass weights that add up to 16384. The lines may have any alignment.
void BlendLinesQ14(const std::uint8_t* a, const std::uint8_t* b, std::uint8_t* out, int weight_b,
                   int weight_a, int head, int tail, int total);
// The portable twin: the same bytes.
void BlendLinesQ14Scalar(const std::uint8_t* a, const std::uint8_t* b, std::uint8_t* out,
                         int weight_b, int weight_a, int head, int tail, int total);

// (source line, destination line, byte count). Indexes 3 and 5 copy the line with the fourth
// byte of every pixel cleared, 10 with the fourth word of every 8-byte pixel cleared, 6 and 11
// write zeros over the whole count, every other index leaves the destination as it was. Only
// whole pixels of the count are copied; source and destination are distinct.
using AlphaClearLineKernel = void (*)(const std::uint8_t* src, std::uint8_t* dst, int bytes);
using AlphaClearLineKernelArray = std::array<AlphaClearLineKernel, 12>;

extern const AlphaClearLineKernelArray AlphaClearLineTable;
extern const AlphaClearLineKernelArray AlphaClearLineTableScalar;

}  // namespace scalvor

#endif  // MODULES_SCALVOR_KERNELS_BLEND_KERNELS_H_
