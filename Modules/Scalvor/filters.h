// DspFilter and DspSubPixelFilter: a separable FIR low-pass (kind 1) or box average (kind 2) of
// a region into a region of the same size, with the engines that the filtered scalers reuse.

#ifndef MODULES_SCALVOR_FILTERS_H_
#define MODULES_SCALVOR_FILTERS_H_

#include <array>
#include <cstdint>

#include "Modules/Scalvor/kernels/fir_coefficients.h"
#include "Modules/Scalvor/line_control.h"
#include "Modules/Scalvor/scalvor_api.h"

namespace scalvor {

HResult ValidateFilterPair(const DSP_BUFFER& pair);
HResult ValidateSubPixelFilterPair(const DSP_SUBPIXEL_BUFFER& pair);
HResult ValidateFirSettings(const DspFirFilterSettings& settings);
HResult ValidateBoxSettings(const DspBoxFilterSettings& settings);

HResult RunFilter(const DspFilterParams& params, const DSP_BUFFER& pair, std::uint32_t mode);
HResult RunSubPixelFilter(const DspSubPixelFilterParams& params, const DSP_SUBPIXEL_BUFFER& pair,
                          std::uint32_t mode);

// Engines by direction: 0 horizontal only, 1 vertical only, 2 both. Taps are the requested
// counts (3..15), rows the coefficient records of the filtered directions.
inline constexpr int kFilterHorizontal = 0;
inline constexpr int kFilterVertical = 1;
inline constexpr int kFilterBoth = 2;

using FirFilterEngine = HResult (*)(DSP_BUFFER& pair, int horizontal_taps, int vertical_taps,
                                    const FirCoefficientRecord* horizontal_row,
                                    const FirCoefficientRecord* vertical_row);
using BoxFilterEngine = HResult (*)(DSP_BUFFER& pair, int horizontal_size, int vertical_size);
using SubPixelFirFilterEngine = HResult (*)(DSP_SUBPIXEL_BUFFER& pair, int horizontal_taps,
                                            int vertical_taps,
                                            const FirCoefficientRecord* horizontal_row,
                                            const FirCoefficientRecord* vertical_row);
using SubPixelBoxFilterEngine = HResult (*)(DSP_SUBPIXEL_BUFFER& pair, int horizontal_size,
                                            int vertical_size);

extern const std::array<FirFilterEngine, 3> FirFilterEngines;
extern const std::array<BoxFilterEngine, 3> BoxFilterEngines;
extern const std::array<SubPixelFirFilterEngine, 3> SubPixelFirFilterEngines;
extern const std::array<SubPixelBoxFilterEngine, 3> SubPixelBoxFilterEngines;

// The vertical room of a run: how far its lines (relative to the run's first line, in the run's
// line step) may reach up and down. Taps and windows stay inside the image and, for a frame of
// field halves, inside the run's own half.
struct RunLineRoom {
  std::int32_t lowest;   // relative line of the topmost usable line (0 or negative)
  std::int32_t highest;  // relative line of the bottommost usable line
  std::int32_t Clamp(std::int32_t line) const {
    return line < lowest ? lowest : (line > highest ? highest : line);
  }
};
RunLineRoom RunRoom(const DSP_BUFFER& pair, const LCtrl& lctrl, int run);

}  // namespace scalvor

#endif  // MODULES_SCALVOR_FILTERS_H_
