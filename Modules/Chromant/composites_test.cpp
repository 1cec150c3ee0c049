/*
 * Runs the converters that write a separate alpha plane and compares their output with that of the
 * plain colour converter each is built on. kComposites pairs the two exports with their pixel
 * formats, and Planes builds the four planes and a descriptor for one such entry. The main test
 * runs the composite on one Planes and the colour converter on a second one built with the same
 * arguments, so FillRandom must give equal bytes for equal arguments.
 */
#include <gtest/gtest.h>

#include "Modules/Chromant/test_frames.h"
#include "Modules/Chromant/transcode_descriptor.h"
#include "Modules/Shared/image_types.h"

namespace chromant {
namespace {

using testing_frames::Plane;

// Needed only to size the planes; the three packed 4:2:2 orders differ in byte order, not in size.
enum class Format { kBgr24, kYuyv, kUyvy, kUvyy, kPlanar };

// Bytes of pixels in one line, without padding: a width of 7 gives 21 for BGR24, 7 for planar and
// 14 for the packed 4:2:2 formats.
std::uint32_t LineBytes(Format f, std::uint32_t width) {
  switch (f) {
    case Format::kBgr24:
      return 3 * width;
    case Format::kPlanar:
      return width;
    default:
      return 2 * width;
  }
}

// Y8PUV8I keeps its chroma lines below its luma lines.
std::uint32_t PlaneLines(Format f, std::uint32_t lines) {
  return f == Format::kPlanar ? 2 * lines : lines;
}

using Export = std::int32_t (*)(const TranscodeDescriptor*);

// One row of the table: run is the export under test and colour the plain converter whose colour
// output it must reproduce.
struct Composite {
  const char* name;
  Export run;
  Export colour;
  Format from, to;
  bool copies_alpha;  // else fills it with the constant
};

// Builds both export names by token pasting: Y8PUV8I and BGR24I give
// ZEBK_SSE2_Y8PUV8I_BGR24IA8P_EX to run and ZEBK_SSE2_Y8PUV8I_BGR24I_EX to compare with.
#define COMPOSITE(from_token, to_token, from, to, copies)                           \
  Composite {                                                                       \
#from_token "->" #to_token, &ZEBK_SSE2_##from_token##_##to_token##A8P_EX,       \
        &ZEBK_SSE2_##from_token##_##to_token##_EX, Format::from, Format::to, copies \
  }
// Here the source name carries A8P as well, while the colour converter is still the one without
// A8P on either side.
#define COMPOSITE_COPY(from_token, to_token, from, to)                              \
  Composite {                                                                       \
#from_token "A8P->" #to_token, &ZEBK_SSE2_##from_token##A8P_##to_token##A8P_EX, \
        &ZEBK_SSE2_##from_token##_##to_token##_EX, Format::from, Format::to, true   \
  }

// Sixteen filling rows come first, then eleven copying ones. Bgr24CopiesKeepColourAndAlpha picks
// row 26 by number, so a row inserted before it shifts that index.
const Composite kComposites[] = {
    COMPOSITE(Y8PUV8I, BGR24I, kPlanar, kBgr24, false),
    COMPOSITE(UVYY16I, UYVY16I, kUvyy, kUyvy, false),
    COMPOSITE(UVYY16I, BGR24I, kUvyy, kBgr24, false),
    COMPOSITE(YUYV16I, UYVY16I, kYuyv, kUyvy, false),
    COMPOSITE(YUYV16I, BGR24I, kYuyv, kBgr24, false),
    COMPOSITE(YUYV16I, YUYV16I, kYuyv, kYuyv, false),
    COMPOSITE(UYVY16I, YUYV16I, kUyvy, kYuyv, false),
    COMPOSITE(UYVY16I, Y8PUV8I, kUyvy, kPlanar, false),
    COMPOSITE(UYVY16I, UYVY16I, kUyvy, kUyvy, false),
    COMPOSITE(UYVY16I, UVYY16I, kUyvy, kUvyy, false),
    COMPOSITE(UYVY16I, BGR24I, kUyvy, kBgr24, false),
    COMPOSITE(BGR24I, YUYV16I, kBgr24, kYuyv, false),
    COMPOSITE(BGR24I, Y8PUV8I, kBgr24, kPlanar, false),
    COMPOSITE(BGR24I, UYVY16I, kBgr24, kUyvy, false),
    COMPOSITE(BGR24I, UVYY16I, kBgr24, kUvyy, false),
    COMPOSITE(BGR24I, BGR24I, kBgr24, kBgr24, false),
    COMPOSITE_COPY(YUYV16I, BGR24I, kYuyv, kBgr24),
    COMPOSITE_COPY(YUYV16I, YUYV16I, kYuyv, kYuyv),
    COMPOSITE_COPY(YUYV16I, UYVY16I, kYuyv, kUyvy),
    COMPOSITE_COPY(UYVY16I, YUYV16I, kUyvy, kYuyv),
    COMPOSITE_COPY(UYVY16I, UYVY16I, kUyvy, kUyvy),
    COMPOSITE_COPY(UYVY16I, BGR24I, kUyvy, kBgr24),
    COMPOSITE_COPY(BGR24I, YUYV16I, kBgr24, kYuyv),
    COMPOSITE_COPY(BGR24I, Y8PUV8I, kBgr24, kPlanar),
    COMPOSITE_COPY(BGR24I, UYVY16I, kBgr24, kUyvy),
    COMPOSITE_COPY(BGR24I, UVYY16I, kBgr24, kUvyy),
    COMPOSITE_COPY(BGR24I, BGR24I, kBgr24, kBgr24),
};

// Every plane a composite can see, with the descriptor that walks them.
struct Planes {
  std::uint32_t width, lines;
  Plane src, src_alpha, dst, dst_alpha;
  TranscodeDescriptor d{};

  // Each plane gets a different amount of padding, so a step that used another plane's stride or
  // skip would land on wrong bytes. The two alpha planes also take different offsets where they
  // can: 3 for the source gives 21 % 16 = 5 for the destination.
  Planes(const Composite& c, std::uint32_t width, std::uint32_t lines, std::size_t alpha_offset)
      : width(width),
        lines(lines),
        src(LineBytes(c.from, width) + 8, PlaneLines(c.from, lines), 4),
        src_alpha(width + 5, lines, alpha_offset),
        dst(LineBytes(c.to, width) + 16, PlaneLines(c.to, lines), 0),
        dst_alpha(width + 11, lines, (alpha_offset * 7) % 16) {
    src.FillRandom(width);
    src_alpha.FillRandom(width + 1);
    d.pSrc = src.data();
    d.ulSrcWidth = width;
    d.ulSrcLines = lines;
    d.lSrcStride = static_cast<std::int32_t>(src.stride());
    // The skip is what remains of the stride once a line's pixels have been walked. The alpha
    // skips of 5 and 11 below repeat the padding given to those planes above and must change with
    // it.
    d.lSrcLineSkip = static_cast<std::int32_t>(src.stride() - LineBytes(c.from, width));
    d.ulSrcStandardDefinition = 1;
    d.pSrcAlpha = src_alpha.data();
    d.lSrcAlphaStride = static_cast<std::int32_t>(src_alpha.stride());
    d.lSrcAlphaLineSkip = 5;
    d.pDst = dst.data();
    d.ulDstWidth = width;
    d.ulDstLines = lines;
    d.lDstStride = static_cast<std::int32_t>(dst.stride());
    d.lDstLineSkip = static_cast<std::int32_t>(dst.stride() - LineBytes(c.to, width));
    d.ulDstStandardDefinition = 2;
    d.pDstAlpha = dst_alpha.data();
    d.lDstAlphaStride = static_cast<std::int32_t>(dst_alpha.stride());
    d.lDstAlphaLineSkip = 11;
    // Wider than a byte on purpose: only the low byte, 0x77, may reach the alpha plane.
    d.ulConstantAlpha = 0x177;
    // Odd offsets ask for streaming stores, so 3 does and 0 and 8 do not; both kinds of store are
    // asked for without another loop.
    d.bStreamingStores = static_cast<std::uint8_t>(alpha_offset & 1);
  }
};

// The widths include 7, shorter than one 16-byte vector of alpha, and 33, one pixel past two of
// them, so that line tails are exercised beside the round 64.
TEST(CompositeTest, ColourStepThenAlphaStepEachOnItsOwnPlanes) {
  for (const Composite& c : kComposites) {
    for (std::uint32_t width : {7u, 33u, 40u, 64u}) {
      for (std::size_t alpha_offset : {0, 3, 8}) {
        Planes s(c, width, 3, alpha_offset);
        const auto src_before = s.src.Content(s.src.stride());
        const auto src_alpha_before = s.src_alpha.Content(s.src_alpha.stride());
        const TranscodeDescriptor before = s.d;
        ASSERT_EQ(c.run(&s.d), imaging::kSOk) << c.name;
        // The alpha step redirects the destination fields, which must happen on a copy; the
        // caller's descriptor has to come back byte for byte the same.
        EXPECT_EQ(std::memcmp(&before, &s.d, sizeof s.d), 0) << c.name;
        EXPECT_EQ(s.src.Content(s.src.stride()), src_before) << c.name;
        EXPECT_EQ(s.src_alpha.Content(s.src_alpha.stride()), src_alpha_before) << c.name;

        // The alpha plane: the low byte of the constant, or the source alpha plane.
        const auto alpha = s.dst_alpha.Content(width);
        if (c.copies_alpha) {
          EXPECT_EQ(alpha, s.src_alpha.Content(width)) << c.name;
        } else {
          EXPECT_EQ(alpha, std::vector<std::uint8_t>(alpha.size(), 0x77)) << c.name;
        }
        EXPECT_TRUE(s.dst_alpha.OnlyLinesWritten(width)) << c.name;

        // The colour plane: what the colour step alone writes, which leaves the alpha plane be.
        Planes alone(c, width, 3, alpha_offset);
        ASSERT_EQ(c.colour(&alone.d), imaging::kSOk) << c.name;
        EXPECT_TRUE(alone.dst_alpha.OnlyLinesWritten(0)) << c.name;
        const std::uint32_t bytes = LineBytes(c.to, width);
        EXPECT_EQ(s.dst.Content(bytes), alone.dst.Content(bytes)) << c.name << " width " << width;
        EXPECT_TRUE(s.dst.OnlyLinesWritten(bytes)) << c.name;
      }
    }
  }
}

TEST(CompositeTest, NothingToConvertAndScaledRequestsWriteNothing) {
  for (const Composite& c : kComposites) {
    // No lines at all is a success, not an error, and neither destination plane may be touched.
    Planes empty(c, 16, 0, 0);
    EXPECT_EQ(c.run(&empty.d), imaging::kSOk) << c.name;
    EXPECT_TRUE(empty.dst.OnlyLinesWritten(0) && empty.dst_alpha.OnlyLinesWritten(0)) << c.name;

    // The alpha step would run over the source's line count, which a scaled destination does
    // not have: the request is refused before either step.
    Planes scaled(c, 16, 4, 0);
    scaled.d.ulDstWidth = 8;
    scaled.d.ulDstLines = 2;
    scaled.d.ulScaleDirection = 1;
    // Mode 1 alone triggers the refusal, since AsksForScaling looks at the mode and not at the
    // direction or the sizes.
    scaled.d.ulScaleMode = 1;
    EXPECT_EQ(c.run(&scaled.d), imaging::kENotImpl) << c.name;
    EXPECT_TRUE(scaled.dst.OnlyLinesWritten(0) && scaled.dst_alpha.OnlyLinesWritten(0)) << c.name;

    // Without a destination alpha plane the colour step still runs and the call fails.
    Planes no_alpha(c, 16, 2, 0);
    no_alpha.d.pDstAlpha = nullptr;
    // The colour step succeeds here, so the error returned is the alpha step's own.
    EXPECT_EQ(c.run(&no_alpha.d), imaging::kEPointer) << c.name;
  }
}

// With equal formats on both sides the colour step is a plain copy, so the source itself serves as
// the expected result, with no second converter involved.
TEST(CompositeTest, Bgr24CopiesKeepColourAndAlpha) {
  const Composite& c = kComposites[26];  // BGR24I + A8P -> BGR24I + A8P
  // Guards the row number above: if the table is reordered the test stops here and does not go on
  // to check another converter.
  ASSERT_EQ(c.run, &ZEBK_SSE2_BGR24IA8P_BGR24IA8P_EX);
  for (std::uint32_t width : {7u, 33u, 40u, 64u}) {
    for (std::size_t offset : {0, 1, 5, 13}) {
      Planes s(c, width, 2, offset);
      ASSERT_EQ(c.run(&s.d), imaging::kSOk);
      EXPECT_EQ(s.dst.Content(3 * width), s.src.Content(3 * width));
      EXPECT_EQ(s.dst_alpha.Content(width), s.src_alpha.Content(width));
    }
  }
}

}  // namespace
}  // namespace chromant
