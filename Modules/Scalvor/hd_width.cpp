#include "Modules/Scalvor/hd_width.h"

#include <algorithm>
#include <vector>

#include "Modules/Scalvor/kernels/fixed_ratio_kernels.h"
#include "Modules/Scalvor/kernels/simd_common.h"
#include "Modules/Scalvor/line_control.h"
#include "Modules/Scalvor/pixel_formats.h"
#include "Modules/Scalvor/work_memory.h"

namespace scalvor {
namespace {

using imaging::DSP_BUFFER_PROCESS_FIELDA;
using imaging::DSP_BUFFER_PROCESS_FIELDB;

enum class WidthSet { kEnlarge4To3, kReduce3To4, kEnlarge3To2, kReduce2To3 };

// Division by three of the sums that occur (below 2^17 / 3): x 43691 >> 17 is exact there.
inline std::uint8_t Third(int x) { return static_cast<std::uint8_t>((x * 43691) >> 17); }

// The sample sequences of a line: byte offset of the first sample and bytes to the next.
struct Sequence {
  int offset;
  int stride;
};

std::vector<Sequence> SequencesOf(ePixelFormat format) {
  switch (static_cast<std::uint32_t>(format)) {
    case 0:
      return {{0, 4}, {1, 4}, {2, 4}, {3, 4}};
    case 1:
      return {{0, 3}, {1, 3}, {2, 3}};
    case 21:
      return {{1, 2}, {0, 4}, {2, 4}};
    case 25:
      return {{0, 2}, {1, 4}, {3, 4}};
    default:
      return {{0, 1}};  // A8P
  }
}

// One line of one of the arithmetic sets on every sample sequence of the layout.
void ConvertSequences(WidthSet set, ePixelFormat format, const std::uint8_t* src, std::uint8_t* dst,
                      int src_bytes, int dst_bytes) {
  for (const Sequence& q : SequencesOf(format)) {
    const int in_count =
        src_bytes > q.offset ? (src_bytes - q.offset + q.stride - 1) / q.stride : 0;
    const int out_count =
        dst_bytes > q.offset ? (dst_bytes - q.offset + q.stride - 1) / q.stride : 0;
    const auto s = [&](int i) { return static_cast<int>(src[q.offset + i * q.stride]); };
    const auto put = [&](int i, int v) {
      if (i < out_count) dst[q.offset + i * q.stride] = static_cast<std::uint8_t>(v);
    };
    switch (set) {
      case WidthSet::kReduce3To4:  // the plane's own weights
        for (int g = 0; g + 3 < in_count; g += 4) {
          const int o = g / 4 * 3;
          put(o, (3 * s(g) + s(g + 1)) >> 2);
          put(o + 1, (s(g + 1) + s(g + 2)) >> 1);
          put(o + 2, (s(g + 2) + 3 * s(g + 3)) >> 2);
        }
        break;
      case WidthSet::kEnlarge4To3:
        for (int g = 0; g + 2 < in_count; g += 3) {
          const int o = g / 3 * 4;
          const int a = s(g), b = s(g + 1), c = s(g + 2);
          put(o, a);
          put(o + 1, Third(a + 2 * b));
          put(o + 2, Third(2 * b + c));
          put(o + 3, c);
        }
        break;
      case WidthSet::kEnlarge3To2:
        for (int g = 0; g + 1 < in_count; g += 2) {
          const int o = g / 2 * 3;
          put(o, s(g));
          put(o + 1, (s(g) + s(g + 1) + 1) >> 1);
          put(o + 2, s(g + 1));
        }
        break;
      case WidthSet::kReduce2To3:
        for (int g = 0; g + 2 < in_count; g += 3) {
          const int o = g / 3 * 2;
          put(o, Third(2 * s(g) + s(g + 1)));
          put(o + 1, Third(s(g + 1) + 2 * s(g + 2)));
        }
        break;
    }
  }
}

#if SCALVOR_HAVE_SSE2
// BGR32I 2/3 reduction in SSE2, the same arithmetic as ConvertSequences: each group of three
// pixels a, b, c gives (2a + b) / 3 and (b + 2c) / 3 per byte, the division as x 43691 >> 17
// (mulhi by 43691, then >> 1). Loads of 16 bytes stay inside src_bytes; returns the groups done.
int Reduce2To3Bgr32Sse2(const std::uint8_t* src, std::uint8_t* dst, int src_bytes, int dst_bytes) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i third = _mm_set1_epi16(static_cast<short>(43691));
  const auto group = [&](const std::uint8_t* p) {
    const __m128i v = simd::LoadAt(p);
    const __m128i ab = _mm_unpacklo_epi8(v, zero);
    const __m128i cd = _mm_unpackhi_epi8(v, zero);
    const __m128i ac = _mm_unpacklo_epi64(ab, cd);
    const __m128i bb = _mm_unpackhi_epi64(ab, ab);
    const __m128i sum = _mm_add_epi16(_mm_add_epi16(ac, ac), bb);
    return _mm_srli_epi16(_mm_mulhi_epu16(sum, third), 1);
  };
  int g = 0;
  for (; 12 * (g + 1) + 16 <= src_bytes && 8 * (g + 2) <= dst_bytes; g += 2) {
    simd::StoreAt(dst + 8 * g, _mm_packus_epi16(group(src + 12 * g), group(src + 12 * g + 12)));
  }
  for (; 12 * g + 16 <= src_bytes && 8 * (g + 1) <= dst_bytes; ++g) {
    const __m128i q = group(src + 12 * g);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(dst + 8 * g), _mm_packus_epi16(q, q));
  }
  return g;
}
#endif

// The converter of a set and a primary format: a line kernel, or the sequence arithmetic.
using LineConverter = void (*)(const std::uint8_t* src, std::uint8_t* dst, int src_bytes,
                               int dst_bytes);

LineConverter KernelConverter(WidthSet set, ePixelFormat format) {
  if (set == WidthSet::kReduce3To4) {
    switch (static_cast<std::uint32_t>(format)) {
      case 0:
        return [](const std::uint8_t* s, std::uint8_t* d, int sb, int) {
          Downscale4To3Bgr32Line(s, d, sb, 0);
        };
      case 1:
        return [](const std::uint8_t* s, std::uint8_t* d, int sb, int) {
          Downscale4To3Bgr24Line(s, d, sb, 0);
        };
      case 21:
        return [](const std::uint8_t* s, std::uint8_t* d, int sb, int) {
          Downscale4To3UyvyLine(s, d, sb, 0);
        };
      case 25:
        return [](const std::uint8_t* s, std::uint8_t* d, int sb, int) {
          Downscale4To3YuyvLine(s, d, sb, 0);
        };
      default:
        return nullptr;
    }
  }
  if (set == WidthSet::kEnlarge4To3) {
    if (format == imaging::kBGR32I) {
      return [](const std::uint8_t* s, std::uint8_t* d, int, int db) {
        Upscale3To4Bgr32Line(s, d, 0, db);
      };
    }
    if (format == imaging::kUYVY16I) {
      return [](const std::uint8_t* s, std::uint8_t* d, int, int db) {
        Upscale3To4UyvyLine(s, d, 0, db);
      };
    }
  }
  return nullptr;
}

HResult DispatchHdWidth(const DSP_BUFFER& caller_pair) {
  DSP_BUFFER pair = caller_pair;
  const std::uint32_t w = pair.In.Buffer.Region.ulWidth;
  const std::uint32_t big_w = pair.Out.Buffer.Region.ulWidth;
  WidthSet set;
  if (w == 960 || w == 1440) {
    set = WidthSet::kEnlarge4To3;
  } else if (w == 1280) {
    set = big_w == 1920 ? WidthSet::kEnlarge3To2 : WidthSet::kReduce3To4;
  } else if (w == 1920) {
    set = big_w == 1440 ? WidthSet::kReduce3To4 : WidthSet::kReduce2To3;
  } else {
    return imaging::kEInvalidArg;
  }
  const ePixelFormat format = pair.In.ePixelFormat;
  const std::uint32_t code = format;
  if (code != 0 && code != 1 && code != 21 && code != 25 && code != 261) {
    return imaging::kEInvalidArg;
  }
  // Both fields of an interlaced frame are the whole frame: one pass.
  const std::uint32_t both = DSP_BUFFER_PROCESS_FIELDA | DSP_BUFFER_PROCESS_FIELDB;
  if (pair.In.eInterlace == 0 && (pair.ulFlags & both) == both) {
    pair.In.eInterlace = pair.Out.eInterlace = 2;
  }
  const int bpp = static_cast<int>(BytesPerPixel(format));
  const int src_bytes = static_cast<int>(w) * bpp;
  // The destination region's bytes: a stride with padding is not written into.
  const int dst_bytes = static_cast<int>(big_w) * bpp;
  const LineConverter kernel = KernelConverter(set, format);
  const auto convert = [&](const std::uint8_t* s, std::uint8_t* d) {
    if (kernel != nullptr) {
      kernel(s, d, src_bytes, dst_bytes);
    } else {
#if SCALVOR_HAVE_SSE2
      if (set == WidthSet::kReduce2To3 && format == imaging::kBGR32I) {
        // Whole groups in SSE2; the rest of the line (whole pixels) by the sequences.
        const int g = Reduce2To3Bgr32Sse2(s, d, src_bytes, dst_bytes);
        ConvertSequences(set, format, s + 12 * g, d + 8 * g, src_bytes - 12 * g, dst_bytes - 8 * g);
        return;
      }
#endif
      ConvertSequences(set, format, s, d, src_bytes, dst_bytes);
    }
  };

  LCtrl l;
  InitLineControl(pair, l);
  if (kernel != nullptr && set == WidthSet::kReduce3To4) {
    // The line-kernel converters walk the runs of the line control, one source line per output
    // line, and repair a dominance shift afterwards.
    WorkBuffer table(4 * static_cast<std::size_t>(std::max(l.band_lines, 0)));
    if (!table) return imaging::kEOutOfMemory;
    l.src_line_table = table.As<std::int32_t>();
    for (int r = l.field; r < l.field + l.number_of_runs; ++r) {
      BuildSourceLineTable(l, l.src_line_increment << 14, r, false);
      SetupLineControlRun(pair, l, r);
      const std::int64_t line_distance = l.src_increment >> l.progressive_interlace;
      std::uint8_t* out =
          ClampLine(l.dst_line_ptr + static_cast<std::int64_t>(l.dst_increment) * l.band_first_line,
                    l.dst_clamp, pair.Out.eImageOrientation);
      for (std::int32_t i = 0; i < l.band_lines; ++i) {
        const std::uint8_t* source = ClampLine(l.src_line_ptr + l.src_line_table[i] * line_distance,
                                               l.src_clamp, pair.In.eImageOrientation);
        convert(source, out);
        out = StepLine(out, l.dst_increment, l.dst_clamp, pair.Out.eImageOrientation);
      }
    }
    FillDominanceGapLines(l);
    return imaging::kSOk;
  }

  // The other converters: destination line k of the band from the source line at the same
  // position, one field when one is chosen, mirrored when the orientations differ.
  const std::uint32_t chosen = pair.ulFlags & both;
  const bool one_field = pair.In.eInterlace == 0 && chosen != 0 && chosen != both;
  const int src_line_step = pair.In.eInterlace == 0 ? 2 : 1;
  const int dst_line_step = pair.Out.eInterlace == 0 ? 2 : 1;
  const int field_b = one_field && chosen == DSP_BUFFER_PROCESS_FIELDB ? 1 : 0;
  const std::int64_t x_in = static_cast<std::int64_t>(pair.In.Buffer.Region.ptOffset.x) * bpp;
  const std::int64_t x_out = static_cast<std::int64_t>(pair.Out.Buffer.Region.ptOffset.x) * bpp;
  const std::int64_t in_top = pair.In.Buffer.Region.ptOffset.y;
  const std::int64_t out_top = pair.Out.Buffer.Region.ptOffset.y;
  const std::int64_t out_bottom = out_top + pair.Out.Buffer.Region.ulHeight - 1;
  const bool mirrored = pair.In.eImageOrientation != pair.Out.eImageOrientation;
  const auto lines_of = [](const imaging::DspImage& image) -> std::int64_t {
    return image.ulPrimaryStrideBytes != 0 ? image.Buffer.ulBytes / image.ulPrimaryStrideBytes : 0;
  };
  const std::int64_t in_lines = lines_of(pair.In);
  const std::int64_t out_lines = lines_of(pair.Out);
  for (std::int32_t k = 0; k < l.band_lines; ++k) {
    const std::int64_t n = static_cast<std::int64_t>(l.band_first_line) + k;
    const std::int64_t in_line = in_top + field_b + n * src_line_step;
    // Different orientations turn the picture over: the region is written from its last line.
    const std::int64_t out_line =
        mirrored ? out_bottom - field_b - n * dst_line_step : out_top + field_b + n * dst_line_step;
    // Heights are not scaled: lines the source or the destination does not have are left.
    if (in_line < 0 || in_line >= in_lines || out_line < 0 || out_line >= out_lines) continue;
    convert(pair.In.Buffer.pBuffer + in_line * pair.In.ulPrimaryStrideBytes + x_in,
            pair.Out.Buffer.pBuffer + out_line * pair.Out.ulPrimaryStrideBytes + x_out);
  }
  return imaging::kSOk;
}

}  // namespace

HResult CheckHdWidthPath(const DspScalerParams&, const DSP_BUFFER& pair) {
  if (!IsFastPathPair(pair)) return imaging::kEInvalidArg;
  const std::uint32_t w = pair.In.Buffer.Region.ulWidth;
  const std::uint32_t big_w = pair.Out.Buffer.Region.ulWidth;
  const bool width_ok =
      (w == 1440 && big_w == 1920) || (w == 1920 && (big_w == 1440 || big_w == 1280)) ||
      (w == 960 && big_w == 1280) || (w == 1280 && (big_w == 1920 || big_w == 960)) ||
      (w != 1440 && w != 1920 && w != 960 && w != 1280);
  if (!width_ok) return imaging::kEInvalidArg;
  if (reinterpret_cast<std::uintptr_t>(pair.Out.Buffer.pBuffer) % 16 != 0) {
    return imaging::kEInvalidArg;
  }
  return imaging::kSOk;
}

HResult ScaleHdWidth(const DspScalerParams&, const DSP_BUFFER& caller_pair) {
  DSP_BUFFER pair = caller_pair;
  const ePixelFormat format = pair.In.ePixelFormat;
  const bool two_plane = IsTwoPlaneFormat(format);
  const PlaneFormats planes = SplitTwoPlaneFormat(format);
  if (two_plane) pair.In.ePixelFormat = pair.Out.ePixelFormat = planes.colour;
  if (const HResult hr = DispatchHdWidth(pair); hr != imaging::kSOk) return hr;
  if (two_plane) {
    // The alpha plane is converted like the colour samples of its set.
    MoveToSecondaryPlane(pair, planes.alpha);
    return DispatchHdWidth(pair);
  }
  return imaging::kSOk;
}

}  // namespace scalvor
