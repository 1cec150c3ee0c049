#include "Modules/Scalvor/filtered_scaling.h"

namespace scalvor {

HResult ScaleFiltered(const DspScalerParams&, const DSP_BUFFER&, std::uint32_t) {
  return imaging::kENotImpl;
}

HResult SubPixelScaleFiltered(const DspSubPixelScalerParams&, const SubPixelEdgeFractions&,
                              const DSP_SUBPIXEL_BUFFER&, std::uint32_t) {
  return imaging::kENotImpl;
}

}  // namespace scalvor
