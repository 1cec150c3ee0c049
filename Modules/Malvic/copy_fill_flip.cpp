/*
 * Copies, fills and flips rectangular regions of images that hold a colour plane and, for some
 * formats, a second plane behind it. Each image operation runs in the same order: it checks the
 * parameters, turns the region into a first line, a byte offset and a byte count, tests that walk
 * with WalkFits, and only then writes. A call that returns an error has therefore written nothing.
 * CopyImage and FillImage place their regions by stored line through FirstStoredLine, while
 * FlipImage uses the region's Y directly. The operations keep no state between calls.
 */
#include "Modules/Malvic/copy_fill_flip.h"

#include <cstring>

#include "Modules/Malvic/kernels.h"

namespace malvic {

using MalvicDefinitions::MalvicCopyParams;
using MalvicDefinitions::MalvicFillParams;
using MalvicDefinitions::MalvicFlipParams;

// A length of zero is an error here, not an empty copy that succeeds.
HResult FastMemoryCopy(void* destination, const void* source, std::uint32_t bytes) {
  if (destination == nullptr || source == nullptr || bytes == 0) return kEInvalidArg;
  RawCopy(static_cast<std::uint8_t*>(destination), static_cast<const std::uint8_t*>(source), bytes);
  return kSOk;
}

namespace {

bool HasSize(const MalvicRegion& r) { return r.Width != 0 && r.Height != 0; }

// Copies `lines` lines of `bytes` bytes, each image stepping by its own pitch.
void CopyLines(const Plane& to, std::uint64_t to_first, const Plane& from, std::uint64_t from_first,
               std::uint64_t lines, std::uint64_t to_offset, std::uint64_t from_offset,
               std::size_t bytes, bool non_temporal) {
  // Nothing is checked here: CopyImage has passed both walks through WalkFits first.
  for (std::uint64_t i = 0; i < lines; ++i) {
    CopyBytes(LineAt(to, to_first + i, to_offset), LineAt(from, from_first + i, from_offset), bytes,
              non_temporal);
  }
}

}  // namespace

HResult CopyImage(const MalvicCopyParams& p) {
  if (!HasSize(p.InRegion) || !HasSize(p.OutRegion)) return kEInvalidArg;
  if (p.InRegion.Height > p.In.Height || p.InRegion.Width > p.In.Width) return kEInvalidArg;
  if (p.InRegion.Width != p.OutRegion.Width || p.InRegion.Height != p.OutRegion.Height) {
    return kEInvalidArg;
  }
  if (!RegionInside(p.In, p.InRegion) || !RegionInside(p.Out, p.OutRegion)) return kEInvalidArg;
  if (p.In.Buffer == nullptr || p.Out.Buffer == nullptr || p.In.Buffer == p.Out.Buffer) {
    return kEInvalidArg;
  }
  if (p.In.Format != p.Out.Format) return kEInvalidArg;
  // A field region needs an even number of lines. The copy itself still takes every line of the
  // region, with a step of 1.
  if (p.OutRegion.Field != 0 && (p.OutRegion.Height & 1) != 0) return kEInvalidArg;
  const std::uint32_t ps = PixelSize(p.In.Format);
  if (ps == 0) return kEInvalidArg;

  const bool bottom = IsBottomUpCode(p.In.Format);
  const std::uint64_t in_first = FirstStoredLine(p.In, p.InRegion, bottom);
  const std::uint64_t out_first = FirstStoredLine(p.Out, p.OutRegion, bottom);
  const std::uint64_t lines = p.InRegion.Height;
  const std::uint64_t width = p.InRegion.Width;
  const Plane in = ColourPlane(p.In);
  const Plane out = ColourPlane(p.Out);
  // Widening ps forms X * ps in 64 bits, so a large X cannot wrap round and pass the test.
  if (!WalkFits(in, in_first, lines, 1, p.InRegion.X * std::uint64_t{ps}, width * ps) ||
      !WalkFits(out, out_first, lines, 1, p.OutRegion.X * std::uint64_t{ps}, width * ps)) {
    return kEInvalidArg;
  }
  const bool alpha = HasAlphaPlane(p.In.Format);
  const Plane in_alpha = AlphaPlaneOf(p.In);
  const Plane out_alpha = AlphaPlaneOf(p.Out);
  // The alpha plane has one byte a pixel, so X and width serve as byte offset and byte count
  // without ps. It is tested before the colour plane is written, or a refusal could leave half a
  // copy.
  if (alpha && (!WalkFits(in_alpha, in_first, lines, 1, p.InRegion.X, width) ||
                !WalkFits(out_alpha, out_first, lines, 1, p.OutRegion.X, width))) {
    return kEInvalidArg;
  }

  const bool nt = p.StreamingStores != 0;
  // One run replaces the line loop only if neither image has gaps between lines or lines outside
  // the region. 16 pixels of 2 bytes with a stride of 32 and 6 lines go as one run of 192 bytes; a
  // stride of 40 goes line by line.
  const bool whole = p.In.Stride == width * ps && p.In.Height == lines &&
                     p.Out.Stride == width * ps && p.Out.Height == lines;
  if (whole) {
    CopyBytes(p.Out.Buffer, p.In.Buffer, lines * p.In.Stride, nt);
  } else {
    CopyLines(out, out_first, in, in_first, lines, p.OutRegion.X * std::uint64_t{ps},
              p.InRegion.X * std::uint64_t{ps}, width * ps, nt);
  }
  if (alpha) {
    // The colour test says nothing of the alpha strides. If they are equal, one run copies full
    // strides, padding included; if they differ, a single run would shift each line after the
    // first, so lines are copied one by one.
    if (whole && p.In.AlphaStride == p.Out.AlphaStride) {
      CopyBytes(out_alpha.base, in_alpha.base, lines * p.In.AlphaStride, nt);
    } else {
      CopyLines(out_alpha, out_first, in_alpha, in_first, lines, p.OutRegion.X, p.InRegion.X, width,
                nt);
    }
  }
  // Non-temporal stores are weakly ordered; the fence puts them before whatever the caller stores
  // next, such as a flag that the image is ready.
  if (nt) StoreFence();
  return kSOk;
}

namespace {

// One plane's share of a fill: where its runs are and what element they repeat.
struct FillPlan {
  Plane plane;
  // When set, ForEachRun takes the full plane, stride times lines, and ignores first, count, step,
  // offset and bytes.
  bool whole;
  std::uint64_t first;
  std::uint64_t count;
  std::uint64_t step;
  std::uint64_t offset;
  std::uint64_t bytes;  // per line
  // The low byte goes first in memory: 0x1080 with two-byte elements is stored as 80 10.
  std::uint32_t element;
  unsigned element_bytes;
};

// Hands each run's start, length and block size to `run` and stops at the first false. The check
// and the fill both go through here, so they see the same runs and block sizes; changing one path
// alone would make the check worthless.
template <class Run>
bool ForEachRun(const FillPlan& f, Run&& run) {
  if (f.whole) return run(f.plane.base, f.plane.stride * f.plane.lines, std::size_t{128});
  for (std::uint64_t i = 0; i < f.count; ++i) {
    if (!run(LineAt(f.plane, f.first + i * f.step, f.offset), f.bytes, std::size_t{64})) {
      return false;
    }
  }
  return true;
}

// A dry run over the plan: one run that FillFits refuses makes the whole plan fail.
bool FillPlanFits(const FillPlan& f) {
  return ForEachRun(f, [&](std::uint8_t* d, std::size_t n, std::size_t block) {
    return FillFits(d, n, f.element_bytes, block, block);
  });
}

// Needs a plan that has passed FillPlanFits. The callback returns true so that no run is skipped.
void RunFill(const FillPlan& f, bool nt) {
  ForEachRun(f, [&](std::uint8_t* d, std::size_t n, std::size_t block) {
    FillRun(d, n, f.element, f.element_bytes, nt, block, block);
    return true;
  });
}

}  // namespace

HResult FillImage(const MalvicFillParams& p) {
  const MalvicImage& image = p.Image;
  const MalvicRegion& region = p.Region;
  if (!HasSize(region)) return kEInvalidArg;
  if (!RegionInside(image, region)) return kEInvalidArg;
  if (image.Buffer == nullptr) return kEInvalidArg;
  const std::uint32_t ps = PixelSize(image.Format);
  if (ps == 0) return kEInvalidArg;

  // A field fill leaves out alternate lines, so it can't be one run even when the region covers a
  // packed image.
  const bool whole = image.Stride == std::uint64_t{region.Width} * ps &&
                     image.Height == region.Height && region.Field == 0;
  // OpWidth is separate from the region's width. It serves the divisibility tests and the size of
  // the 24-bit clear, not the line length of the other fills. Five pixels of 3 bytes give 15,
  // which 16-bit elements refuse.
  const std::uint64_t op_bytes = std::uint64_t{p.OpWidth} * ps;
  unsigned element_bytes = 0;
  switch (p.ElementBits) {
    case 8:
      element_bytes = 1;
      break;
    case 16:
      if (op_bytes % 2 != 0) return kEInvalidArg;
      element_bytes = 2;
      break;
    case 32:
      if (op_bytes % 4 != 0) return kEInvalidArg;
      element_bytes = 4;
      break;
    // Three-byte elements are supported just for clearing a whole image, where a plain memset does
    // the work. OpWidth and OpHeight set the length, hence the separate bound against stride times
    // height.
    case 24: {
      if (op_bytes % 3 != 0) return kEInvalidArg;
      if (!whole || p.Value != 0 || p.ValueHigh != 0) return kENotImpl;
      const std::uint64_t bytes = std::uint64_t{p.OpHeight} * op_bytes;
      if (bytes > std::uint64_t{image.Stride} * image.Height) return kEInvalidArg;
      std::memset(image.Buffer, 0, bytes);
      return kSOk;
    }
    // A size that does not divide is reported as invalid before the width is reported as
    // unsupported: 12 bytes give kENotImpl at 48 bits but kEInvalidArg at 64.
    case 48:
      return op_bytes % 6 != 0 ? kEInvalidArg : kENotImpl;
    case 64:
      return op_bytes % 8 != 0 ? kEInvalidArg : kENotImpl;
    default:
      return kEInvalidArg;
  }

  const std::uint64_t first = FirstStoredLine(image, region, IsBottomUpCode(image.Format));
  // The field count rounds up: 5 lines give 3, at 0, 2 and 4.
  const std::uint64_t count =
      region.Field != 0 ? (std::uint64_t{region.Height} + 1) / 2 : region.Height;
  const std::uint64_t step = region.Field != 0 ? 2 : 1;
  FillPlan colour{ColourPlane(image),
                  whole,
                  first,
                  count,
                  step,
                  std::uint64_t{region.X} * ps,
                  std::uint64_t{region.Width} * ps,
                  p.Value,
                  element_bytes};
  if (!WalkFits(colour.plane, first, count, step, colour.offset, colour.bytes)) return kEInvalidArg;

  // The stride, not the format, says whether there is a second plane. With a format that has no
  // alpha plane it holds two bytes a pixel, which is why any OpWidth suits 16-bit elements there.
  const bool second = image.AlphaStride != 0;
  FillPlan alpha{};
  if (second) {
    const bool alpha_code = HasAlphaPlane(image.Format);
    unsigned alpha_element_bytes = 0;
    if (p.AlphaElementBits == 8) {
      alpha_element_bytes = 1;
    } else if (p.AlphaElementBits == 16) {
      if (alpha_code && (p.OpWidth & 1) != 0) return kEInvalidArg;
      alpha_element_bytes = 2;
    } else {
      return kEInvalidArg;
    }
    const std::uint64_t apx = alpha_code ? 1 : 2;
    // The second plane begins right after the colour plane: 5 lines of 8 bytes put it at byte 40.
    const Plane plane{image.Buffer + std::uint64_t{image.Stride} * image.Height, image.AlphaStride,
                      image.Height};
    // The alpha plane can be one run on its own account, when its lines are packed though the
    // colour lines are padded.
    const bool alpha_whole = whole || (alpha_code && image.AlphaStride == region.Width &&
                                       image.Height == region.Height && region.Field == 0);
    alpha = FillPlan{
        plane,        alpha_whole,        first, count, step, region.X * apx, region.Width * apx,
        p.AlphaValue, alpha_element_bytes};
    if (!WalkFits(plane, first, count, step, alpha.offset, alpha.bytes)) return kEInvalidArg;
  }
  // Heads and tails that are no whole number of elements refuse the fill before any write.
  if (!FillPlanFits(colour) || (second && !FillPlanFits(alpha))) return kEInvalidArg;

  const bool nt = p.StreamingStores != 0;
  RunFill(colour, nt);
  if (second) RunFill(alpha, nt);
  if (nt) StoreFence();
  return kSOk;
}

namespace {

// Formats 4 to 7 share chroma between two pixels, so they are reversed by pairs; the flag tells
// whether luma comes first in the pair.
void MirrorLine(std::uint32_t format, std::uint8_t* d, const std::uint8_t* s,
                std::uint32_t pixels) {
  switch (format) {
    case 0:
      MirrorPixels4(d, s, pixels);
      break;
    case 2:
    case 3:
      MirrorPixels3(d, s, pixels);
      break;
    case 4:
    case 5:
      MirrorPairs422(d, s, pixels / 2, false);
      break;
    case 6:
    case 7:
      MirrorPairs422(d, s, pixels / 2, true);
      break;
    default:
      break;
  }
}

// Must list the same formats as the switch in MirrorLine, whose default case writes nothing.
bool Mirrorable(std::uint32_t format) { return format == 0 || (format >= 2 && format <= 7); }

}  // namespace

// FlipMode 0 turns the region upside down, 1 mirrors each line, and 2 does both.
HResult FlipImage(const MalvicFlipParams& p) {
  if (!HasSize(p.InRegion) || !HasSize(p.OutRegion)) return kEInvalidArg;
  if (!RegionInside(p.In, p.InRegion) || !RegionInside(p.Out, p.OutRegion)) return kEInvalidArg;
  if (p.InRegion.Width != p.OutRegion.Width || p.InRegion.Height != p.OutRegion.Height) {
    return kEInvalidArg;
  }
  if (p.In.Buffer == nullptr || p.Out.Buffer == nullptr || p.In.Buffer == p.Out.Buffer) {
    return kEInvalidArg;
  }
  if (p.In.Format != p.Out.Format) return kEInvalidArg;
  // Field-wise flipping pairs lines, and an odd height would break it: with h = 3 and i = 2, h - 2
  // - i wraps below zero.
  if (p.FieldWise != 0 && (p.OutRegion.Height & 1) != 0) return kEInvalidArg;
  const std::uint32_t format = p.In.Format;
  const std::uint32_t ps = PixelSize(format);
  if (ps == 0) return kEInvalidArg;

  const std::uint64_t h = p.InRegion.Height;
  const std::uint64_t w = p.InRegion.Width;
  const Plane in = ColourPlane(p.In);
  const Plane out = ColourPlane(p.Out);
  if (!WalkFits(in, p.InRegion.Y, h, 1, p.InRegion.X * std::uint64_t{ps}, w * ps) ||
      !WalkFits(out, p.OutRegion.Y, h, 1, p.OutRegion.X * std::uint64_t{ps}, w * ps)) {
    return kEInvalidArg;
  }
  const bool alpha = HasAlphaPlane(format);
  const Plane in_alpha = AlphaPlaneOf(p.In);
  const Plane out_alpha = AlphaPlaneOf(p.Out);
  if (alpha && (!WalkFits(in_alpha, p.InRegion.Y, h, 1, p.InRegion.X, w) ||
                !WalkFits(out_alpha, p.OutRegion.Y, h, 1, p.OutRegion.X, w))) {
    return kEInvalidArg;
  }
  if (p.FlipMode > 2) return kEInvalidArg;

  // Destination line of source line i, upside down (within each field when field-wise).
  const bool field_wise = p.FieldWise != 0;
  const auto flipped = [&](std::uint64_t i) -> std::uint64_t {
    if (!field_wise) return h - 1 - i;
    return (i & 1) == 0 ? h - 2 - i : h - i;
  };
  const bool mirror = p.FlipMode != 0;
  // Combinations with no mirror kernel report success and leave the destination as it was, so kSOk
  // alone does not prove that pixels were written.
  if (mirror && !Mirrorable(format)) return kSOk;
  if (p.FlipMode == 2 && field_wise && format != 0) return kSOk;

  for (std::uint64_t i = 0; i < h; ++i) {
    // A pure mirror keeps each line in place, so FieldWise does not affect where its lines go.
    const std::uint64_t to = p.FlipMode == 1 ? i : flipped(i);
    const std::uint8_t* s = LineAt(in, p.InRegion.Y + i, p.InRegion.X * std::uint64_t{ps});
    std::uint8_t* d = LineAt(out, p.OutRegion.Y + to, p.OutRegion.X * std::uint64_t{ps});
    if (mirror) {
      MirrorLine(format, d, s, p.InRegion.Width);
    } else {
      CopyBytes(d, s, w * ps, false);
    }
    // Alpha uses the same target line as colour, which keeps each pixel with its own alpha.
    if (alpha) {
      const std::uint8_t* sa = LineAt(in_alpha, p.InRegion.Y + i, p.InRegion.X);
      std::uint8_t* da = LineAt(out_alpha, p.OutRegion.Y + to, p.OutRegion.X);
      if (mirror) {
        MirrorPixels1(da, sa, p.InRegion.Width);
      } else {
        CopyBytes(da, sa, w, false);
      }
    }
  }
  return kSOk;
}

}  // namespace malvic
