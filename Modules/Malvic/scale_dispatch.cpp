/*
 * Turns a caller's block (two images, their regions, and filter or scale settings) into the
 * parameter block of one scaler export, calls that export through Services and returns a result
 * code. The filter and scale functions share one sequence: CheckBlock, then the kernel, tap and
 * settings checks, then a pair builder, and the export last, so a refused argument never reaches
 * the scaler. The blocks point at locals, at step tables owned by the running call or at the
 * caller's own tables, so locals and owned tables must live until the export returns. The two
 * coefficient queries skip the shared checks and only copy words out and answers back. Nothing is
 * remembered between calls.
 */
#include "Modules/Malvic/scale_dispatch.h"

#include <algorithm>
#include <cmath>

namespace malvic {

using MalvicDefinitions::DspTapRecord;
using MalvicDefinitions::MalvicFilterParams;
using MalvicDefinitions::MalvicFilterSettings;
using MalvicDefinitions::MalvicNonUniformSettings;
using MalvicDefinitions::MalvicScaleParams;
using MalvicDefinitions::MalvicScalerAnswer;
using MalvicDefinitions::MalvicScalerQuery;
using MalvicDefinitions::MalvicSubPixelFilterParams;
using MalvicDefinitions::MalvicSubPixelRegion;
using MalvicDefinitions::MalvicSubPixelScaleParams;
using MalvicDefinitions::MalvicSubPixelScalerAnswer;
using MalvicDefinitions::MalvicSubPixelScalerQuery;

// Codes 0 and 2 to 7 have a scaler counterpart. Code 1 and anything from 8 up give nullopt, which
// the callers turn into kEInvalidArg, so a new case here opens that format to all of them at once.
std::optional<imaging::ePixelFormat> ScalerFormatOf(std::uint32_t format) {
  switch (format) {
    case 0:
      return imaging::kBGR32I;
    case 2:
      return imaging::kBGR24I;
    case 3:
      return imaging::kBGR24IA8P;
    case 4:
      return imaging::kUYVY16I;
    case 5:
      return imaging::kUYVY16IA8P;
    case 6:
      return imaging::kYUYV16I;
    case 7:
      return imaging::kYUYV16IA8P;
    default:
      return std::nullopt;
  }
}

namespace {

// Serves the whole-pixel and the sub-pixel side alike, because their common words carry the same
// names. The region stays with the caller: its offsets and sizes are integers in one type and may
// be fractional in the other.
template <class Side>
void FillSideCommon(Side& side, const MalvicImage& image, bool field,
                    imaging::ePixelFormat format) {
  side.Buffer.pBuffer = image.Buffer;
  // The size covers both strides over the full image height, not just the region: strides of 1440
  // and 0 over 486 rows give 699840 bytes. Sum and product are formed in 64 bits and narrowed
  // afterwards.
  side.Buffer.ulBytes =
      static_cast<std::uint32_t>((std::uint64_t{image.Stride} + image.AlphaStride) * image.Height);
  side.Buffer.eBufferType = imaging::kBufferFrame;
  side.ulReserved = 0;
  side.ulWidth = image.Width;
  side.ulHeight = image.Height;
  side.ePixelFormat = format;
  // Interlace follows the region's Field word, not the image, so one image can be described as
  // progressive in one call and as interlaced in the next.
  side.eInterlace = field ? imaging::kInterlacedNeedsFieldSelection : imaging::kProgressive;
  // Only the value 1 selects bottom-up; another value falls to top-down instead of being refused.
  side.eImageOrientation = image.Orientation == 1 ? imaging::kBottomUp : imaging::kTopDown;
  side.eColorSpace =
      image.StandardDefinition != 0 ? imaging::kColorSpaceBt601 : imaging::kColorSpaceBt709;
  side.ulPrimaryStrideBytes = image.Stride;
  side.ulSecondaryStrideBytes = image.AlphaStride;
  side.ulFlags = 0;
}

imaging::DspSubPixelImage DspSubPixelImageFrom(const MalvicImage& image,
                                               const MalvicSubPixelRegion& region,
                                               imaging::ePixelFormat format) {
  imaging::DspSubPixelImage side{};
  FillSideCommon(side, image, region.Field != 0, format);
  side.Buffer.Region.ptOffset.x = region.X;
  side.Buffer.Region.ptOffset.y = region.Y;
  side.Buffer.Region.ulWidth = region.Width;
  side.Buffer.Region.ulHeight = region.Height;
  return side;
}

// The block check shared by slots 19 to 23.
template <class Block>
HResult CheckBlock(const Block& p) {
  // All refusals here answer kEInvalidArg, so a caller cannot tell which test failed. Region sizes
  // are not looked at; NonUniformScale tests them itself.
  if (p.In.Buffer == nullptr || p.Out.Buffer == nullptr) return kEInvalidArg;
  if (p.In.StandardDefinition > 1 || p.In.FullRange > 1 || p.Out.StandardDefinition > 1 ||
      p.Out.FullRange > 1) {
    return kEInvalidArg;
  }
  // Equal formats are a precondition of the pair builders, which translate In.Format alone and use
  // it for both sides. Whether the scaler knows the format is decided later by ScalerFormatOf.
  if (p.In.Format != p.Out.Format) return kEInvalidArg;
  if (p.In.Height == 0 || p.Out.Height == 0 || p.In.Width == 0 || p.Out.Width == 0) {
    return kEInvalidArg;
  }
  // The raw words are compared, so 1 against 2 is refused although both count as interlaced in
  // FillSideCommon. Past this test the pair is either wholly progressive or wholly interlaced.
  if (p.InRegion.Field != p.OutRegion.Field) return kEInvalidArg;
  return kSOk;
}

// The pair flags: dominance bits, and which fields to process when both sides are interlaced.
template <class Block>
std::uint32_t PairFlags(const Block& p) {
  std::uint32_t flags = 0;
  if (p.InField2Dominant != 0) flags |= imaging::DSP_BUFFER_IN_FIELD2_DOMINANCE;
  if (p.OutField2Dominant != 0) flags |= imaging::DSP_BUFFER_OUT_FIELD2_DOMINANCE;
  if (p.DominanceByShiftingUp != 0) flags |= imaging::DSP_BUFFER_DOMINANCE_BY_SHIFTING_UP;
  // Process bits are set only for an interlaced pair. Neither flag means the same as both: A alone
  // gives the FIELDA bit, B alone the FIELDB bit, while 0/0 and 1/1 give the two together, so a
  // caller that leaves the flags at zero still gets both fields.
  if (p.InRegion.Field != 0 && p.OutRegion.Field != 0) {
    const bool a = p.ProcessFieldA != 0;
    const bool b = p.ProcessFieldB != 0;
    if (a && !b) {
      flags |= imaging::DSP_BUFFER_PROCESS_FIELDA;
    } else if (b && !a) {
      flags |= imaging::DSP_BUFFER_PROCESS_FIELDB;
    } else {
      flags |= imaging::DSP_BUFFER_PROCESS_FIELDA | imaging::DSP_BUFFER_PROCESS_FIELDB;
    }
  }
  return flags;
}

template <class Block>
std::optional<imaging::DSP_BUFFER> BuildPair(const Block& p, std::uint32_t band_count,
                                             std::uint32_t band_index) {
  const auto format = ScalerFormatOf(p.In.Format);
  if (!format) return std::nullopt;
  imaging::DSP_BUFFER pair{};
  pair.In = DspImageFrom(p.In, p.InRegion, *format);
  pair.Out = DspImageFrom(p.Out, p.OutRegion, *format);
  // Band count and index travel on without a range test; making sense of them is left to the
  // scaler.
  pair.ulBandCount = band_count;
  pair.ulBandNumber = band_index;
  pair.ulFlags = PairFlags(p);
  return pair;
}

template <class Block>
std::optional<imaging::DSP_SUBPIXEL_BUFFER> BuildSubPixelPair(const Block& p) {
  const auto format = ScalerFormatOf(p.In.Format);
  if (!format) return std::nullopt;
  imaging::DSP_SUBPIXEL_BUFFER pair{};
  pair.In = DspSubPixelImageFrom(p.In, p.InRegion, *format);
  pair.Out = DspSubPixelImageFrom(p.Out, p.OutRegion, *format);
  pair.ulFlags = PairFlags(p);
  return pair;
}

// The scaler reads a seven-word tap record; the caller's five words go into one of those.
scalvor::DspFirFilterSettings TapCopy(const DspTapRecord& taps) {
  // Value-initialised, so the two words with no source in the caller's record go out as 0.
  scalvor::DspFirFilterSettings copy{};
  copy.ulHorizontalTaps = taps.HorizontalTaps;
  copy.ulHorizontalStrength = taps.HorizontalLevel;
  copy.ulReserved1 = taps.Reserved;
  copy.ulVerticalTaps = taps.VerticalTaps;
  copy.ulVerticalStrength = taps.VerticalLevel;
  return copy;
}

// The tap selection: the mode word is UseTaps (up to `max_mode`), both words 0 without a record.
bool TapSelection(std::uint32_t use_taps, const DspTapRecord* taps, std::uint32_t max_mode,
                  std::uint32_t* mode) {
  // The range is tested before the record is looked at, so a UseTaps above the limit is refused
  // even when no record is given. On refusal *mode stays unwritten.
  if (use_taps > max_mode) return false;
  *mode = taps != nullptr ? use_taps : 0;
  return true;
}

// The filter kernel as the scaler reads it: kind 1 the seven words, kind 2 words 1, 2, 3, 4, 6.
struct KernelCopy {
  // Always seven zeroed words, so the ones that kind 2 does not fill are 0 and not stack
  // leftovers.
  std::uint32_t words[7] = {};
};

bool CopyKernel(std::uint32_t kind, const MalvicDefinitions::MalvicFilterKernel* kernel,
                KernelCopy* copy) {
  if ((kind != 1 && kind != 2) || kernel == nullptr) return false;
  if (kind == 1) {
    for (int i = 0; i < 7; ++i) copy->words[i] = kernel->Words[i];
  } else {
    // Kind 2 drops the fifth word and closes the gap: 11, 12, 13, 14, 15, 16, 17 goes out as 11,
    // 12, 13, 14, 16, 0, 0.
    copy->words[0] = kernel->Words[0];
    copy->words[1] = kernel->Words[1];
    copy->words[2] = kernel->Words[2];
    copy->words[3] = kernel->Words[3];
    copy->words[4] = kernel->Words[5];
  }
  return true;
}

}  // namespace

imaging::DspImage DspImageFrom(const MalvicImage& image, const MalvicRegion& region,
                               imaging::ePixelFormat format) {
  imaging::DspImage side{};
  FillSideCommon(side, image, region.Field != 0, format);
  side.Buffer.Region.ptOffset.x = static_cast<std::int32_t>(region.X);
  side.Buffer.Region.ptOffset.y = static_cast<std::int32_t>(region.Y);
  side.Buffer.Region.ulWidth = region.Width;
  side.Buffer.Region.ulHeight = region.Height;
  return side;
}

// A width is the number of destination positions one source entry covers; a step is how far one
// destination position advances in the source, so a width of 2 gives two steps of 0.5. Widths
// {1.5, 1.5} with m = 3: the first entry puts 1/1.5 and leaves a position half covered with 1/3
// gathered, the tail closes it at 1/3 + 0.5/1.5 = 0.667, and the fill writes 1/1.5 as the third
// step. Widths must be above 0, since they are divided by.
void StepTable(const float* widths, std::uint32_t n, float* steps, std::uint32_t m) {
  // acc is the source advance gathered for the destination position now open, and rem is the share
  // of that position still uncovered. An acc of 0 doubles as the mark that no position is open,
  // with rem back at 1.
  float acc = 0.0f;
  float rem = 1.0f;
  float inv = 0.0f;
  std::uint64_t j = 0;
  // Writes stop at m but j counts on, so widths covering more than m positions cannot overrun the
  // buffer, and the code after the loop can still tell how far they reached.
  const auto put = [&](float value) {
    if (j < m) steps[j] = value;
    ++j;
  };
  for (std::uint32_t i = 0; i + 1 < n; ++i) {
    float v = widths[i];
    inv = 1.0f / v;
    if (acc != 0.0f) {
      // The entry is wide enough to close the open position. The closing step uses up rem of it,
      // and the rest of v goes on below as if it were a fresh entry.
      if (rem <= v) {
        put(acc + rem * inv);
        v = v - rem;
        acc = 0.0f;
        rem = 1.0f;
      } else {
        // The entry ends inside the open position, so it adds its full advance, inv * v, which is
        // 1 up to rounding, and the position stays open for the next entry.
        acc = acc + inv * v;
        rem = rem - v;
        continue;
      }
    }
    const float whole = std::trunc(v);
    for (std::uint64_t k = 0; k < static_cast<std::uint64_t>(whole); ++k) put(inv);
    const float f = v - whole;
    if (f != 0.0f) {
      acc = acc + inv * f;
      rem = rem - f;
    }
  }
  // With no entries there is no last width to read, and steps is left unwritten. The last entry is
  // kept out of the loop because the positions still missing up to m are filled from its width.
  if (n == 0) return;
  const float v = widths[n - 1];
  if (acc != 0.0f) {
    put(acc + rem * inv);
  } else {
    const float f = v - std::trunc(v);
    // Both tests on j are needed: j is 0 when the last entry is the only one, and j - 1 can lie at
    // or past m when earlier entries covered more than m positions.
    if (f != 0.0f && j >= 1 && j - 1 < m) {
      steps[j - 1] = 1.0f / (f * v + (1.0f - f) * steps[j - 1]);
    }
  }
  for (; j < m; ++j) steps[j] = 1.0f / v;
}

HResult SubPixelFilter(const Services& services, const MalvicSubPixelFilterParams& p) {
  if (const HResult r = CheckBlock(p); r != kSOk) return r;
  KernelCopy kernel;
  if (!CopyKernel(p.FilterKind, p.Kernel, &kernel)) return kEInvalidArg;
  const auto pair = BuildSubPixelPair(p);
  if (!pair) return kEInvalidArg;
  scalvor::DspSubPixelFilterParams block{};
  block.ulKind = p.FilterKind;
  block.pSettings = kernel.words;
  block.Buffer = *pair;
  block.ulMode = 0;
  // An export answer other than kSOk is folded into kEFail, so kEInvalidArg from a filter function
  // means it was refused here. The scale functions pass the export's answer through instead.
  return services.scalvor.sub_pixel_filter(&block) == kSOk ? kSOk : kEFail;
}

// Follows the same path as SubPixelFilter, with whole-pixel regions and the band words added.
HResult Filter(const Services& services, const MalvicFilterParams& p) {
  if (const HResult r = CheckBlock(p); r != kSOk) return r;
  KernelCopy kernel;
  if (!CopyKernel(p.FilterKind, p.Kernel, &kernel)) return kEInvalidArg;
  const auto pair = BuildPair(p, p.BandCount, p.BandIndex);
  if (!pair) return kEInvalidArg;
  scalvor::DspFilterParams block{};
  block.ulKind = p.FilterKind;
  block.pSettings = kernel.words;
  block.Buffer = *pair;
  block.ulMode = 0;
  return services.scalvor.filter(&block) == kSOk ? kSOk : kEFail;
}

HResult SubPixelScale(const Services& services, const MalvicSubPixelScaleParams& p) {
  if (const HResult r = CheckBlock(p); r != kSOk) return r;
  std::uint32_t tap_mode = 0;
  // Tap mode 2 is accepted here alone; the other two scale functions stop at 1.
  if (!TapSelection(p.UseTaps, p.Taps, 2, &tap_mode)) return kEInvalidArg;
  const MalvicFilterSettings* settings = p.FilterSettings;
  if (settings == nullptr || settings->ScalerMode != 0 || settings->FilterType > 2) {
    return kEInvalidArg;
  }
  const auto pair = BuildSubPixelPair(p);
  if (!pair) return kEInvalidArg;
  scalvor::DspFirFilterSettings taps{};
  if (p.Taps != nullptr) taps = TapCopy(*p.Taps);
  scalvor::DspSubPixelScalerParams block{};
  block.ulFastPath = 0;
  block.ulKind = settings->FilterType;
  block.fWidthFactor = settings->WidthFactor;
  block.fHeightFactor = settings->HeightFactor;
  block.ulOptions = settings->UseFactors != 0 ? 1 : 0;
  block.ulFilterKind = tap_mode;
  block.pFilterSettings = p.Taps != nullptr ? &taps : nullptr;
  block.Buffer = *pair;
  block.EdgeFractions.dEdgeA[0] = p.Phase1;
  block.EdgeFractions.dEdgeA[1] = p.Phase1;
  block.EdgeFractions.dEdgeA[2] = p.Phase2;
  block.EdgeFractions.dEdgeA[3] = p.Phase2;
  // The presence of a record is enough to select the filtered mode here, even with UseTaps 0.
  // Scale also asks for a nonzero UseTaps.
  block.ulMode = p.Taps != nullptr ? scalvor::kScalerModeFiltered : 0;
  return services.scalvor.sub_pixel_scaler(&block);
}

HResult NonUniformScale(const Services& services, const MalvicScaleParams& p) {
  if (const HResult r = CheckBlock(p); r != kSOk) return r;
  std::uint32_t tap_mode = 0;
  if (!TapSelection(p.UseTaps, p.Taps, 1, &tap_mode)) return kEInvalidArg;
  // FilterSettings carries no type tag: this function reads it as a non-uniform record and Scale
  // as a MalvicFilterSettings, so the caller must match the record to the entry point.
  const auto* settings = static_cast<const MalvicNonUniformSettings*>(p.FilterSettings);
  if (settings == nullptr || settings->ScalerMode != 0 || settings->FilterType > 2) {
    return kEInvalidArg;
  }
  if (settings->WidthTable == nullptr || settings->HeightTable == nullptr) return kEInvalidArg;
  // A table of source widths needs sizes and positive widths before it becomes steps.
  if (p.InRegion.Width == 0 || p.InRegion.Height == 0 || p.OutRegion.Width == 0 ||
      p.OutRegion.Height == 0) {
    return kEInvalidArg;
  }
  const auto positive = [](const float* table, std::uint32_t n) {
    for (std::uint32_t i = 0; i < n; ++i) {
      // Written as !(x > 0) so that a NaN is refused along with zero and negative widths; x <= 0
      // would let it through to the division in StepTable.
      if (!(table[i] > 0.0f)) return false;
    }
    return true;
  };
  // Per-source tables are read over the region's width or height, not the image's. The values of
  // per-output tables are not examined.
  if ((settings->WidthTablePerOutput == 0 && !positive(settings->WidthTable, p.InRegion.Width)) ||
      (settings->HeightTablePerOutput == 0 &&
       !positive(settings->HeightTable, p.InRegion.Height))) {
    return kEInvalidArg;
  }
  // Declared at function level because the scaler block keeps raw pointers into them; inside the
  // branches below they would be destroyed before the export runs.
  OwnedBlock width_steps;
  OwnedBlock height_steps;
  const float* horizontal = settings->WidthTable;
  const float* vertical = settings->HeightTable;
  if (settings->WidthTablePerOutput == 0) {
    width_steps = OwnedBlock(services, std::size_t{p.OutRegion.Width} * sizeof(float),
                             MemoryKind::kBuffer, true);
    if (!width_steps) return kEOutOfMemory;
    StepTable(settings->WidthTable, p.InRegion.Width, reinterpret_cast<float*>(width_steps.data()),
              p.OutRegion.Width);
    horizontal = reinterpret_cast<const float*>(width_steps.data());
  }
  // The scaler ends a frame region of an odd height on a whole field pair by adding a line, and
  // reads a step for it; the tables hold one step a destination line, so such a table is laid out
  // again with a last step of 0 (the added line samples where the one above it does).
  const std::uint32_t lines = p.OutRegion.Height;
  // 5 lines give 6 rows, and 4 stay 4. The 64-bit sum keeps a height of 4294967295 from wrapping
  // to 0 rows.
  const std::uint64_t rows = std::uint64_t{lines} + (lines & 1);
  if (settings->HeightTablePerOutput == 0 || rows != lines) {
    height_steps = OwnedBlock(services, rows * sizeof(float), MemoryKind::kBuffer, true);
    if (!height_steps) return kEOutOfMemory;
    auto* steps = reinterpret_cast<float*>(height_steps.data());
    if (settings->HeightTablePerOutput == 0) {
      // StepTable gets lines, not rows, so its closing fill ends before the added slot.
      StepTable(settings->HeightTable, p.InRegion.Height, steps, lines);
    } else {
      std::copy_n(settings->HeightTable, lines, steps);
    }
    if (rows != lines) steps[lines] = 0.0f;
    vertical = steps;
  }
  // The format is translated only after the tables are ready, so a failed allocation is reported
  // ahead of an unsupported format.
  const auto pair = BuildPair(p, p.BandCount, p.BandIndex);
  if (!pair) return kEInvalidArg;
  scalvor::DspFirFilterSettings taps{};
  if (p.Taps != nullptr) taps = TapCopy(*p.Taps);
  scalvor::DspNonUniformScalerParams block{};
  block.ulFastPath = 0;
  block.ulKind = settings->FilterType;
  block.pHorizontalSteps = horizontal;
  block.pVerticalSteps = vertical;
  block.ulOptions = 0;
  block.ulFilterKind = tap_mode;
  block.pFilterSettings = p.Taps != nullptr ? &taps : nullptr;
  block.Buffer = *pair;
  block.ulMode = p.Taps != nullptr ? scalvor::kScalerModeFiltered : 0;
  return services.scalvor.non_uniform_scaler(&block);
}

HResult Scale(const Services& services, const MalvicScaleParams& p) {
  if (const HResult r = CheckBlock(p); r != kSOk) return r;
  std::uint32_t tap_mode = 0;
  if (!TapSelection(p.UseTaps, p.Taps, 1, &tap_mode)) return kEInvalidArg;
  const auto* settings = static_cast<const MalvicFilterSettings*>(p.FilterSettings);
  // ScalerMode up to 2 is accepted and goes out as ulFastPath, while the other two scale functions
  // demand 0.
  if (settings == nullptr || settings->ScalerMode > 2 || settings->FilterType > 2) {
    return kEInvalidArg;
  }
  const auto pair = BuildPair(p, p.BandCount, p.BandIndex);
  if (!pair) return kEInvalidArg;
  scalvor::DspFirFilterSettings taps{};
  if (p.Taps != nullptr) taps = TapCopy(*p.Taps);
  scalvor::DspScalerParams block{};
  block.ulFastPath = settings->ScalerMode;
  block.ulKind = settings->FilterType;
  block.fWidthFactor = settings->WidthFactor;
  block.fHeightFactor = settings->HeightFactor;
  block.ulOptions = settings->UseFactors != 0 ? 1 : 0;
  block.ulFilterKind = tap_mode;
  block.pFilterSettings = p.Taps != nullptr ? &taps : nullptr;
  block.Buffer = *pair;
  block.ulMode = (p.Taps != nullptr && p.UseTaps != 0) ? scalvor::kScalerModeFiltered : 0;
  return services.scalvor.scaler(&block);
}

HResult SubPixelScalerCoefficients(const Services& services, const MalvicSubPixelScalerQuery& q,
                                   MalvicSubPixelScalerAnswer* answer) {
  if (answer == nullptr) return kEInvalidArg;
  scalvor::DspSubPixelScalerHelperParams query{};
  query.ulInAspectX = q.SrcAspectX;
  query.ulInAspectY = q.SrcAspectY;
  query.ulInWidth = q.SrcWidth;
  query.ulInHeight = q.SrcHeight;
  query.dInRegionWidth = q.SrcRegionWidth;
  query.dInRegionHeight = q.SrcRegionHeight;
  query.ulOutAspectX = q.DstAspectX;
  query.ulOutAspectY = q.DstAspectY;
  query.ulOutWidth = q.DstWidth;
  query.ulOutHeight = q.DstHeight;
  query.dOutRegionWidth = q.DstRegionWidth;
  query.dOutRegionHeight = q.DstRegionHeight;
  // The flags are independent bits, so Fit and Crop together give 3; the choice between them is
  // not made here.
  query.ulFlags = (q.Fit != 0 ? 1u : 0u) | (q.Crop != 0 ? 2u : 0u);
  scalvor::DspSubPixelScalerHelperResult result{};
  const HResult r = services.scalvor.sub_pixel_scaler_helper(&query, &result);
  // A failing helper returns before the answer is touched, so the caller's earlier values survive.
  if (r != kSOk) return r;
  answer->Width = result.dWidth;
  answer->Height = result.dHeight;
  answer->ScaleX = result.fScaleX;
  answer->ScaleY = result.fScaleY;
  return kSOk;
}

// Integer counterpart of SubPixelScalerCoefficients: region sizes and the resulting width and
// height are whole numbers, the scales stay floats.
HResult ScalerCoefficients(const Services& services, const MalvicScalerQuery& q,
                           MalvicScalerAnswer* answer) {
  if (answer == nullptr) return kEInvalidArg;
  scalvor::DspScalerHelperParams query{};
  query.ulInAspectX = q.SrcAspectX;
  query.ulInAspectY = q.SrcAspectY;
  query.ulInWidth = q.SrcWidth;
  query.ulInHeight = q.SrcHeight;
  query.ulInRegionWidth = q.SrcRegionWidth;
  query.ulInRegionHeight = q.SrcRegionHeight;
  query.ulOutAspectX = q.DstAspectX;
  query.ulOutAspectY = q.DstAspectY;
  query.ulOutWidth = q.DstWidth;
  query.ulOutHeight = q.DstHeight;
  query.ulOutRegionWidth = q.DstRegionWidth;
  query.ulOutRegionHeight = q.DstRegionHeight;
  query.ulFlags = (q.Fit != 0 ? 1u : 0u) | (q.Crop != 0 ? 2u : 0u);
  scalvor::DspScalerHelperResult result{};
  const HResult r = services.scalvor.scaler_helper(&query, &result);
  if (r != kSOk) return r;
  answer->Width = result.ulWidth;
  answer->Height = result.ulHeight;
  answer->ScaleX = result.fScaleX;
  answer->ScaleY = result.fScaleY;
  return kSOk;
}

}  // namespace malvic
