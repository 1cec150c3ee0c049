/*
 * Turns a caller's scaling request into engine runs, once for integer regions and once for
 * sub-pixel regions, and answers size queries without touching pixels. ScaleFrame and
 * SubPixelScaleFrame work on a copy of the caller's pair, settle its output region and resize
 * class, and hand ScaleIntoDestination a callback that picks the engine for each plane. Their
 * order differs: the integer path normalizes bottom-up regions first and validates after the
 * geometry, while the sub-pixel path validates the caller's regions first and normalizes last. The
 * helper geometry shares one fitting routine between integer and sub-pixel callers, and its
 * validators must have passed before it runs, because the sizes and aspects become divisors.
 */
#include "Modules/Scalvor/scaler_driver.h"

#include <algorithm>
#include <cmath>

#include "Modules/Scalvor/exact_ratio.h"
#include "Modules/Scalvor/hd_width.h"
#include "Modules/Scalvor/pixel_formats.h"
#include "Modules/Scalvor/region_copy.h"
#include "Modules/Scalvor/subpixel_engines.h"
#include "Modules/Scalvor/uniform_engines.h"
#include "Modules/Scalvor/work_memory.h"

namespace scalvor {
namespace {

using imaging::DSP_BUFFER_PROCESS_FIELDA;
using imaging::DSP_BUFFER_PROCESS_FIELDB;

// A region size from a factor: floor(x + 0.5) held to 0 .. limit (negative, huge or NaN factors
// give sizes inside the image instead of wrapping).
std::uint32_t SizeFromFactor(long double value, std::uint32_t limit) {
  const long double rounded = std::floor(value + 0.5L);
  // The negated test also catches NaN, for which every comparison is false. Both limits are tested
  // before the cast, since converting an out-of-range floating value to an integer is undefined. A
  // value of 7.5 gives floor(8.0) = 8.
  if (!(rounded > 0)) return 0;
  if (rounded >= static_cast<long double>(limit)) return limit;
  return static_cast<std::uint32_t>(rounded);
}

}  // namespace

bool IsScalerFormat(imaging::ePixelFormat format, bool subpixel) {
  switch (static_cast<std::uint32_t>(format)) {
    case 0:
    case 1:
    case 5:
    case 21:
    case 22:
    case 23:
    case 24:
    case 25:
    case 28:
    case 30:
    case 31:
    case 129:
    case 261:
    case 262:
      return true;
    case 263:
      return !subpixel;
    default:
      return false;
  }
}

// Field bits must be present exactly when either side has interlace value 0. Value 0 with no bit
// set is refused, and so is a field bit on a pair where neither side is 0. One bit is enough, and
// other flags are ignored.
bool FieldSelectionValid(std::int32_t interlace_in, std::int32_t interlace_out,
                         std::uint32_t flags) {
  const bool selected = (flags & (DSP_BUFFER_PROCESS_FIELDA | DSP_BUFFER_PROCESS_FIELDB)) != 0;
  const bool needs_selection = interlace_in == 0 || interlace_out == 0;
  return selected == needs_selection;
}

HResult ComputeScalerOutputGeometry(const DspScalerParams& params, DSP_BUFFER& pair, int& kind,
                                    int& resize_class) {
  if (params.ulKind > 2) return imaging::kEInvalidArg;
  kind = static_cast<int>(params.ulKind);
  const float f = static_cast<float>(BufferTypeHeightFactor(pair));
  auto& in = pair.In.Buffer.Region;
  auto& out = pair.Out.Buffer.Region;
  // The unsigned subtraction relies on the offset lying inside the image, which CheckPairRecords
  // demands. An offset past the edge would wrap to a huge allowance and let any width through.
  if (in.ulWidth > pair.In.ulWidth - static_cast<std::uint32_t>(in.ptOffset.x) ||
      in.ulHeight > pair.In.ulHeight - static_cast<std::uint32_t>(in.ptOffset.y)) {
    return imaging::kEInvalidArg;
  }
  // The room right of and below the output offset limits both ways of sizing, with different
  // outcomes. With a 100-pixel image and offset 20, `max_w` is 80: a factor that yields 90 is cut
  // to 80, while a caller's explicit 90 is refused.
  const std::uint32_t max_w = pair.Out.ulWidth - static_cast<std::uint32_t>(out.ptOffset.x);
  const std::uint32_t max_h = pair.Out.ulHeight - static_cast<std::uint32_t>(out.ptOffset.y);
  const bool from_factors = (params.ulOptions & 1) != 0;
  if (from_factors) {
    out.ulWidth = SizeFromFactor(static_cast<long double>(params.fWidthFactor) * in.ulWidth, max_w);
    out.ulHeight =
        SizeFromFactor(static_cast<long double>(in.ulHeight) * f * params.fHeightFactor, max_h);
  } else if (out.ulWidth > max_w || out.ulHeight > max_h) {
    return imaging::kEInvalidArg;
  }
  const bool width_changes = out.ulWidth != in.ulWidth;
  // Heights are compared after applying the buffer types' factor, so a pair whose line counts
  // differ only by that factor does not count as resized.
  const bool height_changes = static_cast<double>(in.ulHeight) * f != out.ulHeight;
  // Class 0 scales the width only, 1 the height only, 2 both, and -1 neither. The last sends
  // ScalePlane to the line copy instead of an engine.
  resize_class = width_changes ? (height_changes ? 2 : 0) : (height_changes ? 1 : -1);
  // A frame gets whole field pairs, as long as the extra line lies inside the image: the factors
  // may already have filled the destination to its last line.
  if (from_factors && pair.Out.Buffer.eBufferType == 2 && out.ulHeight % 2 == 1 &&
      out.ulHeight < max_h) {
    // With 241 lines computed, the region becomes 242 if `max_h` is at least 242 and stays at 241
    // if `max_h` is 241.
    out.ulHeight += 1;
  }
  return imaging::kSOk;
}

bool WidthsFitFormat(const DSP_BUFFER& pair) {
  // OR-ing the four widths sets the lowest bit if any one is odd, so 720, 360, 1280 and 641 fail
  // together. Testing the input format is enough because ScalerPairAccepted, which runs first in
  // ValidateScalerBuffers, has already required equal formats.
  return IsRgbFormat(pair.In.ePixelFormat) || ((pair.In.ulWidth | pair.In.Buffer.Region.ulWidth |
                                                pair.Out.ulWidth | pair.Out.Buffer.Region.ulWidth) &
                                               1) == 0;
}

HResult ValidateScalerBuffers(const DspScalerParams& params, const DSP_BUFFER& pair) {
  if (!ScalerPairAccepted(params.ulKind, pair, false) || !WidthsFitFormat(pair)) {
    return imaging::kEInvalidArg;
  }
  if (!FieldSelectionValid(pair.In.eInterlace, pair.Out.eInterlace, pair.ulFlags)) {
    return imaging::kEInvalidArg;
  }
  return imaging::kSOk;
}

namespace {

// One plane: the same-size copy, or the engine of the kind and class.
HResult ScalePlane(DSP_BUFFER& pair, int kind, int resize_class, std::uint32_t options) {
  if (resize_class == kResizeNone) {
    // A same-size pair may still change colour space, which CopyOrConvertLines decides.
    // LineCopyResult passes a refusal on as E_INVALIDARG and turns other failures into E_FAIL.
    return LineCopyResult(CopyOrConvertLines(pair));
  }
  return DispatchScaleEngine(pair, kind, resize_class, options);
}

}  // namespace

// Runs the geometry first because it may replace the output size, and the fast-path checks, the
// validation and the engines all need the final one. A width derived from a factor is therefore
// also tested for evenness. The caller's own records are never changed.
HResult ScaleFrame(const DspScalerParams& params, const DSP_BUFFER& caller_pair,
                   std::uint32_t mode) {
  DSP_BUFFER pair = caller_pair;
  NormalizeBottomUpRegions(pair);
  int kind = 0;
  int resize_class = 0;
  if (const HResult hr = ComputeScalerOutputGeometry(params, pair, kind, resize_class);
      hr != imaging::kSOk) {
    return hr;
  }
  // A fast path is a request, not a demand: if its check fails, the frame goes on to the general
  // path without an error. ValidateScalerBuffers is not run for a frame that a fast path takes.
  if (params.ulFastPath == 1 && CheckExactRatioPath(params, pair) == imaging::kSOk) {
    return ScaleExactRatio(params, pair);
  }
  if (params.ulFastPath == 2 && CheckHdWidthPath(params, pair) == imaging::kSOk) {
    return ScaleHdWidth(params, pair);
  }
  if (const HResult hr = ValidateScalerBuffers(params, pair); hr != imaging::kSOk) return hr;

  // The same pair can serve as geometry and dispatch because ScaleIntoDestination copies the
  // dispatch pair before it replaces the geometry's input with the scratch image. The callback
  // runs twice for a two-plane format, with the same kind and class.
  return ScaleIntoDestination(pair, pair, mode, [&](DSP_BUFFER& plane) {
    return ScalePlane(plane, kind, resize_class, params.ulOptions);
  });
}

// ---- sub-pixel --------------------------------------------------------------------------------

void ClipSubPixelRegions(DSP_SUBPIXEL_BUFFER& pair) {
  // One direction: the destination's offset, size and image size, the source's offset and size.
  const auto clip = [](double& x, double& w, double image, double& source_x, double& source_w,
                       bool horizontal) {
    if (x > 0) {
      if (x >= image) return false;
      if (x + w > image) {
        // The source shrinks in the same ratio as the destination, which keeps the scale. With x =
        // 80, w = 40 and an image of 100, the width becomes 20 and a source width of 20 becomes
        // 10.
        const double new_w = image - x;
        source_w = source_w * new_w / w;
        w = new_w;
      }
      return true;
    }
    // `g` is the region's far end. From here x is zero or negative, so a positive `g` also means a
    // positive `w`, and the divisions below cannot be by zero.
    const double g = w + x;
    if (g <= 0) return !horizontal;
    if (g < image) {
      // The part before the image is cut from the source's start. With x = -10, w = 40 and a
      // source width of 20, `g` is 30: the source keeps 15 and its offset moves by 5.
      const double new_source_w = source_w * g / w;
      source_x += source_w - new_source_w;
      source_w = new_source_w;
      w = g;
      x = 0;
    } else {
      // The region covers the whole image, so both ends are cut. With x = -20, w = 200, an image
      // of 100 and a source width of 50, the source offset moves by 5 and its width becomes 25.
      // The offset step must be taken from the width before it is reduced.
      const double grow = source_w * (-x) / w;
      source_w = source_w * image / w;
      source_x += grow;
      w = image;
      x = 0;
    }
    return true;
  };
  // The region members are packed doubles: work on copies.
  auto& out = pair.Out.Buffer.Region;
  auto& in = pair.In.Buffer.Region;
  double out_x = out.ptOffset.x, out_w = out.ulWidth, in_x = in.ptOffset.x, in_w = in.ulWidth;
  const bool go_on = clip(out_x, out_w, pair.Out.ulWidth, in_x, in_w, true);
  out.ptOffset.x = out_x, out.ulWidth = out_w, in.ptOffset.x = in_x, in.ulWidth = in_w;
  // A destination wholly left or right of the image leaves both regions as they were, and the
  // vertical clip is skipped.
  if (!go_on) return;
  double out_y = out.ptOffset.y, out_h = out.ulHeight, in_y = in.ptOffset.y, in_h = in.ulHeight;
  clip(out_y, out_h, pair.Out.ulHeight, in_y, in_h, false);
  out.ptOffset.y = out_y, out.ulHeight = out_h, in.ptOffset.y = in_y, in.ulHeight = in_h;
}

HResult ComputeSubPixelOutputGeometry(const DspSubPixelScalerParams& params,
                                      DSP_SUBPIXEL_BUFFER& pair, int& kind, int& resize_class) {
  if (params.ulKind > 2) return imaging::kEInvalidArg;
  kind = static_cast<int>(params.ulKind);
  const float f = BufferTypeHeightFactor(pair);
  auto& in = pair.In.Buffer.Region;
  auto& out = pair.Out.Buffer.Region;
  const bool from_factors = (params.ulOptions & 1) != 0;
  if (from_factors) {
    // The half is added but nothing is truncated, so sizes stay fractional: ten columns at factor
    // 0.5 give 5.5, not 5 or 6.
    out.ulWidth = static_cast<double>(static_cast<float>(in.ulWidth) * params.fWidthFactor) + 0.5;
    out.ulHeight =
        static_cast<double>(static_cast<float>(in.ulHeight) * f * params.fHeightFactor) + 0.5;
  }
  // Clipping must follow the factor sizes and precede the tests below, since the usability check
  // and the resize class both judge the clipped regions.
  ClipSubPixelRegions(pair);
  // Factors can make an output size that no line control can place (NaN, infinite, huge).
  if (!SubPixelRegionUsable(pair.In) || !SubPixelRegionUsable(pair.Out)) {
    return imaging::kEInvalidArg;
  }
  const bool width_changes = in.ulWidth != out.ulWidth;
  const bool height_changes = static_cast<double>(f) * in.ulHeight != out.ulHeight;
  // Unlike the integer path there is no -1: equal sizes give class 0, so the result is always a
  // valid index for the engine table.
  resize_class = height_changes ? (width_changes ? 2 : 1) : 0;
  // A frame gets whole field pairs, as long as the extra line lies inside the image.
  if (from_factors && pair.Out.Buffer.eBufferType == 2 &&
      (static_cast<std::int64_t>(std::trunc(out.ulHeight)) & 1) != 0 &&
      out.ptOffset.y + out.ulHeight + 1.0 <= pair.Out.ulHeight) {
    out.ulHeight += 1.0;
  }
  return imaging::kSOk;
}

HResult ValidateSubPixelScalerBuffers(const DspSubPixelScalerParams& params,
                                      const DSP_SUBPIXEL_BUFFER& pair,
                                      const SubPixelEdgeFractions& fractions) {
  // This runs on the caller's regions before clipping. The source must lie wholly inside its
  // image, but a destination may start outside or reach past its edge, because ClipSubPixelRegions
  // trims it later.
  if (!ScalerPairAccepted(params.ulKind, pair, true)) return imaging::kEInvalidArg;
  const auto& in = pair.In.Buffer.Region;
  const auto& out = pair.Out.Buffer.Region;
  // Written so that NaN fails every test.
  if (!(in.ptOffset.x >= 0) || !(in.ptOffset.y >= 0) || !(in.ulWidth >= 0) || !(in.ulHeight >= 0) ||
      !(in.ptOffset.x + in.ulWidth <= pair.In.ulWidth) ||
      !(in.ptOffset.y + in.ulHeight <= pair.In.ulHeight) || !(out.ulWidth >= 0) ||
      !(out.ulHeight >= 0)) {
    return imaging::kEInvalidArg;
  }
  if (!FieldSelectionValid(pair.In.eInterlace, pair.Out.eInterlace, pair.ulFlags)) {
    return imaging::kEInvalidArg;
  }
  for (int i = 0; i < 4; ++i) {
    const double a = fractions.dEdgeA[i];
    const double b = fractions.dEdgeB[i];
    if (!(a >= 0 && a <= 1 && b >= 0 && b <= 1 && a + b <= 1)) return imaging::kEInvalidArg;
  }
  const auto sum = [&](int i) { return fractions.dEdgeA[i] + fractions.dEdgeB[i]; };
  // Opposite edges may not overlap: 0 and 1 are top and bottom, 2 and 3 left and right. A top sum
  // of 0.6 and a bottom sum of 0.5 pass the loop singly but are refused together. Plain
  // comparisons suffice, as the loop has already turned NaN away.
  if (sum(0) + sum(1) > 1 || sum(2) + sum(3) > 1) return imaging::kEInvalidArg;
  return imaging::kSOk;
}

// Turns edge fractions into whole lines and columns of the output region, so it must run after the
// geometry has fixed that region. Each count is rounded on its own: 0.25 of 10 lines gives
// trunc(3.0) = 3, and two such fractions give 6 lines, not 5.
SubPixelEdgeCounts ComputeSubPixelEdgeCounts(const DSP_SUBPIXEL_BUFFER& pair,
                                             const SubPixelEdgeFractions& fractions) {
  const double height = pair.Out.Buffer.Region.ulHeight;
  const double width = pair.Out.Buffer.Region.ulWidth;
  const auto count = [](double fraction, double size) {
    return static_cast<std::int32_t>(std::trunc(fraction * size + 0.5));
  };
  SubPixelEdgeCounts c;
  c.top_b = count(fractions.dEdgeB[0], height);
  c.top_a = count(fractions.dEdgeA[0], height);
  c.bottom_b = count(fractions.dEdgeB[1], height);
  c.bottom_a = count(fractions.dEdgeA[1], height);
  c.left_b = count(fractions.dEdgeB[2], width);
  c.left_a = count(fractions.dEdgeA[2], width);
  c.right_b = count(fractions.dEdgeB[3], width);
  c.right_a = count(fractions.dEdgeA[3], width);
  return c;
}

HResult DispatchSubPixelScaleEngine(int kind, int resize_class, const SubPixelEdgeCounts& counts,
                                    DSP_SUBPIXEL_BUFFER& pair) {
  // The ranges are tested before the table is indexed, as a wrong kind or class would read outside
  // it or pick another kind's engine.
  if (resize_class < 0 || resize_class > 2 || kind < 0 || kind > 2) return imaging::kEInvalidArg;
  const int half = ConvertsColour(pair) ? 9 : 0;
  // The table holds nine plain engines followed by nine converting ones, ordered by kind and then
  // class. Converting with kind 1 and class 2 gives 9 + 3 + 2 = 14. A null entry marks a
  // combination without an engine.
  const SubPixelScaleEngine engine = SubPixelScaleEngines[half + kind * 3 + resize_class];
  if (engine == nullptr) return imaging::kEInvalidArg;
  return engine(pair, counts);
}

HResult SubPixelScaleFrame(const DspSubPixelScalerParams& params,
                           const SubPixelEdgeFractions& fractions,
                           const DSP_SUBPIXEL_BUFFER& caller_pair, std::uint32_t mode) {
  if (const HResult hr = ValidateSubPixelScalerBuffers(params, caller_pair, fractions);
      hr != imaging::kSOk) {
    return hr;
  }
  DSP_SUBPIXEL_BUFFER pair = caller_pair;
  int kind = 0;
  int resize_class = 0;
  if (const HResult hr = ComputeSubPixelOutputGeometry(params, pair, kind, resize_class);
      hr != imaging::kSOk) {
    return hr;
  }
  NormalizeBottomUpRegions(pair);
  // The counts are taken once from the final region and reused for each plane, so colour and alpha
  // fade over the same number of lines and columns.
  const SubPixelEdgeCounts counts = ComputeSubPixelEdgeCounts(pair, fractions);
  return ScaleIntoDestination(pair, pair, mode, [&](DSP_SUBPIXEL_BUFFER& plane) {
    return DispatchSubPixelScaleEngine(kind, resize_class, counts, plane);
  });
}

// ---- geometry helpers -------------------------------------------------------------------------

HResult ValidateScalerHelperParams(const DspScalerHelperParams& p) {
  if (p.ulInAspectX == 0 || p.ulInAspectY == 0 || p.ulInWidth == 0 || p.ulInHeight == 0 ||
      p.ulOutAspectX == 0 || p.ulOutAspectY == 0 || p.ulOutWidth == 0 || p.ulOutHeight == 0) {
    return imaging::kEInvalidArg;
  }
  // With bit 2 set the region must be spelled out as the full image. A zero region, which
  // otherwise stands for the whole image, is refused here.
  if ((p.ulFlags & 2) != 0 &&
      (p.ulInRegionWidth != p.ulInWidth || p.ulInRegionHeight != p.ulInHeight)) {
    return imaging::kEInvalidArg;
  }
  return imaging::kSOk;
}

namespace {

// The size has two meanings: with flag 2 it is the part of the source to use, otherwise the size
// to produce in the destination. The scales are destination over source in both cases.
struct HelperGeometry {
  long double width;
  long double height;
  long double scale_x;
  long double scale_y;
};

// a, b: source region; c, d: destination region; pIn, pOut: pixel aspects.
HelperGeometry HelperFit(long double a, long double b, long double c, long double d,
                         long double p_in, long double p_out, std::uint32_t flags) {
  if ((flags & 2) != 0) {
    // Keeps the full source width and cuts its height to the destination's shape, or else does the
    // reverse. With square pixels, 1600x1200 into 800x450 gives 450 / 0.5 = 900 lines, so 1600x900
    // is used. For 1600x900 into 600x450 the height would be 1200, too much, so the width is cut
    // to 1200.
    const long double t = std::trunc(d * p_in / ((c / a) * p_out));
    if (t <= b) return {a, t, c / a, d / t};
    const long double t2 = std::trunc(c * p_out / ((d / b) * p_in));
    if (t2 <= a) return {t2, b, c / t2, d / b};
    return {a, b, c / a, d / b};
  }
  if ((flags & 1) != 0) {
    // Fills the destination's width and derives the height; `d` plays no part and does not limit
    // it. Square-pixel 1600x1200 at width 800 gives 600 lines. Without either flag the height is
    // filled and the width derived in the same way.
    const long double t = std::trunc(b * p_out * (c / a) / p_in);
    return {c, t, c / a, t / b};
  }
  const long double t = std::trunc(a * p_in * (d / b) / p_out);
  return {t, d, t / a, d / b};
}

long double PixelAspect(std::uint32_t aspect_x, std::uint32_t height, std::uint32_t width,
                        std::uint32_t aspect_y) {
  // The denominator is a 32-bit product, as the geometry has always formed it.
  const std::uint32_t denominator = width * aspect_y;
  // The picture's aspect divided by its width-to-height ratio gives the shape of one pixel: 4:3 on
  // 640x480 is 1920 / 1920 = 1, and 16:9 on 720x576 is 9216 / 6480, about 1.42.
  return (static_cast<long double>(aspect_x) * height) / static_cast<long double>(denominator);
}

std::uint32_t WholeSize(long double v) {
  // NaN and negative sizes become 0 and oversized ones the largest 32-bit value, because casting
  // them directly would be undefined. Fractions are dropped.
  if (!(v > 0)) return 0;
  if (v >= 4294967295.0L) return 0xFFFFFFFFu;
  return static_cast<std::uint32_t>(v);
}

}  // namespace

DspScalerHelperResult ComputeScalerHelperGeometry(const DspScalerHelperParams& p) {
  const long double a = p.ulInRegionWidth != 0 ? p.ulInRegionWidth : p.ulInWidth;
  const long double b = p.ulInRegionHeight != 0 ? p.ulInRegionHeight : p.ulInHeight;
  const long double c = p.ulOutRegionWidth != 0 ? p.ulOutRegionWidth : p.ulOutWidth;
  const long double d = p.ulOutRegionHeight != 0 ? p.ulOutRegionHeight : p.ulOutHeight;
  // The pixel aspects come from the full image sizes even when a region is given, because a region
  // does not change the shape of a pixel.
  const HelperGeometry g = HelperFit(
      a, b, c, d, PixelAspect(p.ulInAspectX, p.ulInHeight, p.ulInWidth, p.ulInAspectY),
      PixelAspect(p.ulOutAspectX, p.ulOutHeight, p.ulOutWidth, p.ulOutAspectY), p.ulFlags);
  return {WholeSize(g.width), WholeSize(g.height), static_cast<float>(g.scale_x),
          static_cast<float>(g.scale_y)};
}

HResult ValidateSubPixelScalerHelperParams(const DspSubPixelScalerHelperParams& p) {
  if (p.ulInAspectX == 0 || p.ulInAspectY == 0 || p.ulInWidth == 0 || p.ulInHeight == 0 ||
      p.ulOutAspectX == 0 || p.ulOutAspectY == 0 || p.ulOutWidth == 0 || p.ulOutHeight == 0) {
    return imaging::kEInvalidArg;
  }
  if ((p.ulFlags & 2) != 0 &&
      (p.dInRegionWidth != p.ulInWidth || p.dInRegionHeight != p.ulInHeight)) {
    return imaging::kEInvalidArg;
  }
  return imaging::kSOk;
}

DspSubPixelScalerHelperResult ComputeSubPixelScalerHelperGeometry(
    const DspSubPixelScalerHelperParams& p) {
  const auto size = [](double region, std::uint32_t image) -> long double {
    // A fractional region counts as every pixel it touches, so 719.2 becomes 720, and zero selects
    // the whole image. HelperFit thus works on whole sizes, and the returned doubles hold whole
    // numbers.
    return region != 0.0 ? std::ceil(static_cast<long double>(region)) : image;
  };
  const HelperGeometry g = HelperFit(
      size(p.dInRegionWidth, p.ulInWidth), size(p.dInRegionHeight, p.ulInHeight),
      size(p.dOutRegionWidth, p.ulOutWidth), size(p.dOutRegionHeight, p.ulOutHeight),
      PixelAspect(p.ulInAspectX, p.ulInHeight, p.ulInWidth, p.ulInAspectY),
      PixelAspect(p.ulOutAspectX, p.ulOutHeight, p.ulOutWidth, p.ulOutAspectY), p.ulFlags);
  return {static_cast<double>(g.width), static_cast<double>(g.height),
          static_cast<float>(g.scale_x), static_cast<float>(g.scale_y)};
}

}  // namespace scalvor
