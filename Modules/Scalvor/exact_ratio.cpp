#include "Modules/Scalvor/exact_ratio.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

#include "Modules/Scalvor/kernels/exact_ratio_kernels.h"
#include "Modules/Scalvor/pixel_formats.h"

namespace scalvor {
namespace {

using imaging::DSP_BUFFER_PROCESS_FIELDA;
using imaging::DSP_BUFFER_PROCESS_FIELDB;

// How one row of a primary format is laid out: bytes per pixel, or a 4:2:2 layout whose luma of
// each 4-byte group sits at the given offsets (chroma at the other two).
struct RowFormat {
  int bytes_per_pixel;  // 1, 3, 4; 2 for 4:2:2
  bool chroma_422;
  int luma0;  // offset of the first luma in a group
  int luma1;
};

RowFormat RowFormatOf(ePixelFormat format) {
  switch (static_cast<std::uint32_t>(format)) {
    case 0:
      return {4, false, 0, 0};
    case 1:
      return {3, false, 0, 0};
    case 21:
      return {2, true, 1, 3};
    case 25:
      return {2, true, 0, 2};
    default:
      return {1, false, 0, 0};  // 261, 263
  }
}

// One destination row of an enlargement by n from one source row of `pixels` pixels.
void EnlargeRow(const RowFormat& f, const std::uint8_t* src, std::uint8_t* dst, int pixels, int n) {
  if (!f.chroma_422) {
    const int b = f.bytes_per_pixel;
    if (b == 4) {
      for (int p = 0; p < pixels; ++p) {
        std::uint32_t v;
        std::memcpy(&v, src + 4 * p, 4);
        for (int k = 0; k < n; ++k) std::memcpy(dst + 4 * (n * p + k), &v, 4);
      }
    } else {
      for (int p = 0; p < pixels; ++p) {
        for (int k = 0; k < n; ++k) std::memcpy(dst + b * (n * p + k), src + b * p, b);
      }
    }
    return;
  }
  // Every destination group takes the chroma of the source group whose luma it repeats.
  for (int g = 0; g < pixels / 2; ++g) {
    const std::uint8_t* s = src + 4 * g;
    for (int half = 0; half < 2; ++half) {
      const std::uint8_t luma = s[half == 0 ? f.luma0 : f.luma1];
      for (int k = 0; k < n / 2; ++k) {
        std::uint8_t* d = dst + 4 * (n * g + half * (n / 2) + k);
        std::memcpy(d, s, 4);
        d[f.luma0] = luma;
        d[f.luma1] = luma;
      }
    }
  }
}

// One destination row of a nearest reduction by b: pixel j from source pixel b j.
void DecimateRow(const RowFormat& f, const std::uint8_t* src, std::uint8_t* dst, int pixels, int b,
                 std::ptrdiff_t ahead) {
  if (!f.chroma_422) {
    const int bytes = f.bytes_per_pixel;
    for (int j = 0; j < pixels; ++j) std::memcpy(dst + bytes * j, src + bytes * b * j, bytes);
    return;
  }
  if (b == 2) {
    Decimate422Row(src, dst, pixels, f.luma0 == 0, ahead);
    return;
  }
  // Group g: the chroma of source group b g, the lumas 2 b g and 2 b g + b.
  for (int g = 0; g < pixels / 2; ++g) {
    const std::uint8_t* s = src + 4 * b * g;
    std::uint8_t* d = dst + 4 * g;
    std::memcpy(d, s, 4);
    const int second = 2 * b * g + b;  // a luma index
    d[f.luma1] = src[4 * (second / 2) + (second % 2 == 0 ? f.luma0 : f.luma1)];
  }
}

// One destination row of the linear halving from two source rows.
void HalveRow(const RowFormat& f, const std::uint8_t* s0, const std::uint8_t* s1, std::uint8_t* dst,
              int pixels, std::ptrdiff_t ahead) {
  if (f.chroma_422) {
    Halve422Row(s0, s1, dst, pixels, f.luma0 == 0, ahead);
  } else {
    HalvePlaneRow(s0, s1, dst, pixels, ahead);
  }
}

enum class Operation { kEnlarge2, kEnlarge4, kReduce2, kReduce4, kHalveLinear };

// Where the rows of one plane lie, and which of them this band produces.
struct Plan {
  const std::uint8_t* source;  // first source line of the processed field (or frame)
  std::int64_t source_pitch;   // bytes between consecutive source lines of that field
  std::uint8_t* destination;   // first destination line
  std::int64_t destination_stride;
  bool destination_one_field;  // write every second destination line
  bool interleave_fields;      // both fields of an interlaced destination: each within itself
  int source_rows;
  int destination_rows;
};

HResult RunOperation(Operation op, const DSP_BUFFER& pair, const Plan& plan) {
  const RowFormat f = RowFormatOf(pair.In.ePixelFormat);
  const int in_pixels = static_cast<int>(pair.In.Buffer.Region.ulWidth);
  const int out_pixels = static_cast<int>(pair.Out.Buffer.Region.ulWidth);
  const std::uint32_t count = std::max<std::uint32_t>(pair.ulBandCount, 1);
  const std::uint32_t number = std::clamp<std::uint32_t>(pair.ulBandNumber, 1, count);
  const auto band = [&](int rows, int& first, int& end) {
    first = static_cast<int>(static_cast<std::int64_t>(rows) * (number - 1) / count);
    end = static_cast<int>(static_cast<std::int64_t>(rows) * number / count);
  };
  const auto destination_line = [&](int line) {
    return plan.destination +
           static_cast<std::int64_t>(plan.destination_one_field ? 2 * line : line) *
               plan.destination_stride;
  };
  const auto source_line = [&](int line) {
    return plan.source + static_cast<std::int64_t>(line) * plan.source_pitch;
  };
  if (op == Operation::kEnlarge2 || op == Operation::kEnlarge4) {
    const int n = op == Operation::kEnlarge2 ? 2 : 4;
    int first = 0;
    int end = 0;
    band(plan.source_rows, first, end);
    for (int i = first; i < end; ++i) {
      for (int k = 0; k < n; ++k) {
        const int line = plan.interleave_fields ? 2 * (n * (i / 2) + k) + i % 2 : n * i + k;
        if (line >= plan.destination_rows) continue;
        EnlargeRow(f, source_line(i), destination_line(line), in_pixels, n);
      }
    }
    return imaging::kSOk;
  }
  const int b = op == Operation::kReduce4 ? 4 : 2;
  // Destination rows whose source rows lie inside the region.
  const int rows = std::min(plan.destination_rows, op == Operation::kHalveLinear
                                                       ? plan.source_rows / 2
                                                       : (plan.source_rows + b - 1) / b);
  int first = 0;
  int end = 0;
  band(rows, first, end);
  // Each destination row reads source rows b apart: the next ones lie that far on.
  const std::ptrdiff_t ahead = static_cast<std::ptrdiff_t>(b * plan.source_pitch);
  for (int k = first; k < end; ++k) {
    if (op == Operation::kHalveLinear) {
      HalveRow(f, source_line(2 * k), source_line(2 * k + 1), destination_line(k), out_pixels,
               ahead);
    } else {
      DecimateRow(f, source_line(b * k), destination_line(k), out_pixels, b, ahead);
    }
  }
  return imaging::kSOk;
}

Plan PlanExactRatioLines(const DSP_BUFFER& pair) {
  const auto& in = pair.In;
  const auto& out = pair.Out;
  const std::uint32_t a = pair.ulFlags & DSP_BUFFER_PROCESS_FIELDA;
  const std::uint32_t b = pair.ulFlags & DSP_BUFFER_PROCESS_FIELDB;
  const bool one_field = (a != 0) != (b != 0);
  const std::int64_t r = in.ulPrimaryStrideBytes;
  const std::int64_t v = out.ulPrimaryStrideBytes;
  // Bytes per pixel of the plane's own format: a stride with padding does not change it.
  const std::int64_t f = RowFormatOf(in.ePixelFormat).bytes_per_pixel;
  Plan plan{};
  int m =
      static_cast<int>(in.Buffer.Region.ulHeight != 0 ? in.Buffer.Region.ulHeight : in.ulHeight);
  int o =
      static_cast<int>(out.Buffer.Region.ulHeight != 0 ? out.Buffer.Region.ulHeight : out.ulHeight);
  const std::uint8_t* source =
      in.Buffer.pBuffer + in.Buffer.Region.ptOffset.y * r + in.Buffer.Region.ptOffset.x * f;
  std::uint8_t* destination =
      out.Buffer.pBuffer + out.Buffer.Region.ptOffset.y * v + out.Buffer.Region.ptOffset.x * f;
  plan.source_pitch = r;
  if (in.eInterlace == 0 && one_field) {
    // One field is processed within itself: its lines are two frame lines apart.
    m /= 2;
    plan.source_pitch = 2 * r;
    if (b != 0) source += r;
  }
  if (out.eInterlace == 0 && one_field) {
    o /= 2;
    plan.destination_one_field = true;
    if (b != 0) destination += v;
  }
  plan.interleave_fields = out.eInterlace == 0 && !one_field;
  plan.source = source;
  plan.destination = destination;
  plan.destination_stride = v;
  plan.source_rows = m;
  plan.destination_rows = o;
  return plan;
}

HResult DispatchExactRatio(const DSP_BUFFER& pair, std::uint32_t kind, int ratio_code) {
  if (kind > 1) return imaging::kEFail;
  Operation op;
  switch (ratio_code) {
    case 64:
      if (kind == 1) return imaging::kENotImpl;
      op = Operation::kEnlarge4;
      break;
    case 32:
      if (kind == 1) return imaging::kENotImpl;
      op = Operation::kEnlarge2;
      break;
    case 8:
      op = kind == 1 ? Operation::kHalveLinear : Operation::kReduce2;
      break;
    case 4:
      if (kind == 1) return imaging::kENotImpl;
      op = Operation::kReduce4;
      break;
    default:
      return imaging::kEInvalidArg;
  }
  const std::uint32_t format = pair.In.ePixelFormat;
  const bool rgb = format == 0 || format == 1;
  const bool supported = rgb || format == 21 || format == 25 || format == 261 || format == 263;
  if (!supported) return imaging::kEInvalidArg;
  if (format == 263 && (op == Operation::kEnlarge4 || op == Operation::kReduce4)) {
    return imaging::kEInvalidArg;
  }
  if (op == Operation::kHalveLinear && rgb) return imaging::kENotImpl;
  return RunOperation(op, pair, PlanExactRatioLines(pair));
}

}  // namespace

HResult CheckExactRatioPath(const DspScalerParams&, const DSP_BUFFER& pair) {
  const ePixelFormat format = pair.In.ePixelFormat;
  if (!IsFastPathPair(pair)) return imaging::kEInvalidArg;
  const std::uint64_t w = pair.In.Buffer.Region.ulWidth;
  const std::uint64_t big_w = pair.Out.Buffer.Region.ulWidth;
  if (w == 0 || big_w == 0) return imaging::kEInvalidArg;
  if (big_w != 2 * w && big_w != 4 * w && w != 2 * big_w && w != 4 * big_w) {
    return imaging::kEInvalidArg;
  }
  const std::uint32_t group_in = PixelGroupSize(format);
  const std::uint32_t group_out = PixelGroupSize(pair.Out.ePixelFormat);
  if (group_in == 0 || group_out == 0 || w % group_in != 0 || big_w % group_out != 0) {
    return imaging::kEInvalidArg;
  }
  return imaging::kSOk;
}

HResult ScaleExactRatio(const DspScalerParams& params, const DSP_BUFFER& caller_pair) {
  DSP_BUFFER pair = caller_pair;
  const double w = pair.In.Buffer.Region.ulWidth;
  const double big_w = pair.Out.Buffer.Region.ulWidth;
  const double ratio_w = big_w / w;
  const double ratio_h =
      static_cast<double>(pair.Out.Buffer.Region.ulHeight) /
      (static_cast<double>(pair.In.Buffer.Region.ulHeight) * BufferTypeHeightFactor(pair));
  if (!(std::fabs(ratio_w - ratio_h) <= 0.1)) return imaging::kEInvalidArg;
  const ePixelFormat format = pair.In.ePixelFormat;
  const bool two_plane = IsTwoPlaneFormat(format);
  const PlaneFormats planes = SplitTwoPlaneFormat(format);
  if (two_plane) {
    pair.In.ePixelFormat = planes.colour;
    pair.Out.ePixelFormat = planes.colour;
  }
  const int code = static_cast<int>(ratio_w * 16);
  if (const HResult hr = DispatchExactRatio(pair, params.ulKind, code); hr != imaging::kSOk) {
    return hr;
  }
  if (two_plane) {
    MoveToSecondaryPlane(pair, planes.alpha);
    return DispatchExactRatio(pair, params.ulKind, code);
  }
  return imaging::kSOk;
}

}  // namespace scalvor
