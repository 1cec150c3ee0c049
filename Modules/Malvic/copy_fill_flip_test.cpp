/*
 * Checks the copy, fill and flip operations byte by byte on small images held in guarded buffers.
 * Most image tests fill the buffers with a pattern, run one operation and compare each byte with
 * the source byte it should have come from, or with a snapshot taken before the call. The
 * snapshots also show that refused calls and unsupported combinations leave the destination alone.
 * TwoImages supplies a source and destination of equal geometry, and Fill supplies whole-image
 * fill parameters that a test then alters.
 */
#include "Modules/Malvic/copy_fill_flip.h"

#include <gtest/gtest.h>

#include "Modules/Malvic/malvic_test_support.h"

namespace malvic {
namespace {

using testing::Guarded;
using testing::Image;
using testing::Whole;

// The lengths lie on both sides of 128 and include some that are no multiple of 16. The source
// offset is (offset + 5) % 16, so offsets 0, 3, 8 and 15 pair with 5, 8, 13 and 4, and the two
// buffers never share an alignment.
TEST(FastMemoryCopyTest, CopiesEveryLengthAndAlignment) {
  for (std::size_t n : {1u, 15u, 63u, 127u, 128u, 129u, 300u, 1000u}) {
    for (std::size_t offset : {0u, 3u, 8u, 15u}) {
      Guarded from(n, (offset + 5) % 16), to(n, offset);
      from.Pattern(static_cast<unsigned>(n));
      ASSERT_EQ(FastMemoryCopy(to.data(), from.data(), static_cast<std::uint32_t>(n)), kSOk);
      ASSERT_EQ(to.Bytes(), from.Bytes()) << n << " at " << offset;
      ASSERT_TRUE(to.GuardsIntact());
    }
  }
  std::uint8_t b[4];
  EXPECT_EQ(FastMemoryCopy(nullptr, b, 4), kEInvalidArg);
  EXPECT_EQ(FastMemoryCopy(b, nullptr, 4), kEInvalidArg);
  // Both pointers are non-null, so the zero length alone causes the refusal.
  EXPECT_EQ(FastMemoryCopy(b, b + 1, 0), kEInvalidArg);
}

// Source and destination of one geometry, filled from different pattern seeds. The image
// descriptions point into the two guarded buffers, so they are usable only while this object
// lives.
struct TwoImages {
  TwoImages(std::uint32_t w, std::uint32_t h, std::uint32_t stride, std::uint32_t format)
      : in(Size(w, h, stride, format)), out(Size(w, h, stride, format)) {
    in.Pattern(7);
    out.Pattern(8);
    const std::uint32_t alpha = HasAlphaPlane(format) ? w : 0;
    i = Image(in.data(), w, h, stride, format, alpha);
    o = Image(out.data(), w, h, stride, format, alpha);
  }
  static std::size_t Size(std::uint32_t w, std::uint32_t h, std::uint32_t stride,
                          std::uint32_t format) {
    // Room for the padded colour lines plus, where the format has one, a packed alpha plane: 16 by
    // 6 pixels with a stride of 32 take 192 + 96 = 288 bytes.
    return std::size_t{h} * stride + (HasAlphaPlane(format) ? std::size_t{w} * h : 0);
  }
  Guarded in, out;
  MalvicImage i{}, o{};
};

TEST(CopyImageTest, RgbRegionsCountFromTheStoredBottom) {
  TwoImages t(8, 20, 24, 2);
  MalvicCopyParams p{};
  p.In = t.i;
  p.Out = t.o;
  p.InRegion = {0, 0, 0, 8, 10};
  p.OutRegion = {0, 0, 0, 8, 10};
  const std::vector<std::uint8_t> before = t.out.Bytes();
  ASSERT_EQ(CopyImage(p), kSOk);
  for (std::size_t y = 0; y < 20; ++y) {
    for (std::size_t x = 0; x < 24; ++x) {
      const std::size_t at = y * 24 + x;
      ASSERT_EQ(t.out[at], y >= 10 ? t.in[at] : before[at]) << y;
    }
  }
}

// A stride of 32 packs 16 pixels of 2 bytes and takes the single-run path; a stride of 40 leaves 8
// bytes of padding and goes by lines. Both runs ask for streaming stores.
TEST(CopyImageTest, BothPlanesByWholeRunAndByLines) {
  for (bool whole : {true, false}) {
    SCOPED_TRACE(whole ? "whole images" : "a region");
    TwoImages t(16, 6, whole ? 32 : 40, 5);
    MalvicCopyParams p{};
    p.In = t.i;
    p.Out = t.o;
    p.InRegion = whole ? Whole(t.i) : MalvicRegion{0, 2, 1, 10, 4};
    p.OutRegion = whole ? Whole(t.o) : MalvicRegion{0, 4, 2, 10, 4};
    p.StreamingStores = 1;
    const std::vector<std::uint8_t> before = t.out.Bytes();
    ASSERT_EQ(CopyImage(p), kSOk);
    const std::size_t stride = t.i.Stride;
    const std::size_t alpha = 6 * stride;
    for (std::size_t y = 0; y < 6; ++y) {
      for (std::size_t x = 0; x < 16; ++x) {
        const bool inside = whole || (y >= 2 && y < 6 && x >= 4 && x < 14);
        const std::size_t from_y = whole ? y : y - 1, from_x = whole ? x : x - 2;
        for (int b = 0; b < 2; ++b) {
          const std::size_t at = y * stride + x * 2 + b;
          ASSERT_EQ(t.out[at], inside ? t.in[from_y * stride + from_x * 2 + b] : before[at]);
        }
        ASSERT_EQ(t.out[alpha + y * 16 + x],
                  inside ? t.in[alpha + from_y * 16 + from_x] : before[alpha + y * 16 + x]);
      }
    }
    EXPECT_TRUE(t.out.GuardsIntact());
  }
}

TEST(CopyImageTest, RefusalsLeaveTheDestination) {
  struct Case {
    const char* name;
    void (*edit)(MalvicCopyParams&);
  };
  // Each case spoils one thing in an otherwise valid copy. Where a value is changed on both images
  // or regions, it is to get past the equality checks and reach the intended one. In the last case
  // 12 pixels of 2 bytes need 24 bytes but the stride is 20.
  const Case cases[] = {
      {"zero width", [](MalvicCopyParams& p) { p.InRegion.Width = p.OutRegion.Width = 0; }},
      {"sizes differ", [](MalvicCopyParams& p) { p.OutRegion.Width = 4; }},
      {"region past the image", [](MalvicCopyParams& p) { p.OutRegion.Y = 1; }},
      {"one buffer", [](MalvicCopyParams& p) { p.Out.Buffer = p.In.Buffer; }},
      {"formats differ", [](MalvicCopyParams& p) { p.Out.Format = 6; }},
      {"field of five lines",
       [](MalvicCopyParams& p) {
         // Both heights change, so the sizes still agree and the odd field height is what fails.
         p.InRegion.Height = p.OutRegion.Height = 5;
         p.OutRegion.Field = 1;
       }},
      {"no pixel size", [](MalvicCopyParams& p) { p.In.Format = p.Out.Format = 11; }},
      {"lines too short for the pixels", [](MalvicCopyParams& p) { p.Out.Stride = 20; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Fresh images for each case keep one edit from reaching the next.
    TwoImages t(12, 6, 24, 4);
    MalvicCopyParams p{};
    p.In = t.i;
    p.Out = t.o;
    p.InRegion = Whole(t.i);
    p.OutRegion = Whole(t.o);
    c.edit(p);
    const std::vector<std::uint8_t> before = t.out.Bytes();
    EXPECT_EQ(CopyImage(p), kEInvalidArg);
    EXPECT_EQ(t.out.Bytes(), before);
  }
}

// The operation size equals the image size here. AlphaElementBits matters only once the image has
// a nonzero alpha stride.
MalvicFillParams Fill(const MalvicImage& image, std::uint32_t bits, std::uint32_t value) {
  MalvicFillParams p{};
  p.Value = value;
  p.ElementBits = bits;
  p.AlphaElementBits = 8;
  p.Image = image;
  p.Region = Whole(image);
  p.OpWidth = image.Width;
  p.OpHeight = image.Height;
  return p;
}

TEST(FillImageTest, ElementsRepeatFromEachRunStart) {
  struct Case {
    const char* name;
    std::uint32_t format, w, h, stride, bits, value;
    std::size_t offset;
  };
  // The first case is packed, 40 * 4 = 160, and goes as one run. The others have padding: 50 * 2 =
  // 100 bytes of 120, and 70 of 80, so they are filled line by line.
  const Case cases[] = {
      {"whole 32-bit", 0, 40, 3, 160, 32, 0x11223344, 0},
      {"region lines 16-bit", 4, 50, 4, 120, 16, 0x1080, 4},
      {"bytes", 13, 70, 3, 80, 8, 0x5A, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Guarded g(std::size_t{c.h} * c.stride, c.offset);
    g.Fill(0);
    MalvicImage image = Image(g.data(), c.w, c.h, c.stride, c.format);
    MalvicFillParams p = Fill(image, c.bits, c.value);
    ASSERT_EQ(FillImage(p), kSOk);
    const std::size_t line = std::size_t{c.w} * PixelSize(c.format);
    const std::size_t element = c.bits / 8;
    for (std::size_t y = 0; y < c.h; ++y) {
      for (std::size_t x = 0; x < c.stride; ++x) {
        // The element restarts at each line, low byte first: 0x11223344 gives 44 33 22 11. Padding
        // must still hold zero.
        const std::uint8_t expected =
            x < line ? static_cast<std::uint8_t>(c.value >> (8 * (x % element))) : 0;
        ASSERT_EQ(g[y * c.stride + x], expected) << y << ":" << x;
      }
    }
    EXPECT_TRUE(g.GuardsIntact());
  }
}

TEST(FillImageTest, FieldsSecondPlanesAndTheWideElements) {
  // UYVY16IA8P, 4 pixels: colour lines of 8 bytes, alpha lines of 4.
  Guarded g(5 * 8 + 5 * 4);
  g.Fill(0xEE);
  MalvicImage image = Image(g.data(), 4, 5, 8, 5, 4);
  MalvicFillParams p = Fill(image, 8, 1);
  p.Region.Field = 1;
  p.AlphaValue = 2;
  ASSERT_EQ(FillImage(p), kSOk);
  for (std::size_t y = 0; y < 5; ++y) {
    // A 5-line field region fills lines 0, 2, 4 of each plane.
    EXPECT_EQ(g[y * 8 + 7], y % 2 == 0 ? 1 : 0xEE);
    EXPECT_EQ(g[40 + y * 4 + 3], y % 2 == 0 ? 2 : 0xEE);
  }
  // The second plane of a code without an alpha plane holds two bytes a pixel.
  Guarded two(2 * 4 + 2 * 8);
  MalvicImage lone = Image(two.data(), 4, 2, 4, 13, 8);
  MalvicFillParams q = Fill(lone, 8, 3);
  q.AlphaValue = 0x0102;
  q.AlphaElementBits = 16;
  ASSERT_EQ(FillImage(q), kSOk);
  // The second plane starts at 2 * 4 = 8, and its fourth pixel is at 8 + 6. The low byte of 0x0102
  // comes first, so 2 precedes 1.
  EXPECT_EQ(two[8 + 6], 2);
  EXPECT_EQ(two[8 + 7], 1);
  EXPECT_TRUE(g.GuardsIntact() && two.GuardsIntact());
  // 24 bits: only a whole zero fill.
  Guarded whole(4 * 12);
  whole.Fill(9);
  MalvicImage rgb = Image(whole.data(), 4, 4, 12, 2);
  EXPECT_EQ(FillImage(Fill(rgb, 24, 0)), kSOk);
  EXPECT_EQ(whole.Bytes(), std::vector<std::uint8_t>(48, 0));
  EXPECT_EQ(FillImage(Fill(rgb, 24, 1)), kENotImpl);
  // 16 bits over a line of 15 bytes; 48 and 64 bits; an odd size.
  rgb.Width = 5;
  rgb.Stride = 15;
  EXPECT_EQ(FillImage(Fill(rgb, 16, 0)), kEInvalidArg);
  rgb.Width = 4;
  rgb.Stride = 12;
  // Lines are 12 bytes again: 48-bit elements divide them and are merely unsupported, 64-bit ones
  // do not divide them, and 12 bits is no known element width.
  EXPECT_EQ(FillImage(Fill(rgb, 48, 0)), kENotImpl);
  EXPECT_EQ(FillImage(Fill(rgb, 64, 0)), kEInvalidArg);
  EXPECT_EQ(FillImage(Fill(rgb, 12, 0)), kEInvalidArg);
}

TEST(FillImageTest, AHeadOfNoWholeElementsRefusesBeforeAnyLineIsFilled) {
  // Lines of 96 bytes at a destination 2 past a 16-byte boundary: a 62-byte head, which is no
  // whole number of 4-byte elements. The last line would fail; the first must stay unfilled.
  Guarded g(3 * 96, 2);
  g.Fill(0);
  MalvicImage image = Image(g.data(), 24, 3, 96, 0);
  MalvicFillParams p = Fill(image, 32, 0xFFFFFFFF);
  p.Region = {0, 0, 0, 24, 3};
  p.Image.Stride = 96;
  p.Image.Height = 4;  // not a whole fill
  EXPECT_EQ(FillImage(p), kEInvalidArg);
  EXPECT_EQ(g.Bytes(), std::vector<std::uint8_t>(3 * 96, 0));
}

TEST(FlipImageTest, UpsideDownMirroredAndBoth) {
  TwoImages t(8, 4, 16, 4);
  MalvicFlipParams p{};
  p.In = t.i;
  p.Out = t.o;
  p.InRegion = Whole(t.i);
  p.OutRegion = Whole(t.o);
  ASSERT_EQ(FlipImage(p), kSOk);
  for (std::size_t y = 0; y < 4; ++y) {
    // FlipMode is still zero from the initialiser, which means upside down without a mirror.
    for (std::size_t x = 0; x < 16; ++x) ASSERT_EQ(t.out[y * 16 + x], t.in[(3 - y) * 16 + x]);
  }
  // Field-wise: source lines 0, 1, 2, 3 go to 2, 3, 0, 1.
  p.FieldWise = 1;
  ASSERT_EQ(FlipImage(p), kSOk);
  const int to[4] = {2, 3, 0, 1};
  for (int y = 0; y < 4; ++y) EXPECT_EQ(t.out[to[y] * 16 + 5], t.in[y * 16 + 5]);
  // Mirror: U0 Ya V0 Yb U1 Yc V1 Yd becomes U1 Yd V1 Yc U0 Yb V0 Ya.
  p.FieldWise = 0;
  p.FlipMode = 1;
  ASSERT_EQ(FlipImage(p), kSOk);
  for (std::size_t y = 0; y < 4; ++y) {
    for (std::size_t pair = 0; pair < 4; ++pair) {
      // The pairs come in reverse order; within a pair the chroma bytes 0 and 2 stay and the luma
      // bytes 1 and 3 change places.
      const std::uint8_t* s = &t.in[y * 16 + (3 - pair) * 4];
      const std::uint8_t* d = &t.out[y * 16 + pair * 4];
      ASSERT_EQ(d[0], s[0]);
      ASSERT_EQ(d[1], s[3]);
      ASSERT_EQ(d[2], s[2]);
      ASSERT_EQ(d[3], s[1]);
    }
  }
  p.FlipMode = 2;
  ASSERT_EQ(FlipImage(p), kSOk);
  EXPECT_EQ(t.out[0 * 16 + 1], t.in[3 * 16 + 15]);
  p.FlipMode = 3;
  EXPECT_EQ(FlipImage(p), kEInvalidArg);
  EXPECT_TRUE(t.out.GuardsIntact());
}

TEST(FlipImageTest, MirrorsWholePixelsAndAlphaBytes) {
  for (std::uint32_t format : {0u, 3u, 7u}) {
    SCOPED_TRACE(format);
    const std::uint32_t ps = PixelSize(format);
    TwoImages t(10, 2, 10 * ps, format);
    MalvicFlipParams p{};
    p.In = t.i;
    p.Out = t.o;
    p.InRegion = Whole(t.i);
    p.OutRegion = Whole(t.o);
    p.FlipMode = 1;
    ASSERT_EQ(FlipImage(p), kSOk);
    const std::size_t stride = 10 * ps;
    if (format != 7) {
      for (std::size_t x = 0; x < 10; ++x) {
        for (std::size_t c = 0; c < ps; ++c) {
          // Whole pixels are reversed, but the bytes inside a pixel keep their order. The second
          // line is tested, so a wrong line step would show too.
          ASSERT_EQ(t.out[stride + x * ps + c], t.in[stride + (9 - x) * ps + c]);
        }
      }
    } else {
      // Y0 U Y1 V becomes Y1 U Y0 V.
      EXPECT_EQ(t.out[0], t.in[16 + 2]);
      EXPECT_EQ(t.out[1], t.in[16 + 1]);
    }
    if (HasAlphaPlane(format)) {
      for (std::size_t x = 0; x < 10; ++x) {
        ASSERT_EQ(t.out[2 * stride + 10 + x], t.in[2 * stride + 10 + 9 - x]);
      }
    }
  }
}

// Format 10 has no mirror, and format 4 has no field-wise flip with mirror. Both calls succeed
// without touching the destination.
TEST(FlipImageTest, CodesWithoutAMirrorWriteNothing) {
  TwoImages t(8, 4, 8, 10);
  MalvicFlipParams p{};
  p.In = t.i;
  p.Out = t.o;
  p.InRegion = Whole(t.i);
  p.OutRegion = Whole(t.o);
  p.FlipMode = 1;
  const std::vector<std::uint8_t> before = t.out.Bytes();
  EXPECT_EQ(FlipImage(p), kSOk);
  EXPECT_EQ(t.out.Bytes(), before);
  TwoImages u(8, 4, 16, 4);
  p.In = u.i;
  p.Out = u.o;
  p.FlipMode = 2;
  p.FieldWise = 1;
  const std::vector<std::uint8_t> before_u = u.out.Bytes();
  EXPECT_EQ(FlipImage(p), kSOk);
  EXPECT_EQ(u.out.Bytes(), before_u);
  p.FieldWise = 1;
  // The odd height is refused although this mode would otherwise do nothing and succeed, because
  // the height check comes first.
  p.OutRegion.Height = p.InRegion.Height = 3;
  EXPECT_EQ(FlipImage(p), kEInvalidArg);
}

}  // namespace
}  // namespace malvic
