// The exact-ratio fast path of DspScaler: widths doubled, quadrupled, halved or quartered with
// the height in the same ratio, by pixel replication, decimation or 2 x 2 averaging, straight on
// the image memory.

#ifndef MODULES_SCALVOR_EXACT_RATIO_H_
#define MODULES_SCALVOR_EXACT_RATIO_H_

#include "Modules/Scalvor/scalvor_api.h"

namespace scalvor {

// S_OK when the pair qualifies; E_INVALIDARG only means "take the general path".
HResult CheckExactRatioPath(const DspScalerParams& params, const DSP_BUFFER& pair);
HResult ScaleExactRatio(const DspScalerParams& params, const DSP_BUFFER& pair);

}  // namespace scalvor

#endif  // MODULES_SCALVOR_EXACT_RATIO_H_
