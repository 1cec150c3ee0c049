#include "Modules/Scalvor/filtered_scaling.h"

#include <cmath>
#include <type_traits>

#include "Modules/Scalvor/filters.h"
#include "Modules/Scalvor/pixel_formats.h"
#include "Modules/Scalvor/prefilter.h"
#include "Modules/Scalvor/region_copy.h"
#include "Modules/Scalvor/scaler_driver.h"
#include "Modules/Scalvor/subpixel_engines.h"
#include "Modules/Scalvor/uniform_engines.h"
#include "Modules/Scalvor/work_memory.h"

namespace scalvor {
namespace {

// The FIR settings as the filtered engines take them: a direction is filtered when its strength
// is not 100 and it is resized.
struct FirChoice {
  bool horizontal = false;
  bool vertical = false;
  const FirCoefficientRecord* horizontal_row = nullptr;
  const FirCoefficientRecord* vertical_row = nullptr;
};

HResult ChooseFir(const DspFirFilterSettings& s, FirChoice& choice) {
  if (const HResult hr = ValidateFirSettings(s); hr != imaging::kSOk) return hr;
  choice.horizontal = s.ulHorizontalStrength != 100;
  choice.vertical = s.ulVerticalStrength != 100;
  if (choice.horizontal) {
    choice.horizontal_row = LookUpFirCoefficients(s.ulHorizontalTaps, s.ulHorizontalStrength);
  }
  if (choice.vertical) {
    choice.vertical_row = LookUpFirCoefficients(s.ulVerticalTaps, s.ulVerticalStrength);
  }
  if ((choice.horizontal && choice.horizontal_row == nullptr) ||
      (choice.vertical && choice.vertical_row == nullptr)) {
    return imaging::kEFail;
  }
  return imaging::kSOk;
}

// True when every resized direction has a filter.
bool FiltersEveryResizedDirection(int resize_class, bool horizontal, bool vertical) {
  switch (resize_class) {
    case kResizeWidth:
      return horizontal;
    case kResizeHeight:
      return vertical;
    case kResizeBoth:
      return horizontal && vertical;
    default:
      return false;
  }
}

PrefilterSettings FirPrefilter(const DspFirFilterSettings& s, const FirChoice& c,
                               int resize_class) {
  PrefilterSettings p;
  p.kind = PrefilterSettings::Kind::kFir;
  // A filter in a direction that is not resized is not applied.
  p.horizontal = c.horizontal && resize_class != kResizeHeight;
  p.vertical = c.vertical && resize_class != kResizeWidth;
  p.horizontal_taps = static_cast<int>(s.ulHorizontalTaps);
  p.vertical_taps = static_cast<int>(s.ulVerticalTaps);
  p.horizontal_row = c.horizontal_row;
  p.vertical_row = c.vertical_row;
  return p;
}

HResult DispatchFilteredScale(const DspScalerParams& params, const DspFirFilterSettings& s,
                              DSP_BUFFER& pair) {
  DSP_BUFFER c = pair;
  int kind = 0;
  int resize_class = 0;
  if (const HResult hr = ComputeScalerOutputGeometry(params, c, kind, resize_class);
      hr != imaging::kSOk) {
    return hr;
  }
  FirChoice choice;
  if (const HResult hr = ChooseFir(s, choice); hr != imaging::kSOk) return hr;
  if (resize_class == kResizeNone) {
    if (!choice.horizontal && !choice.vertical) {
      return CopyOrConvertLines(pair) == imaging::kSOk ? imaging::kSOk : imaging::kEFail;
    }
    const bool in_frame = pair.In.Buffer.eBufferType == 2;
    const bool out_frame = pair.Out.Buffer.eBufferType == 2;
    const double r = in_frame && !out_frame ? 2.0 : (out_frame && !in_frame ? 0.5 : 1.0);
    if (pair.In.Buffer.Region.ulWidth != pair.Out.Buffer.Region.ulWidth ||
        static_cast<double>(pair.In.Buffer.Region.ulHeight) !=
            r * static_cast<double>(pair.Out.Buffer.Region.ulHeight)) {
      return imaging::kEInvalidArg;
    }
    const int direction =
        !choice.horizontal ? kFilterVertical : (!choice.vertical ? kFilterHorizontal : kFilterBoth);
    return FirFilterEngines[direction](pair, static_cast<int>(s.ulHorizontalTaps),
                                       static_cast<int>(s.ulVerticalTaps), choice.horizontal_row,
                                       choice.vertical_row);
  }
  if (FiltersEveryResizedDirection(resize_class, choice.horizontal, choice.vertical)) {
    if (kind == 2) return imaging::kENotImpl;
    const PrefilterSettings pre = FirPrefilter(s, choice, resize_class);
    return UniformScale(kind, resize_class, ConvertsColour(c), c, params.ulOptions, &pre);
  }
  return DispatchScaleEngine(c, kind, resize_class, params.ulOptions);
}

template <class Pair>
HResult CopyScratchInto(Pair& a, const Pair& b) {
  a.In = b.Out;
  HResult hr;
  if constexpr (std::is_same_v<Pair, DSP_BUFFER>) {
    hr = CopyImageLines(a);
  } else {
    hr = CopySubPixelImageLines(a);
  }
  return hr == imaging::kSOk ? imaging::kSOk : imaging::kEFail;
}

// ---- sub-pixel --------------------------------------------------------------------------------

HResult DispatchSubPixelFiltered(const DspSubPixelScalerParams& params,
                                 const SubPixelEdgeCounts& counts, DSP_SUBPIXEL_BUFFER& pair) {
  DSP_SUBPIXEL_BUFFER c = pair;
  int kind = 0;
  int resize_class = 0;
  if (const HResult hr = ComputeSubPixelOutputGeometry(params, c, kind, resize_class);
      hr != imaging::kSOk) {
    return hr;
  }
  PrefilterSettings pre;
  if (params.ulFilterKind == 1) {
    const auto& s = *static_cast<const DspFirFilterSettings*>(params.pFilterSettings);
    FirChoice choice;
    if (const HResult hr = ChooseFir(s, choice); hr != imaging::kSOk) return hr;
    if (!FiltersEveryResizedDirection(resize_class, choice.horizontal, choice.vertical)) {
      return DispatchSubPixelScaleEngine(kind, resize_class, counts, c);
    }
    pre = FirPrefilter(s, choice, resize_class);
  } else {
    const auto& s = *static_cast<const DspBoxFilterSettings*>(params.pFilterSettings);
    if (const HResult hr = ValidateBoxSettings(s); hr != imaging::kSOk) return hr;
    const bool horizontal = s.ulHorizontalSize != 0;
    const bool vertical = s.ulVerticalSize != 0;
    if (!FiltersEveryResizedDirection(resize_class, horizontal, vertical)) {
      return DispatchSubPixelScaleEngine(kind, resize_class, counts, c);
    }
    // Box column and row sums over the run's lines in front of the resampling.
    pre.kind = PrefilterSettings::Kind::kBox;
    pre.horizontal = horizontal && resize_class != kResizeHeight;
    pre.vertical = vertical && resize_class != kResizeWidth;
    pre.horizontal_taps = static_cast<int>(s.ulHorizontalSize);
    pre.vertical_taps = static_cast<int>(s.ulVerticalSize);
  }
  if (kind == 2) return imaging::kENotImpl;
  return SubPixelScale(kind, resize_class, ConvertsColour(c), c, counts, &pre);
}

}  // namespace

HResult ScaleFiltered(const DspScalerParams& params, const DSP_BUFFER& caller_pair,
                      std::uint32_t mode) {
  // The settings are read by every dispatch: a missing record is refused before any work.
  if (params.pFilterSettings == nullptr) return imaging::kEPointer;
  if (const HResult hr = ValidateScalerBuffers(params, caller_pair); hr != imaging::kSOk) {
    return hr;
  }
  DSP_BUFFER a = caller_pair;
  NormalizeBottomUpRegions(a);
  const auto& settings = *static_cast<const DspFirFilterSettings*>(params.pFilterSettings);
  const ePixelFormat format = a.Out.ePixelFormat;
  const bool two_plane = IsTwoPlaneFormat(format);
  if ((mode & kScalerModeTwoPass) != 0 && !two_plane && format != imaging::kBGR24I) {
    const std::uint32_t row_a = AlignedLineBytes(a.Out.Buffer.Region.ulWidth, format, 16);
    const std::uint32_t row_b = a.Out.ulSecondaryStrideBytes != 0 ? row_a : 0;
    const std::uint64_t size =
        static_cast<std::uint64_t>(row_a + row_b) * a.Out.Buffer.Region.ulHeight;
    if (size > 0xFFFFFFFFu) return imaging::kEOutOfMemory;
    WorkBuffer scratch(size);
    if (!scratch) return imaging::kEOutOfMemory;
    DSP_BUFFER b = a;
    b.Out.Buffer.pBuffer = scratch.data();
    b.Out.Buffer.ulBytes = static_cast<std::uint32_t>(size);
    b.Out.Buffer.Region.ptOffset = {0, 0};
    b.Out.ulWidth = a.Out.Buffer.Region.ulWidth;
    b.Out.ulHeight = a.Out.Buffer.Region.ulHeight;
    b.Out.ulPrimaryStrideBytes = row_a;
    b.Out.ulSecondaryStrideBytes = row_b;
    if (params.ulFilterKind != 1) return imaging::kEInvalidArg;
    if (const HResult hr = DispatchFilteredScale(params, settings, b); hr != imaging::kSOk) {
      return hr;
    }
    return CopyScratchInto(a, b);
  }
  if (params.ulFilterKind != 1) return imaging::kEInvalidArg;
  if (two_plane) {
    const PlaneFormats planes = SplitTwoPlaneFormat(format);
    DSP_BUFFER plane = a;
    MoveToPrimaryPlane(plane, planes.colour);
    if (const HResult hr = DispatchFilteredScale(params, settings, plane); hr != imaging::kSOk) {
      return hr;
    }
    plane = a;
    MoveToSecondaryPlane(plane, planes.alpha);
    return DispatchFilteredScale(params, settings, plane);
  }
  return DispatchFilteredScale(params, settings, a);
}

HResult SubPixelScaleFiltered(const DspSubPixelScalerParams& params,
                              const SubPixelEdgeFractions& fractions,
                              const DSP_SUBPIXEL_BUFFER& caller_pair, std::uint32_t mode) {
  if (params.pFilterSettings == nullptr) return imaging::kEPointer;
  if (const HResult hr = ValidateSubPixelScalerBuffers(params, caller_pair, fractions);
      hr != imaging::kSOk) {
    return hr;
  }
  DSP_SUBPIXEL_BUFFER a = caller_pair;
  NormalizeBottomUpRegions(a);
  const SubPixelEdgeCounts counts = ComputeSubPixelEdgeCounts(a, fractions);
  const bool known_kind = params.ulFilterKind == 1 || params.ulFilterKind == 2;
  const ePixelFormat format = a.Out.ePixelFormat;
  const bool two_plane = IsTwoPlaneFormat(format);
  if ((mode & kScalerModeTwoPass) != 0 && !two_plane && format != imaging::kBGR24I) {
    // The scratch holds one column and line more than the region rounded up; the source image
    // is not grown, so no read leaves the caller's In image.
    const double columns = std::ceil(a.Out.Buffer.Region.ulWidth) + 1;
    const double lines = std::ceil(a.Out.Buffer.Region.ulHeight) + 1;
    if (!(columns < 1e6) || !(lines < 1e6)) return imaging::kEInvalidArg;
    const std::uint32_t row_a = AlignedLineBytes(static_cast<std::uint32_t>(columns), format, 16);
    const std::uint32_t row_b = a.Out.ulSecondaryStrideBytes != 0 ? row_a : 0;
    const std::uint64_t size =
        static_cast<std::uint64_t>(row_a + row_b) * static_cast<std::uint64_t>(lines);
    if (size > 0xFFFFFFFFu) return imaging::kEOutOfMemory;
    WorkBuffer scratch(size);
    if (!scratch) return imaging::kEOutOfMemory;
    DSP_SUBPIXEL_BUFFER b = a;
    b.Out.Buffer.pBuffer = scratch.data();
    b.Out.Buffer.ulBytes = static_cast<std::uint32_t>(size);
    b.Out.Buffer.Region.ptOffset = {0.0, 0.0};
    b.Out.ulWidth = static_cast<std::uint32_t>(columns);
    b.Out.ulHeight = static_cast<std::uint32_t>(lines);
    b.Out.ulPrimaryStrideBytes = row_a;
    b.Out.ulSecondaryStrideBytes = row_b;
    if (!known_kind) return imaging::kEInvalidArg;
    if (const HResult hr = DispatchSubPixelFiltered(params, counts, b); hr != imaging::kSOk) {
      return hr;
    }
    return CopyScratchInto(a, b);
  }
  if (!known_kind) return imaging::kEInvalidArg;
  if (two_plane) {
    const PlaneFormats planes = SplitTwoPlaneFormat(format);
    DSP_SUBPIXEL_BUFFER plane = a;
    MoveToPrimaryPlane(plane, planes.colour);
    if (const HResult hr = DispatchSubPixelFiltered(params, counts, plane); hr != imaging::kSOk) {
      return hr;
    }
    plane = a;
    MoveToSecondaryPlane(plane, planes.alpha);
    return DispatchSubPixelFiltered(params, counts, plane);
  }
  return DispatchSubPixelFiltered(params, counts, a);
}

}  // namespace scalvor
