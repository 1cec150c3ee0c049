/*
 * Checks cross-fades, wipes, alpha keys, composites and opaque bounds by recomputing the expected
 * bytes with small scalar models and comparing them with what the library wrote. MixImages
 * supplies most tests with two sources and a destination in guarded buffers, plus a parameter
 * block that already describes them whole. A test changes the fields it is about, calls the
 * function and compares the destination, usually ending with a look at the guards. The tables of
 * refused input copy the destination first and expect it back unchanged.
 */
#include "Modules/Malvic/mixing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <random>

#include "Modules/Malvic/malvic_test_support.h"

namespace malvic {
namespace {

using testing::Guarded;
using testing::Image;
using testing::Whole;

// The two weights add up to 256, so the sum never exceeds 255 * 256 and the shifted result fits a
// byte. The shift drops the fraction: 0 and 255 at weight 128 give 32640 >> 8 = 127, not 128.
std::uint8_t ModelMix(std::uint8_t a, std::uint8_t b, unsigned l) {
  return static_cast<std::uint8_t>((a * (256u - l) + b * l) >> 8);
}

// Three images of one format in guarded buffers.
struct MixImages {
  // The block points into the three buffers, so it is only good while this object lives. The
  // offset moves the destination alone, which lets a test misalign the output while both sources
  // keep their normal start.
  MixImages(std::uint32_t w, std::uint32_t h, std::uint32_t format, std::uint32_t stride,
            std::size_t out_offset = 0)
      : a(Bytes(h, stride, format, w)),
        b(Bytes(h, stride, format, w)),
        out(Bytes(h, stride, format, w), out_offset) {
    a.Pattern(1);
    b.Pattern(2);
    out.Pattern(3);
    p.A = Image(a.data(), w, h, stride, format, HasAlphaPlane(format) ? w : 0);
    p.B = Image(b.data(), w, h, stride, format, HasAlphaPlane(format) ? w : 0);
    p.Out = Image(out.data(), w, h, stride, format, HasAlphaPlane(format) ? w : 0);
    p.ARegion = Whole(p.A);
    p.BRegion = Whole(p.B);
    p.OutRegion = Whole(p.Out);
    p.MixWidth = w;
    p.MixHeight = h;
  }
  // An alpha plane follows the picture lines directly, one byte a pixel with no padding. Format 3
  // at 24 x 4 with stride 72 needs 4 * 72 + 4 * 24 = 384 bytes.
  static std::size_t Bytes(std::uint32_t h, std::uint32_t stride, std::uint32_t format,
                           std::uint32_t w) {
    return std::size_t{h} * stride + (HasAlphaPlane(format) ? std::size_t{h} * w : 0);
  }
  bool Intact() const { return a.GuardsIntact() && b.GuardsIntact() && out.GuardsIntact(); }

  Guarded a, b, out;
  MalvicDissolveParams p{};
};

TEST(DissolveTest, EveryByteFollowsTheWeightFormulaOnBothPaths) {
  struct Case {
    const char* name;
    std::uint32_t format, w, h, stride;
    std::uint8_t field;
    std::size_t offset;
    double level;
  };
  const Case cases[] = {
      {"frame path UYVY", 4, 40, 6, 80, 0, 0, 0.3},
      {"frame path misaligned", 0, 33, 5, 132, 0, 5, 0.77},
      {"region path padded lines", 0, 33, 5, 140, 0, 3, 0.5},
      {"field region", 4, 40, 6, 80, 1, 0, 0.25},
      {"BGR24IA8P both planes", 3, 24, 4, 72, 0, 0, 0.6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MixImages m(c.w, c.h, c.format, c.stride, c.offset);
    // The field is set in all three regions, so sources and destination step through their lines
    // alike and the model can use one index for all of them.
    m.p.OutRegion.Field = c.field;
    m.p.ARegion.Field = m.p.BRegion.Field = c.field;
    m.p.Level = c.level;
    // Taken before the call because padding and the lines of the other field must come out with
    // their old contents.
    const std::vector<std::uint8_t> before = m.out.Bytes();
    ASSERT_EQ(Dissolve(m.p), kSOk);
    const unsigned l = DissolveWeight(c.level);
    const std::uint32_t ps = PixelSize(c.format);
    const std::uint32_t lines = c.field != 0 ? c.h / 2 : c.h;
    for (std::uint32_t y = 0; y < c.h; ++y) {
      const bool mixed = c.field == 0 ? y < lines : (y % 2 == 0 && y / 2 < lines);
      for (std::uint32_t x = 0; x < c.stride; ++x) {
        const std::size_t at = std::size_t{y} * c.stride + x;
        // The region path leaves the padding at the ends of lines alone; the frame path mixes
        // whole runs, which equal the lines here.
        const bool in_line = x < c.w * ps;
        const std::uint8_t expected = mixed && in_line ? ModelMix(m.a[at], m.b[at], l) : before[at];
        ASSERT_EQ(m.out[at], expected) << "line " << y << " byte " << x;
      }
    }
    if (HasAlphaPlane(c.format)) {
      // The one case with an alpha plane has no field and no padding, so the whole plane is
      // expected to be mixed with the same weight as the colours.
      const std::size_t plane = std::size_t{c.h} * c.stride;
      for (std::size_t i = 0; i < std::size_t{c.w} * c.h; ++i) {
        ASSERT_EQ(m.out[plane + i], ModelMix(m.a[plane + i], m.b[plane + i], l)) << i;
      }
    }
    EXPECT_TRUE(m.Intact());
  }
}

TEST(DissolveTest, TheLevelsEndsAndMiddle) {
  EXPECT_EQ(DissolveWeight(0.0), 0u);
  EXPECT_EQ(DissolveWeight(0.5), 128u);
  EXPECT_EQ(DissolveWeight(1.0), 256u);
  // Levels outside 0..1 are held at the ends (and a NaN is 0).
  EXPECT_EQ(DissolveWeight(2.5), 256u);
  EXPECT_EQ(DissolveWeight(-1.0), 0u);
  // A NaN fails every ordered comparison, so it needs a defined result before it can be converted
  // to an integer.
  EXPECT_EQ(DissolveWeight(std::nan("")), 0u);
  EXPECT_EQ(ModelMix(0, 255, 128), 127);
  MixImages m(64, 2, 0, 256);
  // The weight runs to 256 rather than 255 so that the ends are exact: at level 1 the formula
  // becomes (b * 256) >> 8 = b, and at level 0 it returns a.
  m.p.Level = 1.0;
  ASSERT_EQ(Dissolve(m.p), kSOk);
  EXPECT_EQ(m.out.Bytes(), m.b.Bytes());
  m.p.Level = 0.0;
  ASSERT_EQ(Dissolve(m.p), kSOk);
  EXPECT_EQ(m.out.Bytes(), m.a.Bytes());
}

TEST(DissolveTest, RefusedBlocksWriteNothing) {
  struct Case {
    const char* name;
    void (*edit)(MalvicDissolveParams&);
    HResult result;
  };
  // Images are 32 x 4 in a two-byte format with 64-byte lines, so a stride of 60 is 4 bytes short.
  // One entry is expected to succeed: formats 8 and 4 may be mixed, while 6 and 4 may not.
  const Case cases[] = {
      {"destination format 1", [](MalvicDissolveParams& p) { p.Out.Format = 1; }, kEInvalidArg},
      {"UYVY with YUYV", [](MalvicDissolveParams& p) { p.B.Format = 6; }, kEInvalidArg},
      {"UVYY with UYVY is not paired", [](MalvicDissolveParams& p) { p.A.Format = 8; }, kSOk},
      {"short stride", [](MalvicDissolveParams& p) { p.Out.Stride = 60; }, kEInvalidArg},
      {"mix wider than the image",
       [](MalvicDissolveParams& p) {
         p.MixWidth = 33;
         p.ARegion.Width = 30;
       },
       kEInvalidArg},
      {"region below the image",
       [](MalvicDissolveParams& p) {
         p.OutRegion.Y = 2;
         p.OutRegion.Height = 2;
       },
       kEInvalidArg},
      // A's whole image is only half the size: the frame path would read past it.
      {"smaller whole source",
       [](MalvicDissolveParams& p) {
         p.A.Height = 2;
         p.ARegion.Height = 2;
       },
       kEInvalidArg},
      {"null source", [](MalvicDissolveParams& p) { p.B.Buffer = nullptr; }, kEInvalidArg},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MixImages m(32, 4, 4, 64);
    m.p.Level = 0.5;
    c.edit(m.p);
    // Copied after the edit and before the call, so the comparison covers the call alone.
    const std::vector<std::uint8_t> before = m.out.Bytes();
    EXPECT_EQ(Dissolve(m.p), c.result);
    if (c.result != kSOk) {
      EXPECT_EQ(m.out.Bytes(), before);
    }
    EXPECT_TRUE(m.Intact());
  }
}

TEST(PatternWipeTest, RunsComeFromAOrBByTheThreshold) {
  MixImages m(20, 6, 0, 80);
  // The pattern holds one 16-bit value a pixel, lines packed without padding, so pixel (x, y) is
  // at y * 20 + x.
  std::vector<std::uint16_t> pattern(20 * 6);
  for (std::size_t i = 0; i < pattern.size(); ++i)
    pattern[i] = static_cast<std::uint16_t>(i * 37 % 1000);
  MalvicWipeParams w{};
  w.A = m.p.A;
  w.B = m.p.B;
  w.Out = m.p.Out;
  w.ARegion = m.p.ARegion;
  w.BRegion = m.p.BRegion;
  w.OutRegion = m.p.OutRegion;
  w.MixWidth = 20;
  w.MixHeight = 6;
  w.Pattern = pattern.data();
  w.PatternScale = 1000;
  // A pixel shows A only where its pattern value is above the threshold. Pixel 10 has 370 and
  // comes from B, pixel 11 has 407 and comes from A.
  w.Level = 0.4;  // threshold 400
  ASSERT_EQ(PatternWipe(w), kSOk);
  for (std::uint32_t y = 0; y < 6; ++y) {
    for (std::uint32_t x = 0; x < 20; ++x) {
      const bool from_a = pattern[y * 20 + x] > 400;
      const std::size_t at = y * 80 + x * 4;
      for (int c = 0; c < 4; ++c) ASSERT_EQ(m.out[at + c], (from_a ? m.a : m.b)[at + c]);
    }
  }
  // Ends: zeros at level 0 show B; values above the scale at level 1 show A.
  std::fill(pattern.begin(), pattern.end(), 0);
  // The threshold is 0 here and 0 is not above 0, so equality counts for B.
  w.Level = 0;
  ASSERT_EQ(PatternWipe(w), kSOk);
  EXPECT_EQ(m.out.Bytes(), m.b.Bytes());
  std::fill(pattern.begin(), pattern.end(), 1001);
  // At level 1 the threshold equals the scale of 1000, so only values beyond the scale, such as
  // 1001, still leave A visible.
  w.Level = 1.0;
  ASSERT_EQ(PatternWipe(w), kSOk);
  EXPECT_EQ(m.out.Bytes(), m.a.Bytes());
  // A field takes every other pattern line: lines 0, 2, 4 of the pattern for lines 0, 2, 4.
  for (std::size_t i = 0; i < pattern.size(); ++i) pattern[i] = (i / 20) % 2 == 0 ? 0 : 1001;
  m.out.Fill(0);
  w.OutRegion.Field = w.ARegion.Field = w.BRegion.Field = 1;
  w.Level = 0.5;
  ASSERT_EQ(PatternWipe(w), kSOk);
  for (std::uint32_t y = 0; y < 6; y += 2) EXPECT_EQ(m.out[y * 80 + 5], m.b[y * 80 + 5]);
  EXPECT_TRUE(m.Intact());
  w.A.Width = 19;
  EXPECT_EQ(PatternWipe(w), kEInvalidArg);
  // The width is restored so that the next refusal can only come from the missing pattern.
  w.A.Width = 20;
  w.Pattern = nullptr;
  EXPECT_EQ(PatternWipe(w), kEInvalidArg);
}

TEST(AlphaDissolveTest, FourBytePixelsOverABackgroundAndOverBlack) {
  MixImages m(21, 3, 0, 84);
  m.p.Level = 0.8;
  const unsigned l = DissolveWeight(0.8);
  ASSERT_EQ(DissolveWithAlphaPlane(m.p), kSOk);
  for (std::size_t px = 0; px < 21 * 3; ++px) {
    // The level scales B's own alpha first. Level 0.8 gives l = 205, so an alpha of 255 becomes
    // 52275 >> 8 = 204 and A keeps 256 - 204 = 52. The alpha byte is mixed by the same formula as
    // the colours.
    const unsigned w = (m.b[px * 4 + 3] * l) >> 8;
    for (int c = 0; c < 4; ++c) {
      const std::size_t at = px * 4 + c;
      ASSERT_EQ(m.out[at], (m.a[at] * (256 - w) + m.b[at] * w) >> 8) << at;
    }
  }
  // A missing A is accepted and stands for black: its term drops out and only B times its weight
  // is left.
  m.p.A.Buffer = nullptr;
  ASSERT_EQ(DissolveWithAlphaPlane(m.p), kSOk);
  for (std::size_t px = 0; px < 21 * 3; ++px) {
    const unsigned w = (m.b[px * 4 + 3] * l) >> 8;
    for (int c = 0; c < 4; ++c) ASSERT_EQ(m.out[px * 4 + c], (m.b[px * 4 + c] * w) >> 8);
  }
  EXPECT_TRUE(m.Intact());
}

TEST(AlphaDissolveTest, TwoBytePixelsKeyOverStudioBlack) {
  // UYVY16IA8P: a fully transparent B over black gives the studio-black pattern.
  MixImages m(24, 2, 5, 48);
  std::memset(m.b.data() + 2 * 48, 0, 2 * 24);  // B's alpha plane
  // Without a background the A format still matters, since it takes part in choosing how the
  // pixels are treated.
  m.p.A.Buffer = nullptr;
  m.p.A.Format = 4;
  m.p.Out.Format = 5;
  m.p.Level = 1.0;
  ASSERT_EQ(DissolveWithAlphaPlane(m.p), kSOk);
  // Even bytes are chroma, where 0x80 is neutral, and odd bytes are luma, where 0x10 is black.
  for (std::size_t i = 0; i < 2 * 48; ++i) ASSERT_EQ(m.out[i], i % 2 == 0 ? 0x80 : 0x10) << i;
  // With a background: the two products shifted separately.
  MixImages n(24, 2, 5, 48);
  n.p.A.Format = 4;
  n.p.Level = 0.6;
  const unsigned l = DissolveWeight(0.6);
  ASSERT_EQ(DissolveWithAlphaPlane(n.p), kSOk);
  for (std::size_t y = 0; y < 2; ++y) {
    for (std::size_t x = 0; x < 48; ++x) {
      // The alpha plane starts behind two lines of 48 bytes, and x / 2 turns a byte position into
      // its pixel because a pixel has two bytes.
      const unsigned w = (n.b[2 * 48 + y * 24 + x / 2] * l) >> 8;
      const std::size_t at = y * 48 + x;
      // Shifting each product alone can lose one more than a joint shift: with both bytes 255 and
      // w = 128 it gives 127 + 127 = 254, where a joint shift would give 255. The order of shift
      // and sum is therefore part of the expected result.
      ASSERT_EQ(n.out[at], ((n.b[at] * w) >> 8) + ((n.a[at] * (256 - w)) >> 8));
    }
  }
  EXPECT_TRUE(m.Intact() && n.Intact());
}

TEST(AlphaDissolveTest, ChecksAndRefusals) {
  struct Case {
    const char* name;
    std::uint32_t a, b, out, width;
    std::size_t out_offset;
    bool null_a;
    HResult result;
  };
  const Case cases[] = {
      {"B without alpha", 0, 2, 0, 16, 0, false, kEInvalidArg},
      {"BGR32I B over UYVY A", 4, 0, 0, 16, 0, false, kEInvalidArg},
      {"UYVY A needs UYVY+A B", 4, 7, 4, 24, 0, false, kEInvalidArg},
      {"misaligned destination", 0, 0, 0, 16, 4, false, kEInvalidArg},
      {"line of 40 bytes", 4, 5, 4, 20, 0, false, kENotImpl},
      // The 4:2:2 kernel reads B as two-byte pixels with an alpha plane: a BGR32I B is refused.
      {"B not laid out as read", 0, 0, 4, 24, 0, true, kEInvalidArg},
      {"BGR24IA8P over black needs 24-byte lines", 0, 0, 3, 4, 0, true, kENotImpl},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Built as format 0 with 16 spare bytes a line; the formats are replaced afterwards, so the
    // buffers stay large enough for the narrower ones.
    MixImages m(c.width, 2, 0, c.width * 4 + 16, c.out_offset);
    m.p.A.Format = c.a;
    m.p.B.Format = c.b;
    m.p.Out.Format = c.out;
    // The constructor left these at 0 because format 0 has no alpha plane.
    m.p.Out.AlphaStride = m.p.B.AlphaStride = c.width;
    if (c.null_a) m.p.A.Buffer = nullptr;
    m.p.Level = 1;
    const std::vector<std::uint8_t> before = m.out.Bytes();
    EXPECT_EQ(DissolveWithAlphaPlane(m.p), c.result);
    EXPECT_EQ(m.out.Bytes(), before);
  }
  MixImages m(16, 2, 0, 64);
  m.p.B.Buffer = nullptr;
  // Unlike a missing A, a missing B is not treated as black; the test only asks that the call
  // succeeds.
  EXPECT_EQ(DissolveWithAlphaPlane(m.p), kSOk);
}

TEST(AlphaDissolveTest, ABgr24BackgroundIsCopiedThrough) {
  MixImages m(8, 2, 2, 24);
  m.p.B.Format = 0;
  m.p.Out.Format = 2;
  ASSERT_EQ(DissolveWithAlphaPlane(m.p), kSOk);
  // The output must equal A exactly even at the block's untouched level, so B contributes nothing
  // here.
  EXPECT_EQ(m.out.Bytes(), m.a.Bytes());
}

TEST(CompositeTest, StraightAlphaOverInDoublePrecision) {
  MixImages m(4, 1, 0, 16);
  MalvicCompositeParams c{};
  c.A = m.p.A;
  c.B = m.p.B;
  c.Out = m.p.Out;
  c.ARegion = m.p.ARegion;
  c.BRegion = m.p.BRegion;
  c.OutRegion = m.p.OutRegion;
  c.MixWidth = 4;
  c.MixHeight = 1;
  const std::uint8_t a[16] = {0, 0, 0, 0, 0, 0, 0, 255, 9, 9, 9, 255, 1, 2, 3, 100};
  const std::uint8_t b[16] = {5, 5, 5, 0, 255, 255, 255, 255, 40, 50, 60, 255, 200, 100, 0, 50};
  std::memcpy(m.a.data(), a, 16);
  std::memcpy(m.b.data(), b, 16);
  c.OpacityB = 0.5;
  c.OpacityA = 1.0;
  // For pixel 1 the B alpha is 1 * 0.5 and the A alpha 1, so the joint alpha is 1 and the colour
  // is 255 * 0.5 + 0.5 = 128.
  ASSERT_EQ(CompositeOver(c), kSOk);
  // Both transparent: all four bytes 0.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(m.out[i], 0);
  // Opaque white at half opacity over opaque black: 128, alpha 255.
  EXPECT_EQ(m.out[4], 128);
  EXPECT_EQ(m.out[7], 255);
  // The fourth pixel against the formula.
  const double ab = 50 / 255.0 * 0.5, aa = 100 / 255.0;
  const double ao = ab + aa * (1 - ab);
  EXPECT_EQ(m.out[12], static_cast<int>((1 * aa * (1 - ab) + 200 * ab) / ao + 0.5));
  EXPECT_EQ(m.out[15], static_cast<int>(ao * 255 + 0.5));
  c.OpacityB = 1.0;
  ASSERT_EQ(CompositeOver(c), kSOk);
  EXPECT_EQ(m.out[8], 40);
  EXPECT_EQ(m.out[11], 255);
}

// The over formula written out per pixel, with the library's truncation and byte limits.
std::uint8_t ModelByte(double v) {
  const double t = std::trunc(v);
  // The negated test sends NaN to 0 together with the negatives, so the cast only ever sees values
  // from 1 to 255.
  return !(t > 0.0) ? 0 : (t > 255.0 ? 255 : static_cast<std::uint8_t>(t));
}

// Every pixel of random lines (odd widths, every alpha, opacities in and out of 0..1) against the
// model: the vector path of BGR32I and the per-pixel paths of the alpha-plane formats.
TEST(CompositeTest, RandomPixelsFollowTheFormula) {
  // A fixed seed repeats the same bytes on each run, so a failure can be reproduced.
  std::mt19937 rng(17);
  for (std::uint32_t format : {0u, 3u, 5u}) {
    for (const double opacity_b : {1.0, 0.5, 0.0, 1.7, -0.3}) {
      const double opacity_a = opacity_b == 1.0 ? 0.8 : 1.0;
      // Format 5 shares chroma between two pixels and needs an even width; 13 leaves a remainder
      // for loops that take several pixels at once.
      const std::uint32_t width = format == 5 ? 18 : 13;
      const std::uint32_t ps = PixelSize(format);
      MixImages m(width, 3, format, width * ps);
      for (Guarded* g : {&m.a, &m.b}) {
        for (std::size_t i = 0; i < g->size(); ++i) (*g)[i] = static_cast<std::uint8_t>(rng());
      }
      // Some pixels fully transparent or fully opaque in both.
      const std::size_t alpha_at = format == 0 ? 3 : std::size_t{3} * width * ps;
      m.a[alpha_at] = m.b[alpha_at] = 0;
      m.a[alpha_at + (format == 0 ? 4 : 1)] = m.b[alpha_at + (format == 0 ? 4 : 1)] = 255;
      MalvicCompositeParams c{};
      // Copies the images, regions and mix size in one go, which relies on both parameter structs
      // having the same layout up to OpacityB.
      std::memcpy(&c, &m.p, offsetof(MalvicCompositeParams, OpacityB));
      c.OpacityA = opacity_a;
      c.OpacityB = opacity_b;
      ASSERT_EQ(CompositeOver(c), kSOk);
      for (std::uint32_t y = 0; y < 3; ++y) {
        for (std::uint32_t x = 0; x < width; ++x) {
          const std::size_t o = (std::size_t{y} * width + x) * ps;
          const std::size_t alpha = format == 0 ? o + 3 : alpha_at + std::size_t{y} * width + x;
          const double ab = (m.b[alpha] / 255.0) * opacity_b;
          const double aa = (m.a[alpha] / 255.0) * opacity_a;
          const bool clear = ab == 0.0 && aa == 0.0;
          const double ao = ab + aa * (1.0 - ab);
          const int colours = format == 5 ? (x % 2 == 0 ? 2 : 0) : 3;
          // 4:2:2: the first pixel's luma and the pair's chroma; luma of odd pixels below.
          for (int k = 0; k < colours; ++k) {
            // For format 5 this picks bytes 0 and 2 of the pair, its two chroma bytes, weighted by
            // the first pixel's alpha.
            const std::size_t at = format == 5 ? o + 2 * k : o + k;
            const std::uint8_t want =
                clear ? (format == 5 ? 128 : 0)
                      : ModelByte((m.a[at] * aa * (1.0 - ab) + m.b[at] * ab) / ao + 0.5);
            ASSERT_EQ(m.out[at], want) << format << " " << opacity_b << " x " << x << " k " << k;
          }
          if (format == 5) {
            const std::size_t at = o + 1;
            std::uint8_t want =
                clear ? 16 : ModelByte((m.a[at] * aa * (1.0 - ab) + m.b[at] * ab) / ao + 0.5);
            // Luma is held at 16 or more even when the formula gives less.
            want = std::max<std::uint8_t>(want, 16);
            ASSERT_EQ(m.out[at], want) << "luma x " << x;
          }
          ASSERT_EQ(m.out[alpha], clear ? 0 : ModelByte(ao * 255.0 + 0.5)) << "alpha x " << x;
        }
      }
      ASSERT_TRUE(m.Intact());
    }
  }
}

TEST(CompositeTest, PairsTakeTheirChromaFromTheFirstPixel) {
  MixImages m(4, 1, 5, 8);
  MalvicCompositeParams c{};
  c.A = m.p.A;
  c.B = m.p.B;
  c.Out = m.p.Out;
  c.ARegion = m.p.ARegion;
  c.BRegion = m.p.BRegion;
  c.OutRegion = m.p.OutRegion;
  c.MixWidth = 4;
  c.MixHeight = 1;
  c.OpacityA = c.OpacityB = 1.0;
  // Pixel alphas: pair 0 both transparent; pair 1 first opaque B, second transparent.
  const std::uint8_t alphas_b[4] = {0, 0, 255, 0};
  std::memcpy(m.b.data() + 8, alphas_b, 4);
  std::memset(m.a.data() + 8, 0, 4);
  ASSERT_EQ(CompositeOver(c), kSOk);
  EXPECT_EQ(m.out[0], 128);
  EXPECT_EQ(m.out[1], 16);
  EXPECT_EQ(m.out[2], 128);
  EXPECT_EQ(m.out[3], 16);
  EXPECT_EQ(m.out[4], m.b[4]);  // chroma from the opaque first pixel
  EXPECT_EQ(m.out[5], std::max<int>(m.b[5], 16));
  EXPECT_EQ(m.out[7], 16);  // the transparent second pixel's luma at black
  EXPECT_EQ(m.out[8 + 2], 255);
  EXPECT_EQ(m.out[8 + 3], 0);
  // An odd start would split a chroma pair.
  c.OutRegion.X = 1;
  EXPECT_EQ(CompositeOver(c), kEInvalidArg);
  c.OutRegion.X = 0;
  c.B.FullRange = 1;
  EXPECT_EQ(CompositeOver(c), kEInvalidArg);
  EXPECT_TRUE(m.Intact());
}

TEST(OpaqueBoundsTest, ExtentsOfTheVisiblePixels) {
  Guarded buffer(32 * 16 * 4);
  buffer.Fill(0);
  MalvicBoundsParams p{};
  p.Image = Image(buffer.data(), 32, 16, 128, 0);
  p.Region = {0, 4, 2, 20, 12};
  p.LineWidth = 20;
  buffer[(2 + 7) * 128 + (4 + 5) * 4 + 3] = 1;
  MalvicRegion r{};
  ASSERT_EQ(FindOpaqueBounds(p, &r), kSOk);
  EXPECT_EQ(r.X, 9u);
  EXPECT_EQ(r.Y, 9u);
  EXPECT_EQ(r.Width, 0u);
  EXPECT_EQ(r.Height, 0u);
  p.RoundToEight = 1;
  ASSERT_EQ(FindOpaqueBounds(p, &r), kSOk);
  // The pixel is 5 columns into the region; rounded down to a multiple of eight that is 0, so X
  // falls back to the region's left edge at 4.
  EXPECT_EQ(r.X, 4u);
  EXPECT_EQ(r.Width, 8u);
  // Nothing opaque: the sizes come out as -(size + 2).
  buffer.Fill(0);
  p.RoundToEight = 0;
  ASSERT_EQ(FindOpaqueBounds(p, &r), kSOk);
  EXPECT_EQ(static_cast<std::int32_t>(r.Width), -22);
  EXPECT_EQ(static_cast<std::int32_t>(r.Height), -14);
  // Formats without alpha leave the result alone; unknown codes are refused.
  MalvicRegion untouched{1, 2, 3, 4, 5};
  p.Image.Format = 2;
  ASSERT_EQ(FindOpaqueBounds(p, &untouched), kSOk);
  EXPECT_EQ(untouched.X, 2u);
  p.Image.Format = 9;
  EXPECT_EQ(FindOpaqueBounds(p, &r), kEInvalidArg);
  // A region past the image is refused instead of read.
  p.Image.Format = 0;
  p.Region.Y = 10;
  EXPECT_EQ(FindOpaqueBounds(p, &r), kEInvalidArg);
  // An image without a buffer is refused, also where its alpha plane would lie behind it.
  p.Region.Y = 2;
  p.Image.Buffer = nullptr;
  for (const std::uint32_t format : {0u, 3u}) {
    p.Image.Format = format;
    EXPECT_EQ(FindOpaqueBounds(p, &r), kEInvalidArg) << format;
  }
  // An empty region of an image without a buffer has nothing to scan: no line address is formed,
  // not even with a scan step that runs backwards.
  p.Image = Image(nullptr, 3, 8, 19, 0);
  p.Image.Orientation = 1;
  p.Region = {0, 3, 0, 0, 8};
  p.LineWidth = 255;
  EXPECT_EQ(FindOpaqueBounds(p, &r), kSOk);
  EXPECT_TRUE(buffer.GuardsIntact());
}

}  // namespace
}  // namespace malvic
