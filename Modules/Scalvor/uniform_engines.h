// The row engines of the uniform scaler: nearest or linear resampling of the In region into the
// Out region, width only, height only or both, optionally converting BT.601/BT.709 on the way,
// one output line at a time through the line control. Each call writes only its band's lines
// (and the two lines the dominance repair owns).

#ifndef MODULES_SCALVOR_UNIFORM_ENGINES_H_
#define MODULES_SCALVOR_UNIFORM_ENGINES_H_

#include <array>
#include <cstdint>

#include "Modules/Scalvor/scalvor_api.h"

namespace scalvor {

// Resize class: -1 nothing changes, 0 width only, 1 height only, 2 both.
inline constexpr int kResizeNone = -1;
inline constexpr int kResizeWidth = 0;
inline constexpr int kResizeHeight = 1;
inline constexpr int kResizeBoth = 2;

using ScaleEngine = HResult (*)(DSP_BUFFER& pair, std::uint32_t options);

// 18 entries: kind x 3 + class in the first half (no conversion) and the same in the second
// (conversion); kind 2 entries answer E_NOTIMPL.
extern const std::array<ScaleEngine, 18> ScaleEngines;

HResult ScaleEngineNotImplemented(DSP_BUFFER& pair, std::uint32_t options);

struct PrefilterSettings;

// The engine of a kind, resize class and half, with an optional pre-filter of the source lines
// (the filtered scaling path).
HResult UniformScale(int kind, int resize_class, bool convert, DSP_BUFFER& pair,
                     std::uint32_t options, const PrefilterSettings* prefilter);

// Class -1 or a missing entry: E_INVALIDARG. The second half only where the colour spaces differ,
// the format is not RGB and a matrix exists for the pair.
HResult DispatchScaleEngine(DSP_BUFFER& pair, int kind, int resize_class, std::uint32_t options);

}  // namespace scalvor

#endif  // MODULES_SCALVOR_UNIFORM_ENGINES_H_
