// YCbCr 4:2:2 images (interleaved or planar, with or without an alpha plane) to 32-bit BGRA
// and 24-bit BGR, including the 2:1 and 4:1 reductions of the table-dispatched converters.

#ifndef MODULES_CHROMANT_YCBCR_TO_RGB_H_
#define MODULES_CHROMANT_YCBCR_TO_RGB_H_

#include "Modules/Chromant/colour_setup.h"
#include "Modules/Chromant/kernel_choice.h"

namespace chromant {

enum class YcbcrSource { kYuyv, kUyvy, kUvyy, kPlanar };
enum class RgbTarget { kBgr32, kBgr24 };

struct RgbConversion {
  YcbcrSource source;
  bool alpha_plane;  // the fourth byte comes from the source alpha plane
  RgbTarget target;
};

// Runs one of the converters. `forced` picks an equal-size kernel for tests; scaled modes of
// the table-dispatched converters always run their one reduction kernel.
HResult ConvertYcbcrToRgb(const RgbConversion& conversion, const TranscodeDescriptor& d,
                          const CinemaRangeSource& setting, const Override& forced = std::nullopt);

}  // namespace chromant

#endif  // MODULES_CHROMANT_YCBCR_TO_RGB_H_
