/*
 * Scales with a FIR or, for sub-pixel pairs, a box filter in front of the resampling. The two
 * public entries check the pair, normalise a private copy and give ScaleIntoDestination a
 * callback, which works out the geometry and picks an engine for the plane it receives. The
 * filtered uniform engines run when each resized direction has a filter; otherwise the plain
 * scaling engines take the call and the filter has no effect. A whole-pixel call that resizes
 * nothing becomes a line copy or a pure filter.
 */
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
  // Null for a direction that is off. ChooseFir succeeds only when each filtered direction has its
  // row.
  const FirCoefficientRecord* horizontal_row = nullptr;
  const FirCoefficientRecord* vertical_row = nullptr;
};

// Strength 100 switches a direction off, so strengths 100 and 40 give a vertical filter alone. The
// look-up runs for filtered directions only, because ValidateFirSettings leaves the taps of an
// unfiltered one unchecked.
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
    // With no resized direction the answer is false, which sends a sub-pixel call of that class to
    // the plain engine.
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
  // Taps and rows are copied even where the flag is false, so a set row does not mean a filtered
  // direction: with both filters chosen and only the width resized, vertical is false while
  // vertical_row is set.
  p.horizontal_row = c.horizontal_row;
  p.vertical_row = c.vertical_row;
  return p;
}

HResult DispatchFilteredScale(const DspScalerParams& params, const DspFirFilterSettings& s,
                              DSP_BUFFER& pair) {
  // The scaling engines get this copy with the computed geometry; the same-size branch passes on
  // the pair as it came in.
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
      return LineCopyResult(CopyOrConvertLines(pair));
    }
    // The pure filter engines do not scale, so the regions must also agree by FilterRegionsMatch,
    // which takes a 10-line frame and a 5-line field as equal in height.
    if (!FilterRegionsMatch(pair)) return imaging::kEInvalidArg;
    const int direction =
        !choice.horizontal ? kFilterVertical : (!choice.vertical ? kFilterHorizontal : kFilterBoth);
    return FirFilterEngines[direction](pair, static_cast<int>(s.ulHorizontalTaps),
                                       static_cast<int>(s.ulVerticalTaps), choice.horizontal_row,
                                       choice.vertical_row);
  }
  if (FiltersEveryResizedDirection(resize_class, choice.horizontal, choice.vertical)) {
    // Kind 2 is refused only on the filtered path. A kind 2 call with an unfiltered resized
    // direction still reaches the plain engine below.
    if (kind == 2) return imaging::kENotImpl;
    const PrefilterSettings pre = FirPrefilter(s, choice, resize_class);
    return UniformScale(kind, resize_class, ConvertsColour(c), c, params.ulOptions, &pre);
  }
  return DispatchScaleEngine(c, kind, resize_class, params.ulOptions);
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
    // The filter kind decides which record type the untyped pointer is read as.
    // SubPixelScaleFiltered lets only 1 and 2 through, so the else branch can take the record as
    // box settings.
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
    // Size 0 switches a direction off. Sizes 3 and 0 run the box when only the width is resized,
    // and fall back to the plain engine when both directions are.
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

// The order of the checks decides the error a caller sees: null settings first, then the buffers,
// then the filter kind. A wrong kind together with a bad buffer reports the buffer's error.
HResult ScaleFiltered(const DspScalerParams& params, const DSP_BUFFER& caller_pair,
                      std::uint32_t mode) {
  // The settings are read by every dispatch: a missing record is refused before any work.
  if (params.pFilterSettings == nullptr) return imaging::kEPointer;
  if (const HResult hr = ValidateScalerBuffers(params, caller_pair); hr != imaging::kSOk) {
    return hr;
  }
  DSP_BUFFER a = caller_pair;
  NormalizeBottomUpRegions(a);
  // The cast reads nothing yet. The record is first read in the dispatch, after the kind has been
  // checked to be 1.
  const auto& settings = *static_cast<const DspFirFilterSettings*>(params.pFilterSettings);
  if (params.ulFilterKind != 1) return imaging::kEInvalidArg;
  return ScaleIntoDestination(a, a, mode, [&](DSP_BUFFER& plane) {
    return DispatchFilteredScale(params, settings, plane);
  });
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
  // The edge counts are taken once, from the normalised pair, and the callback uses the same
  // counts for each plane it is given.
  const SubPixelEdgeCounts counts = ComputeSubPixelEdgeCounts(a, fractions);
  const bool known_kind = params.ulFilterKind == 1 || params.ulFilterKind == 2;
  if (!known_kind) return imaging::kEInvalidArg;
  return ScaleIntoDestination(a, a, mode, [&](DSP_SUBPIXEL_BUFFER& plane) {
    return DispatchSubPixelFiltered(params, counts, plane);
  });
}

}  // namespace scalvor
