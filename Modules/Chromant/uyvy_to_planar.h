// UYVY16I to a luma plane plus an interleaved chroma plane (Y8PUV8I), with the BT.601/BT.709
// matrix change when the two sides differ, and UYVY16I to V U Y A (V8U8Y8A8I).

#ifndef MODULES_CHROMANT_UYVY_TO_PLANAR_H_
#define MODULES_CHROMANT_UYVY_TO_PLANAR_H_

#include "Modules/Chromant/kernel_choice.h"

namespace chromant {

HResult ConvertUyvyToPlanar(const TranscodeDescriptor& d, const Override& forced = std::nullopt);
HResult ConvertUyvyToVuya(const TranscodeDescriptor& d, const Override& forced = std::nullopt);

}  // namespace chromant

#endif  // MODULES_CHROMANT_UYVY_TO_PLANAR_H_
