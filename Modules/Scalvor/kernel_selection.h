// How the engines pick a kernel: the kernel index (table row) of a pixel format, the planes of
// the two-plane formats and the tap variant (table column) of a requested tap count.

#ifndef MODULES_SCALVOR_KERNEL_SELECTION_H_
#define MODULES_SCALVOR_KERNEL_SELECTION_H_

#include <optional>

#include "Modules/Shared/image_types.h"

namespace scalvor {

inline constexpr int kKernelIndexCount = 12;
inline constexpr int kTapVariantCount = 7;

// The row 0..11 of every per-format kernel table. Codes without a row of their own share row 0
// with UYVY16I; the function never fails.
int KernelTableIndex(imaging::ePixelFormat format);
// The name the line kernels first gave it.
inline int KernelIndexOfFormat(imaging::ePixelFormat format) { return KernelTableIndex(format); }

struct PlaneFormats {
  imaging::ePixelFormat colour;
  imaging::ePixelFormat alpha;
};

// The colour and alpha plane codes of a two-plane format; any other code comes back as both.
PlaneFormats SplitTwoPlaneFormat(imaging::ePixelFormat format);

// The tap variant 0..6 (2v + 3 taps) for a requested count of 3..15 taps; an even count filters
// with one tap fewer. Nothing for a count outside 3..15.
std::optional<int> TapVariantOfCount(int taps);

}  // namespace scalvor

#endif  // MODULES_SCALVOR_KERNEL_SELECTION_H_
