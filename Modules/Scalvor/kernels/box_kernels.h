// Box-filter line kernels and the column sums they run on.
//
// The engines keep one 32-bit sum per sample position of a line (a byte in the narrow layouts,
// kernel indexes 0..6; a 16-bit little-endian word in the wide ones, 7..11), add the lines that
// enter the vertical window and subtract the lines that leave it. A box kernel then slides a
// window of left + 1 + right samples along each component of the layout and writes
// (window sum x factor + 2^22) >> 23, limited to 255 (narrow: one byte) or 65535 (wide: one
// whole word). A component's first and last samples stand in for everything beyond the line.

#ifndef MODULES_SCALVOR_KERNELS_BOX_KERNELS_H_
#define MODULES_SCALVOR_KERNELS_BOX_KERNELS_H_

#include <array>
#include <cstdint>

namespace scalvor {

// count: sample positions on the line (bytes narrow, words wide), whole groups of the layout.
using BoxFilterKernel = void (*)(const std::uint32_t* sums, std::uint8_t* dst, int count, int left,
                                 int right, std::uint32_t factor);

using BoxFilterKernelArray = std::array<BoxFilterKernel, 12>;

// Indexed by kernel index; index 3 filters like index 5.
extern const BoxFilterKernelArray BoxFilterKernelTable;
// The portable routines, the same bytes.
extern const BoxFilterKernelArray BoxFilterKernelTableScalar;

// Scaled column sums, for the narrow layouts (kernel indexes 0..6): each sum kept multiplied by
// the box's factor, modulo 2^32. A window of them adds up to S x factor itself, so a box value
// is an addition and a shift, with no multiply an output sample; the multiplies move to the
// sliding of the sums, where each is a 16-bit product of a difference of two bytes. The kernels
// take the scaled sums where the plain ones take sums (the factor argument is not read) and
// write the same bytes as the plain kernels from the plain sums.
using ScaledBoxFilterKernelArray = std::array<BoxFilterKernel, 7>;
extern const ScaledBoxFilterKernelArray ScaledBoxFilterKernelTable;
extern const ScaledBoxFilterKernelArray ScaledBoxFilterKernelTableScalar;

// sum k += byte k x factor (modulo 2^32), for the `bytes` bytes at `line`; `head` and `tail` as
// for AddLineToColumnSums.
void AddLineToScaledColumnSums(const std::uint8_t* line, std::uint32_t* sums, int bytes, int head,
                               int tail, std::uint32_t factor);
// sum k += (entering k - leaving k) x factor (modulo 2^32); the lines share one 16-byte phase.
void SlideScaledColumnSums(const std::uint8_t* leaving, const std::uint8_t* entering,
                           std::uint32_t* sums, int bytes, int head, int tail,
                           std::uint32_t factor);
// The portable twins.
void AddLineToScaledColumnSumsScalar(const std::uint8_t* line, std::uint32_t* sums, int bytes,
                                     int head, int tail, std::uint32_t factor);
void SlideScaledColumnSumsScalar(const std::uint8_t* leaving, const std::uint8_t* entering,
                                 std::uint32_t* sums, int bytes, int head, int tail,
                                 std::uint32_t factor);

// The integer part of 2^23 / (samples in the box) + 0.5.
std::uint32_t BoxNormalisationFactor(int width, int height);

// Add (subtract) every sample of the `bytes` bytes at `line` to (from) the sum of its index:
// `head` bytes (to the first 16-byte boundary of `line`) one sample at a time, 16-byte blocks,
// the `tail` bytes one sample at a time. The wide builders read each sample as a whole word
// (bytes 2k and 2k + 1 go to sum k). `sums` needs no alignment. A line shorter than head + tail
// is done one sample at a time.
void AddLineToColumnSums(const std::uint8_t* line, std::uint32_t* sums, int bytes, int head,
                         int tail);
void SubtractLineFromColumnSums(const std::uint8_t* line, std::uint32_t* sums, int bytes, int head,
                                int tail);
void AddLineToColumnSumsWide(const std::uint8_t* line, std::uint32_t* sums, int bytes, int head,
                             int tail);
void SubtractLineFromColumnSumsWide(const std::uint8_t* line, std::uint32_t* sums, int bytes,
                                    int head, int tail);

// The portable twins of the four builders.
void AddLineToColumnSumsScalar(const std::uint8_t* line, std::uint32_t* sums, int bytes, int head,
                               int tail);
void SubtractLineFromColumnSumsScalar(const std::uint8_t* line, std::uint32_t* sums, int bytes,
                                      int head, int tail);
void AddLineToColumnSumsWideScalar(const std::uint8_t* line, std::uint32_t* sums, int bytes,
                                   int head, int tail);
void SubtractLineFromColumnSumsWideScalar(const std::uint8_t* line, std::uint32_t* sums, int bytes,
                                          int head, int tail);

// SubtractLineFromColumnSums(leaving) followed by AddLineToColumnSums(entering), in one pass
// over the sums, with the same result; `head` and `tail` are those of both lines (the engines'
// lines share one 16-byte phase).
void SlideColumnSums(const std::uint8_t* leaving, const std::uint8_t* entering, std::uint32_t* sums,
                     int bytes, int head, int tail);
void SlideColumnSumsWide(const std::uint8_t* leaving, const std::uint8_t* entering,
                         std::uint32_t* sums, int bytes, int head, int tail);

}  // namespace scalvor

#endif  // MODULES_SCALVOR_KERNELS_BOX_KERNELS_H_
