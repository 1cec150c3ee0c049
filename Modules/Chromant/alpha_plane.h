// Copying and filling 8-bit alpha planes.

#ifndef MODULES_CHROMANT_ALPHA_PLANE_H_
#define MODULES_CHROMANT_ALPHA_PLANE_H_

#include "Modules/Chromant/kernel_choice.h"

namespace chromant {

// Copies ulSrcLines lines of ulDstWidth bytes from pSrc to pDst.
HResult CopyPlane(const TranscodeDescriptor& d, const Override& forced = std::nullopt);

// Writes the low byte of ulConstantAlpha into ulSrcLines lines of ulDstWidth bytes at pDst.
HResult FillPlane(const TranscodeDescriptor& d, const Override& forced = std::nullopt);

// The descriptor with its source image fields replaced by the source alpha-plane fields.
TranscodeDescriptor SourceAlphaView(const TranscodeDescriptor& d);

}  // namespace chromant

#endif  // MODULES_CHROMANT_ALPHA_PLANE_H_
