// What the operations know about an image code (pixel sizes, classes, where the alpha plane
// lies) and the one bounds test they all use before touching a byte: a walk of lines over one
// plane must stay inside that plane.

#ifndef MODULES_MALVIC_IMAGE_LAYOUT_H_
#define MODULES_MALVIC_IMAGE_LAYOUT_H_

#include <cstdint>

#include "Modules/Malvic/malvic_interface.h"
#include "Modules/Shared/image_types.h"

namespace malvic {

using MalvicDefinitions::HResult;
using MalvicDefinitions::MalvicImage;
using MalvicDefinitions::MalvicRegion;

using imaging::kEFail;
using imaging::kEInvalidArg;
using imaging::kENotImpl;
using imaging::kEOutOfMemory;
using imaging::kEUnexpected;
using imaging::kSOk;

enum class FormatClass { kRgb, kYcbcr, kOther };

// Bytes a pixel of the colour plane as the mixes, copies and resizers count them (code 11 has
// none there).
constexpr std::uint32_t PixelSize(std::uint32_t format) {
  switch (format) {
    case 0:
      return 4;
    case 2:
    case 3:
      return 3;
    case 4:
    case 5:
    case 6:
    case 7:
    case 8:
    case 9:
    case 14:
      return 2;
    case 10:
    case 12:
    case 13:
      return 1;
    default:
      return 0;
  }
}

// The same as the pixel-format conversion counts it: code 11 is one byte, code 12 none.
constexpr std::uint32_t ConvertPixelSize(std::uint32_t format) {
  if (format == 11) return 1;
  if (format == 12) return 0;
  return PixelSize(format);
}

constexpr bool HasAlphaPlane(std::uint32_t format) {
  return format == 3 || format == 5 || format == 7 || format == 9 || format == 11;
}

constexpr FormatClass ClassOf(std::uint32_t format) {
  if (format == 0 || format == 2 || format == 3) return FormatClass::kRgb;
  if (format >= 4 && format <= 12) return FormatClass::kYcbcr;
  return FormatClass::kOther;
}

// The region operations count the lines of these codes from the bottom of the stored image.
constexpr bool IsBottomUpCode(std::uint32_t format) { return ClassOf(format) == FormatClass::kRgb; }

// The alpha plane lies right behind the colour plane; for the planar code 11 it lies behind
// the chroma plane, which has as many lines as the luma plane.
inline std::uint8_t* AlphaPlane(const MalvicImage& image) {
  // An image without a buffer has no alpha plane either: an address computed from null would
  // pass the walks' null check.
  if (image.Buffer == nullptr) return nullptr;
  const std::uint64_t planes = image.Format == 11 ? 2 : 1;
  return image.Buffer + planes * image.Height * static_cast<std::uint64_t>(image.Stride);
}

// One plane of an image: its first byte, its line pitch and its line count.
struct Plane {
  std::uint8_t* base = nullptr;
  std::uint64_t stride = 0;
  std::uint64_t lines = 0;
};

// A plane and its bytes a pixel: the colour plane and, for the alpha formats, the alpha plane.
struct PixelPlane {
  std::uint8_t* base;
  std::uint64_t stride;
  std::uint64_t lines;
  std::uint64_t pixel;
};

// The planes of an image; answers how many (1 or 2).
inline int PixelPlanes(const MalvicImage& image, PixelPlane (&planes)[2]);

inline Plane ColourPlane(const MalvicImage& image) {
  return {image.Buffer, image.Stride, image.Height};
}
inline Plane AlphaPlaneOf(const MalvicImage& image) {
  return {AlphaPlane(image), image.AlphaStride, image.Height};
}

inline int PixelPlanes(const MalvicImage& image, PixelPlane (&planes)[2]) {
  planes[0] = {image.Buffer, image.Stride, image.Height, PixelSize(image.Format)};
  if (!HasAlphaPlane(image.Format)) return 1;
  planes[1] = {AlphaPlane(image), image.AlphaStride, image.Height, 1};
  return 2;
}

// True when `count` lines, the first at stored line `first` and each `step` lines after the one
// before, each `width_bytes` long from byte `offset` of its line, all lie inside the plane.
// Nothing is walked when `count` is 0.
constexpr bool WalkFits(const Plane& plane, std::uint64_t first, std::uint64_t count,
                        std::uint64_t step, std::uint64_t offset, std::uint64_t width_bytes) {
  if (count == 0) return true;
  if (plane.base == nullptr) return false;
  if (offset + width_bytes > plane.stride) return false;
  return first + (count - 1) * step < plane.lines;
}

// Address of byte `offset` of stored line `line`.
inline std::uint8_t* LineAt(const Plane& plane, std::uint64_t line, std::uint64_t offset = 0) {
  if (plane.base == nullptr) return nullptr;
  return plane.base + line * plane.stride + offset;
}

// A region's first stored line: counted from the bottom for the RGB codes when asked.
constexpr std::uint64_t FirstStoredLine(const MalvicImage& image, const MalvicRegion& region,
                                        bool from_bottom) {
  if (!from_bottom) return region.Y;
  return static_cast<std::uint64_t>(image.Height) - region.Height - region.Y;
}

// The region lies inside its image (X + Width <= Width, Y + Height <= Height).
constexpr bool RegionInside(const MalvicImage& image, const MalvicRegion& region) {
  return static_cast<std::uint64_t>(region.X) + region.Width <= image.Width &&
         static_cast<std::uint64_t>(region.Y) + region.Height <= image.Height;
}

}  // namespace malvic

#endif  // MODULES_MALVIC_IMAGE_LAYOUT_H_
