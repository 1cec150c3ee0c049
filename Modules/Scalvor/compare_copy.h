// DspCompare (per-channel mean square error and PSNR of two images, with a difference image
// around mid-grey) and DspBufferSmartCopy (a region copy that changes the YCbCr matrix where the
// colour spaces differ).

#ifndef MODULES_SCALVOR_COMPARE_COPY_H_
#define MODULES_SCALVOR_COMPARE_COPY_H_

#include "Modules/Scalvor/scalvor_api.h"

namespace scalvor {

// E_INVALIDARG for a format other than 0, 1, 5, 21, 25, 28, 30, 261, and (a mend) for an empty
// image, whose statistics would be 0 / 0.
HResult ValidateCompareFormat(const DspCompareParams& params);
HResult CompareTwoPlaneImages(DspCompareParams& params);

HResult ValidateSmartCopyPair(const DSP_BUFFER& pair);
HResult SmartCopy(const DSP_BUFFER& pair);

}  // namespace scalvor

#endif  // MODULES_SCALVOR_COMPARE_COPY_H_
