/*
 * Scales one region into another line by line: each output line's source position is kept in
 * 14-bit fixed point, the source lines it needs are brought to the output width, and these are
 * mixed or picked vertically. The 18-entry table binds kind, resize class and conversion as
 * template arguments and leads into SubPixelScale without a prefilter; a caller with a prefilter
 * calls SubPixelScale itself. Within a call all memory is obtained first, then each run sets up
 * its line control before reading any line.
 */
#include "Modules/Scalvor/subpixel_engines.h"

#include <algorithm>
#include <cstring>

#include "Modules/Scalvor/engine_lines.h"
#include "Modules/Scalvor/filters.h"
#include "Modules/Scalvor/kernel_selection.h"
#include "Modules/Scalvor/kernels/resample_kernels.h"
#include "Modules/Scalvor/pixel_formats.h"
#include "Modules/Scalvor/prefilter.h"
#include "Modules/Scalvor/region_copy.h"
#include "Modules/Scalvor/work_memory.h"

namespace scalvor {
namespace {

HResult SubPixelEngineNotImplemented(DSP_SUBPIXEL_BUFFER&, const SubPixelEdgeCounts&) {
  return imaging::kENotImpl;
}

// Fixes the three choices as template arguments so that each instance fits the table's
// two-parameter function pointer; the null prefilter makes these the unfiltered engines.
template <int kKind, int kClass, bool kConvert>
HResult SubPixelEngine(DSP_SUBPIXEL_BUFFER& pair, const SubPixelEdgeCounts& counts) {
  return SubPixelScale(kKind, kClass, kConvert, pair, counts, nullptr);
}

}  // namespace

// Returns kSOk with nothing drawn when a region is empty, and kEOutOfMemory before any output line
// is written. A null prefilter and one of kind kNone mean the same.
HResult SubPixelScale(int kind, int resize_class, bool convert, DSP_SUBPIXEL_BUFFER& pair,
                      const SubPixelEdgeCounts& counts, const PrefilterSettings* prefilter) {
  const bool width_changes = resize_class != 1;
  const bool height_changes = resize_class != 0;
  const bool linear = kind == 1;
  const bool blend = linear && height_changes;
  const bool filtered = prefilter != nullptr && prefilter->kind != PrefilterSettings::Kind::kNone;
  const int in_orientation = pair.In.eImageOrientation;
  const int out_orientation = pair.Out.eImageOrientation;
  LCtrl l;
  InitSubPixelLineControlWithEdges(pair, l, counts);
  const int k = KernelTableIndex(pair.In.ePixelFormat);
  const int bpp = static_cast<int>(BytesPerPixel(pair.In.ePixelFormat));
  const ColorMatrixQ14* matrix =
      convert ? ColourMatrixFor(pair.In.eColorSpace, pair.Out.eColorSpace) : nullptr;

  // Start phases: the source's fractions, or the destination's, or none (filtered engines that
  // resample a direction place the picture on whole pixels there).
  bool destination_phases =
      !convert && ((kind == 0 && resize_class == 2) || (kind == 1 && resize_class != 0));
  int column_phase = destination_phases ? l.dst_column_start_offset : l.src_column_start_offset;
  std::uint32_t line_start = static_cast<std::uint32_t>(
      destination_phases ? l.dst_line_start_offset : l.src_line_start_offset);
  // Offsets count 1/16384 of a line. A destination fraction of 0.5 gives 8192, doubled here to
  // 16384, so the second output line is read at 16384 plus one step.
  if (!convert && kind == 1 && resize_class == 2 && !filtered) line_start *= 2;
  if (filtered) {
    if (!convert && kind == 0) {
      column_phase = l.src_column_start_offset;
      line_start = static_cast<std::uint32_t>(l.src_line_start_offset);
    } else {
      if (width_changes) column_phase = 0;
      if (height_changes) line_start = 0;
    }
  }

  const std::size_t src_bytes = static_cast<std::size_t>(std::max(l.src_width, 0));
  const std::size_t dst_bytes = static_cast<std::size_t>(std::max(l.dst_width, 0));
  WorkBuffer scratch_src(convert ? src_bytes : 0);
  WorkBuffer scratch_dst(convert ? dst_bytes : 0);
  // The 16 spare bytes leave room for the shift applied to these lines in each run, at most 15 for
  // a preface of 1 to 16.
  WorkBuffer upper(dst_bytes + 16);
  WorkBuffer lower(dst_bytes + 16);
  WorkBuffer fade_work(blend ? dst_bytes + 16 : 0);
  WorkBuffer fade_edge(blend ? dst_bytes + 16 : 0);
  WorkBuffer fade_out(blend ? dst_bytes + 16 : 0);
  if (!AllocateAll(scratch_src, scratch_dst, upper, lower, fade_work, fade_edge, fade_out)) {
    return imaging::kEOutOfMemory;
  }
  SourcePrefilter pre(filtered ? *prefilter : PrefilterSettings{}, pair.In.ePixelFormat,
                      l.src_width);
  if (!pre.Ready()) return imaging::kEOutOfMemory;
  // The steps and loops below need positive sizes, so an empty region ends here as success, after
  // the memory checks.
  if (l.number_of_runs == 0 || l.src_width <= 0 || l.dst_width <= 0 || l.src_height <= 0 ||
      l.dst_height <= 0) {
    return imaging::kSOk;
  }
  if (blend) std::memset(fade_edge.data(), 0, dst_bytes + 16);

  const auto [hstep, vstep] = UniformStepsOf(l, height_changes);

  HorizontalStage stage;
  if (width_changes) {
    const int sw = l.src_width;
    const int dw = l.dst_width;
    if (linear) {
      const SubPixelResampleKernel resample = SubPixelResampleLinearTable[k];
      // Edge counts are in pixels and the kernel works in bytes: a count of 4 at 4 bytes a pixel
      // becomes 16. The closures copy all values, since these locals end before the stage runs.
      const int a = counts.left_b * bpp;
      const int b = counts.left_a * bpp;
      const int c = counts.right_b * bpp;
      const int d = counts.right_a * bpp;
      stage.resample = [=](const std::uint8_t* s, std::uint8_t* o) {
        resample(s, o, hstep, sw, dw, column_phase, a, b, c, d);
      };
    } else {
      const SubPixelResampleKernel resample = SubPixelResampleNearestTable[k];
      stage.resample = [=](const std::uint8_t* s, std::uint8_t* o) {
        resample(s, o, hstep, sw, dw, column_phase, 0, 0, 0, 0);
      };
    }
  }
  // The sub-pixel line control leaves the column counts at 0: whole lines are converted.
  stage.SetLines(l, k, matrix, bpp == 0 ? 0 : l.src_width / bpp, bpp == 0 ? 0 : l.dst_width / bpp,
                 scratch_src.data(), scratch_dst.data());

  const int pi = l.progressive_interlace;
  // The last line a position may reach: the region's last line, or (filtered) the last line of
  // the run's own field.
  const std::int32_t last_line = filtered ? l.src_height - (1 << pi) : l.src_height - 1;
  for (int r = l.field; r < l.field + l.number_of_runs; ++r) {
    // Sets up l for run r; the pointers and increments below are read from it, so this has to come
    // first.
    SetupSubPixelLineControlRun(pair, l, r);
    std::uint8_t* first_source =
        l.src_line_ptr +
        static_cast<std::int64_t>(l.source_orientation_control_flag) * l.src_field_offset * r;
    std::uint8_t* first_output =
        l.dst_line_ptr +
        static_cast<std::int64_t>(l.destination_orientation_control_flag) * l.dst_field_offset * r;
    const auto address = [&](int line) -> const std::uint8_t* {
      return HoldSourceLine(l, first_source + static_cast<std::int64_t>(line) * l.src_increment,
                            in_orientation);
    };
    // The frame line distance of this run's lines, for the prefilter's taps.
    const std::int64_t frame_line =
        static_cast<std::int64_t>(l.source_orientation_control_flag) * l.src_stride;
    const IndexedWalk taps = HoldIndexedWalk(pair.In, l, first_source, l.src_height, frame_line);
    // pre outlives the loop body while this reader refers to the run's own locals, so every run
    // has to call StartRun before pre.Line is used.
    pre.StartRun(
        [&](int line) -> const std::uint8_t* {
          return HoldSourceLine(l, first_source + static_cast<std::int64_t>(line) * frame_line,
                                in_orientation);
        },
        RunLineRoom{0, std::max(0, last_line)}, l.src_line_increment, pi, TapBounds::kIndexed,
        taps.first, frame_line, taps.bound, r, l.src_column_start, l.src_stride);
    // Line u of the run lies u source steps below its first line: in frame lines, u times the
    // step's frame lines.
    const int frame_lines_a_step =
        frame_line != 0 ? static_cast<int>(l.src_increment / frame_line) : 1;
    const auto source_line = [&](int line) -> const std::uint8_t* {
      return filtered ? pre.Line(line * frame_lines_a_step) : address(line);
    };
    const int shift = l.src_preface != 0 ? 16 - l.src_preface : 0;
    // Source lines may be used in place only when the horizontal stage changes nothing and no
    // prefilter is active; a filtered line comes from pre, not from address().
    VerticalStage vertical(
        [&](int line, std::uint8_t* target) { stage.Run(source_line(line), target); }, address,
        stage.Identity() && !filtered, l.dst_width, upper.At(shift), lower.At(shift));
    vertical.StartRun();
    // A dominance shift may start the output a line past a one-line region: the line control's
    // clamp holds it to the buffer, as it holds every later line.
    std::uint8_t* out = ClampLine(first_output, l.dst_clamp, out_orientation);
    std::uint8_t* last_out = out;
    std::uint32_t position = line_start;
    const int step = std::max(l.line_step, 1);
    for (std::int32_t t = 0, j = 0; t < l.dst_height; t += step, ++j) {
      if (!height_changes) {
        // Width only: the source lines one after the other.
        vertical.Direct(j, out);
      } else {
        const std::int32_t u =
            j == 0 ? 0
                   : std::min(last_line, static_cast<std::int32_t>(position >> 14) & l.even_odd);
        if (linear) {
          // On the last line both taps meet on the same line, so the mix leaves it unchanged
          // instead of reading past the region.
          const std::int32_t below = std::min(last_line, u + l.src_line_increment);
          vertical.Linear(u, below, static_cast<int>(position & 16383), out);
        } else {
          vertical.Nearest(u, out);
        }
        position += static_cast<std::uint32_t>(vstep);
      }
      last_out = out;
      out = StepLine(out, l.dst_increment, l.dst_clamp, out_orientation);
    }
    // Comes after the loop because the fades need the run's end: one step past the last line
    // written, held by the clamp.
    if (blend) {
      std::uint8_t* end = StepLine(last_out, l.dst_increment, l.dst_clamp, out_orientation);
      ApplyVerticalEdgeFades(pair, counts, l, end, fade_work.data(), fade_edge.data(),
                             fade_out.At(shift), r);
    }
  }
  return imaging::kSOk;
}

// The index is 9 for converting, plus 3 * kind, plus the resize class: converting linear in both
// directions is 9 + 3 + 2 = 14. Moving an entry would make its index select another engine.
constinit const std::array<SubPixelScaleEngine, 18> SubPixelScaleEngines = {
    &SubPixelEngine<0, 0, false>,  &SubPixelEngine<0, 1, false>,  &SubPixelEngine<0, 2, false>,
    &SubPixelEngine<1, 0, false>,  &SubPixelEngine<1, 1, false>,  &SubPixelEngine<1, 2, false>,
    &SubPixelEngineNotImplemented, &SubPixelEngineNotImplemented, &SubPixelEngineNotImplemented,
    &SubPixelEngine<0, 0, true>,   &SubPixelEngine<0, 1, true>,   &SubPixelEngine<0, 2, true>,
    &SubPixelEngine<1, 0, true>,   &SubPixelEngine<1, 1, true>,   &SubPixelEngine<1, 2, true>,
    &SubPixelEngineNotImplemented, &SubPixelEngineNotImplemented, &SubPixelEngineNotImplemented,
};

}  // namespace scalvor
