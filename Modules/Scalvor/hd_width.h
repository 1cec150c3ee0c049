// The fixed high-definition width path of DspScaler: 1440 <-> 1920, 960 <-> 1280, 1280 -> 1920
// and 1920 -> 1280 with fixed horizontal filters, every destination line from the source line at
// the same position.

#ifndef MODULES_SCALVOR_HD_WIDTH_H_
#define MODULES_SCALVOR_HD_WIDTH_H_

#include "Modules/Scalvor/scalvor_api.h"

namespace scalvor {

// S_OK when the pair qualifies; E_INVALIDARG only means "take the general path".
HResult CheckHdWidthPath(const DspScalerParams& params, const DSP_BUFFER& pair);
HResult ScaleHdWidth(const DspScalerParams& params, const DSP_BUFFER& pair);

}  // namespace scalvor

#endif  // MODULES_SCALVOR_HD_WIDTH_H_
