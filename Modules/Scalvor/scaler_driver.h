// The frame-path drivers of DspScaler and DspSubPixelScaler and the geometry helpers: output
// geometry, validation, fast paths, the same-size copy, planes and the two-pass scratch image.

#ifndef MODULES_SCALVOR_SCALER_DRIVER_H_
#define MODULES_SCALVOR_SCALER_DRIVER_H_

#include <cmath>
#include <cstdint>
#include <type_traits>

#include "Modules/Scalvor/kernel_selection.h"
#include "Modules/Scalvor/line_control.h"
#include "Modules/Scalvor/pixel_formats.h"
#include "Modules/Scalvor/region_copy.h"
#include "Modules/Scalvor/scalvor_api.h"
#include "Modules/Scalvor/work_memory.h"

namespace scalvor {

// Uniform scaler: kind 0..2 and resize class -1..2; may set the Out region from the factors.
HResult ComputeScalerOutputGeometry(const DspScalerParams& params, DSP_BUFFER& pair, int& kind,
                                    int& resize_class);
HResult ValidateScalerBuffers(const DspScalerParams& params, const DSP_BUFFER& pair);
HResult ScaleFrame(const DspScalerParams& params, const DSP_BUFFER& pair, std::uint32_t mode);

// Sub-pixel scaler.
void ClipSubPixelRegions(DSP_SUBPIXEL_BUFFER& pair);
HResult ComputeSubPixelOutputGeometry(const DspSubPixelScalerParams& params,
                                      DSP_SUBPIXEL_BUFFER& pair, int& kind, int& resize_class);
HResult ValidateSubPixelScalerBuffers(const DspSubPixelScalerParams& params,
                                      const DSP_SUBPIXEL_BUFFER& pair,
                                      const SubPixelEdgeFractions& fractions);
SubPixelEdgeCounts ComputeSubPixelEdgeCounts(const DSP_SUBPIXEL_BUFFER& pair,
                                             const SubPixelEdgeFractions& fractions);
HResult DispatchSubPixelScaleEngine(int kind, int resize_class, const SubPixelEdgeCounts& counts,
                                    DSP_SUBPIXEL_BUFFER& pair);
HResult SubPixelScaleFrame(const DspSubPixelScalerParams& params,
                           const SubPixelEdgeFractions& fractions, const DSP_SUBPIXEL_BUFFER& pair,
                           std::uint32_t mode);

// Geometry for a caller, touching no pixels.
HResult ValidateScalerHelperParams(const DspScalerHelperParams& params);
DspScalerHelperResult ComputeScalerHelperGeometry(const DspScalerHelperParams& params);
HResult ValidateSubPixelScalerHelperParams(const DspSubPixelScalerHelperParams& params);
DspSubPixelScalerHelperResult ComputeSubPixelScalerHelperGeometry(
    const DspSubPixelScalerHelperParams& params);

// The formats the scalers accept (263, the mip-map plane, for the uniform scaler only).
bool IsScalerFormat(imaging::ePixelFormat format, bool subpixel);

// Shared checks of the pair: an interleaved frame that needs field selection into a progressive
// frame, odd widths of the 4:2:2 formats, the field-selection flags.
template <class Pair>
bool InterlacedIntoProgressive(const Pair& pair) {
  return pair.In.Buffer.eBufferType == 2 && pair.Out.Buffer.eBufferType == 2 &&
         pair.In.eInterlace == 0 && pair.Out.eInterlace == 2;
}
bool FieldSelectionValid(std::int32_t interlace_in, std::int32_t interlace_out,
                         std::uint32_t flags);

// The first checks of every scaler: the kind, equal accepted formats, and no interleaved frame
// that needs field selection into a progressive frame.
template <class Pair>
bool ScalerPairAccepted(std::uint32_t kind, const Pair& pair, bool subpixel_formats) {
  return kind <= 2 && IsScalerFormat(pair.In.ePixelFormat, subpixel_formats) &&
         pair.Out.ePixelFormat == pair.In.ePixelFormat && !InterlacedIntoProgressive(pair);
}
// The 4:2:2 formats need even image and region widths on both sides; the RGB ones do not.
bool WidthsFitFormat(const DSP_BUFFER& pair);

// The scratch image of a two-pass run: the destination region's size for the integer pairs;
// for the sub-pixel pairs one column and line more than the region rounded up (every column and
// line the scaler engines may touch at a fractional end), or the region's whole pixels (filters).
enum class ScratchExtent { kEngines, kWholePixels };

// How every scaler and filter reaches its destination. In two-pass mode (formats other than the
// two-plane ones and BGR24I) `scale` writes into a scratch image (see ScratchExtent) which is then
// copied into `geometry`'s destination region; else `scale` runs on each plane of a two-plane
// format in turn (colour, then alpha), or on the one plane. `scale` gets `dispatch` with its
// destination moved accordingly.
template <class Pair, class Scale>
HResult ScaleIntoDestination(Pair& geometry, const Pair& dispatch, std::uint32_t mode,
                             const Scale& scale, ScratchExtent extent = ScratchExtent::kEngines) {
  constexpr bool kSubPixel = std::is_same_v<Pair, DSP_SUBPIXEL_BUFFER>;
  const imaging::ePixelFormat format = geometry.Out.ePixelFormat;
  const bool two_plane = IsTwoPlaneFormat(format);
  const PlaneFormats planes = SplitTwoPlaneFormat(format);
  if ((mode & kScalerModeTwoPass) != 0 && !two_plane && format != imaging::kBGR24I) {
    double columns = geometry.Out.Buffer.Region.ulWidth;
    double lines = geometry.Out.Buffer.Region.ulHeight;
    if constexpr (kSubPixel) {
      if (extent == ScratchExtent::kEngines) {
        columns = std::ceil(columns) + 1;
        lines = std::ceil(lines) + 1;
        if (!(columns < 1e6) || !(lines < 1e6)) return imaging::kEInvalidArg;
      } else {
        const auto whole = [](double v) { return v > 0 && v < 4e9 ? std::trunc(v) : 0.0; };
        columns = whole(columns);
        lines = whole(lines);
      }
    }
    const auto width = static_cast<std::uint32_t>(columns);
    const std::uint32_t row_a = AlignedLineBytes(width, planes.colour, 16);
    const std::uint32_t row_b =
        geometry.Out.ulSecondaryStrideBytes != 0 ? AlignedLineBytes(width, planes.alpha, 16) : 0;
    const std::uint64_t size =
        static_cast<std::uint64_t>(row_a + row_b) * static_cast<std::uint64_t>(lines);
    if (size > 0xFFFFFFFFu) return imaging::kEOutOfMemory;
    WorkBuffer scratch(size);
    if (!scratch) return imaging::kEOutOfMemory;
    Pair second = dispatch;
    second.Out.Buffer.pBuffer = scratch.data();
    second.Out.Buffer.ulBytes = static_cast<std::uint32_t>(size);
    second.Out.Buffer.Region.ptOffset = {0, 0};
    second.Out.ulWidth = width;
    second.Out.ulHeight = static_cast<std::uint32_t>(lines);
    second.Out.ulPrimaryStrideBytes = row_a;
    second.Out.ulSecondaryStrideBytes = row_b;
    if (const HResult hr = scale(second); hr != imaging::kSOk) return hr;
    geometry.In = second.Out;
    HResult hr;
    if constexpr (kSubPixel) {
      hr = CopySubPixelImageLines(geometry);
    } else {
      hr = CopyImageLines(geometry);
    }
    return hr == imaging::kSOk ? imaging::kSOk : imaging::kEFail;
  }
  if (two_plane) {
    Pair plane = dispatch;
    MoveToPrimaryPlane(plane, planes.colour);
    if (const HResult hr = scale(plane); hr != imaging::kSOk) return hr;
    plane = dispatch;
    MoveToSecondaryPlane(plane, planes.alpha);
    return scale(plane);
  }
  Pair plane = dispatch;
  return scale(plane);
}

}  // namespace scalvor

#endif  // MODULES_SCALVOR_SCALER_DRIVER_H_
