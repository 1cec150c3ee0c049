/*
 * Splits interlaced images into their fields, joins fields into a frame, and averages neighbouring
 * lines to rebuild or shift a picture. Each operation validates its images and regions through
 * CommonChecks, describes each plane as a Side, tests every line walk with Fits, and then writes.
 * Line numbers after that are relative to the region's first stored line, which the Side adds
 * back. Splitting and weaving treat colour and alpha planes alike, with only the byte counts
 * differing. In bottom-up formats the picture's first line is stored last, so those steps swap odd
 * and even lines.
 */
#include "Modules/Malvic/field_ops.h"

#include <initializer_list>

#include "Modules/Malvic/kernels.h"

namespace malvic {

using MalvicDefinitions::MalvicExtractFieldParams;
using MalvicDefinitions::MalvicShiftParams;
using MalvicDefinitions::MalvicSplitFieldsParams;
using MalvicDefinitions::MalvicWeaveParams;

namespace {

// Borrows an image and its region from the caller's parameters for the length of one CommonChecks
// call.
struct Named {
  const MalvicImage* image;
  const MalvicRegion* region;
};

// The checks every field operation makes on the images and regions it names: sizes, regions
// inside their images, buffers, one format with a pixel size.
HResult CommonChecks(std::initializer_list<Named> named) {
  // The first entry sets the format that the others must match, so the list must not be empty.
  const std::uint32_t format = named.begin()->image->Format;
  for (const Named& n : named) {
    if (n.region->Width == 0 || n.region->Height == 0) return kEInvalidArg;
    if (!RegionInside(*n.image, *n.region)) return kEInvalidArg;
    if (n.image->Buffer == nullptr) return kEInvalidArg;
    if (n.image->Format != format) return kEInvalidArg;
  }
  // One lookup is enough here, as the loop has shown that all the formats are equal.
  if (PixelSize(format) == 0) return kEInvalidArg;
  return kSOk;
}

// One image as the line copies see it: a plane, its region's first stored line and byte offset.
struct Side {
  Plane plane;
  std::uint64_t first;
  std::uint64_t offset;
};

Side ColourSide(const MalvicImage& image, const MalvicRegion& region) {
  const std::uint32_t ps = PixelSize(image.Format);
  return {ColourPlane(image), FirstStoredLine(image, region, IsBottomUpCode(image.Format)),
          std::uint64_t{region.X} * ps};
}

// Alpha takes one byte a pixel, so X is already a byte offset. The line number is worked out as
// for the colour plane.
Side AlphaSide(const MalvicImage& image, const MalvicRegion& region) {
  return {AlphaPlaneOf(image), FirstStoredLine(image, region, IsBottomUpCode(image.Format)),
          region.X};
}

// Tests `count` lines, `step` apart, starting at `line` within the region. Line does no such test,
// so each walk must pass here before it is used.
bool Fits(const Side& s, std::uint64_t line, std::uint64_t count, std::uint64_t step,
          std::uint64_t bytes) {
  return WalkFits(s.plane, s.first + line, count, step, s.offset, bytes);
}

std::uint8_t* Line(const Side& s, std::uint64_t line) {
  return LineAt(s.plane, s.first + line, s.offset);
}

// Uses ordinary stores, as the other copies here do, so no operation has to end with a store
// fence.
void CopyLine(const Side& to, std::uint64_t to_line, const Side& from, std::uint64_t from_line,
              std::size_t bytes) {
  CopyBytes(Line(to, to_line), Line(from, from_line), bytes, false);
}

// Both fields of `in` into two destinations in picture order: out1 takes picture lines 0, 2, 4 ...
void SplitInto(const Side& in, const Side& out1, const Side& out2, std::uint64_t field_lines,
               std::size_t bytes, bool bottom_up) {
  for (std::uint64_t i = 0; i < field_lines; ++i) {
    CopyLine(out1, i, in, bottom_up ? 2 * i + 1 : 2 * i, bytes);
    CopyLine(out2, i, in, bottom_up ? 2 * i : 2 * i + 1, bytes);
  }
}

}  // namespace

// Without a buffer in Out2 a single field is taken, chosen by SecondField. With one, both fields
// are split off in a single call and SecondField is not read.
HResult ExtractField(const MalvicExtractFieldParams& p) {
  const bool one = p.Out2.Buffer == nullptr;
  // Out2 is named only when it is in use, since CommonChecks refuses a null buffer.
  const HResult checked =
      one ? CommonChecks({{&p.In, &p.InRegion}, {&p.Out1, &p.Out1Region}})
          : CommonChecks(
                {{&p.In, &p.InRegion}, {&p.Out1, &p.Out1Region}, {&p.Out2, &p.Out2Region}});
  if (checked != kSOk) return checked;
  const std::uint32_t format = p.In.Format;
  const std::uint64_t field_lines = p.Out1Region.Height;
  if (p.InRegion.Height != 2 * field_lines) return kEInvalidArg;
  if (p.InRegion.Width != p.Out1Region.Width) return kEInvalidArg;
  // The whole source image must have an even height, not just the region.
  if ((p.In.Height & 1) != 0) return kEInvalidArg;
  // The one-field path copies colour alone, so formats with an alpha plane are refused.
  if (one && HasAlphaPlane(format)) return kEInvalidArg;
  if (!one && (p.Out2Region.Height != field_lines || p.Out2Region.Width != p.InRegion.Width)) {
    return kEInvalidArg;
  }
  const std::size_t bytes = std::size_t{p.InRegion.Width} * PixelSize(format);
  const Side in = ColourSide(p.In, p.InRegion);
  const Side out1 = ColourSide(p.Out1, p.Out1Region);
  if (!Fits(in, 0, 2 * field_lines, 1, bytes) || !Fits(out1, 0, field_lines, 1, bytes)) {
    return kEInvalidArg;
  }
  if (one) {
    const std::uint64_t offset = p.SecondField != 0 ? 1 : 0;
    for (std::uint64_t i = 0; i < field_lines; ++i) CopyLine(out1, i, in, 2 * i + offset, bytes);
    return kSOk;
  }
  const Side out2 = ColourSide(p.Out2, p.Out2Region);
  // Out2 and the alpha planes are tested before the first line is written, so a refusal leaves
  // both outputs as they were.
  if (!Fits(out2, 0, field_lines, 1, bytes)) return kEInvalidArg;
  const bool alpha = HasAlphaPlane(format);
  const std::size_t alpha_bytes = p.InRegion.Width;
  const Side in_a = AlphaSide(p.In, p.InRegion);
  const Side out1_a = AlphaSide(p.Out1, p.Out1Region);
  const Side out2_a = AlphaSide(p.Out2, p.Out2Region);
  if (alpha && (!Fits(in_a, 0, 2 * field_lines, 1, alpha_bytes) ||
                !Fits(out1_a, 0, field_lines, 1, alpha_bytes) ||
                !Fits(out2_a, 0, field_lines, 1, alpha_bytes))) {
    return kEInvalidArg;
  }
  const bool bottom_up = IsBottomUpCode(format);
  SplitInto(in, out1, out2, field_lines, bytes, bottom_up);
  if (alpha) SplitInto(in_a, out1_a, out2_a, field_lines, alpha_bytes, bottom_up);
  return kSOk;
}

// Does the same split as the two-output form of ExtractField, but one FieldRegion places the
// picture in both field images.
HResult ExtractFieldToImage(const MalvicSplitFieldsParams& p) {
  const HResult checked = CommonChecks(
      {{&p.In, &p.InRegion}, {&p.FieldA, &p.FieldRegion}, {&p.FieldB, &p.FieldRegion}});
  if (checked != kSOk) return checked;
  const std::uint64_t field_lines = p.FieldRegion.Height;
  if (p.InRegion.Height != 2 * field_lines) return kEInvalidArg;
  if (p.InRegion.Width != p.FieldRegion.Width) return kEInvalidArg;
  if ((p.In.Height & 1) != 0) return kEInvalidArg;
  if (p.Reserved != 0) return kEInvalidArg;

  const std::uint32_t format = p.In.Format;
  const std::size_t bytes = std::size_t{p.InRegion.Width} * PixelSize(format);
  const Side in = ColourSide(p.In, p.InRegion);
  const Side a = ColourSide(p.FieldA, p.FieldRegion);
  // FieldB's colour plane is written with FieldA's geometry; its own buffer must hold it.
  Side b = a;
  // Stride, first line and offset stay those of FieldA; just the base address changes.
  b.plane.base = p.FieldB.Buffer;
  b.plane.lines = p.FieldA.Height;
  const std::uint64_t b_end = (b.first + field_lines - 1) * b.plane.stride + b.offset + bytes;
  if (!Fits(in, 0, 2 * field_lines, 1, bytes) || !Fits(a, 0, field_lines, 1, bytes) ||
      !Fits(b, 0, field_lines, 1, bytes) ||
      b_end > std::uint64_t{p.FieldB.Stride} * p.FieldB.Height) {
    return kEInvalidArg;
  }
  const bool alpha = HasAlphaPlane(format);
  const std::size_t alpha_bytes = p.InRegion.Width;
  const Side in_a = AlphaSide(p.In, p.InRegion);
  const Side a_a = AlphaSide(p.FieldA, p.FieldRegion);
  Side b_a = AlphaSide(p.FieldB, p.FieldRegion);
  b_a.first = b.first;  // the alpha plane keeps the colour plane's line numbers
  if (alpha &&
      (!Fits(in_a, 0, 2 * field_lines, 1, alpha_bytes) ||
       !Fits(a_a, 0, field_lines, 1, alpha_bytes) || !Fits(b_a, 0, field_lines, 1, alpha_bytes))) {
    return kEInvalidArg;
  }
  const bool bottom_up = IsBottomUpCode(format);
  SplitInto(in, a, b, field_lines, bytes, bottom_up);
  if (alpha) SplitInto(in_a, a_a, b_a, field_lines, alpha_bytes, bottom_up);
  return kSOk;
}

// Mode 0 interleaves two field images. Modes 1 and 2 build a full-height picture from one field of
// In1, by doubling lines or by interpolating, and never look at In2.
HResult WeaveFields(const MalvicWeaveParams& p) {
  if (p.WeaveMode == 0) {
    const HResult checked =
        CommonChecks({{&p.In1, &p.In1Region}, {&p.In2, &p.In2Region}, {&p.Out, &p.OutRegion}});
    if (checked != kSOk) return checked;
    const std::uint64_t h = p.OutRegion.Height;
    // The constant 2ull makes the product 64 bits wide, so a huge field height cannot wrap into a
    // match.
    if (h != 2ull * p.In1Region.Height || h != 2ull * p.In2Region.Height) return kEInvalidArg;
    if (p.In1Region.Width != p.OutRegion.Width || p.In2Region.Width != p.OutRegion.Width) {
      return kEInvalidArg;
    }
    if ((h & 1) != 0) return kEInvalidArg;
    const std::uint32_t format = p.Out.Format;
    const std::size_t bytes = std::size_t{p.OutRegion.Width} * PixelSize(format);
    const Side in1 = ColourSide(p.In1, p.In1Region);
    const Side in2 = ColourSide(p.In2, p.In2Region);
    const Side out = ColourSide(p.Out, p.OutRegion);
    if (!Fits(in1, 0, h / 2, 1, bytes) || !Fits(in2, 0, h / 2, 1, bytes) ||
        !Fits(out, 0, h, 1, bytes)) {
      return kEInvalidArg;
    }
    const bool alpha = HasAlphaPlane(format);
    const std::size_t alpha_bytes = p.OutRegion.Width;
    const Side in1_a = AlphaSide(p.In1, p.In1Region);
    const Side in2_a = AlphaSide(p.In2, p.In2Region);
    const Side out_a = AlphaSide(p.Out, p.OutRegion);
    if (alpha && (!Fits(in1_a, 0, h / 2, 1, alpha_bytes) ||
                  !Fits(in2_a, 0, h / 2, 1, alpha_bytes) || !Fits(out_a, 0, h, 1, alpha_bytes))) {
      return kEInvalidArg;
    }
    const bool bottom_up = IsBottomUpCode(format);
    const auto weave = [&](const Side& a, const Side& b, const Side& o, std::size_t n) {
      for (std::uint64_t i = 0; i < h / 2; ++i) {
        CopyLine(o, bottom_up ? 2 * i + 1 : 2 * i, a, i, n);
        CopyLine(o, bottom_up ? 2 * i : 2 * i + 1, b, i, n);
      }
    };
    weave(in1, in2, out, bytes);
    if (alpha) weave(in1_a, in2_a, out_a, alpha_bytes);
    return kSOk;
  }
  if (p.WeaveMode != 1 && p.WeaveMode != 2) return kEInvalidArg;

  const HResult checked = CommonChecks({{&p.In1, &p.In1Region}, {&p.Out, &p.OutRegion}});
  if (checked != kSOk) return checked;
  if (p.In1Region.Width != p.OutRegion.Width) return kEInvalidArg;
  const std::uint64_t h = p.OutRegion.Height;
  if ((h & 1) != 0) return kEInvalidArg;
  const std::uint32_t format = p.Out.Format;
  // Only the colour plane is built in these modes, so a format with an alpha plane is refused.
  if (HasAlphaPlane(format)) return kEInvalidArg;
  const std::uint64_t n = h / 2;
  const std::uint64_t start = p.SecondField != 0 ? 1 : 0;
  const std::uint64_t step = p.In1Region.Field != 0 ? 2 : 1;
  // The source lines must stay inside the source region.
  if (start + (n - 1) * step >= p.In1Region.Height) return kEInvalidArg;
  const std::size_t bytes = std::size_t{p.OutRegion.Width} * PixelSize(format);
  const Side in = ColourSide(p.In1, p.In1Region);
  const Side out = ColourSide(p.Out, p.OutRegion);
  if (!Fits(in, start, n, step, bytes) || !Fits(out, 0, h, 1, bytes)) return kEInvalidArg;

  // Line j of the chosen field, counted from 0 to n - 1.
  const auto source = [&](std::uint64_t j) { return Line(in, start + j * step); };
  for (std::uint64_t k = 0; k < h; ++k) {
    std::uint8_t* d = Line(out, k);
    if (p.WeaveMode == 1) {
      CopyBytes(d, source(k / 2), bytes, false);
      continue;
    }
    // Interpolation: the second field starts with its first line twice; the last line repeats
    // the last source line.
    std::uint64_t j = k;
    // The second field lies one line lower, so its pattern is moved down by one. For h = 6 with
    // source lines a, b, c, the first field gives a, ab, b, bc, c, c and the second gives a, a,
    // ab, b, bc, c, where two letters mean an average.
    if (p.SecondField != 0) {
      if (k == 0) {
        CopyBytes(d, source(0), bytes, false);
        continue;
      }
      j = k - 1;
    }
    // Must come before the parity test. For the first field the last line is odd and would
    // otherwise average with source(n), one line past the end.
    if (k == h - 1) {
      CopyBytes(d, source(n - 1), bytes, false);
    } else if ((j & 1) == 0) {
      CopyBytes(d, source(j / 2), bytes, false);
    } else {
      // With the last line already handled, j / 2 + 1 is at most n - 1.
      AverageLine(d, source(j / 2), source(j / 2 + 1), bytes);
    }
  }
  return kSOk;
}

// Replaces each line by its average with the line below it in the picture, and copies the bottom
// line unchanged. With Field set, the neighbours come from the same field.
HResult CopyRegionFieldAware(const MalvicShiftParams& p) {
  if (p.In.Buffer == nullptr || p.Out.Buffer == nullptr) return kEInvalidArg;
  // Both buffers must start on a 16-byte boundary; the regions inside them need not.
  if ((reinterpret_cast<std::uintptr_t>(p.In.Buffer) & 15) != 0 ||
      (reinterpret_cast<std::uintptr_t>(p.Out.Buffer) & 15) != 0) {
    return kEInvalidArg;
  }
  const HResult checked = CommonChecks({{&p.In, &p.InRegion}, {&p.Out, &p.OutRegion}});
  if (checked != kSOk) return checked;
  if (p.InRegion.Width != p.OutRegion.Width) return kEInvalidArg;
  const std::uint32_t format = p.In.Format;
  if (HasAlphaPlane(format)) return kEInvalidArg;
  // One step and one set of offsets drive both images, so their Field values have to agree.
  if (p.InRegion.Field != p.OutRegion.Field) return kEInvalidArg;

  const bool field = p.OutRegion.Field != 0;
  const std::uint64_t step = field ? 2 : 1;
  const std::uint64_t n = field ? p.OutRegion.Height / 2 : p.OutRegion.Height;
  const std::size_t bytes = std::size_t{p.OutRegion.Width} * PixelSize(format);
  const Side in = ColourSide(p.In, p.InRegion);
  const Side out = ColourSide(p.Out, p.OutRegion);
  // Relative start line of each pass. BothFields runs the passes at 0 and 1 and takes precedence
  // over SecondField, which alone gives one pass at 1. Without Field both settings are ignored and
  // one pass covers every line.
  std::uint64_t offsets[2] = {0, 1};
  int passes = 1;
  if (field && p.BothFields != 0) {
    passes = 2;
  } else if (field && p.SecondField != 0) {
    offsets[0] = 1;
  }
  // All passes are tested before any is run; otherwise a refused second field would leave the
  // first one already written.
  for (int pass = 0; pass < passes; ++pass) {
    if (!Fits(in, offsets[pass], n, step, bytes) || !Fits(out, offsets[pass], n, step, bytes)) {
      return kEInvalidArg;
    }
  }
  const bool bottom_up = IsBottomUpCode(format);
  for (int pass = 0; pass < passes; ++pass) {
    const std::uint64_t base = offsets[pass];
    const auto s = [&](std::uint64_t k) { return Line(in, base + k * step); };
    for (std::uint64_t k = 0; k < n; ++k) {
      std::uint8_t* d = Line(out, base + k * step);
      if (!bottom_up) {
        if (k + 1 < n) {
          AverageLine(d, s(k), s(k + 1), bytes);
        } else {
          CopyBytes(d, s(k), bytes, false);
        }
      } else if (k == 0) {
        CopyBytes(d, s(0), bytes, false);
      } else {
        AverageLine(d, s(k - 1), s(k), bytes);
      }
    }
  }
  return kSOk;
}

}  // namespace malvic
