#include "Modules/Scalvor/region_copy.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>

#include "Modules/Scalvor/kernel_selection.h"
#include "Modules/Scalvor/kernels/blend_kernels.h"
#include "Modules/Scalvor/pixel_formats.h"
#include "Modules/Scalvor/work_memory.h"

namespace scalvor {

const ColorMatrixQ14* ColourMatrixFor(std::int32_t in_space, std::int32_t out_space) {
  if (in_space == imaging::kColorSpaceBt601 && out_space == imaging::kColorSpaceBt709) {
    return &Bt601ToBt709MatrixQ14;
  }
  if (in_space == imaging::kColorSpaceBt709 && out_space == imaging::kColorSpaceBt601) {
    return &Bt709ToBt601MatrixQ14;
  }
  return nullptr;
}

namespace {

// The conversion kernels work on pixel pairs of four bytes (two lumas, one chroma pair); a plane
// of fewer bytes a pixel (the one-byte grey or alpha plane) has no chroma to convert, and the
// kernels would run twice its line.
bool HoldsChromaPairs(imaging::ePixelFormat format) { return BytesPerPixel(format) >= 2; }

}  // namespace

template <class Pair>
bool ConvertsColour(const Pair& pair) {
  return pair.In.eColorSpace != pair.Out.eColorSpace && !IsRgbFormat(pair.In.ePixelFormat) &&
         HoldsChromaPairs(pair.In.ePixelFormat) &&
         ColourMatrixFor(pair.In.eColorSpace, pair.Out.eColorSpace) != nullptr;
}
template bool ConvertsColour(const DSP_BUFFER&);
template bool ConvertsColour(const DSP_SUBPIXEL_BUFFER&);

namespace {

// True when `bytes` from `p` lie inside the record's declared buffer.
template <class Image>
bool RunInsideBuffer(const std::uint8_t* p, std::size_t bytes, const Image& image) {
  const std::uint8_t* begin = image.Buffer.pBuffer;
  if (begin == nullptr) return false;
  const std::uintptr_t offset =
      reinterpret_cast<std::uintptr_t>(p) - reinterpret_cast<std::uintptr_t>(begin);
  const std::uintptr_t size = image.Buffer.ulBytes;
  return p >= begin && offset <= size && bytes <= size - offset;
}

// Bytes a pixel of one plane as the engines step its lines; the frame-rate converter's mip-map
// plane, which has no size of its own in the table, is read a byte a pixel by the exact-ratio path.
std::uint64_t PlanePixelBytes(imaging::ePixelFormat format) {
  if (format == imaging::kPixelFormat263) return 1;
  return BytesPerPixel(format);
}

// The planes of one image as its record declares them: a buffer, strides that hold a line of the
// image's width and fit the engines' signed 32-bit line arithmetic, and ulHeight lines of each
// stride (the secondary plane right behind the primary one) inside the declared bytes.
template <class Image>
bool PlanesInsideBuffer(const Image& image) {
  const imaging::ePixelFormat format = image.ePixelFormat;
  const bool two_plane = IsTwoPlaneFormat(format);
  const PlaneFormats planes = SplitTwoPlaneFormat(format);
  const std::uint64_t width = image.ulWidth;
  const std::uint64_t primary = image.ulPrimaryStrideBytes;
  const std::uint64_t secondary = two_plane ? image.ulSecondaryStrideBytes : 0;
  constexpr std::uint64_t kLineLimit = 0x7FFFFFFF;
  if (primary > kLineLimit || secondary > kLineLimit) return false;
  if (width * PlanePixelBytes(planes.colour) > primary) return false;
  if (two_plane && width * PlanePixelBytes(planes.alpha) > secondary) return false;
  const std::uint64_t bytes = image.ulHeight * (primary + secondary);
  return RunInsideBuffer(image.Buffer.pBuffer, static_cast<std::size_t>(bytes), image);
}

// Sub-pixel coordinates beyond this many pixels would overflow the whole-pixel byte arithmetic of
// the line control (coordinates times up to eight bytes a pixel, plus a width, in 32 bits).
constexpr double kSubPixelReach = 1 << 27;

// Copies or converts the lines of every run; `first` and `count` give the run lines of the
// call's band, `dst_height` the lines of the region in frame lines. Every line reads and writes
// `bytes`. The line clamps keep line starts inside the buffers but not whole runs, so a first
// pass over the same lines refuses a pair whose records disagree before anything is written.
template <class Pair, class Line>
HResult WalkRuns(LCtrl& l, const Pair& pair, std::size_t bytes, std::int32_t first,
                 std::int32_t count, const Line& line, const std::function<void(int)>& setup) {
  const int orientation_in = pair.In.eImageOrientation;
  const int orientation_out = pair.Out.eImageOrientation;
  const std::int32_t run_lines = (l.dst_height + l.line_step - 1) / std::max(l.line_step, 1);
  const std::int32_t end = std::min(run_lines, first + count);
  const auto walk = [&](const auto& each) {
    for (int r = l.field; r < l.field + l.number_of_runs; ++r) {
      setup(r);
      for (std::int32_t k = first; k < end; ++k) {
        std::uint8_t* s = ClampLine(l.src_line_ptr + static_cast<std::int64_t>(k) * l.src_increment,
                                    l.src_clamp, orientation_in);
        std::uint8_t* d = ClampLine(l.dst_line_ptr + static_cast<std::int64_t>(k) * l.dst_increment,
                                    l.dst_clamp, orientation_out);
        if (!each(s, d)) return false;
      }
    }
    return true;
  };
  const bool inside = walk([&](const std::uint8_t* s, const std::uint8_t* d) {
    return RunInsideBuffer(s, bytes, pair.In) && RunInsideBuffer(d, bytes, pair.Out);
  });
  if (!inside) return imaging::kEInvalidArg;
  walk([&](const std::uint8_t* s, std::uint8_t* d) {
    line(s, d);
    return true;
  });
  return imaging::kSOk;
}

}  // namespace

HResult CheckPairRecords(const DSP_BUFFER& pair) {
  for (const imaging::DspImage* image : {&pair.In, &pair.Out}) {
    if (!PlanesInsideBuffer(*image)) return imaging::kEInvalidArg;
    // A region never starts before the image or past its end; the drivers' own region tests
    // subtract the offsets from the image's size.
    const auto& offset = image->Buffer.Region.ptOffset;
    if (offset.x < 0 || offset.y < 0 || static_cast<std::uint32_t>(offset.x) > image->ulWidth ||
        static_cast<std::uint32_t>(offset.y) > image->ulHeight) {
      return imaging::kEInvalidArg;
    }
    // A bottom-up region is turned into memory order against the image's height, which puts a
    // region that reaches past the picture's bottom before the first line in memory.
    if (image->eImageOrientation == imaging::kBottomUp &&
        static_cast<std::uint64_t>(offset.y) + image->Buffer.Region.ulHeight > image->ulHeight) {
      return imaging::kEInvalidArg;
    }
  }
  return imaging::kSOk;
}

bool SubPixelRegionUsable(const imaging::DspSubPixelImage& image) {
  const auto& region = image.Buffer.Region;
  // Written so that NaN fails the test.
  for (const double v : {region.ptOffset.x, region.ptOffset.y, region.ulWidth, region.ulHeight}) {
    if (!(std::fabs(v) <= kSubPixelReach)) return false;
  }
  return true;
}

HResult CheckPairRecords(const DSP_SUBPIXEL_BUFFER& pair) {
  for (const imaging::DspSubPixelImage* image : {&pair.In, &pair.Out}) {
    if (!PlanesInsideBuffer(*image) || !SubPixelRegionUsable(*image)) return imaging::kEInvalidArg;
  }
  return imaging::kSOk;
}

HResult CopyImageLines(DSP_BUFFER& pair) {
  LCtrl l;
  InitLineControl(pair, l);
  if (l.number_of_runs == 0 || l.dst_width <= 0) return imaging::kSOk;
  // A same-size copy never reads past the source region's line.
  if (l.dst_width > l.src_width) return imaging::kEInvalidArg;
  const std::size_t bytes = static_cast<std::size_t>(l.dst_width);
  return WalkRuns(
      l, pair, bytes, l.band_first_line, l.band_lines,
      [&](const std::uint8_t* s, std::uint8_t* d) { std::memmove(d, s, bytes); },
      [&](int r) { SetupLineControlRun(pair, l, r); });
}

HResult ConvertColorSpaceLines(DSP_BUFFER& pair) {
  const ColorMatrixQ14* matrix = ColourMatrixFor(pair.In.eColorSpace, pair.Out.eColorSpace);
  if (matrix == nullptr || !HoldsChromaPairs(pair.In.ePixelFormat)) return CopyImageLines(pair);
  LCtrl l;
  InitLineControl(pair, l);
  WorkBuffer work(static_cast<std::size_t>(std::max({l.src_width, l.dst_width, 0})));
  if (!work) return imaging::kEOutOfMemory;
  if (l.number_of_runs == 0 || l.dst_width <= 0) return imaging::kSOk;
  if (l.dst_width > l.src_width) return imaging::kEInvalidArg;
  const ColorMatrixLineKernel convert =
      ColorMatrixLineTable[KernelTableIndex(pair.In.ePixelFormat)];
  const std::size_t bytes = static_cast<std::size_t>(l.dst_width);
  return WalkRuns(
      l, pair, bytes, l.band_first_line, l.band_lines,
      [&](const std::uint8_t* s, std::uint8_t* d) {
        convert(s, work.data(), l.dst_columns, matrix);
        std::memcpy(d, work.data(), bytes);
      },
      [&](int r) { SetupLineControlRun(pair, l, r); });
}

namespace {

// The sub-pixel runs add their own run offsets.
void SetupSubPixelRun(const DSP_SUBPIXEL_BUFFER& pair, LCtrl& l, int r) {
  SetupSubPixelLineControlRun(pair, l, r);
  l.src_line_ptr +=
      static_cast<std::int64_t>(l.src_field_offset) * l.source_orientation_control_flag * r;
  l.dst_line_ptr +=
      static_cast<std::int64_t>(l.dst_field_offset) * l.destination_orientation_control_flag * r;
}

}  // namespace

HResult CopySubPixelImageLines(DSP_SUBPIXEL_BUFFER& pair) {
  LCtrl l;
  InitSubPixelLineControl(pair, l);
  if (l.number_of_runs == 0 || l.dst_width <= 0) return imaging::kSOk;
  const std::size_t bytes = static_cast<std::size_t>(l.dst_width);
  return WalkRuns(
      l, pair, bytes, 0, l.dst_height,
      [&](const std::uint8_t* s, std::uint8_t* d) { std::memmove(d, s, bytes); },
      [&](int r) { SetupSubPixelRun(pair, l, r); });
}

HResult ConvertColorSpaceSubPixelLines(DSP_SUBPIXEL_BUFFER& pair) {
  const ColorMatrixQ14* matrix = ColourMatrixFor(pair.In.eColorSpace, pair.Out.eColorSpace);
  if (matrix == nullptr || !HoldsChromaPairs(pair.In.ePixelFormat)) {
    return CopySubPixelImageLines(pair);
  }
  LCtrl l;
  InitSubPixelLineControl(pair, l);
  WorkBuffer work(static_cast<std::size_t>(std::max({l.src_width, l.dst_width, 0})));
  if (!work) return imaging::kEOutOfMemory;
  if (l.number_of_runs == 0 || l.dst_width <= 0) return imaging::kSOk;
  const std::uint32_t bpp = BytesPerPixel(pair.In.ePixelFormat);
  const int pixels = bpp == 0 ? 0 : static_cast<int>(l.dst_width / static_cast<std::int32_t>(bpp));
  const ColorMatrixLineKernel convert =
      ColorMatrixLineTable[KernelTableIndex(pair.In.ePixelFormat)];
  const std::size_t bytes = static_cast<std::size_t>(l.dst_width);
  return WalkRuns(
      l, pair, bytes, 0, l.dst_height,
      [&](const std::uint8_t* s, std::uint8_t* d) {
        convert(s, work.data(), pixels, matrix);
        std::memcpy(d, work.data(), bytes);
      },
      [&](int r) { SetupSubPixelRun(pair, l, r); });
}

HResult CopyOrConvertLines(DSP_BUFFER& pair) {
  return ConvertsColour(pair) ? ConvertColorSpaceLines(pair) : CopyImageLines(pair);
}

HResult CopyOrConvertSubPixelLines(DSP_SUBPIXEL_BUFFER& pair) {
  return ConvertsColour(pair) ? ConvertColorSpaceSubPixelLines(pair) : CopySubPixelImageLines(pair);
}

void ApplyVerticalEdgeFades(const DSP_SUBPIXEL_BUFFER& pair, const SubPixelEdgeCounts& counts,
                            const LCtrl& l, std::uint8_t* band_end, std::uint8_t* work_line,
                            std::uint8_t* edge_line, std::uint8_t* out_line, int run) {
  if (l.dst_width <= 0) return;
  const int orientation = pair.Out.eImageOrientation;
  const AlphaClearLineKernel edge = AlphaClearLineTable[KernelTableIndex(pair.In.ePixelFormat)];
  const std::size_t bytes = static_cast<std::size_t>(l.dst_width);
  const auto band = [&](std::int32_t n, std::uint8_t* a, std::int64_t direction) {
    const std::int32_t total = l.line_step * n;
    const std::int32_t step = n == 0 ? 16384 : 16384 / n;
    std::int32_t phase = 0;
    for (std::int32_t k = 0; k < total; k += std::max(l.line_step, 1)) {
      std::memcpy(work_line, a, bytes);
      edge(work_line, edge_line, l.dst_width);
      // The picture weighs `phase`, the edge line the rest: the outermost line is the edge line.
      BlendLinesQ14(work_line, edge_line, out_line, 16384 - phase, phase, l.dst_preface,
                    l.dst_residual, l.dst_width);
      std::memcpy(a, out_line, bytes);
      // A fade may be longer than the run: held inside the destination on both sides.
      a = HoldDestinationLine(l, a + direction * l.dst_increment, orientation);
      phase = (phase + step) & 16383;
    }
  };
  band(counts.bottom_b + counts.bottom_a,
       HoldDestinationLine(l, band_end - l.dst_increment, orientation), -1);
  band(counts.top_b + counts.top_a,
       HoldDestinationLine(
           l,
           l.dst_line_ptr + static_cast<std::int64_t>(l.destination_orientation_control_flag) *
                                l.dst_field_offset * run,
           orientation),
       1);
}

KernelHalves SplitKernelHalves(std::int32_t width, std::int32_t height, std::int32_t value) {
  return {width / 2, width - width / 2 - 1, height - height / 2 - 1, height / 2, value};
}

}  // namespace scalvor
