// The small pure look-ups every engine makes on a pixel format, and the geometry routines of the
// image pair that the drivers apply to their private copies.

#ifndef MODULES_SCALVOR_PIXEL_FORMATS_H_
#define MODULES_SCALVOR_PIXEL_FORMATS_H_

#include <cstdint>

#include "Modules/Scalvor/kernel_selection.h"
#include "Modules/Shared/image_types.h"

namespace scalvor {

using imaging::DSP_BUFFER;
using imaging::DSP_SUBPIXEL_BUFFER;
using imaging::ePixelFormat;

// Bytes of one pixel; 0 for codes without a fixed size (two-plane codes among them).
std::uint32_t BytesPerPixel(ePixelFormat format);

struct PlaneBytes {
  std::uint32_t primary;
  std::uint32_t secondary;
};
// The two planes' bytes per pixel of a two-plane format; BytesPerPixel and 0 for any other.
PlaneBytes PlaneBytesPerPixel(ePixelFormat format);

// 0 -> 3, 1 -> 2, 25 -> 1, 261 -> 4, anything else 0.
int CompareKernelIndex(ePixelFormat format);

bool IsTwoPlaneFormat(ePixelFormat format);
// BGR codes, for which the colour space is irrelevant.
bool IsRgbFormat(ePixelFormat format);
// What both fast paths (exact ratio, fixed high-definition widths) ask of a pair: one format of
// 0, 1, 5, 21, 25, 28, 30, 261 and 263 on both sides, frame buffers on both sides with the same
// interlace, 0 or 2, and field flags exactly when the frames are interleaved (0).
bool IsFastPathPair(const DSP_BUFFER& pair);
// Pixels that share one chroma pair (1 for the single-sample formats, 0 when unknown).
std::uint32_t PixelGroupSize(ePixelFormat format);

// pixels x bytes per pixel, rounded up to a multiple of `alignment`.
std::uint32_t AlignedLineBytes(std::uint32_t pixels, ePixelFormat format, std::uint32_t alignment);

// Destination lines per source line implied by the two buffer types: 2 field -> frame, 0.5
// frame -> field, else 1.
double BufferTypeHeightFactor(const DSP_BUFFER& pair);
float BufferTypeHeightFactor(const DSP_SUBPIXEL_BUFFER& pair);

// Bottom-up images get their region's y counted in memory order.
void NormalizeBottomUpRegions(DSP_BUFFER& pair);
void NormalizeBottomUpRegions(DSP_SUBPIXEL_BUFFER& pair);

// The plane of a two-plane image that the drivers hand to the engines after the colour plane:
// formats set to the alpha format, buffers advanced past the colour plane, strides swapped.
// An alpha plane is never colour-converted, so its Out colour space follows In.
template <class Pair>
void MoveToSecondaryPlane(Pair& pair, ePixelFormat secondary) {
  for (auto* image : {&pair.In, &pair.Out}) {
    const std::uint64_t primary_bytes =
        static_cast<std::uint64_t>(image->ulHeight) * image->ulPrimaryStrideBytes;
    image->Buffer.pBuffer += primary_bytes;
    image->Buffer.ulBytes = image->Buffer.ulBytes >= primary_bytes
                                ? static_cast<std::uint32_t>(image->Buffer.ulBytes - primary_bytes)
                                : 0;
    image->ulPrimaryStrideBytes = image->ulSecondaryStrideBytes;
    image->ePixelFormat = secondary;
  }
  pair.Out.eColorSpace = pair.In.eColorSpace;
}

// The colour plane: both formats set to the primary format, each ulBytes to that plane's size.
template <class Pair>
void MoveToPrimaryPlane(Pair& pair, ePixelFormat primary) {
  for (auto* image : {&pair.In, &pair.Out}) {
    image->ePixelFormat = primary;
    image->Buffer.ulBytes = image->ulHeight * image->ulPrimaryStrideBytes;
  }
}

}  // namespace scalvor

#endif  // MODULES_SCALVOR_PIXEL_FORMATS_H_
