// DspFilter and DspSubPixelFilter: a separable FIR low-pass (kind 1) or box average (kind 2) of
// a region into a region of the same size, with the engines that the filtered scalers reuse.

#ifndef MODULES_SCALVOR_FILTERS_H_
#define MODULES_SCALVOR_FILTERS_H_

#include <array>
#include <cstdint>
#include <functional>
#include <utility>

#include "Modules/Scalvor/kernels/box_kernels.h"
#include "Modules/Scalvor/kernels/fir_coefficients.h"
#include "Modules/Scalvor/line_control.h"
#include "Modules/Scalvor/region_copy.h"
#include "Modules/Scalvor/scalvor_api.h"

namespace scalvor {

// Equal region widths, and region heights equal once a frame counts as two fields.
bool FilterRegionsMatch(const DSP_BUFFER& pair);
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
  // The source buffer's bytes, when the room comes from it (RunRoom).
  const std::uint8_t* begin = nullptr;
  const std::uint8_t* end = nullptr;
  std::int32_t Clamp(std::int32_t line) const {
    return line < lowest ? lowest : (line > highest ? highest : line);
  }
  // Holds a vertical tap window around `source` (`above` taps on one side, `below` on the other,
  // `tap_bytes` apart, `width` bytes each) to the buffer. The lines a run's relative line names
  // and the lines its taps step over can differ (a frame read one field at a time steps two
  // lines a run line), so the window is held by the bytes themselves.
  void HoldTaps(const std::uint8_t* source, std::int64_t tap_bytes, std::int64_t width,
                std::int32_t& above, std::int32_t& below) const;
};
RunLineRoom RunRoom(const DSP_BUFFER& pair, const LCtrl& lctrl, int run);

// An indexed tap walk (the sub-pixel rule) reads lines 0 .. bound - 1 from its first line,
// `distance` bytes apart, `width` bytes each. A dominance shift can start a run a line below the
// region's first, so that its last lines lie past the source buffer: the walk is held to the lines
// inside the buffer, and a run whose first line lies outside it walks the line control's clamped
// line alone.
struct IndexedWalk {
  const std::uint8_t* first;
  std::int32_t bound;
};
IndexedWalk HoldIndexedWalk(const std::uint8_t* buffer, std::uint32_t bytes,
                            std::int32_t orientation, const LCtrl& lctrl, const std::uint8_t* first,
                            std::int32_t bound, std::int64_t distance);
template <class Image>
IndexedWalk HoldIndexedWalk(const Image& source, const LCtrl& lctrl, const std::uint8_t* first,
                            std::int32_t bound, std::int64_t distance) {
  return HoldIndexedWalk(source.Buffer.pBuffer, source.Buffer.ulBytes, source.eImageOrientation,
                         lctrl, first, bound, distance);
}

// The column sums of a layout's box and the row kernel that reads them: scaled sums for the
// narrow layouts (kernel indexes 0..6), whose words a 16-bit product scales; plain sums of whole
// words for the wide ones. Either gives the row kernels' bytes.
struct SumBuilders {
  void (*add)(const std::uint8_t*, std::uint32_t*, int, int, int, std::uint32_t factor);
  void (*slide)(const std::uint8_t*, const std::uint8_t*, std::uint32_t*, int, int, int,
                std::uint32_t factor);
  BoxFilterKernel row;
  std::uint32_t factor;
};
SumBuilders BuildersFor(int kernel_index, std::uint32_t factor);

// The running column sums of a vertical window of `up` + 1 + `down` lines spaced `step` apart,
// every line index held inside `room`; moving the centre down slides the sums line by line. A
// window of one line (up = down = 0) holds the sums of just that line: a horizontal-only box.
class BoxWindow {
 public:
  BoxWindow(SumBuilders builders, std::uint32_t* sums, int samples, int bytes, int up, int down,
            int step, RunLineRoom room, std::function<const std::uint8_t*(int)> line)
      : builders_(builders),
        sums_(sums),
        samples_(samples),
        bytes_(bytes),
        up_(up),
        down_(down),
        step_(step > 0 ? step : 1),
        room_(room),
        line_(std::move(line)) {}

  void MoveTo(std::int32_t centre);
  // MoveTo(centre), then the row kernel writes the box-filtered line at `out`.
  void FilterLine(std::int32_t centre, const KernelHalves& halves, std::uint8_t* out) {
    MoveTo(centre);
    builders_.row(sums_, out, samples_, halves.left, halves.right, builders_.factor);
  }

 private:
  const std::uint8_t* Line(std::int32_t n) const { return line_(room_.Clamp(n)); }

  SumBuilders builders_;
  std::uint32_t* sums_;
  int samples_;
  int bytes_;
  int up_;
  int down_;
  int step_;
  RunLineRoom room_;
  std::function<const std::uint8_t*(int)> line_;
  std::int32_t centre_ = 0;
  bool valid_ = false;
};

}  // namespace scalvor

#endif  // MODULES_SCALVOR_FILTERS_H_
