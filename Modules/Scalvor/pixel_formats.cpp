/*
 * Answers questions about a pixel format by switching on its numeric code, and adjusts the
 * geometry of an image pair. The look-ups keep no state and give 0 or false for a code they do not
 * list, so callers have to expect a size of 0. Each switch stands alone: a new code must be
 * entered in every one that should know it. NormalizeBottomUpRegions is the exception that writes
 * to its argument, and a second call on the same pair undoes the first.
 */
#include "Modules/Scalvor/pixel_formats.h"

namespace scalvor {

std::uint32_t BytesPerPixel(ePixelFormat format) {
  switch (static_cast<std::uint32_t>(format)) {
    case 0:
    case 17:
    case 22:
    case 132:
    case 258:
      return 4;
    case 1:
      return 3;
    case 2:
    case 3:
    case 4:
    case 16:
    case 21:
    case 24:
    case 25:
    case 64:
    case 259:
    case 260:
    case 513:
      return 2;
    case 18:
    case 261:
    case 512:
      return 1;
    case 23:
      return 6;
    case 128:
    case 129:
      return 8;
    default:
      return 0;
  }
}

PlaneBytes PlaneBytesPerPixel(ePixelFormat format) {
  switch (static_cast<std::uint32_t>(format)) {
    case 5:
      return {3, 1};
    case 27:
      return {6, 0};
    case 28:
    case 30:
      return {2, 1};
    case 29:
      return {4, 0};
    default:
      // Single-plane codes get their size in the first plane; a code BytesPerPixel does not list
      // ends as {0, 0}.
      return {BytesPerPixel(format), 0};
  }
}

int CompareKernelIndex(ePixelFormat format) {
  switch (static_cast<std::uint32_t>(format)) {
    case 0:
      return 3;
    case 1:
      return 2;
    case 25:
      return 1;
    case 261:
      return 4;
    default:
      return 0;
  }
}

bool IsTwoPlaneFormat(ePixelFormat format) {
  const std::uint32_t code = format;
  return code == 5 || (code >= 27 && code <= 30);
}

bool IsRgbFormat(ePixelFormat format) {
  const std::uint32_t code = format;
  return code == 0 || code == 1 || code == 5 || code == 27;
}

// Not derivable from the byte size: code 16 has two bytes a pixel but group 0, while 33 has group
// 2 and no byte size.
std::uint32_t PixelGroupSize(ePixelFormat format) {
  switch (static_cast<std::uint32_t>(format)) {
    case 0:
    case 1:
    case 5:
    case 261:
    case 263:
      return 1;
    case 21:
    case 24:
    case 25:
    case 28:
    case 30:
    case 32:
    case 33:
    case 34:
      return 2;
    default:
      return 0;
  }
}

namespace {
bool IsFastPathFormat(ePixelFormat format) {
  switch (static_cast<std::uint32_t>(format)) {
    case 0:
    case 1:
    case 5:
    case 21:
    case 25:
    case 28:
    case 30:
    case 261:
    case 263:
      return true;
    default:
      return false;
  }
}
}  // namespace

bool IsFastPathPair(const DSP_BUFFER& pair) {
  // Out needs no look-up of its own, since it must equal a format already accepted for In.
  if (!IsFastPathFormat(pair.In.ePixelFormat) || pair.Out.ePixelFormat != pair.In.ePixelFormat) {
    return false;
  }
  if (pair.In.Buffer.eBufferType != 2 || pair.Out.Buffer.eBufferType != 2) return false;
  if ((pair.In.eInterlace != 0 && pair.In.eInterlace != 2) ||
      pair.Out.eInterlace != pair.In.eInterlace) {
    return false;
  }
  const bool field_flags =
      (pair.ulFlags & (imaging::DSP_BUFFER_PROCESS_FIELDA | imaging::DSP_BUFFER_PROCESS_FIELDB)) !=
      0;
  // Interlace is 0 or 2 by now. Either field flag is enough to demand 0; with neither flag set, 0
  // is refused and 2 accepted.
  return field_flags ? pair.In.eInterlace == 0 : pair.In.eInterlace == 2;
}

std::uint32_t AlignedLineBytes(std::uint32_t pixels, ePixelFormat format, std::uint32_t alignment) {
  const std::uint32_t bytes = pixels * BytesPerPixel(format);
  // Zero means no rounding, and must leave before the division below.
  if (alignment == 0) return bytes;
  return (bytes + alignment - 1) / alignment * alignment;
}

namespace {
// Types 0 and 1 count alike, so 0 to 1 gives 1.0, as does any unlisted type.
template <class Pair>
double HeightFactor(const Pair& pair) {
  const std::int32_t in = pair.In.Buffer.eBufferType;
  const std::int32_t out = pair.Out.Buffer.eBufferType;
  if ((in == 0 || in == 1) && out == 2) return 2.0;
  if (in == 2 && (out == 0 || out == 1)) return 0.5;
  return 1.0;
}
}  // namespace

double BufferTypeHeightFactor(const DSP_BUFFER& pair) { return HeightFactor(pair); }

// 0.5, 1 and 2 are exact in a float, so the narrowing loses nothing.
float BufferTypeHeightFactor(const DSP_SUBPIXEL_BUFFER& pair) {
  return static_cast<float>(HeightFactor(pair));
}

void NormalizeBottomUpRegions(DSP_BUFFER& pair) {
  for (auto* image : {&pair.In, &pair.Out}) {
    if (image->eImageOrientation != 1) continue;
    // The distance from the top becomes the distance from the other end: height 1080 with 100
    // lines at y 0 gives 980.
    image->Buffer.Region.ptOffset.y =
        static_cast<std::int32_t>(image->ulHeight - image->Buffer.Region.ulHeight -
                                  static_cast<std::uint32_t>(image->Buffer.Region.ptOffset.y));
  }
}

void NormalizeBottomUpRegions(DSP_SUBPIXEL_BUFFER& pair) {
  for (auto* image : {&pair.In, &pair.Out}) {
    if (image->eImageOrientation != 1) continue;
    // Computed in double so that a fractional offset survives.
    image->Buffer.Region.ptOffset.y = static_cast<double>(image->ulHeight) -
                                      image->Buffer.Region.ptOffset.y -
                                      image->Buffer.Region.ulHeight;
  }
}

}  // namespace scalvor
