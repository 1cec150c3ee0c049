// Line kernels for processors with AVX2, chosen at run time beside the SSE2 and portable ones
// they stand in for, and giving the same bytes. Internal to the kernels.

#ifndef MODULES_SCALVOR_KERNELS_WIDE_KERNELS_H_
#define MODULES_SCALVOR_KERNELS_WIDE_KERNELS_H_

#include <cstddef>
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

// Linear outputs of an 8-bit 4:2:2 line in UYVY16I order (Cb Y Cr Y; YUYV16I order, Y Cb Y Cr,
// when `luma_first`) at a constant Q14 step, in whole two-pixel groups: luma k of the output
// takes source lumas acc >> 14 and the one after with acc = start + k x step, the chroma pair of
// group g source pairs acc >> 14 and the one after with acc = start + g x step (32-bit wrap),
// each byte (s0 x 16384 + f x (s1 - s0) + 8192) >> 14. Every output of `groups` must read
// inside the line. Writes groups of eight while the samples each four of them read lie within
// 32 bytes and inside `src_bytes`; returns how many groups were written.
int Linear422Avx2(const std::uint8_t* src, std::uint8_t* dst, int groups, int src_bytes,
                  std::int32_t start, std::int32_t step, bool luma_first);

// The exact-ratio reductions by two (exact_ratio_kernels.h) in blocks of 32 output bytes: a
// plane's 2 x 2 means over `pixels` outputs, and the 4:2:2 means and decimation over `groups`
// two-pixel groups (`luma_first`: YUYV16I order, else UYVY16I), each fetching the source bytes
// `ahead` bytes on into the cache as it reads. Each returns the outputs (pixels, groups)
// written.
int HalvePlaneAvx2(const std::uint8_t* upper, const std::uint8_t* lower, std::uint8_t* dst,
                   int pixels, std::ptrdiff_t ahead);
int Halve422Avx2(const std::uint8_t* upper, const std::uint8_t* lower, std::uint8_t* dst,
                 int groups, bool luma_first, std::ptrdiff_t ahead);
int Decimate422Avx2(const std::uint8_t* src, std::uint8_t* dst, int groups, bool luma_first,
                    std::ptrdiff_t ahead);

// out[i] = (a[i] x weight_a + b[i] x weight_b + 8192) >> 14 over whole 32-byte blocks of
// `bytes`; returns the bytes written.
int BlendBlocksAvx2(const std::uint8_t* a, const std::uint8_t* b, std::uint8_t* out, int weight_b,
                    int weight_a, int bytes);

}  // namespace scalvor

#endif  // MODULES_SCALVOR_KERNELS_WIDE_KERNELS_H_
