// The row engines of the sub-pixel scaler: the uniform engines' twins for regions that start
// and end between pixels, with start phases and soft edges.

#ifndef MODULES_SCALVOR_SUBPIXEL_ENGINES_H_
#define MODULES_SCALVOR_SUBPIXEL_ENGINES_H_

#include <array>

#include "Modules/Scalvor/line_control.h"
#include "Modules/Scalvor/scalvor_api.h"

namespace scalvor {

using SubPixelScaleEngine = HResult (*)(DSP_SUBPIXEL_BUFFER& pair,
                                        const SubPixelEdgeCounts& counts);

// 18 entries laid out like ScaleEngines.
extern const std::array<SubPixelScaleEngine, 18> SubPixelScaleEngines;

struct PrefilterSettings;

// The engine of a kind (0 nearest, 1 linear), resize class (0 width, 1 height, 2 both) and half
// (convert), with an optional pre-filter of the source lines (the filtered scaling path).
HResult SubPixelScale(int kind, int resize_class, bool convert, DSP_SUBPIXEL_BUFFER& pair,
                      const SubPixelEdgeCounts& counts, const PrefilterSettings* prefilter);

}  // namespace scalvor

#endif  // MODULES_SCALVOR_SUBPIXEL_ENGINES_H_
