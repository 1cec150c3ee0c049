// DspNonUniformScaler: a step per output column and line, for panoramic stretches.

#ifndef MODULES_SCALVOR_NONUNIFORM_SCALER_H_
#define MODULES_SCALVOR_NONUNIFORM_SCALER_H_

#include <cstdint>

#include "Modules/Scalvor/scalvor_api.h"

namespace scalvor {

HResult NonUniformScaleFrame(const DspNonUniformScalerParams& params, const DSP_BUFFER& pair,
                             std::uint32_t mode);
HResult NonUniformScaleFiltered(const DspNonUniformScalerParams& params, const DSP_BUFFER& pair,
                                std::uint32_t mode);

}  // namespace scalvor

#endif  // MODULES_SCALVOR_NONUNIFORM_SCALER_H_
