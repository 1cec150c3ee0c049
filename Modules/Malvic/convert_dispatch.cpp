/*
 * Turns a conversion request into a transcode descriptor and hands it to one converter picked by
 * source and destination code. BuildConvertDescriptor does all the checking and address
 * arithmetic; ConvertPixelFormat runs it first, then looks up the pair, so a malformed block is
 * reported as invalid even when its pair has no converter. Each side becomes a walk: a first byte,
 * then a signed skip from the end of one line to the start of the next, which is how fields and
 * bottom-up output are expressed. The only state is a constant table.
 */
#include "Modules/Malvic/convert_dispatch.h"

#include <numeric>

#include "Modules/Malvic/image_layout.h"

namespace malvic {

using MalvicDefinitions::MalvicConvertParams;

namespace {

// Rows of the pair table by source code, columns by destination code 0, 2 .. 11; a null entry is
// a pair of known codes with no converter.
constexpr int kColumns = 11;

// Code 1 has no column, so codes from 2 up shift down by one: destination 4 is column 3. Code 1
// and codes above 11 give -1.
int Column(std::uint32_t destination) {
  if (destination == 0) return 0;
  if (destination >= 2 && destination <= 11) return static_cast<int>(destination) - 1;
  return -1;
}

struct Row {
  // Stored in the row because source codes have gaps (no row for 1 or 9), so a row's position says
  // nothing about its code.
  std::uint32_t source;
  ConvertExport cells[kColumns];
};

// Marks a cell that names no converter at all (the only one: BGR32I to UVYY16IA8P).
std::int32_t EmptyCell(const chromant::TranscodeDescriptor*) { return 0; }
// Compared by address and never called. A null pointer cannot do this job, as it already marks an
// unsupported pair, and the two lead to different error codes.
constexpr ConvertExport kEmpty = &EmptyCell;

// Cells must follow Column()'s order; a row written too short would be padded with nulls and read
// as unsupported. Sources with an alpha plane (3, 5, 7, 11) use the converter of their plain
// counterpart when the destination is a format without alpha, such as 2 or 4, and their own one
// for destination 0.
const Row kPairTable[] = {
    {0,
     {ZEBK_SSE2_BGR32I_BGR32I_EX, ZEBK_SSE2_BGR32I_BGR24I_EX, ZEBK_SSE2_BGR32I_BGR24IA8P_EX,
      ZEBK_SSE2_BGR32I_UYVY16I_EX, ZEBK_SSE2_BGR32I_UYVY16IA8P_EX, ZEBK_SSE2_BGR32I_YUYV16I_EX,
      ZEBK_SSE2_BGR32I_YUYV16IA8P_EX, ZEBK_SSE2_BGR32I_UVYY16I_EX, kEmpty,
      ZEBK_SSE2_BGR32I_Y8PUV8I_EX, ZEBK_SSE2_BGR32I_Y8PUV8IA8P_EX}},
    {2,
     {ZEBK_SSE2_BGR24I_BGR32I_EX, ZEBK_SSE2_BGR24I_BGR24I_EX, ZEBK_SSE2_BGR24I_BGR24IA8P_EX,
      ZEBK_SSE2_BGR24I_UYVY16I_EX, ZEBK_SSE2_BGR24I_UYVY16IA8P_EX, ZEBK_SSE2_BGR24I_YUYV16I_EX,
      ZEBK_SSE2_BGR24I_YUYV16IA8P_EX, ZEBK_SSE2_BGR24I_UVYY16I_EX, ZEBK_SSE2_BGR24I_UVYY16IA8P_EX,
      ZEBK_SSE2_BGR24I_Y8PUV8I_EX, ZEBK_SSE2_BGR24I_Y8PUV8IA8P_EX}},
    {3,
     {ZEBK_SSE2_BGR24IA8P_BGR32I_EX, ZEBK_SSE2_BGR24I_BGR24I_EX, ZEBK_SSE2_BGR24IA8P_BGR24IA8P_EX,
      ZEBK_SSE2_BGR24I_UYVY16I_EX, ZEBK_SSE2_BGR24IA8P_UYVY16IA8P_EX, ZEBK_SSE2_BGR24I_YUYV16I_EX,
      ZEBK_SSE2_BGR24IA8P_YUYV16IA8P_EX, ZEBK_SSE2_BGR24I_UVYY16I_EX,
      ZEBK_SSE2_BGR24IA8P_UVYY16IA8P_EX, ZEBK_SSE2_BGR24I_Y8PUV8I_EX,
      ZEBK_SSE2_BGR24IA8P_Y8PUV8IA8P_EX}},
    {4,
     {ZEBK_SSE2_UYVY16I_BGR32I_EX, ZEBK_SSE2_UYVY16I_BGR24I_EX, ZEBK_SSE2_UYVY16I_BGR24IA8P_EX,
      ZEBK_SSE2_UYVY16I_UYVY16I_EX, ZEBK_SSE2_UYVY16I_UYVY16IA8P_EX, ZEBK_SSE2_UYVY16I_YUYV16I_EX,
      ZEBK_SSE2_UYVY16I_YUYV16IA8P_EX, ZEBK_SSE2_UYVY16I_UVYY16I_EX,
      ZEBK_SSE2_UYVY16I_UVYY16IA8P_EX, ZEBK_SSE2_UYVY16I_Y8PUV8I_EX,
      ZEBK_SSE2_UYVY16I_Y8PUV8IA8P_EX}},
    {5,
     {ZEBK_SSE2_UYVY16IA8P_BGR32I_EX, ZEBK_SSE2_UYVY16I_BGR24I_EX,
      ZEBK_SSE2_UYVY16IA8P_BGR24IA8P_EX, ZEBK_SSE2_UYVY16I_UYVY16I_EX,
      ZEBK_SSE2_UYVY16IA8P_UYVY16IA8P_EX, ZEBK_SSE2_UYVY16I_YUYV16I_EX,
      ZEBK_SSE2_UYVY16IA8P_YUYV16IA8P_EX, nullptr, nullptr, nullptr, nullptr}},
    {6,
     {ZEBK_SSE2_YUYV16I_BGR32I_EX, ZEBK_SSE2_YUYV16I_BGR24I_EX, ZEBK_SSE2_YUYV16I_BGR24IA8P_EX,
      ZEBK_SSE2_YUYV16I_UYVY16I_EX, nullptr, ZEBK_SSE2_YUYV16I_YUYV16I_EX,
      ZEBK_SSE2_YUYV16I_YUYV16IA8P_EX, nullptr, nullptr, nullptr, nullptr}},
    {7,
     {ZEBK_SSE2_YUYV16IA8P_BGR32I_EX, ZEBK_SSE2_YUYV16I_BGR24I_EX,
      ZEBK_SSE2_YUYV16IA8P_BGR24IA8P_EX, ZEBK_SSE2_YUYV16I_UYVY16I_EX,
      ZEBK_SSE2_YUYV16IA8P_UYVY16IA8P_EX, ZEBK_SSE2_YUYV16I_YUYV16I_EX,
      ZEBK_SSE2_YUYV16IA8P_YUYV16IA8P_EX, nullptr, nullptr, nullptr, nullptr}},
    {8,
     {nullptr, ZEBK_SSE2_UVYY16I_BGR24I_EX, nullptr, ZEBK_SSE2_UVYY16I_UYVY16I_EX,
      ZEBK_SSE2_UVYY16I_UYVY16IA8P_EX, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr}},
    {10,
     {ZEBK_SSE2_Y8PUV8I_BGR32I_EX, ZEBK_SSE2_Y8PUV8I_BGR24I_EX, nullptr, nullptr, nullptr, nullptr,
      nullptr, nullptr, nullptr, nullptr, nullptr}},
    {11,
     {ZEBK_SSE2_Y8PUV8IA8P_BGR32I_EX, ZEBK_SSE2_Y8PUV8I_BGR24I_EX, nullptr, nullptr, nullptr,
      nullptr, nullptr, nullptr, nullptr, nullptr, nullptr}},
};

// The number of neighbouring pixels that must be handled together: 2 where a pair shares its
// chroma. 0 marks an unknown code, and callers must test for it before using the value as a
// divisor.
std::uint32_t PixelGroup(std::uint32_t format) {
  if (format == 0 || format == 2 || format == 3 || format == 12 || format == 13) return 1;
  if (format >= 4 && format <= 11) return 2;
  return 0;
}

bool IsRgbSource(std::uint32_t format) { return format == 0 || format == 2 || format == 3; }
bool IsPlanar(std::uint32_t format) { return format == 10 || format == 11; }

// One side of the conversion as the descriptor describes it.
struct SideWalk {
  // First byte of the first line visited, which for a flipped destination is the lowest line of
  // the walk.
  std::uint8_t* pointer = nullptr;
  std::int32_t stride = 0;
  // Bytes from the end of one visited line's region to the start of the next; negative when
  // walking upwards.
  std::int32_t skip = 0;
  std::uint32_t lines = 0;
  // Cleared for planar sides, whose field is expressed through the stride instead.
  std::uint8_t field = 0;
  std::uint8_t* alpha = nullptr;
  std::int32_t alpha_stride = 0;
  std::int32_t alpha_skip = 0;
};

// The lines a side's region walks stay inside its image: columns within the width and the
// pitch, lines within the height (every other line for a halved side).
bool SideInside(const MalvicImage& image, const MalvicRegion& region, std::uint32_t lines,
                bool halved, std::uint32_t bpp) {
  const Plane plane = ColourPlane(image);
  // Added in 64 bits, so that a huge X cannot wrap round to a small sum and pass.
  if (std::uint64_t{region.X} + region.Width > image.Width) return false;
  return WalkFits(plane, region.Y, lines, halved ? 2 : 1, std::uint64_t{region.X} * bpp,
                  std::uint64_t{region.Width} * bpp);
}

// The alpha walk: each line `width` bytes, then the skip; its first and last line lie inside the
// alpha plane.
bool AlphaWalkInside(const MalvicImage& image, const std::uint8_t* first, std::int64_t skip,
                     std::uint32_t width, std::uint32_t lines) {
  if (lines == 0 || width == 0) return true;
  const std::uint8_t* plane = AlphaPlane(image);
  const std::int64_t size = std::int64_t{image.AlphaStride} * image.Height;
  const std::int64_t start = first - plane;
  const std::int64_t last = start + (std::int64_t{lines} - 1) * (std::int64_t{width} + skip);
  return start >= 0 && last >= 0 && start + width <= size && last + width <= size;
}

}  // namespace

// The destination is judged first: an unknown one is kInvalid whatever the source is, while a
// known destination with a source that has no row is kUnsupported. So 9 to 1 is invalid and 9 to 4
// unsupported.
ConvertCell LookUpConverter(std::uint32_t source, std::uint32_t destination) {
  const int column = Column(destination);
  if (column < 0) return {};
  for (const Row& row : kPairTable) {
    if (row.source != source) continue;
    const ConvertExport cell = row.cells[column];
    // Must come before the final return, or the placeholder would be handed out as a converter and
    // its call would pass for a conversion.
    if (cell == kEmpty) return {};
    if (cell == nullptr) return {ConvertCell::Kind::kUnsupported, nullptr};
    return {ConvertCell::Kind::kConverter, cell};
  }
  return {ConvertCell::Kind::kUnsupported, nullptr};
}

bool IsReducingConverter(ConvertExport converter) {
  // Matched by converter and not by format, so a relative with alpha does not count: 4 to 0 can
  // reduce, 5 to 0 cannot.
  return converter == ZEBK_SSE2_BGR32I_UYVY16I_EX || converter == ZEBK_SSE2_BGR32I_UVYY16I_EX ||
         converter == ZEBK_SSE2_BGR32I_Y8PUV8I_EX || converter == ZEBK_SSE2_UYVY16I_BGR32I_EX ||
         converter == ZEBK_SSE2_Y8PUV8I_BGR32I_EX;
}

// The result is assembled in a local and copied out at the very end, so a refusal leaves the
// caller's descriptor as it was.
HResult BuildConvertDescriptor(const MalvicConvertParams& p,
                               chromant::TranscodeDescriptor* descriptor) {
  // The check.
  if (p.In.Buffer == nullptr || p.Out.Buffer == nullptr) return kEInvalidArg;
  if (p.In.StandardDefinition > 1 || p.In.FullRange > 1 || p.Out.StandardDefinition > 1 ||
      p.Out.FullRange > 1) {
    return kEInvalidArg;
  }
  // The region widths are divisors further down and must not be zero. Region heights may be zero,
  // which gives a walk of no lines. OpHeight is tested here and not used again; the line counts
  // come from the regions.
  if (p.OpHeight == 0 || p.OpWidth == 0 || p.InRegion.Width == 0 || p.OutRegion.Width == 0) {
    return kEInvalidArg;
  }
  const std::uint32_t in_group = PixelGroup(p.In.Format);
  const std::uint32_t out_group = PixelGroup(p.Out.Format);
  if (in_group == 0 || out_group == 0) return kEInvalidArg;
  // Both sides must start and end on a whole group of either format: RGB to UYVY gives lcm(1, 2) =
  // 2, so the RGB side needs even columns too.
  const std::uint32_t g = std::lcm(in_group, out_group);
  std::uint32_t in_granule = g;
  std::uint32_t out_granule = g;
  if (p.InRegion.Width > p.OutRegion.Width) {
    // When reducing, each destination group consumes several source groups: 720 to 360 with g = 2
    // needs a source granule of 4. The division truncates, so inexact ratios get through here and
    // are caught by the scale check.
    in_granule = g * (p.InRegion.Width / p.OutRegion.Width);
  } else {
    out_granule = g * (p.OutRegion.Width / p.InRegion.Width);
  }
  if (p.InRegion.Width % in_granule != 0 || p.InRegion.X % in_granule != 0 ||
      p.OutRegion.Width % out_granule != 0 || p.OutRegion.X % out_granule != 0) {
    return kEInvalidArg;
  }
  // Code 12 has a pixel group and would otherwise pass as a source. As a destination it gets
  // through here and is refused by the lookup.
  if (p.In.Format == 1 || p.In.Format == 12) return kEInvalidArg;

  // A region with a field takes every other line, and its height still counts frame lines: 572
  // becomes 286, and 1 becomes 0. FieldsAsFrame turns the halving off without clearing the field
  // number.
  const bool in_halved = p.InRegion.Field != 0 && p.FieldsAsFrame == 0;
  const bool out_halved = p.OutRegion.Field != 0 && p.FieldsAsFrame == 0;
  const std::uint32_t src_lines = in_halved ? p.InRegion.Height >> 1 : p.InRegion.Height;
  const std::uint32_t dst_lines = out_halved ? p.OutRegion.Height >> 1 : p.OutRegion.Height;
  const std::uint32_t in_bpp = ConvertPixelSize(p.In.Format);
  const std::uint32_t out_bpp = ConvertPixelSize(p.Out.Format);

  // Scale: only 2 and 4 in both directions.
  std::uint32_t direction = 0;
  std::uint32_t mode = 0;
  if (p.OutRegion.Width > p.InRegion.Width) {
    // The ratio is tested on the lines after halving, and 2ull keeps the product from wrapping at
    // 32 bits. Enlarging is valid at this point; ConvertPixelFormat later answers it with
    // kENotImpl.
    if (p.OutRegion.Width == 2ull * p.InRegion.Width && dst_lines == 2ull * src_lines) {
      direction = 2;
      mode = 3;
    } else if (p.OutRegion.Width == 4ull * p.InRegion.Width && dst_lines == 4ull * src_lines) {
      direction = 2;
      mode = 4;
    } else {
      return kEInvalidArg;
    }
  } else if (p.InRegion.Width > p.OutRegion.Width) {
    if (p.InRegion.Width == 2ull * p.OutRegion.Width && src_lines == 2ull * dst_lines) {
      direction = 1;
      mode = 1;
    } else if (p.InRegion.Width == 4ull * p.OutRegion.Width && src_lines == 4ull * dst_lines) {
      direction = 1;
      mode = 2;
    } else {
      return kEInvalidArg;
    }
  }

  // Each side's lines inside its image; an unscaled converter writes as many destination lines
  // as it reads source lines.
  const std::uint32_t written = mode == 0 ? std::max(src_lines, dst_lines) : dst_lines;
  if (!SideInside(p.In, p.InRegion, src_lines, in_halved, in_bpp) ||
      !SideInside(p.Out, p.OutRegion, written, out_halved, out_bpp)) {
    return kEInvalidArg;
  }

  // The planar chroma plane is found stride x lines after the region's first luma byte: such a
  // side must be the whole image (or, halved, the whole field image) and is never flipped.
  const auto planar_fits = [](const MalvicImage& image, const MalvicRegion& region, bool halved) {
    if (!halved) return region.Y == 0 && region.Height == image.Height;
    // Y of 0 or 1 picks the field, and the height must be even so that both fields have the same
    // number of lines.
    return region.Y <= 1 && (image.Height & 1) == 0 && (region.Height >> 1) == image.Height / 2;
  };
  if (IsPlanar(p.In.Format) && !planar_fits(p.In, p.InRegion, in_halved)) return kEInvalidArg;
  if (IsPlanar(p.Out.Format) &&
      (p.FlipVertical != 0 || !planar_fits(p.Out, p.OutRegion, out_halved))) {
    return kEInvalidArg;
  }

  // The first stored line of each walk (a flipped destination starts at the region's mirror
  // line). A walk of no lines reads or writes none and its region's lines went unchecked above,
  // so it starts at line 0 rather than at an address formed outside the image.
  const std::uint64_t src_first = src_lines == 0 ? 0 : p.InRegion.Y;
  const std::uint64_t dst_first =
      written == 0
          ? 0
          : (p.FlipVertical == 0 ? p.OutRegion.Y : std::uint64_t{p.Out.Height} - p.OutRegion.Y - 1);

  SideWalk src;
  src.pointer = p.In.Buffer + src_first * p.In.Stride + std::uint64_t{p.InRegion.X} * in_bpp;
  src.stride = static_cast<std::int32_t>(p.In.Stride);
  // For stride 1440 and 704 pixels of 2 bytes the skip is 1440 - 1408 = 32, or 1472 when a line of
  // the other field is passed over.
  src.skip = static_cast<std::int32_t>(std::int64_t{p.In.Stride} -
                                       std::int64_t{p.InRegion.Width} * in_bpp +
                                       (in_halved ? p.In.Stride : 0));
  src.field = p.InRegion.Field;
  if (IsPlanar(p.In.Format)) {
    src.field = 0;
    // A halved planar source is described as an image of its own with twice the stride; this
    // matches the skip above, which already contains the extra line.
    if (in_halved) src.stride = static_cast<std::int32_t>(2ll * p.In.Stride);
  }
  if (HasAlphaPlane(p.In.Format)) {
    // Alpha is one byte a pixel, so X is added without scaling. The skip below subtracts OpWidth
    // and not the region's width, which is why the walk needs its own check.
    src.alpha = AlphaPlane(p.In) + src_first * p.In.AlphaStride + p.InRegion.X;
    src.alpha_stride = static_cast<std::int32_t>(p.In.AlphaStride);
    src.alpha_skip = static_cast<std::int32_t>(std::int64_t{p.In.AlphaStride} - p.OpWidth +
                                               (in_halved ? p.In.AlphaStride : 0));
    if (!AlphaWalkInside(p.In, src.alpha, src.alpha_skip, p.InRegion.Width, src_lines)) {
      return kEInvalidArg;
    }
  }

  SideWalk dst;
  const std::int64_t out_stride = p.Out.Stride;
  const std::int64_t out_row_bytes = std::int64_t{p.OutRegion.Width} * out_bpp;
  dst.pointer = p.Out.Buffer + dst_first * p.Out.Stride + std::uint64_t{p.OutRegion.X} * out_bpp;
  if (p.FlipVertical == 0) {
    dst.skip =
        static_cast<std::int32_t>(out_stride - out_row_bytes + (out_halved ? out_stride : 0));
  } else {
    // After a line the pointer stands at its end, so going up means undoing the row and one
    // stride, or two for a field: 2880 - 2816 - 5760 - 2880 = -8576, which with the 2816 bytes
    // written is two lines up.
    dst.skip = static_cast<std::int32_t>(out_stride - out_row_bytes - 2 * out_stride -
                                         (out_halved ? out_stride : 0));
  }
  dst.stride = static_cast<std::int32_t>(p.Out.Stride);
  dst.field = p.OutRegion.Field;
  if (IsPlanar(p.Out.Format)) {
    dst.field = 0;
    if (out_halved) dst.stride = static_cast<std::int32_t>(2 * out_stride);
  }
  if (HasAlphaPlane(p.Out.Format)) {
    // Signed and 64-bit, because a flipped skip goes below zero.
    const std::int64_t as = p.Out.AlphaStride;
    dst.alpha = AlphaPlane(p.Out) + dst_first * p.Out.AlphaStride + p.OutRegion.X;
    dst.alpha_stride = static_cast<std::int32_t>(as);
    std::int64_t skip = as - p.OpWidth;
    if (p.FlipVertical == 0) {
      skip += out_halved ? as : 0;
    } else {
      skip -= 2 * as + (out_halved ? as : 0);
    }
    dst.alpha_skip = static_cast<std::int32_t>(skip);
    // Checked over `written` lines for the same reason as the colour plane.
    if (!AlphaWalkInside(p.Out, dst.alpha, dst.alpha_skip, p.OutRegion.Width, written)) {
      return kEInvalidArg;
    }
  }

  chromant::TranscodeDescriptor d{};
  d.pSrc = src.pointer;
  d.ulSrcWidth = p.InRegion.Width;
  d.ulSrcLines = src_lines;
  d.lSrcStride = src.stride;
  d.lSrcLineSkip = src.skip;
  d.ulSrcStandardDefinition = p.In.StandardDefinition;
  // Each side's own range flag; bFullRange below comes from the separate ConvertFullRange setting.
  d.ulSrcFlag2 = p.In.FullRange;
  d.bSrcField = src.field;
  d.pSrcAlpha = src.alpha;
  d.lSrcAlphaStride = src.alpha_stride;
  d.lSrcAlphaLineSkip = src.alpha_skip;
  d.pDst = dst.pointer;
  d.ulDstWidth = p.OutRegion.Width;
  // The region's own count, not `written`, which served the bounds checks.
  d.ulDstLines = dst_lines;
  d.lDstStride = dst.stride;
  d.lDstLineSkip = dst.skip;
  d.ulDstStandardDefinition = p.Out.StandardDefinition;
  d.ulDstFlag2 = p.Out.FullRange;
  d.bDstField = dst.field;
  d.pDstAlpha = dst.alpha;
  d.lDstAlphaStride = dst.alpha_stride;
  d.lDstAlphaLineSkip = dst.alpha_skip;
  d.ulConstantAlpha = p.ConstantAlpha;
  d.bFullRange = p.ConvertFullRange;
  d.bStreamingStores = p.StreamingStores;
  d.bClampLegal = p.ClampLegal;
  d.ulScaleDirection = direction;
  d.ulScaleMode = mode;
  *descriptor = d;
  return kSOk;
}

HResult ConvertPixelFormat(const Services& services, const MalvicConvertParams& p) {
  chromant::TranscodeDescriptor descriptor{};
  if (const HResult r = BuildConvertDescriptor(p, &descriptor); r != kSOk) return r;
  // SourceOption is looked at for RGB sources alone; other sources may carry any value.
  if (IsRgbSource(p.In.Format) && p.SourceOption != 0) return kENotImpl;
  // Sources without a converter of their own (UVYY16IA8P, a lone plane) convert nothing.
  if (p.In.Format == 9) return kENotImpl;
  // Neither outcome calls a converter; the list decides which error is reported, so 13 to 4 is not
  // implemented and 13 to 12 is invalid.
  if (p.In.Format == 13) {
    const std::uint32_t d = p.Out.Format;
    return (d == 0 || d == 2 || d == 4 || d == 6 || d == 8) ? kENotImpl : kEInvalidArg;
  }
  const ConvertCell cell = LookUpConverter(p.In.Format, p.Out.Format);
  if (cell.kind == ConvertCell::Kind::kInvalid) return kEInvalidArg;
  if (cell.kind == ConvertCell::Kind::kUnsupported) return kENotImpl;
  // Only the reducing converters honour a scale; nothing enlarges.
  if (descriptor.ulScaleMode != 0 &&
      (descriptor.ulScaleDirection != 1 || !IsReducingConverter(cell.converter))) {
    return kENotImpl;
  }
  (void)services.chromant.call(cell.converter, &descriptor);
  // The converter's own return value is dropped: kSOk means that the block was accepted and the
  // call was made.
  return kSOk;
}

}  // namespace malvic
