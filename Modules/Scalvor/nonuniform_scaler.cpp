/*
 * Resamples an image region by a caller-given step for each output column and line, so the stretch
 * can vary across the picture. Both frame-level entries go through RunNonUniform, which
 * normalises, classifies and validates a copy of the pair, then hands ScaleIntoDestination a
 * callback for a plane. The callback classifies its plane anew and picks the engine, with or
 * without a FIR prefilter. NonUniformScale turns the steps into Q14 tables: a horizontal stage
 * consumes the column table, and a running sum of the line table selects source lines.
 * Classification must precede validation, since it sets the resize class and may grow the output
 * height.
 */
#include "Modules/Scalvor/nonuniform_scaler.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Modules/Scalvor/engine_lines.h"
#include "Modules/Scalvor/filters.h"
#include "Modules/Scalvor/kernel_selection.h"
#include "Modules/Scalvor/kernels/resample_kernels.h"
#include "Modules/Scalvor/line_control.h"
#include "Modules/Scalvor/pixel_formats.h"
#include "Modules/Scalvor/prefilter.h"
#include "Modules/Scalvor/region_copy.h"
#include "Modules/Scalvor/scaler_driver.h"
#include "Modules/Scalvor/work_memory.h"

namespace scalvor {
namespace {

// The comparisons are negated so that NaN, which fails every comparison, takes the first branch
// and gives INT32_MIN. Values beyond either end are clamped before the cast, because converting an
// out-of-range double to an integer is undefined.
std::int32_t TruncateToInt(long double v) {
  const double d = static_cast<double>(v);
  if (!(d > -2147483648.0)) return INT32_MIN;
  if (!(d < 2147483647.0)) return INT32_MAX;
  return static_cast<std::int32_t>(std::trunc(d));
}

// True when no step is negative (nor NaN): negative steps would place positions before the line.
bool StepsUsable(const float* steps, std::uint32_t count) {
  for (std::uint32_t i = 0; i < count; ++i) {
    // Zero passes and holds the same source position. Positive infinity passes too; the finite
    // check in StepSumMatches stops it.
    if (!(steps[i] >= 0.0f)) return false;
  }
  return true;
}

struct StepTables {
  WorkBuffer horizontal;
  WorkBuffer vertical;
};

}  // namespace

bool StepSumMatches(std::uint32_t count, std::uint32_t size, const float* steps) {
  long double sum = 0;
  for (std::uint32_t i = 0; i < count; ++i) sum += steps[i];
  if (!std::isfinite(static_cast<double>(sum))) return false;
  const long double truncated = std::trunc(sum);
  // Keeps the conversion to int64 defined, as that type ends near 9.22e18.
  if (truncated >= 9.2e18L || truncated <= -9.2e18L) return false;
  const auto s = static_cast<std::uint32_t>(static_cast<std::int64_t>(truncated));
  // Compared as doubles, so size - 2 goes below zero for a size of 0 or 1 instead of wrapping. For
  // size 1920, a sum of 1921.5 truncates to 1921 and passes, while 1922 fails.
  return static_cast<double>(size) - 2 <= s && s < static_cast<double>(size) + 2;
}

// May raise the output height in pair, so callers that still need the region as given pass a copy.
// Kind 2 is accepted here and turned down in DispatchNonUniformEngine.
HResult ClassifyNonUniformScale(const DspNonUniformScalerParams& params, DSP_BUFFER& pair,
                                int& kind, int& resize_class) {
  if (params.ulKind > 2) return imaging::kEInvalidArg;
  kind = static_cast<int>(params.ulKind);
  for (const imaging::DspImage* image : {&pair.In, &pair.Out}) {
    const auto& r = image->Buffer.Region;
    if (r.ulWidth > image->ulWidth - static_cast<std::uint32_t>(r.ptOffset.x) ||
        r.ulHeight > image->ulHeight - static_cast<std::uint32_t>(r.ptOffset.y)) {
      return imaging::kEInvalidArg;
    }
  }
  const bool width_changes = pair.In.Buffer.Region.ulWidth != pair.Out.Buffer.Region.ulWidth;
  const bool height_changes = static_cast<double>(pair.Out.Buffer.Region.ulHeight) !=
                              BufferTypeHeightFactor(pair) * pair.In.Buffer.Region.ulHeight;
  // 0 resizes columns only, 1 lines only, 2 both or neither. With a height factor of 1, 16x10 to
  // 8x10 is class 0, 16x10 to 16x20 is class 1, and 8x6 to 8x6 is class 2.
  resize_class = width_changes && !height_changes ? 0 : (!width_changes && height_changes ? 1 : 2);
  // Done after the class is settled, so calling this twice on one pair can change the answer: 10
  // lines to 9 counts as a height change, but once 9 has become 10 the heights match.
  if (pair.Out.Buffer.eBufferType == 2 && pair.Out.Buffer.Region.ulHeight % 2 == 1) {
    pair.Out.Buffer.Region.ulHeight += 1;
  }
  return imaging::kSOk;
}

// Expects the pair as ClassifyNonUniformScale left it. The height then includes any added line,
// and the vertical array must hold an entry for that line as well.
HResult ValidateNonUniformScale(const DspNonUniformScalerParams& params, const DSP_BUFFER& pair,
                                int resize_class) {
  if (!ScalerPairAccepted(params.ulKind, pair, true) || !WidthsFitFormat(pair)) {
    return imaging::kEInvalidArg;
  }
  const std::uint32_t out_w = pair.Out.Buffer.Region.ulWidth;
  const std::uint32_t out_h = pair.Out.Buffer.Region.ulHeight;
  const bool need_h = resize_class != 1;
  const bool need_v = resize_class != 0;
  // The null test comes first because both helpers read out_w entries from the array. A direction
  // the class does not resize is not checked, so its pointer may be null.
  if (need_h &&
      (params.pHorizontalSteps == nullptr || !StepsUsable(params.pHorizontalSteps, out_w) ||
       !StepSumMatches(out_w, pair.In.Buffer.Region.ulWidth, params.pHorizontalSteps))) {
    return imaging::kEInvalidArg;
  }
  if (need_v && (params.pVerticalSteps == nullptr || !StepsUsable(params.pVerticalSteps, out_h) ||
                 !StepSumMatches(out_h, pair.In.Buffer.Region.ulHeight, params.pVerticalSteps))) {
    return imaging::kEInvalidArg;
  }
  const bool selected =
      (pair.ulFlags & (imaging::DSP_BUFFER_PROCESS_FIELDA | imaging::DSP_BUFFER_PROCESS_FIELDB)) !=
      0;
  const bool any_needs = pair.In.eInterlace == 0 || pair.Out.eInterlace == 0;
  // The field flags must agree with the interlacing: at least one flag when either side has
  // eInterlace 0, and neither flag otherwise.
  if (selected != any_needs) return imaging::kEInvalidArg;
  return imaging::kSOk;
}

// A null array leaves its table untouched. A horizontal step of 0.5 becomes 8192, half of the
// 16384 that stands for one whole column.
void BuildStepTables(const float* horizontal, const float* vertical, std::int32_t* h_table,
                     std::int32_t* v_table, int lines, int columns, const LCtrl& l) {
  if (horizontal != nullptr) {
    for (int k = 0; k < columns; ++k) {
      h_table[k] = TruncateToInt(static_cast<long double>(horizontal[k]) * 16384);
    }
  }
  if (vertical != nullptr) {
    // A field_frame value of 1 counts as a factor of 2, on the source side multiplying the step
    // and on the destination side dividing it. A step of 0.5 with src_field_frame 0,
    // dst_field_frame 0 and a line increment of 2 gives 0.5 * 16384 * 2 = 16384, one line of the
    // index space.
    const float source = static_cast<float>(l.src_field_frame + 1);
    const float destination = static_cast<float>(l.dst_field_frame + 1);
    for (int i = 0; i < lines; ++i) {
      v_table[i] = TruncateToInt(static_cast<long double>(vertical[i]) * 16384 * source /
                                 destination * l.src_line_increment);
    }
  }
}

// One engine: kind 0 or 1, resize class, conversion, optional pre-filter (the filtered path,
// which resamples columns by nearest for both kinds).
HResult NonUniformScale(int kind, int resize_class, bool convert, DSP_BUFFER& pair,
                        const float* horizontal_steps, const float* vertical_steps,
                        const PrefilterSettings* prefilter) {
  const bool width_changes = resize_class != 1;
  const bool height_changes = resize_class != 0;
  const bool filtered = prefilter != nullptr && prefilter->kind != PrefilterSettings::Kind::kNone;
  // Does not depend on the prefilter: a filtered kind 1 call still blends lines, although its
  // columns are taken by nearest.
  const bool blend = kind == 1 && height_changes;
  const int in_orientation = pair.In.eImageOrientation;
  const int out_orientation = pair.Out.eImageOrientation;
  // The whole region in one call: no bands.
  pair.ulBandCount = pair.ulBandNumber = 1;
  LCtrl l;
  InitLineControl(pair, l);
  const int k = KernelTableIndex(pair.In.ePixelFormat);
  const ColorMatrixQ14* matrix =
      convert ? ColourMatrixFor(pair.In.eColorSpace, pair.Out.eColorSpace) : nullptr;
  // Clamped at zero before widening, since a negative width cast to size_t would ask for an
  // enormous buffer.
  const std::size_t src_bytes = static_cast<std::size_t>(std::max(l.src_width, 0));
  const std::size_t dst_bytes = static_cast<std::size_t>(std::max(l.dst_width, 0));
  const int columns = std::max(l.dst_columns, 0);
  const int lines = std::max(l.dst_height, 0);
  WorkBuffer h_table(width_changes ? 4 * static_cast<std::size_t>(columns) : 0);
  WorkBuffer v_table(height_changes ? 4 * static_cast<std::size_t>(lines) : 0);
  WorkBuffer scratch_src(convert ? src_bytes : 0);
  WorkBuffer scratch_dst(convert ? dst_bytes : 0);
  // The 16 spare bytes make room for the offset that each run passes to upper.At and lower.At.
  WorkBuffer upper(dst_bytes + 16);
  WorkBuffer lower(dst_bytes + 16);
  if (!AllocateAll(h_table, v_table, scratch_src, scratch_dst, upper, lower)) {
    return imaging::kEOutOfMemory;
  }
  PrefilterSettings pre_settings = filtered ? *prefilter : PrefilterSettings{};
  pre_settings.horizontal_within_region = true;
  SourcePrefilter pre(pre_settings, pair.In.ePixelFormat, l.src_width);
  if (!pre.Ready()) return imaging::kEOutOfMemory;
  // An empty region or a pair without runs is a success that writes nothing.
  if (l.number_of_runs == 0 || l.src_width <= 0 || l.dst_width <= 0 || l.src_height <= 0 ||
      lines <= 0) {
    return imaging::kSOk;
  }
  BuildStepTables(width_changes ? horizontal_steps : nullptr,
                  height_changes ? vertical_steps : nullptr, h_table.As<std::int32_t>(),
                  v_table.As<std::int32_t>(), lines, columns, l);

  HorizontalStage stage;
  if (width_changes) {
    const StepArrayResampleKernel resample =
        (kind == 1 && !filtered ? StepArrayResampleLinearTable : StepArrayResampleNearestTable)[k];
    const std::int32_t* steps = h_table.As<std::int32_t>();
    const int sw = l.src_width;
    const int dw = l.dst_width;
    // Captures the table pointer by value, so h_table must outlive the stage; its earlier
    // declaration in the same scope ensures that.
    stage.resample = [=](const std::uint8_t* s, std::uint8_t* d) { resample(s, d, steps, sw, dw); };
  }
  stage.SetLines(l, k, matrix, l.src_columns, l.dst_columns, scratch_src.data(),
                 scratch_dst.data());

  const int pi = l.progressive_interlace;
  // The filtered limit stops 1 << pi lines short of the height: for 10 source lines it is 9 when
  // pi is 0 and 8 when pi is 1. The unfiltered limit is 9 in both cases.
  const std::int32_t last_line = filtered ? l.src_height - (1 << pi) : l.src_height - 1;
  const std::int32_t* v_steps = v_table.As<std::int32_t>();
  for (int r = l.field; r < l.field + l.number_of_runs; ++r) {
    SetupLineControlRun(pair, l, r);
    const std::int64_t line_distance = l.src_increment >> pi;
    // Holds l by reference, so it follows the line pointer that SetupLineControlRun sets for the
    // current run.
    const auto address = [&](int line) -> const std::uint8_t* {
      return HoldSourceLine(l, l.src_line_ptr + line * line_distance, in_orientation);
    };
    const std::int64_t frame_line =
        static_cast<std::int64_t>(l.source_orientation_control_flag) * l.src_stride;
    if (filtered) {
      const IndexedWalk taps =
          HoldIndexedWalk(pair.In, l, l.src_line_ptr, l.src_height, frame_line);
      // Restarted in every run because the line pointers have moved. The maximum matters for a
      // one-line source with pi 1, where last_line is 1 - 2 = -1.
      pre.StartRun(address, RunLineRoom{0, std::max(0, last_line)}, l.src_line_increment, pi,
                   TapBounds::kIndexed, taps.first, frame_line, taps.bound, r, l.src_column_start,
                   l.src_stride);
    }
    const int shift = l.src_preface != 0 ? 16 - l.src_preface : 0;
    // The flag needs both conditions: even when the horizontal stage changes nothing, a
    // prefiltered line differs from the source line at the same address.
    VerticalStage vertical(
        [&](int line, std::uint8_t* target) {
          stage.Run(filtered ? pre.Line(line) : address(line), target);
        },
        address, stage.Identity() && !filtered, l.dst_width, upper.At(shift), lower.At(shift));
    vertical.StartRun();
    // A dominance shift may start the output a line past a one-line region: the line control's
    // clamp holds it to the buffer, as it holds every later line.
    std::uint8_t* out = ClampLine(l.dst_line_ptr, l.dst_clamp, out_orientation);
    std::uint32_t accumulator = 0;
    std::int32_t line = 0;
    // At least 1, or a zero line_step would never end the loop. i indexes the step table and skips
    // entries when line_step exceeds 1, while n counts the lines produced.
    const int step = std::max(l.line_step, 1);
    for (std::int32_t i = 0, n = 0; i < l.dst_height; i += step, ++n) {
      if (!height_changes) {
        // The n-th output line of the run from the n-th source line.
        vertical.Direct(n * l.src_line_increment, out);
      } else {
        if (blend) {
          // Clamped, so at the bottom edge the last line blends with itself.
          const std::int32_t below = std::min(last_line, line + l.src_line_increment);
          vertical.Linear(line, below, static_cast<int>(accumulator & 0x3FFF), out);
        } else {
          vertical.Nearest(line, out);
        }
        accumulator += static_cast<std::uint32_t>(v_steps[i]);
        line = std::min(last_line, static_cast<std::int32_t>(accumulator >> 14) & l.even_odd);
      }
      out = StepLine(out, l.dst_increment, l.dst_clamp, out_orientation);
    }
  }
  // The lines a dominance shift leaves unwritten are repaired as the uniform engines do.
  FillDominanceGapLines(l);
  return imaging::kSOk;
}

namespace {

HResult DispatchNonUniformEngine(int kind, int resize_class, DSP_BUFFER& pair,
                                 const float* horizontal, const float* vertical,
                                 const PrefilterSettings* prefilter) {
  if (resize_class < 0 || resize_class > 2 || kind < 0 || kind > 2) return imaging::kEInvalidArg;
  if (kind == 2) return imaging::kENotImpl;
  return NonUniformScale(kind, resize_class, ConvertsColour(pair), pair, horizontal, vertical,
                         prefilter);
}

// The filtered dispatch of one plane: the FIR engine when every resized direction (both, for
// class 2) has a filter, else the unfiltered engine.
HResult DispatchFilteredNonUniformScale(const DspNonUniformScalerParams& params,
                                        const DSP_BUFFER& pair) {
  if (params.ulFilterKind != 1) return imaging::kEInvalidArg;
  // Classification may grow the height, so it works on a copy and the plane stays as received.
  DSP_BUFFER c = pair;
  int kind = 0;
  int resize_class = 0;
  if (const HResult hr = ClassifyNonUniformScale(params, c, kind, resize_class);
      hr != imaging::kSOk) {
    return hr;
  }
  // The cast relies on two earlier checks: the filter kind is 1, and NonUniformScaleFiltered has
  // refused a null pointer.
  const auto& s = *static_cast<const DspFirFilterSettings*>(params.pFilterSettings);
  if (const HResult hr = ValidateFirSettings(s); hr != imaging::kSOk) return hr;
  // A strength of 100 means no filter in that direction.
  const bool h = s.ulHorizontalStrength != 100;
  const bool v = s.ulVerticalStrength != 100;
  PrefilterSettings pre;
  pre.kind = PrefilterSettings::Kind::kFir;
  pre.horizontal = h && resize_class != 1;
  pre.vertical = v && resize_class != 0;
  pre.horizontal_taps = static_cast<int>(s.ulHorizontalTaps);
  pre.vertical_taps = static_cast<int>(s.ulVerticalTaps);
  if (h) pre.horizontal_row = LookUpFirCoefficients(s.ulHorizontalTaps, s.ulHorizontalStrength);
  if (v) pre.vertical_row = LookUpFirCoefficients(s.ulVerticalTaps, s.ulVerticalStrength);
  if ((h && pre.horizontal_row == nullptr) || (v && pre.vertical_row == nullptr)) {
    return imaging::kEFail;
  }
  // In class 2 a single filter is dropped and the null pointer selects the unfiltered path, where
  // kind 1 interpolates columns linearly again.
  const bool every = resize_class == 0 ? h : (resize_class == 1 ? v : h && v);
  return DispatchNonUniformEngine(kind, resize_class, c, params.pHorizontalSteps,
                                  params.pVerticalSteps, every ? &pre : nullptr);
}

template <class Dispatch>
HResult RunNonUniform(const DspNonUniformScalerParams& params, const DSP_BUFFER& caller_pair,
                      std::uint32_t mode, const Dispatch& dispatch) {
  // Positions before the line, from negative steps, are refused before any work.
  DSP_BUFFER a = caller_pair;
  NormalizeBottomUpRegions(a);
  int kind = 0;
  int resize_class = 0;
  if (const HResult hr = ClassifyNonUniformScale(params, a, kind, resize_class);
      hr != imaging::kSOk) {
    return hr;
  }
  if (const HResult hr = ValidateNonUniformScale(params, a, resize_class); hr != imaging::kSOk) {
    return hr;
  }
  // The engines classify the plane they get again: hand them the region as the caller gave it.
  DSP_BUFFER plain = caller_pair;
  NormalizeBottomUpRegions(plain);
  return ScaleIntoDestination(a, plain, mode, dispatch);
}

}  // namespace

HResult NonUniformScaleFrame(const DspNonUniformScalerParams& params, const DSP_BUFFER& pair,
                             std::uint32_t mode) {
  return RunNonUniform(params, pair, mode, [&](DSP_BUFFER& plane) {
    DSP_BUFFER c = plane;
    int kind = 0;
    int resize_class = 0;
    if (const HResult hr = ClassifyNonUniformScale(params, c, kind, resize_class);
        hr != imaging::kSOk) {
      return hr;
    }
    return DispatchNonUniformEngine(kind, resize_class, c, params.pHorizontalSteps,
                                    params.pVerticalSteps, nullptr);
  });
}

HResult NonUniformScaleFiltered(const DspNonUniformScalerParams& params, const DSP_BUFFER& pair,
                                std::uint32_t mode) {
  // Tested ahead of everything else, so missing settings give kEPointer even if other parameters
  // are wrong too.
  if (params.pFilterSettings == nullptr) return imaging::kEPointer;
  return RunNonUniform(params, pair, mode, [&](DSP_BUFFER& plane) {
    return DispatchFilteredNonUniformScale(params, plane);
  });
}

}  // namespace scalvor
