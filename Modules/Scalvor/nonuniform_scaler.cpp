#include "Modules/Scalvor/nonuniform_scaler.h"

namespace scalvor {

HResult NonUniformScaleFrame(const DspNonUniformScalerParams&, const DSP_BUFFER&, std::uint32_t) {
  return imaging::kENotImpl;
}

HResult NonUniformScaleFiltered(const DspNonUniformScalerParams&, const DSP_BUFFER&,
                                std::uint32_t) {
  return imaging::kENotImpl;
}

}  // namespace scalvor
