/*
 * Turns one resize request into a copy, a pad or crop, a placement, a tiling or a scale between
 * two buffers of the same pixel format. CResizer::Resize picks the route: it tests the cheap cases
 * first, and hands what is left to ScaleOnPool, which describes the work in a job and runs it on a
 * worker pool. The free functions do the arithmetic and the direct copies, and RequestImage is the
 * shared step that turns raw sizes and strides into an image description. Fitting calls Resize a
 * second time to scale into a temporary buffer before placing the result. The pool and the last
 * geometry stay in members between calls and are written here without a lock.
 */
#include "Modules/Malvic/resizer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Modules/Malvic/copy_fill_flip.h"
#include "Modules/Malvic/image_layout.h"
#include "Modules/Malvic/scale_dispatch.h"
#include "Modules/Malvic/worker_pool.h"

namespace malvic {

using MalvicDefinitions::DataScale;
using MalvicDefinitions::DspTapRecord;
using MalvicDefinitions::MalvicFilterSettings;
using MalvicDefinitions::MalvicScalerAnswer;
using MalvicDefinitions::MalvicScalerQuery;

namespace {

// Only the quotient x / y and the two whole parts are used, so pixel sizes and shapes such as 4:3
// can share the type.
struct Ratio {
  double x;
  double y;
};

// Aspect 0 means the shape follows from the pixel counts, 1 is 4:3 and 2 is 16:9. Any other value
// counts as square, so y is zero only for a zero height with aspect 0, which RequestUsable has
// refused by then.
Ratio DisplayRatio(std::uint32_t aspect, std::uint32_t width, std::uint32_t height) {
  switch (aspect) {
    case 0:
      return {static_cast<double>(width), static_cast<double>(height)};
    case 1:
      return {4, 3};
    case 2:
      return {16, 9};
    default:
      return {1, 1};
  }
}

// The centred part of `extent` that is `size` long, with an odd size widened by one.
void CentreOdd(std::int32_t extent, std::int32_t size, std::int32_t* begin, std::int32_t* end) {
  *begin = (extent - size) / 2;
  *end = *begin + size;
  // Both edges come out even when the size is odd. Extent 100 and size 31 give 34 to 65, and the
  // end moves to 66; extent 101 gives 35 to 66, and the begin moves to 34. An even size is left as
  // centred, even if its begin is odd.
  if ((size & 1) != 0) {
    if ((*begin & 1) == 0) {
      ++*end;
    } else {
      --*begin;
    }
  }
}

}  // namespace

// The image only points at the caller's buffer; no pixels are copied and nothing is checked, so
// sizes must have been through RequestUsable.
MalvicImage RequestImage(std::uint32_t format, std::uint32_t width, std::uint32_t height,
                         std::uint32_t stride, std::uint8_t* buffer) {
  MalvicImage image{};
  image.Buffer = buffer;
  image.Width = width;
  image.Height = height;
  switch (format) {
    case 3:
    case 5:
    case 7:
    case 9:
    case 11:
    case 13:
    case 14:
      // In these formats a request's stride spans a colour line plus one alpha byte a pixel, so
      // the colour stride is what remains: stride 400 at width 100 gives 300 and an alpha stride
      // of 100. The test keeps the unsigned subtraction from wrapping.
      image.Stride = stride >= width ? stride - width : 0;
      image.AlphaStride = width;
      break;
    case 0:
    case 1:
    case 2:
    case 4:
    case 6:
    case 8:
    case 10:
      image.Stride = stride;
      image.AlphaStride = 0;
      break;
    default:
      // An unlisted format keeps the zero strides from the initialiser.
      break;
  }
  // Widths up to 720 count as standard definition; the height plays no part.
  image.StandardDefinition = width < 721 ? 1 : 0;
  image.FullRange = 0;
  switch (ClassOf(format)) {
    case FormatClass::kRgb:
      image.Orientation = 1;
      break;
    case FormatClass::kYcbcr:
      image.Orientation = 0;
      break;
    case FormatClass::kOther:
      image.Orientation = 2;
      break;
  }
  image.Format = format;
  return image;
}

// Gate for all the later arithmetic: the divisions by source sizes and the modulo in TileCopy rely
// on the zero checks here. Mode and the aspects are not examined.
bool RequestUsable(const MalvicResizeRequest& r) {
  if (r.SrcBuffer == nullptr || r.DstBuffer == nullptr) return false;
  if (r.SrcWidth == 0 || r.SrcHeight == 0 || r.DstWidth == 0 || r.DstHeight == 0) return false;
  const std::uint32_t ps = PixelSize(r.Format);
  if (ps == 0) return false;
  const bool alpha = HasAlphaPlane(r.Format);
  const auto enough = [&](std::uint32_t stride, std::uint32_t width) {
    // Computed in 64 bits so that a huge width cannot wrap to a small need. With 3-byte pixels and
    // an alpha plane, width 100 needs 300 + 100 = 400 bytes a line.
    const std::uint64_t need = std::uint64_t{width} * ps + (alpha ? width : 0);
    return stride >= need;
  };
  return enough(r.SrcStride, r.SrcWidth) && enough(r.DstStride, r.DstWidth);
}

// Finds the largest centred rectangle of shape aw:ah inside a bw x bh box, first filling one axis
// and then pulling back if the other overflows. For 4:3 in 1920x1080, the full width would need
// 1440 lines, so the width drops by 360 x 4 / 3 = 480 and the result is 1440x1080 with left = 240.
ResizeRect AspectFit(std::int32_t aw, std::int32_t ah, std::int32_t bw, std::int32_t bh) {
  // An empty shape has no ratio to divide by, so the whole box is returned.
  if (aw <= 0 || ah <= 0) return {0, 0, bw, bh};
  const double a_w = aw, a_h = ah, b_w = bw, b_h = bh;
  const double hb = std::floor(b_w * a_h / a_w);
  const double wb = std::floor(b_h * a_w / a_h);
  // r1 and r2 are the room left over when the full width or the full height is used; a negative
  // value means that choice overflows the box. 16:9 in 640x480 has r1 = 120 and r2 = -213, so it
  // starts from the height and is corrected to 640x360.
  const double r1 = b_h - hb;
  const double r2 = b_w - wb;
  const bool by_width = (r1 < 0 && (r2 >= 0 || r2 >= r1)) || (r1 >= 0 && r2 >= 0 && r2 <= r1);
  double width, height;
  if (by_width) {
    height = std::floor(b_w * a_h / a_w);
    width = b_w;
    if (height > b_h) {
      const double w = b_w - (b_w * a_h / a_w - b_h) * a_w / a_h;
      width = std::floor(w + 0.5);
      height = std::floor((a_h / a_w) * w + 0.5);
    }
  } else {
    width = std::floor(b_h * a_w / a_h);
    height = b_h;
    if (width > b_w) {
      const double h = b_h - (b_h * a_w / a_h - b_w) * a_h / a_w;
      height = std::floor(h + 0.5);
      width = std::floor((a_w / a_h) * h + 0.5);
    }
  }
  std::int32_t w = static_cast<std::int32_t>(width);
  std::int32_t h = static_cast<std::int32_t>(height);
  // Sizes drop to even numbers before centring, so the offsets are worked out from the final size.
  w -= w & 1;
  h -= h & 1;
  w = std::clamp(w, 0, bw);
  h = std::clamp(h, 0, bh);
  const std::int32_t left = (bw - w) / 2;
  const std::int32_t top = (bh - h) / 2;
  return {left, top, left + w, top + h};
}

// Starts from whole source to whole destination and narrows one or both only for modes 12, 13 and
// 14. The aspects come as parameters and are used instead of the request's own fields.
ResizeGeometry ScalingGeometry(const Services& services, const MalvicResizeRequest& r,
                               std::uint32_t src_aspect, std::uint32_t dst_aspect) {
  const std::int32_t sw = static_cast<std::int32_t>(r.SrcWidth);
  const std::int32_t sh = static_cast<std::int32_t>(r.SrcHeight);
  const std::int32_t dw = static_cast<std::int32_t>(r.DstWidth);
  const std::int32_t dh = static_cast<std::int32_t>(r.DstHeight);
  ResizeGeometry g{{0, 0, sw, sh}, {0, 0, dw, dh}};
  if (r.Mode == 12 || r.Mode == 13) {
    const Ratio src = DisplayRatio(src_aspect, r.SrcWidth, r.SrcHeight);
    const Ratio dst = DisplayRatio(dst_aspect, r.DstWidth, r.DstHeight);
    MalvicScalerQuery query{};
    query.SrcAspectX = static_cast<std::uint32_t>(src.x);
    query.SrcAspectY = static_cast<std::uint32_t>(src.y);
    query.SrcWidth = query.SrcRegionWidth = r.SrcWidth;
    query.SrcHeight = query.SrcRegionHeight = r.SrcHeight;
    query.DstAspectX = static_cast<std::uint32_t>(dst.x);
    query.DstAspectY = static_cast<std::uint32_t>(dst.y);
    query.DstWidth = query.DstRegionWidth = r.DstWidth;
    query.DstHeight = query.DstRegionHeight = r.DstHeight;
    bool fit;
    // With a declared source aspect, the destination aspect decides and the widths break the tie
    // for other values. Without one, the two shapes are compared, with opposite tests for the two
    // modes: 1920x1080 into 640x480 has rs = 1.78 and rd = 1.33, so fit is true in mode 12 and
    // false in mode 13.
    if (src_aspect != 0) {
      fit = dst_aspect == 2 ? false : (dst_aspect == 1 ? true : r.SrcWidth > r.DstWidth);
    } else {
      const double rs = src.x / src.y;
      const double rd = dst.x / dst.y;
      fit = r.Mode == 12 ? rd <= rs : rd > rs;
    }
    query.Fit = fit ? 1 : 0;
    query.Crop = r.Mode == 13 ? 1 : 0;
    MalvicScalerAnswer answer{};
    // g has not been touched yet, so a failed query falls back to stretching the whole source over
    // the whole destination.
    if (ScalerCoefficients(services, query, &answer) != kSOk) return g;
    if (r.Mode == 13) {
      const std::int32_t w =
          static_cast<std::int32_t>(std::min<std::uint32_t>(answer.Width, r.SrcWidth));
      const std::int32_t h =
          static_cast<std::int32_t>(std::min<std::uint32_t>(answer.Height, r.SrcHeight));
      CentreOdd(sw, w, &g.source.left, &g.source.right);
      g.source.top = (sh - h) / 2;
      g.source.bottom = g.source.top + h;
    } else {
      const std::int32_t w =
          static_cast<std::int32_t>(std::min<std::uint32_t>(answer.Width, r.DstWidth));
      const std::int32_t h =
          static_cast<std::int32_t>(std::min<std::uint32_t>(answer.Height, r.DstHeight));
      CentreOdd(dw, w, &g.destination.left, &g.destination.right);
      g.destination.top = (dh - h) / 2;
      g.destination.bottom = g.destination.top + h;
    }
  } else if (r.Mode == 14) {
    if (std::int64_t{sw} * 9 == std::int64_t{sh} * 16) {
      const std::int32_t aw = static_cast<std::int32_t>(std::int64_t{sw} * 14 / 16);
      g.source = {0, 0, aw, sh};
      g.destination = AspectFit(aw, sh, dw, dh);
    } else if (std::int64_t{dw} * 9 == std::int64_t{dh} * 16) {
      const std::int32_t aw = static_cast<std::int32_t>(std::int64_t{dw} * 14 / 16);
      g.source = AspectFit(aw, dh, sw, sh);
      const std::int32_t left = (dw - aw) / 2;
      g.destination = {left, 0, left + aw, dh};
    }
  }
  return g;
}

// Offsets are signed and turn negative when the source is larger than the destination; PlacedCopy
// reads that as source pixels to skip. Modes without a case of their own are centred.
void PlacementOffset(const MalvicResizeRequest& r, std::int64_t* x, std::int64_t* y) {
  const std::int64_t sw = r.SrcWidth, sh = r.SrcHeight, dw = r.DstWidth, dh = r.DstHeight;
  const std::int64_t centre_x = dw / 2 - sw / 2;
  const std::int64_t centre_y = dh / 2 - sh / 2;
  switch (r.Mode) {
    case 2:
      *x = 0, *y = dh - sh;
      break;
    case 3:
      *x = centre_x, *y = dh - sh;
      break;
    case 4:
      *x = dw - sw, *y = dh - sh;
      break;
    case 5:
      *x = 0, *y = 0;
      break;
    case 6:
      *x = centre_x, *y = 0;
      break;
    case 7:
      *x = dw - sw, *y = 0;
      break;
    case 8:
      *x = 0, *y = centre_y;
      break;
    case 9:
      *x = dw - sw, *y = centre_y;
      break;
    default:
      *x = centre_x, *y = centre_y;
      break;
  }
}

// Clips the source against the destination and copies the overlap, leaving destination pixels
// outside it alone, so a caller wanting a clean border must clear first.
void PlacedCopy(const MalvicResizeRequest& r, std::int64_t x, std::int64_t y) {
  // A negative offset shortens the source and a positive one shortens the destination. Source 800,
  // destination 640 and x = -80 give min(720, 640) = 640 pixels, read from source column 80.
  const std::int64_t width =
      std::min<std::int64_t>(r.SrcWidth + std::min<std::int64_t>(x, 0),
                             std::int64_t{r.DstWidth} - std::max<std::int64_t>(x, 0));
  const std::int64_t height =
      std::min<std::int64_t>(r.SrcHeight + std::min<std::int64_t>(y, 0),
                             std::int64_t{r.DstHeight} - std::max<std::int64_t>(y, 0));
  // Also stops a negative width from becoming a huge unsigned byte count in memcpy.
  if (width <= 0 || height <= 0) return;
  const std::int64_t sx = x < 0 ? -x : 0, sy = y < 0 ? -y : 0;
  const std::int64_t dx = std::max<std::int64_t>(x, 0), dy = std::max<std::int64_t>(y, 0);
  PixelPlane src[2], dst[2];
  const int planes =
      PixelPlanes(RequestImage(r.Format, r.SrcWidth, r.SrcHeight, r.SrcStride, r.SrcBuffer), src);
  // The plane count from the source call serves for both, since the two images share one format.
  PixelPlanes(RequestImage(r.Format, r.DstWidth, r.DstHeight, r.DstStride, r.DstBuffer), dst);
  for (int k = 0; k < planes; ++k) {
    const std::uint64_t px = src[k].pixel;
    for (std::int64_t i = 0; i < height; ++i) {
      std::memcpy(dst[k].base + (dy + i) * dst[k].stride + dx * px,
                  src[k].base + (sy + i) * src[k].stride + sx * px, width * px);
    }
  }
}

// Every destination pixel is written, which is why the caller clears nothing before it.
void TileCopy(const MalvicResizeRequest& r) {
  PixelPlane src[2], dst[2];
  const int planes =
      PixelPlanes(RequestImage(r.Format, r.SrcWidth, r.SrcHeight, r.SrcStride, r.SrcBuffer), src);
  PixelPlanes(RequestImage(r.Format, r.DstWidth, r.DstHeight, r.DstStride, r.DstBuffer), dst);
  for (int k = 0; k < planes; ++k) {
    const std::uint64_t px = src[k].pixel;
    const std::uint64_t run = std::uint64_t{r.SrcWidth} * px;
    const std::uint64_t line = std::uint64_t{r.DstWidth} * px;
    for (std::uint64_t y = 0; y < r.DstHeight; ++y) {
      const std::uint8_t* s = src[k].base + (y % r.SrcHeight) * src[k].stride;
      std::uint8_t* d = dst[k].base + y * dst[k].stride;
      // The last run is cut at the line's end: a 100-pixel source across 250 pixels copies 100,
      // 100 and 50.
      for (std::uint64_t at = 0; at < line; at += run)
        std::memcpy(d + at, s, std::min(run, line - at));
    }
  }
}

// Works out the mode 1 size. 1920x1080 into 640x480 first gives 853 wide and 360 high; 853 is too
// wide, so the width is redone from the height as 640. A very flat or narrow source can round to
// zero, which the caller has to test for.
void FitSize(const MalvicResizeRequest& r, std::uint32_t* width, std::uint32_t* height) {
  const double sw = r.SrcWidth, sh = r.SrcHeight, dw = r.DstWidth, dh = r.DstHeight;
  double fw = std::trunc(dh * sw / sh + 0.5);
  double fh = std::trunc(dw * sh / sw + 0.5);
  if (fw > dw) {
    fw = std::trunc(fh * sw / sh + 0.5);
  } else {
    fh = std::trunc(fw * sh / sw + 0.5);
  }
  std::uint32_t w = static_cast<std::uint32_t>(fw);
  // Rounding up to a multiple of 4 can pass DstWidth: a fitted width of 638 in a 638-wide
  // destination becomes 640. PlacedCopy later trims the excess.
  w = (w + 3) / 4 * 4;
  *width = w;
  *height = static_cast<std::uint32_t>(fh);
}

// ---- CResizer ----

CResizer::CResizer(const Services& services, const MalvicResizerConfig& config)
    : MalvicObject(services),
      worker_count_(config.WorkerCount != 0
                        ? config.WorkerCount
                        : (services.processor_count != nullptr ? services.processor_count() : 1)),
      reserved_(config.Reserved) {}

// The object owns the pool that ScaleOnPool created and is the one to destroy it.
CResizer::~CResizer() {
  if (pool_ != nullptr) DestroyObjectNow(pool_);
  pool_ = nullptr;
}

// The order of the tests matters: equal sizes are copied whatever the mode, interlacing is settled
// next because it can change the mode, and small height changes are taken out before the mode is
// looked at.
void CResizer::Resize(const MalvicResizeRequest& request) {
  // A request that does not describe two real images does nothing.
  if (!RequestUsable(request)) return;
  // Mode and Interlaced may be rewritten below, so the caller's request stays unchanged.
  MalvicResizeRequest r = request;
  if (r.SrcWidth == r.DstWidth && r.SrcHeight == r.DstHeight && r.SrcAspect == r.DstAspect) {
    MalvicDefinitions::MalvicCopyParams copy{};
    copy.In = RequestImage(r.Format, r.SrcWidth, r.SrcHeight, r.SrcStride, r.SrcBuffer);
    copy.Out = RequestImage(r.Format, r.DstWidth, r.DstHeight, r.DstStride, r.DstBuffer);
    copy.InRegion = {r.Interlaced, 0, 0, r.SrcWidth, r.SrcHeight};
    copy.OutRegion = {r.Interlaced, 0, 0, r.DstWidth, r.DstHeight};
    (void)CopyImage(copy);
    return;
  }
  // The flag survives only with even heights, which split into two equal fields, and modes 11 to
  // 13. Other modes with even heights turn into a progressive mode 11 scale; with an odd height
  // the mode stays and only the flag goes. PlaceFitOrTile therefore always sees Interlaced as 0.
  if (r.Interlaced != 0) {
    if ((r.SrcHeight & 1) == 0 && (r.DstHeight & 1) == 0) {
      if (r.Mode < 11 || r.Mode > 13) {
        r.Mode = 11;
        r.Interlaced = 0;
      }
    } else {
      r.Interlaced = 0;
    }
  }
  const std::uint32_t h = r.DstHeight;
  // The tolerance grows with the destination height: going from 486 to 480 lines allows 6 and
  // changes 6, so lines are cropped rather than resampled. At 200 lines or fewer no change is
  // tolerated.
  const std::uint32_t t = h >= 401 ? 6 : (h >= 201 ? 3 : 0);
  const std::uint32_t change =
      r.DstHeight > r.SrcHeight ? r.DstHeight - r.SrcHeight : r.SrcHeight - r.DstHeight;
  // Equal strides are required because PadOrCrop copies whole blocks of lines with a single
  // memcpy.
  if (r.DstWidth == r.SrcWidth && r.DstStride == r.SrcStride && change <= t &&
      r.SrcAspect == r.DstAspect) {
    PadOrCrop(r);
    return;
  }
  if (r.Mode <= 10) {
    PlaceFitOrTile(r);
    return;
  }
  // Modes above 13 are scaled with filter type 0, whatever HighQuality asks for.
  ScaleOnPool(r, r.Mode <= 13 ? r.HighQuality : 0);
}

// Changes the height without resampling: extra lines repeat the picture's edges, surplus lines are
// dropped at both ends.
void CResizer::PadOrCrop(const MalvicResizeRequest& r) {
  const std::int64_t d = std::int64_t{r.DstHeight} - r.SrcHeight;
  PixelPlane src[2], dst[2];
  const int planes =
      PixelPlanes(RequestImage(r.Format, r.SrcWidth, r.SrcHeight, r.SrcStride, r.SrcBuffer), src);
  PixelPlanes(RequestImage(r.Format, r.DstWidth, r.DstHeight, r.DstStride, r.DstBuffer), dst);
  const std::int64_t a = d < 0 ? -d : d;
  // The smaller share goes first: a difference of 6 splits into 2 and 4, 5 into 2 and 3. A
  // difference of 2 leaves 0 in front and 2 behind.
  std::int64_t top = (a & 1) != 0 ? (a - 1) / 2 : a / 2 - 1;
  if (top < 0) top = 0;
  std::int64_t bottom = a - top;
  // top and bottom count lines in memory order, so for RGB formats the larger share comes first: 4
  // and 2 for a difference of 6.
  if (ClassOf(r.Format) == FormatClass::kRgb) std::swap(top, bottom);
  const bool interlaced = r.Interlaced != 0;
  for (int k = 0; k < planes; ++k) {
    const std::uint64_t line = dst[k].stride;  // the two pitches are equal here
    const auto src_line = [&](std::int64_t i) { return src[k].base + i * src[k].stride; };
    std::uint8_t* out = dst[k].base;
    if (d == 0) {
      std::memcpy(out, src[k].base, dst[k].lines * line);
    } else if (d > 0) {
      const std::int64_t last = static_cast<std::int64_t>(src[k].lines) - 1;
      for (std::int64_t i = 0; i < top; ++i, out += line) {
        std::memcpy(out, src_line(interlaced && last >= 1 ? (i & 1) : 0), line);
      }
      std::memcpy(out, src[k].base, src[k].lines * line);
      out += src[k].lines * line;
      for (std::int64_t i = 0; i < bottom; ++i, out += line) {
        // Same idea at the end, alternating the last two lines; the test on last keeps the index
        // from going to -1.
        const std::int64_t from = interlaced && last >= 1 ? ((i & 1) == 0 ? last - 1 : last) : last;
        std::memcpy(out, src_line(from), line);
      }
    } else {
      std::memcpy(out, src_line(top), dst[k].lines * line);
    }
  }
}

void CResizer::PlaceFitOrTile(const MalvicResizeRequest& r) {
  // Only format 0 gets its border cleared; in other formats the pixels around the placed picture
  // keep their earlier contents.
  const auto clear_bgr32 = [&] {
    if (r.Format != 0) return;
    MalvicDefinitions::MalvicFillParams fill{};
    fill.ElementBits = 8;  // zero bytes: the transparent black of every 32-bit pixel
    fill.AlphaElementBits = 8;
    fill.Image = RequestImage(r.Format, r.DstWidth, r.DstHeight, r.DstStride, r.DstBuffer);
    fill.Region = {0, 0, 0, r.DstWidth, r.DstHeight};
    fill.OpWidth = r.DstWidth;
    fill.OpHeight = r.DstHeight;
    (void)FillImage(fill);
  };
  if (r.Mode == 10) {
    TileCopy(r);
    return;
  }
  if (r.Mode == 1) {
    std::uint32_t fw = 0, fh = 0;
    FitSize(r, &fw, &fh);
    if (fw == 0 || fh == 0) return;
    // Already the fitted size, so the source is placed directly without a temporary buffer.
    if (fw == r.SrcWidth && fh == r.SrcHeight) {
      clear_bgr32();
      std::int64_t x = std::int64_t{r.DstWidth} / 2 - r.SrcWidth / 2;
      std::int64_t y = std::int64_t{r.DstHeight} / 2 - r.SrcHeight / 2;
      PlacedCopy(r, x, y);
      return;
    }
    const std::uint32_t ps = PixelSize(r.Format);
    const std::uint64_t colour_line = (std::uint64_t{fw} * ps + 3) / 4 * 4;
    // The alpha bytes follow the colour bytes within each line, the layout RequestImage assumes
    // when it subtracts the width from the stride.
    const std::uint64_t line = colour_line + (HasAlphaPlane(r.Format) ? fw : 0);
    OwnedBlock temporary(services(), line * fh, MemoryKind::kBuffer, false);
    // Without memory, or with a line too long for the 32-bit stride field set below, nothing is
    // drawn. The destination has not been cleared yet, so it keeps its old contents.
    if (!temporary || line > UINT32_MAX) return;
    MalvicResizeRequest fit = r;
    fit.DstWidth = fw;
    fit.DstHeight = fh;
    fit.DstStride = static_cast<std::uint32_t>(line);
    fit.DstBuffer = temporary.data();
    // Mode 11 keeps the nested Resize from coming back to this method, so the recursion is one
    // level deep.
    fit.Mode = 11;
    Resize(fit);
    MalvicResizeRequest place = r;
    place.SrcWidth = fw;
    place.SrcHeight = fh;
    place.SrcStride = static_cast<std::uint32_t>(line);
    place.SrcBuffer = temporary.data();
    // Clearing comes after scaling and before placing; clearing later would wipe the picture out.
    clear_bgr32();
    PlacedCopy(place, std::int64_t{r.DstWidth} / 2 - fw / 2,
               std::int64_t{r.DstHeight} / 2 - fh / 2);
    return;
  }
  std::int64_t x = 0, y = 0;
  PlacementOffset(r, &x, &y);
  clear_bgr32();
  PlacedCopy(r, x, y);
}

// Builds the job on the stack, including the settings and taps it points to, so Run must be
// finished with them when it returns.
void CResizer::ScaleOnPool(const MalvicResizeRequest& r, std::uint8_t filter) {
  geometry_ = ScalingGeometry(services(), r, r.SrcAspect, r.DstAspect);
  MalvicFilterSettings settings{};
  settings.ScalerMode = 0;
  settings.FilterType = filter;
  DataScale data{};
  MalvicDefinitions::MalvicScaleParams& job = data.Params;
  job.FilterSettings = &settings;
  job.In = RequestImage(r.Format, r.SrcWidth, r.SrcHeight, r.SrcStride, r.SrcBuffer);
  job.Out = RequestImage(r.Format, r.DstWidth, r.DstHeight, r.DstStride, r.DstBuffer);
  const ResizeRect& s = geometry_.source;
  const ResizeRect& d = geometry_.destination;
  job.InRegion = {r.Interlaced, static_cast<std::uint32_t>(s.left),
                  static_cast<std::uint32_t>(s.top), static_cast<std::uint32_t>(s.width()),
                  static_cast<std::uint32_t>(s.height())};
  job.OutRegion = {r.Interlaced, static_cast<std::uint32_t>(d.left),
                   static_cast<std::uint32_t>(d.top), static_cast<std::uint32_t>(d.width()),
                   static_cast<std::uint32_t>(d.height())};
  // For progressive requests the field switches stay at zero from the initialiser, whatever the
  // request holds.
  if (r.Interlaced != 0) {
    job.ProcessFieldA = r.ProcessFieldA;
    job.ProcessFieldB = r.ProcessFieldB;
  }
  data.AtomicTime = r.AtomicTime;
  DspTapRecord taps{};
  bool use_taps = false;
  // Custom taps need filter type 1, a width change and the option for that direction. Only widths
  // are compared, so a purely vertical resize never uses them. In both sets the higher setting
  // number comes first in each pair.
  if (filter == 1 && r.SrcWidth > r.DstWidth &&
      BoolOption(services(), kOptionDownConvertFilterEnable)) {
    taps = {static_cast<std::uint32_t>(SettingValue(services(), 31)),
            static_cast<std::uint32_t>(SettingValue(services(), 30)), 0,
            static_cast<std::uint32_t>(SettingValue(services(), 33)),
            static_cast<std::uint32_t>(SettingValue(services(), 32))};
    use_taps = true;
  } else if (filter == 1 && r.SrcWidth < r.DstWidth &&
             BoolOption(services(), kOptionUpConvertFilterEnable)) {
    taps = {static_cast<std::uint32_t>(SettingValue(services(), 35)),
            static_cast<std::uint32_t>(SettingValue(services(), 34)), 0,
            static_cast<std::uint32_t>(SettingValue(services(), 37)),
            static_cast<std::uint32_t>(SettingValue(services(), 36))};
    use_taps = true;
  }
  if (use_taps) {
    job.UseTaps = 1;
    job.Taps = &taps;
  }
  // The pool is created on the first scale and kept for later ones. A pool that is not complete is
  // destroyed at once and pool_ stays null, so the next scale tries again.
  if (pool_ == nullptr) {
    CWorkerScaler* pool =
        CreateObject<CWorkerScaler>(services(), WorkerPoolConfig{worker_count_, 0});
    if (pool != nullptr && !pool->complete()) {
      DestroyObjectNow(pool);
      pool = nullptr;
    }
    pool_ = pool;
  }
  // The observer sees the finished job before it runs, and also when there is no pool. In that
  // case nothing is scaled and the caller gets no error.
  if (observer_ != nullptr) observer_(data, observer_context_);
  if (pool_ != nullptr) pool_->Run(data);
}

}  // namespace malvic
