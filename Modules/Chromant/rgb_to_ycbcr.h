// 32-bit BGRA and 24-bit BGR images to the interleaved 4:2:2 layouts and to Y8PUV8I, with the
// source's fourth bytes into an alpha plane on request, including the 2:1 and 4:1 reductions of
// the table-dispatched converters.

#ifndef MODULES_CHROMANT_RGB_TO_YCBCR_H_
#define MODULES_CHROMANT_RGB_TO_YCBCR_H_

#include "Modules/Chromant/colour_setup.h"
#include "Modules/Chromant/kernel_choice.h"

namespace chromant {

enum class RgbSource { kBgr32, kBgr24 };
enum class YcbcrTarget { kYuyv, kUyvy, kUvyy, kPlanar };

struct YcbcrConversion {
  RgbSource source;
  YcbcrTarget target;
  bool alpha_plane;  // byte A of every converted pixel goes to pDstAlpha (32-bit sources only)
};

// Runs one of the converters. `forced` picks an equal-size kernel for tests; scaled modes of
// the table-dispatched converters always run their one reduction kernel.
HResult ConvertRgbToYcbcr(const YcbcrConversion& conversion, const TranscodeDescriptor& d,
                          const CinemaRangeSource& setting, const Override& forced = std::nullopt);

}  // namespace chromant

#endif  // MODULES_CHROMANT_RGB_TO_YCBCR_H_
