// Contrast, brightness, saturation and hue in one pass (interface slot 17): a Q13 3 x 3 matrix
// built from the four settings runs over BGR32I, BGR24I, UYVY16I or YUYV16I pixels.

#ifndef MODULES_MALVIC_COLOR_ADJUST_H_
#define MODULES_MALVIC_COLOR_ADJUST_H_

#include <array>
#include <cstdint>

#include "Modules/Malvic/image_layout.h"
#include "Modules/Malvic/malvic_interface.h"

namespace malvic {

// k0..k8, row-major, rows are outputs; units of 1/8192.
using ColorMatrix = std::array<std::int16_t, 9>;

// The matrix for the settings: N x A x T for the RGB layouts (BT.601 tables when
// `standard_definition`), A alone for the YCbCr layouts; each coefficient floor(8192 x m),
// held to the 16-bit range.
ColorMatrix BuildColorMatrix(int contrast, int saturation, int hue, bool rgb,
                             bool standard_definition);

// The brightness offset of the RGB and of the YCbCr kernels.
int BrightnessOffset(int brightness, bool rgb);

HResult AdjustColor(const MalvicDefinitions::MalvicColorAdjustParams& params);

}  // namespace malvic

#endif  // MODULES_MALVIC_COLOR_ADJUST_H_
