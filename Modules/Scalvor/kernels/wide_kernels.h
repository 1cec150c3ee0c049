// Line kernels for processors with AVX2, chosen at run time beside the SSE2 and portable ones
// they stand in for, and giving the same bytes. Internal to the kernels.

#ifndef MODULES_SCALVOR_KERNELS_WIDE_KERNELS_H_
#define MODULES_SCALVOR_KERNELS_WIDE_KERNELS_H_

#include <cstdint>

namespace scalvor {

// Whether this processor runs the kernels below (asked once).
bool HaveAvx2();

// Linear outputs of four-byte pixels at a constant Q14 step: output k takes source pixels
// acc >> 14 and the one after with the fraction acc & 0x3FFF, acc = start + k x step (32-bit
// wrap), each byte (s0 x 16384 + f x (s1 - s0) + 8192) >> 14. Every output of `count` must read
// inside the line. Writes whole groups of eight outputs and returns how many were written.
int LinearPixels4Avx2(const std::uint8_t* src, std::uint8_t* dst, int count, std::int32_t start,
                      std::int32_t step);

// out[i] = (a[i] x weight_a + b[i] x weight_b + 8192) >> 14 over whole 32-byte blocks of
// `bytes`; returns the bytes written.
int BlendBlocksAvx2(const std::uint8_t* a, const std::uint8_t* b, std::uint8_t* out, int weight_b,
                    int weight_a, int bytes);

}  // namespace scalvor

#endif  // MODULES_SCALVOR_KERNELS_WIDE_KERNELS_H_
