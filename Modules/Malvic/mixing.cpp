/*
 * Mixes two images, A and B, into a third, Out, by dissolve, pattern wipe, key or alpha
 * compositing, and finds the extent of non-zero alpha in a single image. The mixing entry points
 * check formats and extents first and write afterwards, so a call that returns an error leaves Out
 * as it was. An image and its region are joined into a side, separately for colour and alpha
 * planes, and the sides yield the line pointers the pixel loops use. Dissolves and keys turn the
 * level into an integer weight of 0..256, while compositing works in doubles on straight alpha. No
 * state is kept here between calls.
 */
#include "Modules/Malvic/mixing.h"

#include <emmintrin.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Modules/Malvic/kernels.h"

namespace malvic {

using MalvicDefinitions::MalvicBoundsParams;
using MalvicDefinitions::MalvicCompositeParams;
using MalvicDefinitions::MalvicDissolveParams;
using MalvicDefinitions::MalvicWipeParams;

namespace {

// Refuses format 1 and everything from 8 up. Dissolve and PatternWipe ask this before they take a
// pixel size; DissolveWithAlphaPlane has its own rules and does not.
bool OutFormatMixable(std::uint32_t format) { return format == 0 || (format >= 2 && format <= 7); }

// A.Format 0 needs B 0; 2 or 3 needs 2 or 3; 4 or 5 needs 4 or 5; 6 or 7 needs 6 or 7.
bool FormatsPair(std::uint32_t a, std::uint32_t b) {
  switch (a) {
    case 0:
      return b == 0;
    case 2:
    case 3:
      return b == 2 || b == 3;
    case 4:
    case 5:
      return b == 4 || b == 5;
    case 6:
    case 7:
      return b == 6 || b == 7;
    default:
      return true;
  }
}

// Number of lines a pass visits. Only Out's Field decides it: with it set, a MixHeight of 1080
// gives 540 lines and 1081 also gives 540.
template <class Block>
std::uint32_t MixLines(const Block& h) {
  return h.OutRegion.Field != 0 ? h.MixHeight / 2 : h.MixHeight;
}

// Each side steps by its own Field, so a field of one image can be mixed with consecutive lines of
// another. The 64-bit result also widens the line products in SideLine, which would otherwise wrap
// at 32 bits.
std::uint64_t LineStep(const MalvicRegion& region) { return region.Field != 0 ? 2 : 1; }

// One image of a mix as one pass sees it: the plane walked and the region on it.
struct MixSide {
  Plane plane;
  std::uint32_t image_width;
  // Borrowed from the caller's parameter block, so a side must not outlive the call it was built
  // for.
  const MalvicRegion* region;
};

MixSide MixColourSide(const MalvicImage& image, const MalvicRegion& region) {
  return {ColourPlane(image), image.Width, &region};
}
MixSide MixAlphaSide(const MalvicImage& image, const MalvicRegion& region) {
  return {AlphaPlaneOf(image), image.Width, &region};
}

// The lines of the mix on one side stay inside the image and its plane.
bool SideFits(const MixSide& side, std::uint32_t lines, std::uint32_t mix_width,
              std::uint32_t bytes_per_pixel) {
  // An empty mix fits anywhere, even on a null plane, because the loops then form no line pointer.
  if (lines == 0 || mix_width == 0) return true;
  // The sum is made in 64 bits so that a huge X cannot wrap round and appear to fit. The image
  // width is tested apart from the plane, since a padded stride would let a run spill into the
  // padding.
  if (static_cast<std::uint64_t>(side.region->X) + mix_width > side.image_width) return false;
  return WalkFits(side.plane, side.region->Y, lines, LineStep(*side.region),
                  static_cast<std::uint64_t>(side.region->X) * bytes_per_pixel,
                  static_cast<std::uint64_t>(mix_width) * bytes_per_pixel);
}

std::uint8_t* SideLine(const MixSide& side, std::uint32_t line, std::uint32_t bytes_per_pixel) {
  return LineAt(side.plane, side.region->Y + line * LineStep(*side.region),
                static_cast<std::uint64_t>(side.region->X) * bytes_per_pixel);
}

// The frame path treats three unpadded whole images of one byte size as single runs.
bool FramePath(const MixSide (&sides)[3], std::uint32_t bytes_per_pixel) {
  for (const MixSide& s : sides) {
    if (s.region->Field != 0) return false;
    if (s.plane.stride != static_cast<std::uint64_t>(s.region->Width) * bytes_per_pixel)
      return false;
    if (s.plane.lines != s.region->Height) return false;
    if (s.plane.base == nullptr) return false;
  }
  const std::uint64_t bytes = sides[2].plane.stride * sides[2].plane.lines;
  return sides[0].plane.stride * sides[0].plane.lines == bytes &&
         sides[1].plane.stride * sides[1].plane.lines == bytes;
}

// The three sides of one plane type, with the choice of walking them as one run or line by line.
// PlanPass must fill in frame before RunPass reads it.
struct DissolvePass {
  MixSide sides[3];  // A, B, Out
  std::uint32_t bytes_per_pixel;
  bool frame;
};

// Chooses the path and reports whether the pass may run. The frame path needs no SideFits, since
// its run is exactly the byte size shared by the three planes; the line path checks each side
// against the mix size.
template <class Block>
bool PlanPass(DissolvePass& pass, const Block& h) {
  pass.frame = FramePath(pass.sides, pass.bytes_per_pixel);
  if (pass.frame) return true;
  const std::uint32_t lines = MixLines(h);
  for (const MixSide& s : pass.sides) {
    if (!SideFits(s, lines, h.MixWidth, pass.bytes_per_pixel)) return false;
  }
  return true;
}

// Carries out a planned pass. On the frame path the length comes from Out's plane, and MixWidth
// and MixHeight play no part; on the line path they set the run length and the number of runs.
template <class Block>
void RunPass(const DissolvePass& pass, const Block& h, unsigned l) {
  const bool nt = h.NonTemporalStores != 0;
  if (pass.frame) {
    const std::size_t bytes = pass.sides[2].plane.stride * pass.sides[2].plane.lines;
    MixRun(pass.sides[2].plane.base, pass.sides[0].plane.base, pass.sides[1].plane.base, bytes, l,
           nt, 32);
  } else {
    const std::uint32_t lines = MixLines(h);
    const std::size_t bytes = static_cast<std::size_t>(h.MixWidth) * pass.bytes_per_pixel;
    for (std::uint32_t i = 0; i < lines; ++i) {
      MixRun(SideLine(pass.sides[2], i, pass.bytes_per_pixel),
             SideLine(pass.sides[0], i, pass.bytes_per_pixel),
             SideLine(pass.sides[1], i, pass.bytes_per_pixel), bytes, l, nt, 16);
    }
  }
  // Non-temporal stores are weakly ordered, so the fence has to come after the last one and before
  // the caller hands the picture to another thread.
  if (nt) StoreFence();
}

bool Aligned16(const void* p) { return (reinterpret_cast<std::uintptr_t>(p) & 15) == 0; }

}  // namespace

// Turns a level into a weight in 256ths, rounded to nearest: 0.3 gives 76.8 + 0.5, truncated to
// 77, and 1.0 gives 256. The top is 256 and not 255 so that a shift by 8 can pass B through
// unchanged. The negated test also sends NaN to 0.
unsigned DissolveWeight(double level) {
  // Levels outside 0..1 would push the 16-bit arithmetic past its range.
  if (!(level > 0.0)) level = 0.0;
  if (level > 1.0) level = 1.0;
  return static_cast<unsigned>(level * 256.0 + 0.5);
}

// Runs up to two passes with one weight: colour, then alpha at one byte a pixel.
HResult Dissolve(const MalvicDissolveParams& p) {
  if (!OutFormatMixable(p.Out.Format)) return kEInvalidArg;
  if (!FormatsPair(p.A.Format, p.B.Format)) return kEInvalidArg;
  const std::uint32_t ps = PixelSize(p.Out.Format);
  // Compares each stride with the region's Width, not MixWidth, so a region wider than its stride
  // is refused even when the mix itself is narrow.
  if (p.A.Stride < static_cast<std::uint64_t>(p.ARegion.Width) * ps ||
      p.B.Stride < static_cast<std::uint64_t>(p.BRegion.Width) * ps ||
      p.Out.Stride < static_cast<std::uint64_t>(p.OutRegion.Width) * ps) {
    return kEInvalidArg;
  }
  DissolvePass colour{{MixColourSide(p.A, p.ARegion), MixColourSide(p.B, p.BRegion),
                       MixColourSide(p.Out, p.OutRegion)},
                      ps,
                      false};
  if (!PlanPass(colour, p)) return kEInvalidArg;
  // The alpha planes are mixed only when all three images have one; otherwise Out's alpha plane,
  // if any, is left untouched.
  const bool alpha =
      HasAlphaPlane(p.A.Format) && HasAlphaPlane(p.B.Format) && HasAlphaPlane(p.Out.Format);
  DissolvePass alpha_pass{{MixAlphaSide(p.A, p.ARegion), MixAlphaSide(p.B, p.BRegion),
                           MixAlphaSide(p.Out, p.OutRegion)},
                          1,
                          false};
  // Planned before the colour pass runs, so a bad alpha plane is reported before a single colour
  // byte has changed.
  if (alpha && !PlanPass(alpha_pass, p)) return kEInvalidArg;

  const unsigned l = DissolveWeight(p.Level);
  RunPass(colour, p, l);
  if (alpha) RunPass(alpha_pass, p, l);
  return kSOk;
}

// Takes each pixel whole from A or B by comparing its pattern value with a threshold, with no
// blending at the edge. Only the colour planes are walked.
HResult PatternWipe(const MalvicWipeParams& p) {
  if (!OutFormatMixable(p.Out.Format)) return kEInvalidArg;
  if (!FormatsPair(p.A.Format, p.B.Format)) return kEInvalidArg;
  if (p.A.Width != p.B.Width || p.A.Height != p.B.Height) return kEInvalidArg;
  if (static_cast<std::uint64_t>(p.MixWidth) + p.ARegion.X > p.A.Width) return kEInvalidArg;
  const std::uint32_t ps = PixelSize(p.Out.Format);
  const std::uint32_t lines = MixLines(p);
  const MixSide sides[3] = {MixColourSide(p.A, p.ARegion), MixColourSide(p.B, p.BRegion),
                            MixColourSide(p.Out, p.OutRegion)};
  for (const MixSide& s : sides) {
    if (!SideFits(s, lines, p.MixWidth, ps)) return kEInvalidArg;
  }
  // The pattern may be null only when there is nothing to mix.
  if (lines != 0 && p.MixWidth != 0 && p.Pattern == nullptr) return kEInvalidArg;

  double level = p.Level;
  if (!(level > 0.0)) level = 0.0;
  if (level > 1.0) level = 1.0;
  // The product is truncated: a PatternScale of 1000 at level 0.25 gives 250, so a pattern value
  // of 251 shows A while 250 shows B. A rising level raises the threshold and uncovers more of B.
  const std::uint16_t threshold = static_cast<std::uint16_t>(
      static_cast<std::uint32_t>(static_cast<double>(p.PatternScale) * level));
  // Counted in pattern entries, not bytes. The pattern is MixWidth entries wide and starts at the
  // mix's own corner, whatever the regions' X and Y; with Out's Field set, every second pattern
  // row is used.
  const std::size_t pattern_step =
      static_cast<std::size_t>(p.MixWidth) * (p.OutRegion.Field != 0 ? 2 : 1);
  for (std::uint32_t i = 0; i < lines; ++i) {
    const std::uint16_t* pattern = p.Pattern + i * pattern_step;
    const std::uint8_t* a = SideLine(sides[0], i, ps);
    const std::uint8_t* b = SideLine(sides[1], i, ps);
    std::uint8_t* out = SideLine(sides[2], i, ps);
    std::uint32_t j = 0;
    // Gathers neighbouring pixels with the same source into one copy. The run j..k-1 has at least
    // one pixel, so the loop always advances.
    while (j < p.MixWidth) {
      const bool from_a = pattern[j] > threshold;
      std::uint32_t k = j + 1;
      while (k < p.MixWidth && (pattern[k] > threshold) == from_a) ++k;
      const std::size_t offset = static_cast<std::size_t>(j) * ps;
      std::memcpy(out + offset, (from_a ? a : b) + offset, static_cast<std::size_t>(k - j) * ps);
      j = k;
    }
  }
  return kSOk;
}

namespace {

// BGR32I keyed by the fourth byte of B: every byte mixed with the pixel's weight, over A or over
// transparent black.
void KeyLine4(std::uint8_t* d, const std::uint8_t* a, const std::uint8_t* b, std::size_t pixels,
              unsigned l, bool non_temporal) {
  std::size_t i = 0;
  const __m128i zero = _mm_setzero_si128();
  const __m128i level = _mm_set1_epi32(static_cast<int>(l));
  const __m128i k256 = _mm_set1_epi16(256);
  // Streaming stores fault on an address that is not 16-byte aligned. Each step moves 16 bytes, so
  // testing the start settles it for the whole line.
  const bool aligned = (reinterpret_cast<std::uintptr_t>(d) & 15) == 0;
  for (; i + 4 <= pixels; i += 4) {
    const __m128i vb = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + i * 4));
    // w = (alpha x l) >> 8 per pixel, spread over the pixel's four 16-bit lanes.
    const __m128i alpha = _mm_srli_epi32(vb, 24);
    // The 16-bit multiply is enough: alpha x l is at most 255 x 256 = 65280, and the upper half of
    // each 32-bit lane is zero.
    const __m128i w = _mm_srli_epi32(_mm_mullo_epi16(alpha, level), 8);
    // Doubling each 32-bit weight and then copying it into its own upper half gives four equal
    // 16-bit weights a pixel, the first two pixels in wlo and the last two in whi.
    __m128i wlo = _mm_unpacklo_epi32(w, w);
    __m128i whi = _mm_unpackhi_epi32(w, w);
    wlo = _mm_or_si128(wlo, _mm_slli_epi32(wlo, 16));
    whi = _mm_or_si128(whi, _mm_slli_epi32(whi, 16));
    __m128i lo = _mm_mullo_epi16(_mm_unpacklo_epi8(vb, zero), wlo);
    __m128i hi = _mm_mullo_epi16(_mm_unpackhi_epi8(vb, zero), whi);
    if (a != nullptr) {
      const __m128i va = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + i * 4));
      lo =
          _mm_add_epi16(lo, _mm_mullo_epi16(_mm_unpacklo_epi8(va, zero), _mm_sub_epi16(k256, wlo)));
      hi =
          _mm_add_epi16(hi, _mm_mullo_epi16(_mm_unpackhi_epi8(va, zero), _mm_sub_epi16(k256, whi)));
    }
    // The weights add up to 256, so a sum reaches at most 65280. That fits 16 bits only as an
    // unsigned number, which is why the shift must be the logical one; the pack then has nothing
    // to clamp.
    const __m128i r = _mm_packus_epi16(_mm_srli_epi16(lo, 8), _mm_srli_epi16(hi, 8));
    if (aligned && non_temporal) {
      _mm_stream_si128(reinterpret_cast<__m128i*>(d + i * 4), r);
    } else {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i * 4), r);
    }
  }
  // The last one to three pixels use the same arithmetic, so a pixel's result does not depend on
  // where the line ends.
  for (; i < pixels; ++i) {
    const unsigned w = (b[i * 4 + 3] * l) >> 8;
    for (int c = 0; c < 4; ++c) {
      const unsigned bb = b[i * 4 + c];
      const unsigned aa = a != nullptr ? a[i * 4 + c] : 0;
      d[i * 4 + c] = static_cast<std::uint8_t>((aa * (256 - w) + bb * w) >> 8);
    }
  }
}

// Studio black in the byte order of a two-byte destination.
std::uint8_t BlackByte(std::uint32_t out_format, std::size_t byte) {
  switch (out_format) {
    case 4:
    case 5:
      return (byte & 1) == 0 ? 0x80 : 0x10;
    case 6:
    case 7:
      return (byte & 1) == 0 ? 0x10 : 0x80;
    case 8:
    case 9:
      return (byte & 3) < 2 ? 0x80 : 0x10;
    default:
      return 0;
  }
}

}  // namespace

// Keys B over A, or over black when A has no buffer, with B's own alpha scaled by the level. B
// must therefore be a format that carries alpha. A's format is checked even when its buffer is
// null. Out's alpha plane is not written.
HResult DissolveWithAlphaPlane(const MalvicDissolveParams& p) {
  const std::uint32_t af = p.A.Format;
  const std::uint32_t bf = p.B.Format;
  if (!(bf == 0 || bf == 3 || bf == 5 || bf == 7)) return kEInvalidArg;
  if (bf == 0 && !(af == 0 || af == 2 || af == 3)) return kEInvalidArg;
  if ((af == 4 && bf != 5) || (af == 6 && bf != 7)) return kEInvalidArg;
  const std::uint32_t ps = PixelSize(p.Out.Format);
  const std::uint64_t line_bytes = static_cast<std::uint64_t>(p.MixWidth) * ps;
  // Without a key or a destination there is nothing to do, and that counts as success; this comes
  // before the alignment and extent checks.
  if (p.B.Buffer == nullptr || p.Out.Buffer == nullptr) return kSOk;
  const bool background = p.A.Buffer != nullptr;
  if (!Aligned16(p.B.Buffer) || !Aligned16(p.Out.Buffer)) return kEInvalidArg;
  if (background && !Aligned16(p.A.Buffer)) return kEInvalidArg;

  const std::uint32_t lines = MixLines(p);
  const MixSide a_side = MixColourSide(p.A, p.ARegion);
  const MixSide b_side = MixColourSide(p.B, p.BRegion);
  const MixSide b_alpha = MixAlphaSide(p.B, p.BRegion);
  const MixSide out_side = MixColourSide(p.Out, p.OutRegion);
  const unsigned l = DissolveWeight(p.Level);

  if (ps == 3 && background && af == 2) {
    // A plain BGR24I background: the key leaves the picture as A.
    const std::uint64_t bytes = static_cast<std::uint64_t>(p.Out.Stride) * p.Out.Height;
    if (static_cast<std::uint64_t>(p.A.Stride) * p.A.Height < bytes) return kEInvalidArg;
    CopyBytes(p.Out.Buffer, p.A.Buffer, bytes, false);
    return kSOk;
  }

  // B must be laid out as the kernel reads it.
  std::uint32_t b_bytes = 0;
  bool b_alpha_plane = false;
  switch (ps) {
    case 4:
      if (bf != 0) return kEInvalidArg;
      b_bytes = 4;
      break;
    case 2:
      if (bf != 5 && bf != 7) return kEInvalidArg;
      // Lines must be a multiple of 24 bytes, which is 12 pixels at two bytes each: a width of
      // 1920 gives 3840 bytes and passes, while 1280 gives 2560, leaves 16 and is refused.
      if (line_bytes % 24 != 0) return kENotImpl;
      b_bytes = 2;
      b_alpha_plane = true;
      break;
    case 3:
      if (background) {
        if (bf != 3) return kEInvalidArg;
        if (line_bytes % 24 != 0) return kENotImpl;
        b_bytes = 3;
        b_alpha_plane = true;
      } else {
        if (bf != 0) return kEInvalidArg;
        if (p.Out.Format == 3 && line_bytes % 24 != 0) return kENotImpl;
        // Without a background, a three-byte output takes its key from four-byte B pixels, so B
        // advances by 4 bytes while Out advances by 3.
        b_bytes = 4;
      }
      break;
    default:
      return kSOk;
  }
  // A is measured with Out's pixel size because the loop reads it at Out's offsets.
  if (!SideFits(out_side, lines, p.MixWidth, ps) || !SideFits(b_side, lines, p.MixWidth, b_bytes) ||
      (b_alpha_plane && !SideFits(b_alpha, lines, p.MixWidth, 1)) ||
      (background && !SideFits(a_side, lines, p.MixWidth, ps))) {
    return kEInvalidArg;
  }

  const bool nt = p.NonTemporalStores != 0;
  for (std::uint32_t i = 0; i < lines; ++i) {
    std::uint8_t* d = SideLine(out_side, i, ps);
    const std::uint8_t* b = SideLine(b_side, i, b_bytes);
    const std::uint8_t* a = background ? SideLine(a_side, i, ps) : nullptr;
    const std::uint8_t* alpha = b_alpha_plane ? SideLine(b_alpha, i, 1) : nullptr;
    if (ps == 4) {
      KeyLine4(d, a, b, p.MixWidth, l, nt);
      continue;
    }
    for (std::uint32_t x = 0; x < p.MixWidth; ++x) {
      const unsigned alpha_byte = alpha != nullptr ? alpha[x] : b[x * 4 + 3];
      // Each pixel uses its own alpha for all its bytes. In two-byte formats the two chroma bytes
      // of a pair can therefore get different weights, unlike in CompositeOver.
      const unsigned w = (alpha_byte * l) >> 8;
      for (std::uint32_t c = 0; c < ps; ++c) {
        const std::size_t at = static_cast<std::size_t>(x) * ps + c;
        const unsigned bb = b[static_cast<std::size_t>(x) * b_bytes + c];
        if (ps == 3 && !background) {
          d[at] = static_cast<std::uint8_t>((bb * w) >> 8);
          continue;
        }
        const unsigned aa = a != nullptr ? a[at] : BlackByte(p.Out.Format, at);
        // Each product is shifted before the addition, whereas KeyLine4 adds first. With both
        // bytes 1 and w 128 this gives 0 and KeyLine4 gives 1, so merging the two would change
        // output bytes.
        d[at] = static_cast<std::uint8_t>(((bb * w) >> 8) + ((aa * (256 - w)) >> 8));
      }
    }
  }
  if (nt) StoreFence();
  return kSOk;
}

namespace {

// trunc(value) held to 0..255 (NaN to 0), without the library call that trunc costs where the
// instruction set has no rounding instruction: below 1 truncates to 0, from 256 on to 255.
std::uint8_t ToByte(double value) {
  // The straight-alpha formulas stay in 0..255 for opacities in 0..1; other opacities are held
  // to the byte range rather than wrapped.
  if (!(value >= 1.0)) return 0;
  // Tested before the conversion, because casting a double that int cannot hold is undefined.
  if (value >= 256.0) return 255;
  return static_cast<std::uint8_t>(static_cast<int>(value));
}

// (byte / 255.0) x opacity for every byte: the very doubles the per-pixel formula gives, so a
// look-up replaces a division a pixel.
struct AlphaTable {
  explicit AlphaTable(double opacity) {
    for (int i = 0; i < 256; ++i) value[i] = (i / 255.0) * opacity;
  }
  double value[256];
};

// What the colour and alpha formulas share for one pixel. When transparent is set, alpha_out is
// zero and must not be used as a divisor.
struct OverResult {
  bool transparent;
  double alpha_a;
  double alpha_b;
  double alpha_out;
};

OverResult Over(const AlphaTable& a_table, const AlphaTable& b_table, unsigned alpha_a_byte,
                unsigned alpha_b_byte) {
  OverResult r{};
  r.alpha_b = b_table.value[alpha_b_byte];
  r.alpha_a = a_table.value[alpha_a_byte];
  r.transparent = r.alpha_b == 0.0 && r.alpha_a == 0.0;
  r.alpha_out = r.alpha_b + r.alpha_a * (1.0 - r.alpha_b);
  return r;
}

// Colours are not premultiplied, so the weighted sum is divided by the output alpha. With both
// alphas 0.5, 100 in A under 200 in B gives 125 / 0.75 + 0.5 = 167.17, stored as 167. Callers
// handle transparent pixels first.
std::uint8_t OverColour(const OverResult& r, unsigned ca, unsigned cb) {
  return ToByte((ca * r.alpha_a * (1.0 - r.alpha_b) + cb * r.alpha_b) / r.alpha_out + 0.5);
}

std::uint8_t OverAlpha(const OverResult& r) { return ToByte(r.alpha_out * 255.0 + 0.5); }

// One BGR32I pixel by the formulas above.
void OverPixel(const AlphaTable& a_table, const AlphaTable& b_table, const std::uint8_t* a,
               const std::uint8_t* b, std::uint8_t* d) {
  const OverResult r = Over(a_table, b_table, a[3], b[3]);
  if (r.transparent) {
    std::memset(d, 0, 4);
    return;
  }
  for (int c = 0; c < 3; ++c) d[c] = OverColour(r, a[c], b[c]);
  d[3] = OverAlpha(r);
}

// BGR32I two pixels at a time: each double lane runs the scalar formula's operations in its
// order, so every byte is the scalar one. A transparent pixel needs no test: its alphas are 0,
// its colours 0 / 0 and its alpha 0.5, which the clamp and truncation turn into the four zeros.
void OverLineBgr32(const AlphaTable& a_table, const AlphaTable& b_table, const std::uint8_t* a,
                   const std::uint8_t* b, std::uint8_t* d, std::uint32_t pixels) {
  const __m128d one = _mm_set1_pd(1.0);
  const __m128d half = _mm_set1_pd(0.5);
  const __m128d top = _mm_set1_pd(255.0);
  const __m128i bytes_zero = _mm_setzero_si128();
  // ToByte in lanes: the minimum holds large values (and infinity) to 255 and lets a NaN through
  // (_mm_min_pd answers its second operand then); truncation turns a NaN or a value below
  // -2^31 into -2^31, and the saturating packs turn every negative value into 0.
  const auto to_bytes = [&](__m128d v) { return _mm_cvttpd_epi32(_mm_min_pd(top, v)); };
  std::uint32_t x = 0;
  for (; x + 2 <= pixels; x += 2) {
    const std::uint8_t* pa = a + std::size_t{x} * 4;
    const std::uint8_t* pb = b + std::size_t{x} * 4;
    // _mm_set_pd takes the high lane first, so pixel 0 sits in the low lane, matching the channel
    // lanes built below.
    const __m128d alpha_a = _mm_set_pd(a_table.value[pa[7]], a_table.value[pa[3]]);
    const __m128d alpha_b = _mm_set_pd(b_table.value[pb[7]], b_table.value[pb[3]]);
    const __m128d rest = _mm_sub_pd(one, alpha_b);
    const __m128d alpha_out = _mm_add_pd(alpha_b, _mm_mul_pd(alpha_a, rest));
    // Lanes of 32-bit channel values: (c of pixel 0, c of pixel 1) for each channel c.
    std::int64_t a8, b8;
    // Reads exactly the two pixels in use and asks for no alignment. Both are loaded before
    // anything is stored.
    std::memcpy(&a8, pa, 8);
    std::memcpy(&b8, pb, 8);
    const __m128i a16 = _mm_unpacklo_epi8(_mm_cvtsi64_si128(a8), bytes_zero);
    const __m128i b16 = _mm_unpacklo_epi8(_mm_cvtsi64_si128(b8), bytes_zero);
    // 16-bit lanes B0 G0 R0 A0 B1 G1 R1 A1 -> 32-bit lanes B0 B1 G0 G1 and R0 R1 A0 A1.
    const __m128i a_pairs = _mm_unpacklo_epi16(a16, _mm_srli_si128(a16, 8));
    const __m128i b_pairs = _mm_unpacklo_epi16(b16, _mm_srli_si128(b16, 8));
    const __m128i a_lo = _mm_unpacklo_epi16(a_pairs, bytes_zero);
    const __m128i a_hi = _mm_unpackhi_epi16(a_pairs, bytes_zero);
    const __m128i b_lo = _mm_unpacklo_epi16(b_pairs, bytes_zero);
    const __m128i b_hi = _mm_unpackhi_epi16(b_pairs, bytes_zero);
    const auto blend = [&](__m128i ca, __m128i cb) {
      // Keep this order of multiplications, the same as in OverColour. Regrouping could change the
      // last bit of a double and, near a rounding edge, the byte.
      const __m128d num = _mm_add_pd(_mm_mul_pd(_mm_mul_pd(_mm_cvtepi32_pd(ca), alpha_a), rest),
                                     _mm_mul_pd(_mm_cvtepi32_pd(cb), alpha_b));
      return to_bytes(_mm_add_pd(_mm_div_pd(num, alpha_out), half));
    };
    const __m128i blue = blend(a_lo, b_lo);
    const __m128i green = blend(_mm_srli_si128(a_lo, 8), _mm_srli_si128(b_lo, 8));
    const __m128i red = blend(a_hi, b_hi);
    const __m128i alpha = to_bytes(_mm_add_pd(_mm_mul_pd(alpha_out, top), half));
    // 32-bit lanes (pixel 0, pixel 1) of each channel back to B G R A of each pixel.
    const __m128i bg = _mm_unpacklo_epi32(blue, green);  // B0 G0 B1 G1
    const __m128i ra = _mm_unpacklo_epi32(red, alpha);   // R0 A0 R1 A1
    const __m128i p0 = _mm_unpacklo_epi64(bg, ra);       // B0 G0 R0 A0
    const __m128i p1 = _mm_unpackhi_epi64(bg, ra);       // B1 G1 R1 A1
    const __m128i packed = _mm_packus_epi16(_mm_packs_epi32(p0, p1), bytes_zero);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(d + std::size_t{x} * 4), packed);
  }
  // At most one pixel is left over, when the count is odd.
  if (x < pixels) {
    const std::size_t o = std::size_t{x} * 4;
    OverPixel(a_table, b_table, a + o, b + o, d + o);
  }
}

}  // namespace

// Composites B over A with a separate opacity for each. No conversion is done, so the three images
// must agree in format, StandardDefinition and FullRange.
HResult CompositeOver(const MalvicCompositeParams& p) {
  const std::uint32_t f = p.B.Format;
  if (!(f == 0 || f == 3 || f == 5 || f == 7)) return kEInvalidArg;
  const bool pairs = f == 5 || f == 7;
  // In the two-byte formats two pixels share one chroma pair, so a region must start and end on a
  // pair. Or-ing the six values leaves the low bit set if any one of them is odd.
  if (pairs && ((p.ARegion.X | p.ARegion.Width | p.BRegion.X | p.BRegion.Width | p.OutRegion.X |
                 p.OutRegion.Width) &
                1) != 0) {
    return kEInvalidArg;
  }
  if (p.A.Format != f || p.Out.Format != f) return kEInvalidArg;
  if (p.A.StandardDefinition != p.B.StandardDefinition ||
      p.Out.StandardDefinition != p.B.StandardDefinition) {
    return kEInvalidArg;
  }
  if (p.A.FullRange != p.B.FullRange || p.Out.FullRange != p.B.FullRange) return kEInvalidArg;

  const std::uint32_t ps = PixelSize(f);
  const std::uint32_t lines = MixLines(p);
  const MixSide colour[3] = {MixColourSide(p.A, p.ARegion), MixColourSide(p.B, p.BRegion),
                             MixColourSide(p.Out, p.OutRegion)};
  const MixSide alpha[3] = {MixAlphaSide(p.A, p.ARegion), MixAlphaSide(p.B, p.BRegion),
                            MixAlphaSide(p.Out, p.OutRegion)};
  const bool planes = f != 0;
  // Checks colour and alpha of all three images before the first write. Format 0 keeps alpha in
  // its pixels and has no separate plane to check.
  for (int k = 0; k < 3; ++k) {
    if (!SideFits(colour[k], lines, p.MixWidth, ps)) return kEInvalidArg;
    if (planes && !SideFits(alpha[k], lines, p.MixWidth, 1)) return kEInvalidArg;
  }

  // Luma of black: 0 in full range, 16 otherwise. It fills transparent pixels and is the floor for
  // blended luma.
  const unsigned black = p.Out.FullRange != 0 ? 0 : 16;
  // Built once a call and shared by all lines, one table for each opacity.
  const AlphaTable a_table(p.OpacityA);
  const AlphaTable b_table(p.OpacityB);
  for (std::uint32_t i = 0; i < lines; ++i) {
    const std::uint8_t* a = SideLine(colour[0], i, ps);
    const std::uint8_t* b = SideLine(colour[1], i, ps);
    std::uint8_t* d = SideLine(colour[2], i, ps);
    const std::uint8_t* aa = planes ? SideLine(alpha[0], i, 1) : nullptr;
    const std::uint8_t* ba = planes ? SideLine(alpha[1], i, 1) : nullptr;
    std::uint8_t* da = planes ? SideLine(alpha[2], i, 1) : nullptr;
    if (f == 0) {
      OverLineBgr32(a_table, b_table, a, b, d, p.MixWidth);
    } else if (f == 3) {
      for (std::uint32_t x = 0; x < p.MixWidth; ++x) {
        const std::size_t o = static_cast<std::size_t>(x) * 3;
        const OverResult r = Over(a_table, b_table, aa[x], ba[x]);
        // Zero colour and alpha are written outright, since OverColour would divide by zero here.
        if (r.transparent) {
          std::memset(d + o, 0, 3);
          da[x] = 0;
          continue;
        }
        for (int c = 0; c < 3; ++c) d[o + c] = OverColour(r, a[o + c], b[o + c]);
        da[x] = OverAlpha(r);
      }
    } else {
      // Pairs: the first pixel's alphas decide the chroma and its luma, the second pixel's its
      // own luma. UYVY is U Y0 V Y1, YUYV is Y0 U Y1 V.
      const int u = f == 5 ? 0 : 1;
      const int v = f == 5 ? 2 : 3;
      const int y0 = f == 5 ? 1 : 0;
      const int y1 = f == 5 ? 3 : 2;
      // Lifts blended luma that falls below black, so 12 becomes 16. In full range black is 0 and
      // nothing changes.
      const auto luma = [black](std::uint8_t value) -> std::uint8_t {
        return value < black ? static_cast<std::uint8_t>(black) : value;
      };
      for (std::uint32_t pair = 0; pair < p.MixWidth / 2; ++pair) {
        const std::size_t o = static_cast<std::size_t>(pair) * 4;
        const std::size_t x = static_cast<std::size_t>(pair) * 2;
        const OverResult r0 = Over(a_table, b_table, aa[x], ba[x]);
        const OverResult r1 = Over(a_table, b_table, aa[x + 1], ba[x + 1]);
        if (r0.transparent) {
          // 128 is neutral chroma. Since the first pixel alone decides it, a visible second pixel
          // in such a pair comes out grey.
          d[o + u] = 128;
          d[o + v] = 128;
          d[o + y0] = static_cast<std::uint8_t>(black);
          da[x] = 0;
        } else {
          d[o + u] = OverColour(r0, a[o + u], b[o + u]);
          d[o + v] = OverColour(r0, a[o + v], b[o + v]);
          d[o + y0] = luma(OverColour(r0, a[o + y0], b[o + y0]));
          da[x] = OverAlpha(r0);
        }
        if (r1.transparent) {
          d[o + y1] = static_cast<std::uint8_t>(black);
          da[x + 1] = 0;
        } else {
          d[o + y1] = luma(OverColour(r1, a[o + y1], b[o + y1]));
          da[x + 1] = OverAlpha(r1);
        }
      }
    }
  }
  return kSOk;
}

// Scans the region for non-zero alpha and reports the extent in image coordinates. Formats 1, 2, 4
// and 6 return success at once with result untouched, and result may then even be null.
HResult FindOpaqueBounds(const MalvicBoundsParams& p, MalvicRegion* result) {
  const std::uint32_t f = p.Image.Format;
  if (f == 1 || f == 2 || f == 4 || f == 6) return kSOk;
  if (!(f == 0 || f == 3 || f == 5 || f == 7)) return kEInvalidArg;
  if (result == nullptr) return kEInvalidArg;

  const bool rgba = f == 0;
  const Plane plane = rgba ? ColourPlane(p.Image) : AlphaPlaneOf(p.Image);
  const std::int64_t px = rgba ? 4 : 1;
  const std::int64_t width = p.Region.Width;
  const std::int64_t height = p.Region.Height;
  // The scan steps on from the end of each run by the pitch less LineWidth pixels.
  const std::int64_t step = static_cast<std::int64_t>(plane.stride) +
                            (width - static_cast<std::int64_t>(p.LineWidth)) * px;
  const std::int64_t first =
      static_cast<std::int64_t>(p.Region.Y) * static_cast<std::int64_t>(plane.stride) +
      static_cast<std::int64_t>(p.Region.X) * px;
  if (width > 0 && height > 0) {
    const std::int64_t size = static_cast<std::int64_t>(plane.stride * plane.lines);
    // Line starts are evenly spaced, so if the first and last runs lie inside the plane, all those
    // between them do too. Both ends are tested because the step may run backwards.
    const std::int64_t last = first + (height - 1) * step;
    const std::int64_t run = width * px;
    if (plane.base == nullptr || first < 0 || last < 0 || first + run > size || last + run > size) {
      return kEInvalidArg;
    }
  }

  // These starting values lie outside every coordinate the scan can meet, so the first non-zero
  // alpha replaces all four.
  std::int64_t min_x = width + 1, max_x = -1, min_y = height + 1, max_y = -1;
  for (std::int64_t y = 0; width > 0 && y < height; ++y) {
    const std::uint8_t* line = plane.base + first + y * step;
    for (std::int64_t x = 0; x < width; ++x) {
      const std::uint8_t alpha = rgba ? line[x * 4 + 3] : line[x];
      if (alpha == 0) continue;
      min_x = std::min(min_x, x);
      max_x = std::max(max_x, x);
      min_y = std::min(min_y, y);
      max_y = std::max(max_y, y);
    }
  }
  // Widens the horizontal extent to multiples of 8 counted from the region's left edge, not the
  // image's: 13 becomes 8 as the minimum and 16 as the maximum. The region's width caps the
  // maximum.
  if (rgba && p.RoundToEight != 0) {
    min_x = min_x / 8 * 8;
    max_x = std::min<std::int64_t>((max_x + 7) / 8 * 8, width);
    if (max_x < 0) max_x = 0;
  }
  result->Field = p.Region.Field;
  // The scan counts from the region's corner, so the region's origin is added back.
  result->X = static_cast<std::uint32_t>(p.Region.X + min_x);
  result->Y = static_cast<std::uint32_t>(p.Region.Y + min_y);
  result->Width = static_cast<std::uint32_t>(max_x - min_x);
  result->Height = static_cast<std::uint32_t>(max_y - min_y);
  return kSOk;
}

}  // namespace malvic
