/*
 * Runs FIR and box filters over an image pair without resizing it, and supplies the tap limits and
 * engine tables that other code shares. A public call checks its kind and settings pointer, copies
 * and normalises the pair, and reaches an engine through a table indexed by filter direction. An
 * engine sets up a line control, allocates its work lines, then goes run by run (a field or a
 * whole frame), filtering a source line into work memory and copying it out. Limits computed for
 * each run keep vertical taps inside the buffer and, where fields are stored as halves, inside
 * their half.
 */
#include "Modules/Scalvor/filters.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <optional>
#include <type_traits>
#include <utility>

#include "Modules/Scalvor/kernel_selection.h"
#include "Modules/Scalvor/kernels/box_kernels.h"
#include "Modules/Scalvor/kernels/fir_line_kernels.h"
#include "Modules/Scalvor/kernels/vertical_fir_kernels.h"
#include "Modules/Scalvor/pixel_formats.h"
#include "Modules/Scalvor/region_copy.h"
#include "Modules/Scalvor/scaler_driver.h"
#include "Modules/Scalvor/work_memory.h"

namespace scalvor {
namespace {

bool IsFilterFormat(ePixelFormat format) { return IsScalerFormat(format, true); }

// Maps a tap count to one of seven kernel variants: 3 and 4 give 0, 5 gives 1, 7 gives 2 and 15
// gives 6. Both ends are clamped, so the index stays in range even for an unfiltered direction,
// whose taps are not validated.
int TapVariant(int taps) { return taps <= 3 ? 0 : std::min((taps - 3) / 2, 6); }

int PhaseOf(const std::uint8_t* p) {
  return static_cast<int>(reinterpret_cast<std::uintptr_t>(p) % 16);
}
// Bytes up to the next 16-byte boundary: phase 5 gives 11. The outer remainder turns the 16 of an
// aligned address into 0.
int HeadAlign(const std::uint8_t* p) { return (16 - PhaseOf(p)) % 16; }

// A line buffer used at the same distance from a 16-byte boundary as `like`.
std::uint8_t* Placed(const WorkBuffer& buffer, const std::uint8_t* like) {
  return buffer.At(PhaseOf(like));
}

// True for a frame whose second field starts src_line_offset lines down, with the lines of a field
// next to each other. The other field then begins right after a run's last line, so the image
// bounds alone would not keep the taps in their field.
bool IsFieldHalvesSource(const DSP_BUFFER& pair, const LCtrl& l) {
  return pair.In.Buffer.eBufferType == 2 && pair.In.eInterlace >= 3 && l.src_line_offset > 0 &&
         l.src_line_increment == 1;
}

}  // namespace

// Measures how far the taps of a run may move from its first line, as a lowest and a highest line
// number relative to that line. Both are whole multiples of the line increment, so stepping inside
// them stays in the same field. The result also carries the buffer's ends, which HoldTaps needs.
RunLineRoom RunRoom(const DSP_BUFFER& pair, const LCtrl& l, int run) {
  const std::int64_t stride = std::abs(static_cast<std::int64_t>(l.src_stride));
  const std::int32_t inc = std::max(l.src_line_increment, 1);
  if (stride == 0) return {0, 0};
  const std::int64_t memory_lines = pair.In.Buffer.ulBytes / stride;
  // The image height may exceed what the buffer holds, so the smaller count wins: a height of 100
  // over 80 strides of memory counts as 80 lines.
  const std::int64_t lines = std::min<std::int64_t>(pair.In.ulHeight, memory_lines);
  // Taking off the column start gives the first byte of the line, and the division turns that into
  // a line number in memory.
  const std::int64_t m0 = (l.src_line_ptr - l.src_column_start - pair.In.Buffer.pBuffer) / stride;
  std::int64_t above;
  std::int64_t below;
  if (pair.In.eImageOrientation == 1) {
    above = memory_lines - 1 - m0;
    below = m0 - (memory_lines - lines);
  } else {
    above = m0;
    below = lines - 1 - m0;
  }
  if (above < 0 || below < 0) {
    // The run starts outside the image (a dominance shift past a region's only line): its
    // lines are read at the line control's clamped line, and the taps must not reach from there.
    return {0, 0};
  }
  if (IsFieldHalvesSource(pair, l)) {
    // A frame of field halves: each run keeps to its own half.
    const std::int64_t run_lines =
        run == 0 ? l.src_line_offset : static_cast<std::int64_t>(l.src_height) - l.src_line_offset;
    above = 0;
    below = std::min(below, run_lines - 1);
  }
  above = std::max<std::int64_t>(above, 0);
  // A half without lines makes run_lines - 1 negative; the clamp leaves the run its first line.
  below = std::max<std::int64_t>(below, 0);
  // Rounds towards the run's first line: with an increment of 2, 5 lines above become -4 and 7
  // lines below become 6.
  return {static_cast<std::int32_t>(-(above / inc) * inc),
          static_cast<std::int32_t>((below / inc) * inc), pair.In.Buffer.pBuffer,
          pair.In.Buffer.pBuffer + pair.In.Buffer.ulBytes};
}

// Cuts the tap counts on both sides so that each tap still reads `width` bytes inside the buffer.
// The addresses are compared as integers because the source may lie outside the buffer. A room
// without a begin pointer sets no limit here.
void RunLineRoom::HoldTaps(const std::uint8_t* source, std::int64_t tap_bytes, std::int64_t width,
                           std::int32_t& above, std::int32_t& below) const {
  if (begin == nullptr || tap_bytes == 0) return;
  const auto first = reinterpret_cast<std::uintptr_t>(begin);
  const auto last = reinterpret_cast<std::uintptr_t>(end);
  const auto at = reinterpret_cast<std::uintptr_t>(source);
  const auto bytes = static_cast<std::uintptr_t>(std::max<std::int64_t>(width, 0));
  // The test against the end comes before the subtraction, which would wrap for an address past
  // it. A source that does not fit keeps its centre tap alone.
  if (at < first || at > last || last - at < bytes) {
    above = below = 0;
    return;
  }
  const auto step = static_cast<std::uintptr_t>(std::abs(tap_bytes));
  // Taps after the source go towards higher addresses when the step is positive.
  const auto higher = static_cast<std::int64_t>((last - at - bytes) / step);
  // Example: 1000 bytes, a source at 200, width 100 and a step of 100 leave (1000 - 200 - 100) /
  // 100 = 7 taps higher and 200 / 100 = 2 lower. A step of -100 swaps the sides, so 7 become the
  // limit above and 2 the limit below.
  const auto lower = static_cast<std::int64_t>((at - first) / step);
  const std::int64_t after = tap_bytes > 0 ? higher : lower;
  const std::int64_t before = tap_bytes > 0 ? lower : higher;
  above = static_cast<std::int32_t>(std::min<std::int64_t>(above, before));
  below = static_cast<std::int32_t>(std::min<std::int64_t>(below, after));
}

// Finds a first line and a line count for kernels that index lines from a fixed start. A first
// line that does not fit in the buffer is replaced by the clamped one with at most one line, so
// indexing cannot leave it.
IndexedWalk HoldIndexedWalk(const std::uint8_t* buffer, std::uint32_t bytes,
                            std::int32_t orientation, const LCtrl& l, const std::uint8_t* first,
                            std::int32_t bound, std::int64_t distance) {
  const auto begin = reinterpret_cast<std::uintptr_t>(buffer);
  const std::uintptr_t end = begin + bytes;
  const auto at = reinterpret_cast<std::uintptr_t>(first);
  const auto width = static_cast<std::uintptr_t>(std::max(l.src_width, 0));
  if (at < begin || at > end || end - at < width) {
    return {ClampLine(const_cast<std::uint8_t*>(first), l.src_clamp, orientation),
            std::min(bound, 1)};
  }
  if (distance == 0) return {first, bound};
  // The first line itself is counted by the + 1: at offset 200 of 1000 bytes, width 100 and
  // distance 100, the room is 700 and 700 / 100 + 1 = 8 lines fit.
  const std::uintptr_t room = distance > 0 ? end - at - width : at - begin;
  const std::uintptr_t lines = room / static_cast<std::uintptr_t>(std::abs(distance)) + 1;
  return {first, static_cast<std::int32_t>(std::min<std::uintptr_t>(
                     static_cast<std::uintptr_t>(std::max(bound, 0)), lines))};
}

// Chooses the matching add, slide and row functions of a box filter, which must agree on the sum
// format. Below index 7 the factor goes into the column sums as lines are added. From 7 on the
// sums are built without it, and the lambdas drop that argument to fit the common signature.
SumBuilders BuildersFor(int kernel_index, std::uint32_t factor) {
  if (kernel_index >= 7) {
    return {[](const std::uint8_t* line, std::uint32_t* sums, int bytes, int head, int tail,
               std::uint32_t) { AddLineToColumnSumsWide(line, sums, bytes, head, tail); },
            [](const std::uint8_t* leaving, const std::uint8_t* entering, std::uint32_t* sums,
               int bytes, int head, int tail,
               std::uint32_t) { SlideColumnSumsWide(leaving, entering, sums, bytes, head, tail); },
            BoxFilterKernelTable[kernel_index], factor};
  }
  return {AddLineToScaledColumnSums, SlideScaledColumnSums,
          ScaledBoxFilterKernelTable[std::max(kernel_index, 0)], factor};
}

// Brings the column sums to the window around `centre`, which covers `up_` lines before it and
// `down_` lines after it, `step_` apart. A short forward move slides the window; a move back, a
// long jump or the first use adds all lines anew. An unchanged centre returns with the sums as
// they are.
void BoxWindow::MoveTo(std::int32_t centre) {
  if (valid_ && centre >= centre_ && (centre - centre_) / step_ <= up_ + down_) {
    while (centre_ + step_ <= centre) {
      // Both lines are found from the old centre, so the centre moves only after the slide. With
      // one line either side, step 2 and centre 4, the window holds 2, 4 and 6; moving to 6 takes
      // out 2 and adds 8.
      const std::uint8_t* leaving = Line(centre_ - up_ * step_);
      const std::uint8_t* entering = Line(centre_ + (down_ + 1) * step_);
      const int head = std::min(HeadAlign(entering), bytes_);
      builders_.slide(leaving, entering, sums_, bytes_, head, (bytes_ - head) % 16,
                      builders_.factor);
      centre_ += step_;
    }
    // A distance that is not a whole number of steps stops short of the centre and falls through
    // to the full rebuild.
    if (centre_ == centre) return;
  }
  std::fill(sums_, sums_ + samples_, 0u);
  for (int j = -up_; j <= down_; ++j) {
    const std::uint8_t* line = Line(centre + j * step_);
    const int head = std::min(HeadAlign(line), bytes_);
    builders_.add(line, sums_, bytes_, head, (bytes_ - head) % 16, builders_.factor);
  }
  centre_ = centre;
  valid_ = true;
}

// Widths must be equal, and heights must be equal after allowing for a frame holding two fields: a
// 10-line frame matches a 5-line field in either direction. An 11-line frame matches no field, as
// 5.5 lines cannot occur.
bool FilterRegionsMatch(const DSP_BUFFER& pair) {
  const bool in_frame = pair.In.Buffer.eBufferType == 2;
  const bool out_frame = pair.Out.Buffer.eBufferType == 2;
  const double r = in_frame && !out_frame ? 2.0 : (out_frame && !in_frame ? 0.5 : 1.0);
  return pair.In.Buffer.Region.ulWidth == pair.Out.Buffer.Region.ulWidth &&
         static_cast<double>(pair.In.Buffer.Region.ulHeight) ==
             r * static_cast<double>(pair.Out.Buffer.Region.ulHeight);
}

// Filtering does not convert pixel formats, so both sides must use the same one, and their regions
// must match in size.
HResult ValidateFilterPair(const DSP_BUFFER& pair) {
  if (!IsFilterFormat(pair.In.ePixelFormat) || pair.Out.ePixelFormat != pair.In.ePixelFormat) {
    return imaging::kEInvalidArg;
  }
  if (InterlacedIntoProgressive(pair) || !FilterRegionsMatch(pair) || !WidthsFitFormat(pair)) {
    return imaging::kEInvalidArg;
  }
  return imaging::kSOk;
}

HResult ValidateSubPixelFilterPair(const DSP_SUBPIXEL_BUFFER& pair) {
  if (!IsFilterFormat(pair.In.ePixelFormat) || pair.Out.ePixelFormat != pair.In.ePixelFormat) {
    return imaging::kEInvalidArg;
  }
  if (InterlacedIntoProgressive(pair)) return imaging::kEInvalidArg;
  const bool in_frame = pair.In.Buffer.eBufferType == 2;
  const bool out_frame = pair.Out.Buffer.eBufferType == 2;
  const double r = in_frame && !out_frame ? 2.0 : (out_frame && !in_frame ? 0.5 : 1.0);
  const auto& in = pair.In.Buffer.Region;
  const auto& out = pair.Out.Buffer.Region;
  // The regions are fractional here and must agree exactly. A NaN compares unequal even to itself,
  // so it is refused too.
  if (!(in.ulWidth == out.ulWidth) || !(in.ulHeight == r * out.ulHeight)) {
    return imaging::kEInvalidArg;
  }
  if (!IsRgbFormat(pair.In.ePixelFormat)) {
    const auto odd = [](double v) {
      // The range test comes before the conversion, since turning a NaN or a huge double into an
      // integer is undefined; such values count as odd. The fraction is ignored: 6.7 passes as 6
      // and 7.2 is refused as 7.
      return !(std::fabs(v) < 4e9) || (static_cast<std::int64_t>(std::trunc(v)) & 1) != 0;
    };
    if (((pair.In.ulWidth | pair.Out.ulWidth) & 1) != 0 || odd(in.ulWidth) || odd(out.ulWidth)) {
      return imaging::kEInvalidArg;
    }
  }
  return imaging::kSOk;
}

// Tap counts from 3 to 15 are accepted, even ones included, but they are checked only where the
// strength is not 100. A direction that is off may therefore carry any tap count, and later code
// must not rely on it.
HResult ValidateFirSettings(const DspFirFilterSettings& s) {
  if (s.ulHorizontalStrength > 100 || s.ulVerticalStrength > 100) return imaging::kEInvalidArg;
  const auto taps_ok = [](std::uint32_t taps) { return taps >= 3 && taps <= 15; };
  if (s.ulHorizontalStrength != 100 && !taps_ok(s.ulHorizontalTaps)) return imaging::kEInvalidArg;
  if (s.ulVerticalStrength != 100 && !taps_ok(s.ulVerticalTaps)) return imaging::kEInvalidArg;
  return imaging::kSOk;
}

HResult ValidateBoxSettings(const DspBoxFilterSettings& s) {
  // 0 is a valid size and means that the direction is not filtered.
  if (s.ulHorizontalSize > 256 || s.ulVerticalSize > 256) return imaging::kEInvalidArg;
  return imaging::kSOk;
}

// ---- integer engines --------------------------------------------------------------------------

namespace {

// The whole-pixel engine uses `vertical`, which takes counts of lines above and in total. The
// sub-pixel engine uses `indexed`, which takes a line number and a bound.
struct FirKernels {
  FirLineKernel horizontal = nullptr;
  VerticalFirKernel vertical = nullptr;
  IndexedVerticalFirKernel indexed = nullptr;
};

FirKernels ChooseFirKernels(ePixelFormat format, int horizontal_taps, int vertical_taps) {
  const int k = KernelTableIndex(format);
  // The horizontal table holds seven tap variants per format, so format index 2 with 7 taps reads
  // entry 7 * 2 + 2 = 16. The vertical kernels depend on the tap count alone.
  return {FirLineKernelTable[7 * k + TapVariant(horizontal_taps)],
          VerticalFirKernelTable[TapVariant(vertical_taps)],
          IndexedVerticalFirKernelTable[TapVariant(vertical_taps)]};
}

// Filters the `width` bytes of `line` horizontally into `out` (placed at the same 16-byte phase).
void FilterHorizontally(FirLineKernel kernel, const std::uint8_t* line, std::uint8_t* out,
                        int region_start, int width, int line_bytes,
                        const FirCoefficientRecord* row) {
  // The head is capped at the width for lines that end before the first boundary. At phase 4 a
  // 50-byte line splits into 12 head bytes, 32 aligned ones and a tail of 6.
  const int head = std::min(HeadAlign(line), width);
  kernel(line, out, region_start, width, line_bytes, row, head, (width - head) % 16);
}

// The integer filter engines' walk over the band: per run, each output line from its source line
// (held inside the run's room). `start_run(room, address)` prepares a run; `filter(i, n, room,
// address, out)` returns the filtered line for output line i from source line n, which is copied
// into the output line `out` unless it is `out` itself. Lines left by a dominance shift are
// repaired at the end.
template <class StartRun, class Filter>
void WalkFilterBand(DSP_BUFFER& pair, LCtrl& l, const StartRun& start_run, const Filter& filter) {
  const int in_orientation = pair.In.eImageOrientation;
  const int out_orientation = pair.Out.eImageOrientation;
  // The narrower side decides, so a wider source cannot write past the destination line.
  const std::size_t copy_bytes =
      static_cast<std::size_t>(std::max(0, std::min(l.src_width, l.dst_width)));
  for (int r = l.field; r < l.field + l.number_of_runs; ++r) {
    BuildSourceLineTable(l, l.src_line_increment << 14, r, false);
    SetupLineControlRun(pair, l, r);
    // The room is measured from the run's own source line pointer, so it is taken after the run
    // has been set up.
    const RunLineRoom room = RunRoom(pair, l, r);
    // With the interlace flag at 1 the increment spans two lines, and the shift brings it back to
    // one: 128 bytes become 64. The line numbers in the table count single lines.
    const std::int64_t line_distance = l.src_increment >> l.progressive_interlace;
    // Captures locals of this loop pass by reference, so the function is valid only for the
    // current run. Anything that keeps it must be set up again in start_run.
    const std::function<const std::uint8_t*(int)> address = [&](int n) -> const std::uint8_t* {
      return HoldSourceLine(l, l.src_line_ptr + n * line_distance, in_orientation);
    };
    start_run(room, address);
    std::uint8_t* out =
        ClampLine(l.dst_line_ptr + static_cast<std::int64_t>(l.dst_increment) * l.band_first_line,
                  l.dst_clamp, out_orientation);
    for (std::int32_t i = 0; i < l.band_lines; ++i) {
      // A table entry outside the run's room repeats its nearest allowed line.
      const std::int32_t n = room.Clamp(l.src_line_table[i]);
      // A filter may write the line in place and hand back `out` itself.
      const std::uint8_t* line = filter(i, n, room, address, out);
      // The comparison also matters for correctness, because memcpy must not be given overlapping
      // ranges.
      if (line != out) std::memcpy(out, line, copy_bytes);
      out = StepLine(out, l.dst_increment, l.dst_clamp, out_orientation);
    }
  }
  FillDominanceGapLines(l);
}

// Filters each band line vertically, horizontally or both, with the direction fixed at compile
// time so that unused steps drop out. For both, the vertical pass fills one work line and the
// horizontal pass reads it into a second.
template <int kDirection>
HResult FirEngine(DSP_BUFFER& pair, int horizontal_taps, int vertical_taps,
                  const FirCoefficientRecord* horizontal_row,
                  const FirCoefficientRecord* vertical_row) {
  LCtrl l;
  InitLineControl(pair, l);
  const FirKernels kernels = ChooseFirKernels(pair.In.ePixelFormat, horizontal_taps, vertical_taps);
  const std::size_t width = static_cast<std::size_t>(std::max(l.src_width, 0));
  // One 32-bit source line number for each output line of the band; WalkFilterBand fills it again
  // for each run.
  WorkBuffer table(4 * static_cast<std::size_t>(std::max(l.band_lines, 0)));
  WorkBuffer line_a(width + 16);
  WorkBuffer line_b(kDirection == kFilterBoth ? width + 16 : 0);
  // All work memory is obtained before the first output line, so a failure returns with nothing
  // written by this engine.
  if (!AllocateAll(table, line_a, line_b)) return imaging::kEOutOfMemory;
  // A source region clipped to no lines (an image of no lines) has nothing to read: the line
  // holds would put its lines before or past a buffer that holds none.
  if (l.number_of_runs == 0 || l.band_lines <= 0 || l.src_width <= 0 || l.src_height <= 0) {
    return imaging::kSOk;
  }
  l.src_line_table = table.As<std::int32_t>();
  const auto filter = [&](std::int32_t, std::int32_t n, const RunLineRoom& room,
                          const auto& address, std::uint8_t*) -> const std::uint8_t* {
    const std::uint8_t* source = address(n);
    // Work lines sit at the 16-byte phase of the line they filter, as the kernels' aligned
    // stores need.
    std::uint8_t* a = Placed(line_a, source);
    if constexpr (kDirection == kFilterHorizontal) {
      FilterHorizontally(kernels.horizontal, source, a, l.src_column_start, l.src_width,
                         l.src_stride, horizontal_row);
      return a;
    } else {
      const std::int32_t unit = std::max(l.src_line_increment >> l.progressive_interlace, 1);
      // Converts the room into taps on either side of line n. With a unit of 1, a room from -3 to
      // 8 and n = 2, there are 5 above and 6 below, so the kernel is given 12 lines with the
      // centre at index 5.
      std::int32_t above = (n - room.lowest) / unit;
      std::int32_t below = (room.highest - n) / unit;
      const std::int64_t tap_bytes = l.src_increment >> l.progressive_interlace;
      // The counts above come from line numbers, while the source address may have been held at a
      // clamped line. This second limit works on the address itself.
      room.HoldTaps(source, tap_bytes, l.src_width, above, below);
      const int head = std::min(HeadAlign(source), l.src_width);
      kernels.vertical(source, a, above + below + 1, above, l.src_width,
                       static_cast<int>(tap_bytes), head, (l.src_width - head) % 16,
                       l.progressive_interlace, vertical_row);
      if constexpr (kDirection == kFilterBoth) {
        // The taps stay inside the work line.
        std::uint8_t* b = Placed(line_b, a);
        // Region start 0 and a line length of src_width describe the work line, which holds the
        // region's bytes alone. The horizontal-only branch passes the column start and stride of
        // the real image line instead.
        FilterHorizontally(kernels.horizontal, a, b, 0, l.src_width, l.src_width, horizontal_row);
        return b;
      }
      return a;
    }
  };
  WalkFilterBand(
      pair, l, [](const RunLineRoom&, const auto&) {}, filter);
  return imaging::kSOk;
}

// The box of a direction: its halves about the centre and its normalisation factor (a direction
// not filtered counts as size 1).
struct BoxShape {
  KernelHalves halves;
  std::uint32_t factor;
};

template <int kDirection>
BoxShape BoxShapeOf(int horizontal_size, int vertical_size) {
  // The size of a direction that is not filtered may be 0, so it is replaced by 1 before the
  // halves and the factor are computed: horizontal filtering with sizes 5 and 0 uses a 5 by 1 box.
  const int h = kDirection == kFilterVertical ? 1 : horizontal_size;
  const int v = kDirection == kFilterHorizontal ? 1 : vertical_size;
  return {SplitKernelHalves(h, v, 1), BoxNormalisationFactor(h, v)};
}

// Filters each band line from running column sums, which BoxWindow keeps up to date, so the cost
// of a forward step does not grow with the box height. The row kernel then sums across the
// columns.
template <int kDirection>
HResult BoxEngine(DSP_BUFFER& pair, int horizontal_size, int vertical_size) {
  const auto [halves, factor] = BoxShapeOf<kDirection>(horizontal_size, vertical_size);
  LCtrl l;
  InitLineControl(pair, l);
  const int k = KernelTableIndex(pair.In.ePixelFormat);
  const std::size_t width = static_cast<std::size_t>(std::max(l.src_width, 0));
  WorkBuffer table(4 * static_cast<std::size_t>(std::max(l.band_lines, 0)));
  WorkBuffer work(width + 16);
  // One 32-bit sum per sample; there are never more samples than bytes in the width.
  WorkBuffer sums(4 * (width + 16));
  if (!AllocateAll(table, work, sums)) return imaging::kEOutOfMemory;
  // A source region clipped to no lines (an image of no lines) has nothing to read: the line
  // holds would put its lines before or past a buffer that holds none.
  if (l.number_of_runs == 0 || l.band_lines <= 0 || l.src_width <= 0 || l.src_height <= 0) {
    return imaging::kSOk;
  }
  l.src_line_table = table.As<std::int32_t>();
  // From index 7 on a sample takes two bytes. The threshold is the one in BuildersFor, and the two
  // must change together.
  const int samples = k >= 7 ? l.src_width / 2 : l.src_width;
  std::optional<BoxWindow> window;
  std::int32_t previous = 0;
  // A destination narrower than the source cannot take the whole filtered line, so it is filtered
  // into work memory and WalkFilterBand copies the part that fits.
  const bool direct = l.dst_width >= l.src_width;
  std::uint8_t* last = work.data();
  WalkFilterBand(
      pair, l,
      [&](const RunLineRoom& room, const std::function<const std::uint8_t*(int)>& address) {
        // A run starts with its first line repeated for the window's lines above it: the
        // image's lines above the region are not the region's.
        RunLineRoom held = room;
        held.lowest = std::max(room.lowest, 0);
        window.emplace(BuildersFor(k, factor), sums.As<std::uint32_t>(), samples, l.src_width,
                       halves.up, halves.down, l.src_line_increment, held, address);
      },
      [&](std::int32_t i, std::int32_t n, const RunLineRoom&, const auto&, std::uint8_t* out) {
        // The row kernel reads only the sums, so it may write a destination line that holds the
        // whole filtered width straight away. A repeated source line repeats the line computed
        // last.
        if (i == 0 || n != previous) {
          last = direct ? out : work.data();
          window->FilterLine(n, halves, last);
        }
        previous = n;
        return static_cast<const std::uint8_t*>(last);
      });
  return imaging::kSOk;
}

// ---- sub-pixel engines ------------------------------------------------------------------------

// The bound of the lines a sub-pixel run's taps may read: the region's lines, and for a frame of
// field halves only the run's own half.
std::int32_t SubPixelRunBound(const DSP_SUBPIXEL_BUFFER& pair, const LCtrl& l, int run) {
  // The same test as in IsFieldHalvesSource, written for the sub-pixel pair; a change to one
  // belongs in the other.
  if (pair.In.Buffer.eBufferType == 2 && pair.In.eInterlace >= 3 && l.src_line_offset > 0 &&
      l.src_line_increment == 1) {
    return run == 0 ? l.src_line_offset : l.src_height - l.src_line_offset;
  }
  return l.src_height;
}

// Run 0 keeps its line, and run 1 moves on by the field offset times the flag, so a flag of 0
// starts both at the same line. The product is formed in 64 bits.
std::uint8_t* RunStart(std::uint8_t* line, std::int32_t field_offset, std::int32_t flag, int run) {
  return line + static_cast<std::int64_t>(field_offset) * flag * run;
}

// The sub-pixel counterpart of FirEngine, working without a line table. The horizontal filter
// steps a source pointer from line to line, while the vertical one keeps the run's first line and
// passes a growing line number to the indexed kernel.
template <int kDirection>
HResult SubPixelFirEngine(DSP_SUBPIXEL_BUFFER& pair, int horizontal_taps, int vertical_taps,
                          const FirCoefficientRecord* horizontal_row,
                          const FirCoefficientRecord* vertical_row) {
  LCtrl l;
  InitSubPixelLineControl(pair, l);
  const FirKernels kernels = ChooseFirKernels(pair.In.ePixelFormat, horizontal_taps, vertical_taps);
  const std::size_t width = static_cast<std::size_t>(std::max(l.src_width, 0));
  WorkBuffer line_a(width + 16);
  WorkBuffer line_b(kDirection == kFilterBoth ? width + 16 : 0);
  if (!AllocateAll(line_a, line_b)) return imaging::kEOutOfMemory;
  if (l.number_of_runs == 0 || l.src_width <= 0 || l.dst_height <= 0) return imaging::kSOk;
  const int in_orientation = pair.In.eImageOrientation;
  const int out_orientation = pair.Out.eImageOrientation;
  const std::size_t copy_bytes =
      static_cast<std::size_t>(std::max(0, std::min(l.src_width, l.dst_width)));
  // At least 1, as a step of 0 would never end the output loop.
  const int step = std::max(l.line_step, 1);
  for (int r = l.field; r < l.field + l.number_of_runs; ++r) {
    SetupSubPixelLineControlRun(pair, l, r);
    std::uint8_t* first_source =
        RunStart(l.src_line_ptr, l.src_field_offset, l.source_orientation_control_flag, r);
    // A dominance shift may start the output a line past a one-line region: the line control's
    // clamp holds it to the buffer, as it holds every later line.
    std::uint8_t* out = ClampLine(
        RunStart(l.dst_line_ptr, l.dst_field_offset, l.destination_orientation_control_flag, r),
        l.dst_clamp, out_orientation);
    // Limits the line count so that indexing from the first line by this distance stays inside the
    // source buffer.
    const IndexedWalk walk =
        HoldIndexedWalk(pair.In, l, first_source, SubPixelRunBound(pair, l, r),
                        static_cast<std::int64_t>(l.src_increment) >> l.progressive_interlace);
    const std::int32_t bound = walk.bound;
    // The last line number that still belongs to the run's field. With a bound of 10 it is 9 for
    // single lines and 8 when the interlace flag is set.
    const std::int32_t last = std::max(0, bound - (1 << l.progressive_interlace));
    // The two ways of walking need their own starts: `source` is clamped by the line control, and
    // `first_source` then becomes the start that belongs to `bound`.
    std::uint8_t* source = ClampLine(first_source, l.src_clamp, in_orientation);
    first_source = const_cast<std::uint8_t*>(walk.first);
    std::int32_t n = 0;
    for (std::int32_t t = 0; t < l.dst_height; t += step) {
      // The work line takes the phase of the line the kernel is really given, which is the current
      // one for the horizontal filter and the run's first one for the indexed kernel.
      std::uint8_t* a = Placed(line_a, kDirection == kFilterHorizontal ? source : first_source);
      const std::uint8_t* result = a;
      if constexpr (kDirection == kFilterHorizontal) {
        FilterHorizontally(kernels.horizontal, source, a, l.src_column_start, l.src_width,
                           l.src_stride, horizontal_row);
      } else {
        const int head = std::min(HeadAlign(first_source), l.src_width);
        kernels.indexed(first_source, a, bound, std::min(n, last), l.src_width, l.src_increment,
                        vertical_row, r, head, (l.src_width - head) % 16, l.progressive_interlace);
        if constexpr (kDirection == kFilterBoth) {
          std::uint8_t* b = Placed(line_b, a);
          FilterHorizontally(kernels.horizontal, a, b, 0, l.src_width, l.src_width, horizontal_row);
          result = b;
        }
      }
      std::memcpy(out, result, copy_bytes);
      out = StepLine(out, l.dst_increment, l.dst_clamp, out_orientation);
      source = StepLine(source, l.src_increment, l.src_clamp, in_orientation);
      // The number stops at the last line, so further output lines repeat it: bound 10, flag 1 and
      // increment 2 give 0, 2, 4, 6, 8, 8.
      n = std::min(n + l.src_line_increment, last);
    }
  }
  return imaging::kSOk;
}

// The sub-pixel counterpart of BoxEngine. It filters into the work line and copies from there for
// each output line, with no direct writing and no reuse of a repeated line.
template <int kDirection>
HResult SubPixelBoxEngine(DSP_SUBPIXEL_BUFFER& pair, int horizontal_size, int vertical_size) {
  const auto [halves, factor] = BoxShapeOf<kDirection>(horizontal_size, vertical_size);
  LCtrl l;
  InitSubPixelLineControl(pair, l);
  const int k = KernelTableIndex(pair.In.ePixelFormat);
  const std::size_t width = static_cast<std::size_t>(std::max(l.src_width, 0));
  WorkBuffer work(width + 16);
  WorkBuffer sums(4 * (width + 16));
  if (!AllocateAll(work, sums)) return imaging::kEOutOfMemory;
  if (l.number_of_runs == 0 || l.src_width <= 0 || l.dst_height <= 0) return imaging::kSOk;
  const int samples = k >= 7 ? l.src_width / 2 : l.src_width;
  const int in_orientation = pair.In.eImageOrientation;
  const int out_orientation = pair.Out.eImageOrientation;
  const std::size_t copy_bytes =
      static_cast<std::size_t>(std::max(0, std::min(l.src_width, l.dst_width)));
  const int step = std::max(l.line_step, 1);
  const std::int32_t inc = std::max(l.src_line_increment, 1);
  for (int r = l.field; r < l.field + l.number_of_runs; ++r) {
    SetupSubPixelLineControlRun(pair, l, r);
    // This start is left unclamped, since `address` holds each line it computes from it.
    std::uint8_t* first_source =
        RunStart(l.src_line_ptr, l.src_field_offset, l.source_orientation_control_flag, r);
    std::uint8_t* out = ClampLine(
        RunStart(l.dst_line_ptr, l.dst_field_offset, l.destination_orientation_control_flag, r),
        l.dst_clamp, out_orientation);
    // The region's own lines stand in beyond its first and last line.
    const std::int32_t bound = SubPixelRunBound(pair, l, r);
    // The highest line is rounded down to a whole increment, so clamping stays in the field: bound
    // 9, flag 0 and increment 2 give 8 / 2 * 2 = 8.
    const RunLineRoom room{0, std::max(0, (bound - (1 << l.progressive_interlace)) / inc * inc)};
    const std::int64_t line_distance = l.src_increment >> l.progressive_interlace;
    const auto address = [&](int n) -> const std::uint8_t* {
      return HoldSourceLine(l, first_source + n * line_distance, in_orientation);
    };
    // A new window for each run, because the sums and the address function belong to that run's
    // first line.
    BoxWindow window(BuildersFor(k, factor), sums.As<std::uint32_t>(), samples, l.src_width,
                     halves.up, halves.down, inc, room, address);
    std::int32_t n = 0;
    for (std::int32_t t = 0; t < l.dst_height; t += step) {
      window.FilterLine(room.Clamp(n), halves, work.data());
      std::memcpy(out, work.data(), copy_bytes);
      out = StepLine(out, l.dst_increment, l.dst_clamp, out_orientation);
      // The number keeps growing past the region; the clamp at the filter call turns it into the
      // last line.
      n += inc;
    }
  }
  return imaging::kSOk;
}

// ---- dispatch ---------------------------------------------------------------------------------

template <class Pair>
HResult CopyUnfiltered(Pair& pair) {
  // Both directions are off, so the lines are copied, with the copy routine chosen by the pair
  // type at compile time.
  HResult hr;
  if constexpr (std::is_same_v<Pair, DSP_BUFFER>) {
    hr = CopyOrConvertLines(pair);
  } else {
    hr = CopyOrConvertSubPixelLines(pair);
  }
  return LineCopyResult(hr);
}

// Makes the same choices as ChooseFir: strength 100 switches a direction off, and only filtered
// directions look up a row. With nothing to filter it copies; a filtered direction without a row
// ends in kEFail, and an unfiltered one hands the engine a null row.
template <class Pair, class Engines>
HResult RunFir(const DspFirFilterSettings& s, Pair& pair, const Engines& engines) {
  if (const HResult hr = ValidateFirSettings(s); hr != imaging::kSOk) return hr;
  const bool horizontal = s.ulHorizontalStrength != 100;
  const bool vertical = s.ulVerticalStrength != 100;
  if (!horizontal && !vertical) return CopyUnfiltered(pair);
  const int direction =
      !horizontal ? kFilterVertical : (!vertical ? kFilterHorizontal : kFilterBoth);
  const FirCoefficientRecord* h_row =
      horizontal ? LookUpFirCoefficients(s.ulHorizontalTaps, s.ulHorizontalStrength) : nullptr;
  const FirCoefficientRecord* v_row =
      vertical ? LookUpFirCoefficients(s.ulVerticalTaps, s.ulVerticalStrength) : nullptr;
  if ((horizontal && h_row == nullptr) || (vertical && v_row == nullptr)) return imaging::kEFail;
  return engines[direction](pair, static_cast<int>(s.ulHorizontalTaps),
                            static_cast<int>(s.ulVerticalTaps), h_row, v_row);
}

// Here size 0, and not 1, switches a direction off. Sizes 0 and 3 run the vertical engine, and
// sizes 0 and 0 copy the lines.
template <class Pair, class Engines>
HResult RunBox(const DspBoxFilterSettings& s, Pair& pair, const Engines& engines) {
  if (const HResult hr = ValidateBoxSettings(s); hr != imaging::kSOk) return hr;
  const bool horizontal = s.ulHorizontalSize != 0;
  const bool vertical = s.ulVerticalSize != 0;
  if (!horizontal && !vertical) return CopyUnfiltered(pair);
  const int direction =
      !horizontal ? kFilterVertical : (!vertical ? kFilterHorizontal : kFilterBoth);
  return engines[direction](pair, static_cast<int>(s.ulHorizontalSize),
                            static_cast<int>(s.ulVerticalSize));
}

// The kind alone decides how the untyped settings are read, so the caller must pass a record that
// matches it. The pair type selects between the whole-pixel and sub-pixel tables.
template <class Pair>
HResult RunKind(std::uint32_t kind, const void* settings, Pair& pair) {
  constexpr bool kSubPixel = std::is_same_v<Pair, DSP_SUBPIXEL_BUFFER>;
  if (kind == 1) {
    const auto& s = *static_cast<const DspFirFilterSettings*>(settings);
    if constexpr (kSubPixel) {
      return RunFir(s, pair, SubPixelFirFilterEngines);
    } else {
      return RunFir(s, pair, FirFilterEngines);
    }
  }
  if (kind == 2) {
    const auto& s = *static_cast<const DspBoxFilterSettings*>(settings);
    if constexpr (kSubPixel) {
      return RunBox(s, pair, SubPixelBoxFilterEngines);
    } else {
      return RunBox(s, pair, BoxFilterEngines);
    }
  }
  return imaging::kEInvalidArg;
}

template <class Pair>
HResult RunFilterPair(std::uint32_t kind, const void* settings, const Pair& caller_pair,
                      std::uint32_t mode) {
  // Normalising changes regions, so it is done on a copy and the caller's pair stays as it was.
  Pair pair = caller_pair;
  NormalizeBottomUpRegions(pair);
  return ScaleIntoDestination(
      pair, pair, mode, [&](Pair& plane) { return RunKind(kind, settings, plane); },
      ScratchExtent::kWholePixels);
}

}  // namespace

// The entries of the four tables stand in the order of the direction constants used as indices.
// FirFilterEngines is also indexed by the same-size branch of filtered scaling, so a new order has
// to suit both users.
constinit const std::array<FirFilterEngine, 3> FirFilterEngines = {
    &FirEngine<kFilterHorizontal>, &FirEngine<kFilterVertical>, &FirEngine<kFilterBoth>};
constinit const std::array<BoxFilterEngine, 3> BoxFilterEngines = {
    &BoxEngine<kFilterHorizontal>, &BoxEngine<kFilterVertical>, &BoxEngine<kFilterBoth>};
constinit const std::array<SubPixelFirFilterEngine, 3> SubPixelFirFilterEngines = {
    &SubPixelFirEngine<kFilterHorizontal>, &SubPixelFirEngine<kFilterVertical>,
    &SubPixelFirEngine<kFilterBoth>};
constinit const std::array<SubPixelBoxFilterEngine, 3> SubPixelBoxFilterEngines = {
    &SubPixelBoxEngine<kFilterHorizontal>, &SubPixelBoxEngine<kFilterVertical>,
    &SubPixelBoxEngine<kFilterBoth>};

HResult RunFilter(const DspFilterParams& params, const DSP_BUFFER& pair, std::uint32_t mode) {
  // The kind is checked before the pointer, so an unknown kind with null settings gives
  // kEInvalidArg. ScaleFiltered checks the pointer first.
  if (params.ulKind != 1 && params.ulKind != 2) return imaging::kEInvalidArg;
  if (params.pSettings == nullptr) return imaging::kEPointer;
  return RunFilterPair(params.ulKind, params.pSettings, pair, mode);
}

HResult RunSubPixelFilter(const DspSubPixelFilterParams& params, const DSP_SUBPIXEL_BUFFER& pair,
                          std::uint32_t mode) {
  if (params.ulKind != 1 && params.ulKind != 2) return imaging::kEInvalidArg;
  if (params.pSettings == nullptr) return imaging::kEPointer;
  return RunFilterPair(params.ulKind, params.pSettings, pair, mode);
}

}  // namespace scalvor
