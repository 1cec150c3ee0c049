/*
 * Filters one source line at a time ahead of resampling. The constructor sizes the work buffers
 * for the chosen kind, StartRun records where a run's lines lie, and Line then filters a line with
 * either the box window or a vertical and then a horizontal FIR pass. StartRun has to come before
 * Line, which calls the stored address function. The result lies in a buffer of the object, so the
 * next call to Line may overwrite it.
 */
#include "Modules/Scalvor/prefilter.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "Modules/Scalvor/kernel_selection.h"
#include "Modules/Scalvor/kernels/box_kernels.h"
#include "Modules/Scalvor/kernels/fir_line_kernels.h"
#include "Modules/Scalvor/kernels/vertical_fir_kernels.h"
#include "Modules/Scalvor/region_copy.h"

namespace scalvor {
namespace {

// Maps a tap count to one of seven variants: up to 4 taps give 0, 5 gives 1, 7 gives 2, and 15 or
// more stay at 6.
int PrefilterTapVariant(int taps) { return taps <= 3 ? 0 : std::min((taps - 3) / 2, 6); }

int PrefilterPhaseOf(const std::uint8_t* p) {
  return static_cast<int>(reinterpret_cast<std::uintptr_t>(p) % 16);
}

// Bytes before the next 16-byte boundary, at most the whole line: phase 5 gives 11, phase 0 gives
// 0. With width 100 and head 11, the callers' tail is 89 % 16 = 9.
int PrefilterHeadAlign(const std::uint8_t* p, int width) {
  return std::min((16 - PrefilterPhaseOf(p)) % 16, width);
}

}  // namespace

SourcePrefilter::SourcePrefilter(const PrefilterSettings& settings, imaging::ePixelFormat format,
                                 int width)
    : settings_(settings),
      format_(format),
      width_(std::max(width, 0)),
      kernel_index_(KernelTableIndex(format)) {
  if (!Active()) return;
  // The 16 spare bytes leave room for the phase of 0 to 15 at which Line places its output.
  const std::size_t bytes = static_cast<std::size_t>(width_) + 16;
  vertical_line_ = WorkBuffer(bytes);
  horizontal_line_ = WorkBuffer(bytes);
  // Four times the size, because Line uses this buffer as 32-bit sums.
  if (settings_.kind == PrefilterSettings::Kind::kBox) sums_ = WorkBuffer(4 * bytes);
}

bool SourcePrefilter::Ready() const {
  // An inactive filter allocated nothing, so its empty buffers are no failure.
  if (!Active()) return true;
  return vertical_line_ && horizontal_line_ &&
         (settings_.kind != PrefilterSettings::Kind::kBox || static_cast<bool>(sums_));
}

void SourcePrefilter::StartRun(std::function<const std::uint8_t*(int)> address, RunLineRoom room,
                               int step, int pi, TapBounds bounds, const std::uint8_t* first,
                               std::int64_t line_bytes, int bound, int run, int column_start,
                               int line_stride) {
  address_ = std::move(address);
  room_ = room;
  step_ = std::max(step, 1);
  pi_ = pi;
  bounds_ = bounds;
  first_ = first;
  line_bytes_ = line_bytes;
  bound_ = bound;
  run_ = run;
  column_start_ = column_start;
  line_stride_ = line_stride;
  // The box window was built on the previous run's address and room, so it must go; Line makes a
  // new one on demand.
  window_.reset();
}

const std::uint8_t* SourcePrefilter::Line(int n) {
  const std::uint8_t* source = address_(room_.Clamp(n));
  if (settings_.kind == PrefilterSettings::Kind::kBox) {
    const int k = kernel_index_;
    // A direction that is switched off becomes a window of one, which reaches no neighbours.
    const int h = settings_.horizontal ? settings_.horizontal_taps : 1;
    const int v = settings_.vertical ? settings_.vertical_taps : 1;
    // Size 5 splits into 2 and 2 around the centre, size 4 into 1 and 2.
    const KernelHalves halves = SplitKernelHalves(h, v, 1);
    // Kernel indices from 7 up count two bytes to a sample.
    const int samples = k >= 7 ? width_ / 2 : width_;
    auto* sums = sums_.As<std::uint32_t>();
    // One window a run, slid down as the lines are asked for (re-made when a line lies above
    // the last one).
    if (!window_) {
      window_ =
          std::make_unique<BoxWindow>(BuildersFor(k, BoxNormalisationFactor(h, v)), sums, samples,
                                      width_, halves.up, halves.down, step_, room_, address_);
    }
    std::uint8_t* out = horizontal_line_.data();
    window_->FilterLine(room_.Clamp(n), halves, out);
    return out;
  }
  std::uint8_t* vertical = nullptr;
  if (settings_.vertical) {
    const int variant = PrefilterTapVariant(settings_.vertical_taps);
    if (bounds_ == TapBounds::kIndexed) {
      vertical = vertical_line_.At(PrefilterPhaseOf(first_));
      // With bound 1080 and pi 1 the last usable index is 1078; a bound smaller than one step
      // gives 0.
      const int last = std::max(0, bound_ - (1 << pi_));
      const int head = PrefilterHeadAlign(first_, width_);
      IndexedVerticalFirKernelTable[variant](
          first_, vertical, bound_, std::clamp(n, 0, last), width_,
          static_cast<int>(line_bytes_ * (std::int64_t{1} << pi_)), settings_.vertical_row, run_,
          head, (width_ - head) % 16, pi_);
    } else {
      const std::int32_t centre = room_.Clamp(n);
      const std::int32_t unit = std::max(step_ >> pi_, 1);
      // Counts the lines available on each side in steps of unit: lowest 0, highest 1079, centre
      // 10 and unit 2 give 5 above and 534 below.
      std::int32_t above = (centre - room_.lowest) / unit;
      std::int32_t below = (room_.highest - centre) / unit;
      room_.HoldTaps(source, line_bytes_ * unit, width_, above, below);
      vertical = vertical_line_.At(PrefilterPhaseOf(source));
      const int head = PrefilterHeadAlign(source, width_);
      VerticalFirKernelTable[variant](source, vertical, above + below + 1, above, width_,
                                      static_cast<int>(line_bytes_ * unit), head,
                                      (width_ - head) % 16, pi_, settings_.vertical_row);
    }
  }
  if (!settings_.horizontal) return vertical;
  const FirLineKernel kernel =
      FirLineKernelTable[7 * kernel_index_ + PrefilterTapVariant(settings_.horizontal_taps)];
  if (vertical != nullptr) {
    std::uint8_t* out = horizontal_line_.At(PrefilterPhaseOf(vertical));
    const int head = PrefilterHeadAlign(vertical, width_);
    // The vertical pass wrote only width_ bytes, so the line starts at 0 and ends at width_;
    // column_start_ and line_stride_ describe the image line and do not apply to this buffer.
    kernel(vertical, out, 0, width_, width_, settings_.horizontal_row, head, (width_ - head) % 16);
    return out;
  }
  std::uint8_t* out = horizontal_line_.At(PrefilterPhaseOf(source));
  const int head = PrefilterHeadAlign(source, width_);
  if (settings_.horizontal_within_region) {
    kernel(source, out, 0, width_, width_, settings_.horizontal_row, head, (width_ - head) % 16);
  } else {
    // The source is still the image's own line here, so the kernel is told where the region sits
    // in it and can read beside it.
    kernel(source, out, column_start_, width_, line_stride_, settings_.horizontal_row, head,
           (width_ - head) % 16);
  }
  return out;
}

}  // namespace scalvor
