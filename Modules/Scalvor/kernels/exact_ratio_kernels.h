// Rows of the exact-ratio reductions by two: the 2 x 2 mean of the linear halving and the
// nearest decimation of 8-bit 4:2:2 rows, in UYVY16I order (Cb Y Cr Y) or, `luma_first`,
// YUYV16I order (Y Cb Y Cr).
//
// Halving: every output sample is (a + b + c + d + 2) >> 2 of the four source samples of its
// kind that it covers: for a plane the 2 x 2 block, for 4:2:2 each luma from two neighbouring
// lumas of both rows, Cb and Cr from the two groups' Cb or Cr of both rows. Decimation: output
// group g takes the chroma of source group 2g and the lumas 4g and 4g + 2. Each reads
// 2 x `pixels` source samples of every row it is given and writes `pixels` outputs (4:2:2:
// whole groups); AVX2 takes 32 output bytes at a time where the processor has it, and asks the
// source bytes `ahead` bytes on (the next rows the caller will give) into the cache as it goes.

#ifndef MODULES_SCALVOR_KERNELS_EXACT_RATIO_KERNELS_H_
#define MODULES_SCALVOR_KERNELS_EXACT_RATIO_KERNELS_H_

#include <cstddef>
#include <cstdint>

namespace scalvor {

void HalvePlaneRow(const std::uint8_t* upper, const std::uint8_t* lower, std::uint8_t* dst,
                   int pixels, std::ptrdiff_t ahead);
void Halve422Row(const std::uint8_t* upper, const std::uint8_t* lower, std::uint8_t* dst,
                 int pixels, bool luma_first, std::ptrdiff_t ahead);
void Decimate422Row(const std::uint8_t* src, std::uint8_t* dst, int pixels, bool luma_first,
                    std::ptrdiff_t ahead);

// The portable twins: the same bytes.
void HalvePlaneRowScalar(const std::uint8_t* upper, const std::uint8_t* lower, std::uint8_t* dst,
                         int pixels);
void Halve422RowScalar(const std::uint8_t* upper, const std::uint8_t* lower, std::uint8_t* dst,
                       int pixels, bool luma_first);
void Decimate422RowScalar(const std::uint8_t* src, std::uint8_t* dst, int pixels, bool luma_first);

}  // namespace scalvor

#endif  // MODULES_SCALVOR_KERNELS_EXACT_RATIO_KERNELS_H_
