#include "Modules/Scalvor/uniform_engines.h"

#include <algorithm>
#include <utility>

#include "Modules/Scalvor/engine_lines.h"
#include "Modules/Scalvor/filters.h"
#include "Modules/Scalvor/kernel_selection.h"
#include "Modules/Scalvor/kernels/resample_kernels.h"
#include "Modules/Scalvor/line_control.h"
#include "Modules/Scalvor/pixel_formats.h"
#include "Modules/Scalvor/prefilter.h"
#include "Modules/Scalvor/region_copy.h"
#include "Modules/Scalvor/work_memory.h"

namespace scalvor {
namespace {

// A run walks its output lines from the picture's top down, which for a bottom-up picture walks
// memory downwards, a line at a time against the processor's forward prefetch (a fifth more
// time on a whole-frame resize). Every output line is made from its own source lines alone, so
// the run may as well walk its lines from the last one up, whenever that turns more of the bytes
// it reads and writes into an upward walk and nothing else can tell the order: each output line
// has an address of its own (none is held at the clamp) and the pictures do not overlap.
bool WalksUpwardInReverse(const LCtrl& l, std::int64_t line_distance, const std::uint8_t* first,
                          int out_orientation) {
  if (l.band_lines < 2) return false;
  const std::int64_t src_bytes = static_cast<std::int64_t>(l.src_height) * l.src_width;
  const std::int64_t dst_bytes = static_cast<std::int64_t>(l.band_lines) * l.dst_width;
  const std::int64_t downward_now =
      (line_distance < 0 ? src_bytes : 0) + (l.dst_increment < 0 ? dst_bytes : 0);
  if (2 * downward_now <= src_bytes + dst_bytes) return false;
  const std::uint8_t* last =
      first + static_cast<std::int64_t>(l.dst_increment) * (l.band_lines - 1);
  const bool held = out_orientation == 1 ? last < l.dst_clamp : last > l.dst_clamp;
  if (held) return false;
  const auto at = [](const std::uint8_t* p) { return reinterpret_cast<std::uintptr_t>(p); };
  return at(l.src_buffer_end) <= at(l.dst_buffer_begin) ||
         at(l.dst_buffer_end) <= at(l.src_buffer_begin);
}

template <int kKind, int kClass, bool kConvert>
HResult UniformEngine(DSP_BUFFER& pair, std::uint32_t options) {
  return UniformScale(kKind, kClass, kConvert, pair, options, nullptr);
}

}  // namespace

HResult UniformScale(int kind, int resize_class, bool convert, DSP_BUFFER& pair,
                     std::uint32_t /*options*/, const PrefilterSettings* prefilter) {
  const bool width_changes = resize_class != kResizeHeight;
  const bool height_changes = resize_class != kResizeWidth;
  const bool blend = kind == 1 && height_changes;
  const bool filtered = prefilter != nullptr && prefilter->kind != PrefilterSettings::Kind::kNone;
  const int in_orientation = pair.In.eImageOrientation;
  const int out_orientation = pair.Out.eImageOrientation;
  LCtrl l;
  InitLineControl(pair, l);
  const int k = KernelTableIndex(pair.In.ePixelFormat);
  const ColorMatrixQ14* matrix =
      convert ? ColourMatrixFor(pair.In.eColorSpace, pair.Out.eColorSpace) : nullptr;

  const std::size_t table_entries = static_cast<std::size_t>(std::max(l.band_lines, 0));
  const std::size_t src_bytes = static_cast<std::size_t>(std::max(l.src_width, 0));
  const std::size_t dst_bytes = static_cast<std::size_t>(std::max(l.dst_width, 0));
  WorkBuffer lines(4 * table_entries);
  WorkBuffer phases(blend ? 4 * table_entries : 0);
  WorkBuffer scratch_src(convert ? src_bytes : 0);
  WorkBuffer scratch_dst(convert ? dst_bytes : 0);
  WorkBuffer upper(dst_bytes + 16);
  WorkBuffer lower(dst_bytes + 16);
  if (!AllocateAll(lines, phases, scratch_src, scratch_dst, upper, lower)) {
    return imaging::kEOutOfMemory;
  }
  SourcePrefilter pre(filtered ? *prefilter : PrefilterSettings{}, pair.In.ePixelFormat,
                      l.src_width);
  if (!pre.Ready()) return imaging::kEOutOfMemory;
  if (l.number_of_runs == 0 || l.band_lines <= 0 || l.src_width <= 0 || l.dst_width <= 0 ||
      l.src_height <= 0 || l.dst_height <= 0) {
    return imaging::kSOk;
  }
  l.src_line_table = lines.As<std::int32_t>();
  l.src_phase_table = phases.As<std::int32_t>();

  const auto [hstep, vstep] = UniformStepsOf(l, height_changes);

  HorizontalStage stage;
  if (width_changes) {
    // The unfiltered nearest both-directions converting engine resamples with the linear rule.
    const bool linear_columns = kind == 1 || (!filtered && convert && resize_class == kResizeBoth);
    const UniformResampleKernel resample =
        (linear_columns ? UniformResampleLinearTable : UniformResampleNearestTable)[k];
    const int sw = l.src_width;
    const int dw = l.dst_width;
    stage.resample = [=](const std::uint8_t* s, std::uint8_t* d) { resample(s, d, hstep, sw, dw); };
  }
  stage.SetLines(l, k, matrix, l.src_columns, l.dst_columns, scratch_src.data(),
                 scratch_dst.data());

  // The nearest width-only and height-only engines read the table entries as they stand; every
  // other engine first holds them to the image's last usable line.
  const bool raw_entries = kind == 0 && resize_class != kResizeBoth &&
                           (filtered ? resize_class == kResizeHeight : !convert);
  for (int r = l.field; r < l.field + l.number_of_runs; ++r) {
    BuildSourceLineTable(l, vstep, r, blend);
    SetupLineControlRun(pair, l, r);
    const std::int64_t line_distance = l.src_increment >> l.progressive_interlace;
    const auto address = [&](int line) -> const std::uint8_t* {
      return HoldSourceLine(l, l.src_line_ptr + line * line_distance, in_orientation);
    };
    const RunLineRoom room = RunRoom(pair, l, r);
    if (filtered) {
      pre.StartRun(address, room, l.src_line_increment, l.progressive_interlace, TapBounds::kImage,
                   nullptr,
                   static_cast<std::int64_t>(l.source_orientation_control_flag) * l.src_stride, 0,
                   r, l.src_column_start, l.src_stride);
    }
    // The blend buffers sit at the source line's distance from a 16-byte boundary.
    const int shift = l.src_preface != 0 ? 16 - l.src_preface : 0;
    VerticalStage vertical(
        [&](int line, std::uint8_t* target) {
          stage.Run(filtered ? pre.Line(line) : address(line), target);
        },
        address, stage.Identity() && !filtered, l.dst_width, upper.At(shift), lower.At(shift));
    vertical.StartRun();
    std::uint8_t* const first_unclamped =
        l.dst_line_ptr + static_cast<std::int64_t>(l.dst_increment) * l.band_first_line;
    std::uint8_t* out = ClampLine(first_unclamped, l.dst_clamp, out_orientation);
    const std::int32_t last_usable = l.src_image_height - (1 << l.progressive_interlace);
    // The lower line of a blend: the region's last line, or (filtered) the last of the field.
    const std::int32_t last_lower =
        filtered ? l.src_height - (1 << l.progressive_interlace) : l.src_height - 1;
    const bool backwards = !filtered && out == first_unclamped &&
                           WalksUpwardInReverse(l, line_distance, out, out_orientation);
    vertical.SetDescending(backwards);
    if (backwards) {
      out += static_cast<std::int64_t>(l.dst_increment) * (l.band_lines - 1);
    }
    for (std::int32_t n = 0; n < l.band_lines; ++n) {
      const std::int32_t i = backwards ? l.band_lines - 1 - n : n;
      std::int32_t u = l.src_line_table[i];
      if (!raw_entries && i > 0) u = std::min(u, last_usable);
      if (filtered) u = room.Clamp(u);
      if (blend) {
        const std::int32_t below = std::min(u + l.src_line_increment, last_lower);
        vertical.Linear(u, filtered ? room.Clamp(below) : below, l.src_phase_table[i], out);
      } else if (resize_class == kResizeWidth) {
        vertical.Direct(u, out);
      } else {
        vertical.Nearest(u, out);
      }
      out = backwards ? out - l.dst_increment
                      : StepLine(out, l.dst_increment, l.dst_clamp, out_orientation);
    }
  }
  FillDominanceGapLines(l);
  return imaging::kSOk;
}

HResult ScaleEngineNotImplemented(DSP_BUFFER&, std::uint32_t) { return imaging::kENotImpl; }

constinit const std::array<ScaleEngine, 18> ScaleEngines = {
    &UniformEngine<0, 0, false>, &UniformEngine<0, 1, false>, &UniformEngine<0, 2, false>,
    &UniformEngine<1, 0, false>, &UniformEngine<1, 1, false>, &UniformEngine<1, 2, false>,
    &ScaleEngineNotImplemented,  &ScaleEngineNotImplemented,  &ScaleEngineNotImplemented,
    &UniformEngine<0, 0, true>,  &UniformEngine<0, 1, true>,  &UniformEngine<0, 2, true>,
    &UniformEngine<1, 0, true>,  &UniformEngine<1, 1, true>,  &UniformEngine<1, 2, true>,
    &ScaleEngineNotImplemented,  &ScaleEngineNotImplemented,  &ScaleEngineNotImplemented,
};

HResult DispatchScaleEngine(DSP_BUFFER& pair, int kind, int resize_class, std::uint32_t options) {
  if (resize_class < 0 || resize_class > 2 || kind < 0 || kind > 2) return imaging::kEInvalidArg;
  const int half = ConvertsColour(pair) ? 9 : 0;
  const ScaleEngine engine = ScaleEngines[half + kind * 3 + resize_class];
  if (engine == nullptr) return imaging::kEInvalidArg;
  return engine(pair, options);
}

}  // namespace scalvor
