// The pre-filter of the filtered scalers: a source line filtered (vertical FIR or box window
// over the run's lines, then horizontal FIR or box) before it is resampled.

#ifndef MODULES_SCALVOR_PREFILTER_H_
#define MODULES_SCALVOR_PREFILTER_H_

#include <cstdint>
#include <functional>
#include <memory>

#include "Modules/Scalvor/filters.h"
#include "Modules/Scalvor/kernels/fir_coefficients.h"
#include "Modules/Scalvor/work_memory.h"

namespace scalvor {

struct PrefilterSettings {
  enum class Kind { kNone, kFir, kBox };
  Kind kind = Kind::kNone;
  bool horizontal = false;
  bool vertical = false;
  int horizontal_taps = 3;  // FIR: requested counts; box: the window sizes
  int vertical_taps = 3;
  const FirCoefficientRecord* horizontal_row = nullptr;
  const FirCoefficientRecord* vertical_row = nullptr;
  // The horizontal FIR of an unfiltered-vertically line keeps its taps inside the region's bytes
  // (the non-uniform engines) instead of reaching the line's bytes beside the region.
  bool horizontal_within_region = false;
};

// How the vertical taps of a run are bounded.
enum class TapBounds {
  kImage,    // the integer filters' rule: taps as far as the image has lines (RunRoom)
  kIndexed,  // the sub-pixel rule: lines 0 .. bound - 1 of the run, min(line + k l, bound - k l)
};

class SourcePrefilter {
 public:
  SourcePrefilter(const PrefilterSettings& settings, imaging::ePixelFormat format, int width);

  // False when its working memory could not be had.
  bool Ready() const;
  bool Active() const { return settings_.kind != PrefilterSettings::Kind::kNone; }

  // The run's lines: line n lies at address(n); `room` bounds the vertical reach (relative frame
  // lines, on the run's lattice of `step`), `pi` the field shift; for kIndexed `first` is line 0
  // and `bound` the lines the taps may read.
  void StartRun(std::function<const std::uint8_t*(int)> address, RunLineRoom room, int step, int pi,
                TapBounds bounds, const std::uint8_t* first, std::int64_t line_bytes, int bound,
                int run, int column_start, int line_stride);

  // The filtered `width` bytes of source line n.
  const std::uint8_t* Line(int n);

 private:
  PrefilterSettings settings_;
  imaging::ePixelFormat format_;
  int width_;
  int kernel_index_;
  WorkBuffer vertical_line_;
  WorkBuffer horizontal_line_;
  WorkBuffer sums_;
  std::function<const std::uint8_t*(int)> address_;
  RunLineRoom room_{0, 0};
  int step_ = 1;
  int pi_ = 0;
  TapBounds bounds_ = TapBounds::kImage;
  const std::uint8_t* first_ = nullptr;
  std::int64_t line_bytes_ = 0;
  int bound_ = 0;
  int run_ = 0;
  int column_start_ = 0;
  int line_stride_ = 0;
  std::unique_ptr<BoxWindow> window_;
};

}  // namespace scalvor

#endif  // MODULES_SCALVOR_PREFILTER_H_
