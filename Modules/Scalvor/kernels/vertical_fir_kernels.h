// Vertical FIR line kernels: one output line from the same byte position of up to 15 input
// lines, with the symmetric weights of a FirCoefficientRecord ((sum + 256) >> 9, clamped to
// 0..255). Every byte is filtered on its own, so one routine serves every pixel layout.
//
// Two kinds differ only in how lines are addressed and bounded:
//  - VerticalFirKernel: `src` is the current line; a tap that would leave the image (or the
//    current field, shift 1) takes the next inner tap, finally the centre line.
//  - IndexedVerticalFirKernel: `src` is line 0 of the lines the taps may read; tap k above reads
//    max(line - k l, 0), tap k below min(line + k l, lines - k l) but never below 0, with the
//    line distance (stride >> shift).
//
// Entry v of either table filters with 2v + 3 taps (v = 0..6). An entry writes exactly `width`
// bytes of `dst`: `head` bytes one at a time, 16-byte blocks, then the rest one at a time. A span
// narrower than head + tail is filtered one byte at a time. Callers guarantee that every tap line
// is readable over `width` bytes and 0 <= line < lines.

#ifndef MODULES_SCALVOR_KERNELS_VERTICAL_FIR_KERNELS_H_
#define MODULES_SCALVOR_KERNELS_VERTICAL_FIR_KERNELS_H_

#include <array>
#include <cstdint>

#include "Modules/Scalvor/kernels/fir_coefficients.h"

namespace scalvor {

using VerticalFirKernel = void (*)(const std::uint8_t* src, std::uint8_t* dst, int lines, int line,
                                   int width, int stride, int head, int tail, int shift,
                                   const FirCoefficientRecord* coefficients);

// The eighth argument is not read (the engines pass their loop index there).
using IndexedVerticalFirKernel = void (*)(const std::uint8_t* src, std::uint8_t* dst, int lines,
                                          int line, int width, int stride,
                                          const FirCoefficientRecord* coefficients, int unused,
                                          int head, int tail, int shift);

inline constexpr int kVerticalFirKernelCount = 7;

using VerticalFirKernelArray = std::array<VerticalFirKernel, kVerticalFirKernelCount>;
using IndexedVerticalFirKernelArray = std::array<IndexedVerticalFirKernel, kVerticalFirKernelCount>;

// SSE2 blocks where the target has them; the portable tables give the same bytes.
extern const VerticalFirKernelArray VerticalFirKernelTable;
extern const VerticalFirKernelArray VerticalFirKernelTableScalar;
extern const IndexedVerticalFirKernelArray IndexedVerticalFirKernelTable;
extern const IndexedVerticalFirKernelArray IndexedVerticalFirKernelTableScalar;

// The line each tap reads, topmost tap first (2 x variant + 3 values): for a VerticalFirKernel
// counted in image lines, for an IndexedVerticalFirKernel as line indexes from its first line.
std::array<int, kFirMaxTaps> VerticalFirTapLines(int variant, int lines, int line, int shift);
std::array<int, kFirMaxTaps> IndexedVerticalFirTapLines(int variant, int lines, int line,
                                                        int shift);

}  // namespace scalvor

#endif  // MODULES_SCALVOR_KERNELS_VERTICAL_FIR_KERNELS_H_
