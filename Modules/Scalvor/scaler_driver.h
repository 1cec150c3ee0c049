// The frame-path drivers of DspScaler and DspSubPixelScaler and the geometry helpers: output
// geometry, validation, fast paths, the same-size copy, planes and the two-pass scratch image.

#ifndef MODULES_SCALVOR_SCALER_DRIVER_H_
#define MODULES_SCALVOR_SCALER_DRIVER_H_

#include <cstdint>

#include "Modules/Scalvor/line_control.h"
#include "Modules/Scalvor/scalvor_api.h"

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

}  // namespace scalvor

#endif  // MODULES_SCALVOR_SCALER_DRIVER_H_
