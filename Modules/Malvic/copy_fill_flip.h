// Moving pixels without changing them (interface slots 8 to 11): the raw copy, the region copy
// between two images of one format, fills with a repeated element, and upside-down and mirrored
// copies. The resizers, the colour adjustment and the frame-rate converter use them too.

#ifndef MODULES_MALVIC_COPY_FILL_FLIP_H_
#define MODULES_MALVIC_COPY_FILL_FLIP_H_

#include <cstdint>

#include "Modules/Malvic/image_layout.h"
#include "Modules/Malvic/malvic_interface.h"

namespace malvic {

HResult FastMemoryCopy(void* destination, const void* source, std::uint32_t bytes);
HResult CopyImage(const MalvicDefinitions::MalvicCopyParams& params);
HResult FillImage(const MalvicDefinitions::MalvicFillParams& params);
HResult FlipImage(const MalvicDefinitions::MalvicFlipParams& params);

}  // namespace malvic

#endif  // MODULES_MALVIC_COPY_FILL_FLIP_H_
