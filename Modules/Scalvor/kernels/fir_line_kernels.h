// Horizontal FIR line kernels: one routine per sample layout (kernel index) and tap variant,
// gathered in an 84-entry table, entry = 7 x kernel index + variant (variant v: 2v + 3 taps).
//
// An entry filters the bytes [regionStart, regionStart + regionBytes) of one line, each colour
// component along its own samples, with (sum of weight x sample + 256) >> 9 clamped to 0..255.
// A tap that would fall before the region, or whose tested byte falls on or after the region's
// last byte, takes the centre sample instead. Only the region of `dst` is written.
//
// Callers guarantee: `src` and `dst` are separate buffers; `dst` + `headAlign` and the record
// are 16-byte aligned; `headAlign` is the distance from `src` to the next 16-byte boundary (0
// when aligned) and `tailRemainder` = (regionBytes - headAlign) mod 16; region start, region
// length and line length are whole pixel groups of the layout, and 16-byte boundaries of the
// source fall on group boundaries (4 bytes for the 4:2:2 layouts, whole words for the 16-bit
// ones); `regionBytes` bytes are readable at `src`. The kernels check none of this.
//
// In the 16-bit layouts (kernel indexes 7..11) every sample is a little-endian word whose low
// byte carries the value; the kernels read the low byte only and write whole words with a zero
// high byte, so a result never depends on where a sample falls in the line.

#ifndef MODULES_SCALVOR_KERNELS_FIR_LINE_KERNELS_H_
#define MODULES_SCALVOR_KERNELS_FIR_LINE_KERNELS_H_

#include <array>
#include <cstdint>

#include "Modules/Scalvor/kernels/fir_coefficients.h"

namespace scalvor {

using FirLineKernel = void (*)(const std::uint8_t* src, std::uint8_t* dst, int regionStart,
                               int regionBytes, int lineBytes,
                               const FirCoefficientRecord* coefficients, int headAlign,
                               int tailRemainder);

inline constexpr int kFirLineKernelCount = 84;

using FirLineKernelArray = std::array<FirLineKernel, kFirLineKernelCount>;

// The table the engines use: SSE2 block routines where the target has them (x86-64 always
// does), the portable routines otherwise.
extern const FirLineKernelArray FirLineKernelTable;

// The portable routines, byte for byte the same results as the SSE2 ones.
extern const FirLineKernelArray FirLineKernelTableScalar;

// The margin, in bytes, of the head and tail that an entry filters sample by sample; a multiple
// of 16 covering the farthest source byte its block routine reads.
int FirLineKernelMargin(int entry);

}  // namespace scalvor

#endif  // MODULES_SCALVOR_KERNELS_FIR_LINE_KERNELS_H_
