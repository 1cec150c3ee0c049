// Filtered scaling (mode bit 1 of DspScaler and DspSubPixelScaler): the FIR (or, sub-pixel, box)
// pre-filter applied in the resized directions inside the scaling pass.

#ifndef MODULES_SCALVOR_FILTERED_SCALING_H_
#define MODULES_SCALVOR_FILTERED_SCALING_H_

#include <cstdint>

#include "Modules/Scalvor/scalvor_api.h"

namespace scalvor {

HResult ScaleFiltered(const DspScalerParams& params, const DSP_BUFFER& pair, std::uint32_t mode);
HResult SubPixelScaleFiltered(const DspSubPixelScalerParams& params,
                              const SubPixelEdgeFractions& fractions,
                              const DSP_SUBPIXEL_BUFFER& pair, std::uint32_t mode);

}  // namespace scalvor

#endif  // MODULES_SCALVOR_FILTERED_SCALING_H_
