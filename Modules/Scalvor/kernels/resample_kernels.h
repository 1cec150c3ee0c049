// Horizontal line resamplers: nearest-sample selection or two-tap linear interpolation of one
// line into another, in Q14 (16384 = one source pixel), one table of 12 entries by kernel index
// for each way of stepping:
//  - uniform: one constant step;
//  - step array: one step per output pixel (a chroma pair of the 4:2:2 layouts takes the step
//    of its first pixel);
//  - sub-pixel: a constant step from a start phase; the linear entries of the layouts that carry
//    alpha (kernel indexes 3, 5, 6, 10, 11) fade the alpha in at the line's start and out at its
//    end over the given lengths in bytes.
//
// Output j of a kind (pixel, luma sample, chroma pair) reads source index acc >> 14 with the
// fraction acc & 0x3FFF, acc starting at 0 (or the phase) and growing by the step after each
// output; the first output of every kind reads index 0 (the linear sub-pixel entries of indexes
// 5 and 10 read phase >> 14 instead). Indexes are held to the last whole sample of their kind in
// the source line, so nothing past `src_bytes` is read. Linear outputs are
// (s0 x 16384 + f x (s1 - s0) + 8192) >> 14. Only whole pixels (pairs) of `dst_bytes` are
// written; the 16-bit layouts read and write the low byte of each word only.

#ifndef MODULES_SCALVOR_KERNELS_RESAMPLE_KERNELS_H_
#define MODULES_SCALVOR_KERNELS_RESAMPLE_KERNELS_H_

#include <array>
#include <cstdint>

namespace scalvor {

using UniformResampleKernel = void (*)(const std::uint8_t* src, std::uint8_t* dst, int step,
                                       int src_bytes, int dst_bytes);
using StepArrayResampleKernel = void (*)(const std::uint8_t* src, std::uint8_t* dst,
                                         const std::int32_t* steps, int src_bytes, int dst_bytes);
// The four fade lengths are read by the linear entries of the alpha layouts only.
using SubPixelResampleKernel = void (*)(const std::uint8_t* src, std::uint8_t* dst, int step,
                                        int src_bytes, int dst_bytes, int phase, int fade_in_a,
                                        int fade_in_b, int fade_out_a, int fade_out_b);

using UniformResampleKernelArray = std::array<UniformResampleKernel, 12>;
using StepArrayResampleKernelArray = std::array<StepArrayResampleKernel, 12>;
using SubPixelResampleKernelArray = std::array<SubPixelResampleKernel, 12>;

extern const UniformResampleKernelArray UniformResampleNearestTable;
extern const UniformResampleKernelArray UniformResampleLinearTable;
extern const StepArrayResampleKernelArray StepArrayResampleNearestTable;
extern const StepArrayResampleKernelArray StepArrayResampleLinearTable;
extern const SubPixelResampleKernelArray SubPixelResampleNearestTable;
extern const SubPixelResampleKernelArray SubPixelResampleLinearTable;

// Portable twins of the tables (SSE2 takes the linear one-byte plane, index 6, nearest
// four-byte pixels, indexes 3 and 5, and linear 8-bit 4:2:2, indexes 0 to 2, where it is
// available; AVX2 the linear four-byte pixels and the linear UYVY16I and YUYV16I lines, indexes
// 0 and 2, at a constant step where the processor has it): the same bytes.
extern const UniformResampleKernelArray UniformResampleNearestTableScalar;
extern const StepArrayResampleKernelArray StepArrayResampleNearestTableScalar;
extern const SubPixelResampleKernelArray SubPixelResampleNearestTableScalar;
extern const UniformResampleKernelArray UniformResampleLinearTableScalar;
extern const StepArrayResampleKernelArray StepArrayResampleLinearTableScalar;
extern const SubPixelResampleKernelArray SubPixelResampleLinearTableScalar;

}  // namespace scalvor

#endif  // MODULES_SCALVOR_KERNELS_RESAMPLE_KERNELS_H_
