/*
 * Tests the conversion dispatch from three sides. The pair table is compared cell by cell with a
 * second table of names, resolved to addresses through the dynamic linker. The fixture tests swap
 * the converter call for a recorder, so the descriptor can be inspected while the images are mere
 * addresses that nothing reads. The last test runs real converters on guarded buffers to show that
 * the skips computed by the dispatch land on the right lines.
 */
#include "Modules/Malvic/convert_dispatch.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <map>

#include "Modules/Malvic/malvic_test_support.h"

namespace malvic {
namespace {

using testing::Guarded;
using testing::Image;
using testing::TestLibrary;
using testing::Whole;

// What the recorder saw last, and how often it was called.
struct Seen {
  int calls = 0;
  ConvertExport converter = nullptr;
  chromant::TranscodeDescriptor descriptor{};
};
// Global so that the capture-free lambda in Watching() can reach it. It outlives a test, so SetUp
// must reset it.
Seen g;

Services Watching() {
  Services s;
  s.chromant.call = [](ConvertExport converter, const chromant::TranscodeDescriptor* d) {
    ++g.calls;
    g.converter = converter;
    // Copied by value: the pointer refers to a local of ConvertPixelFormat that is gone once the
    // call returns.
    g.descriptor = *d;
    return 0;
  };
  return s;
}

// The pair table as the names of its cells ("" an empty cell, "-" no converter), rows by source
// code 0, 2 .. 11, columns by destination 0, 2 .. 11.
const std::map<std::uint32_t, std::vector<std::string>> kCells = {
    {0,
     {"BGR32I_BGR32I", "BGR32I_BGR24I", "BGR32I_BGR24IA8P", "BGR32I_UYVY16I", "BGR32I_UYVY16IA8P",
      "BGR32I_YUYV16I", "BGR32I_YUYV16IA8P", "BGR32I_UVYY16I", "", "BGR32I_Y8PUV8I",
      "BGR32I_Y8PUV8IA8P"}},
    {2,
     {"BGR24I_BGR32I", "BGR24I_BGR24I", "BGR24I_BGR24IA8P", "BGR24I_UYVY16I", "BGR24I_UYVY16IA8P",
      "BGR24I_YUYV16I", "BGR24I_YUYV16IA8P", "BGR24I_UVYY16I", "BGR24I_UVYY16IA8P",
      "BGR24I_Y8PUV8I", "BGR24I_Y8PUV8IA8P"}},
    {3,
     {"BGR24IA8P_BGR32I", "BGR24I_BGR24I", "BGR24IA8P_BGR24IA8P", "BGR24I_UYVY16I",
      "BGR24IA8P_UYVY16IA8P", "BGR24I_YUYV16I", "BGR24IA8P_YUYV16IA8P", "BGR24I_UVYY16I",
      "BGR24IA8P_UVYY16IA8P", "BGR24I_Y8PUV8I", "BGR24IA8P_Y8PUV8IA8P"}},
    {4,
     {"UYVY16I_BGR32I", "UYVY16I_BGR24I", "UYVY16I_BGR24IA8P", "UYVY16I_UYVY16I",
      "UYVY16I_UYVY16IA8P", "UYVY16I_YUYV16I", "UYVY16I_YUYV16IA8P", "UYVY16I_UVYY16I",
      "UYVY16I_UVYY16IA8P", "UYVY16I_Y8PUV8I", "UYVY16I_Y8PUV8IA8P"}},
    {5,
     {"UYVY16IA8P_BGR32I", "UYVY16I_BGR24I", "UYVY16IA8P_BGR24IA8P", "UYVY16I_UYVY16I",
      "UYVY16IA8P_UYVY16IA8P", "UYVY16I_YUYV16I", "UYVY16IA8P_YUYV16IA8P", "-", "-", "-", "-"}},
    {6,
     {"YUYV16I_BGR32I", "YUYV16I_BGR24I", "YUYV16I_BGR24IA8P", "YUYV16I_UYVY16I", "-",
      "YUYV16I_YUYV16I", "YUYV16I_YUYV16IA8P", "-", "-", "-", "-"}},
    {7,
     {"YUYV16IA8P_BGR32I", "YUYV16I_BGR24I", "YUYV16IA8P_BGR24IA8P", "YUYV16I_UYVY16I",
      "YUYV16IA8P_UYVY16IA8P", "YUYV16I_YUYV16I", "YUYV16IA8P_YUYV16IA8P", "-", "-", "-", "-"}},
    {8,
     {"-", "UVYY16I_BGR24I", "-", "UVYY16I_UYVY16I", "UVYY16I_UYVY16IA8P", "-", "-", "-", "-", "-",
      "-"}},
    {10, {"Y8PUV8I_BGR32I", "Y8PUV8I_BGR24I", "-", "-", "-", "-", "-", "-", "-", "-", "-"}},
    {11, {"Y8PUV8IA8P_BGR32I", "Y8PUV8I_BGR24I", "-", "-", "-", "-", "-", "-", "-", "-", "-"}},
};

TEST(ConvertPairTableTest, EveryCell) {
  // Both ranges run past the last known code, so the refusals at the edges are covered as well as
  // the cells.
  for (std::uint32_t source = 0; source <= 14; ++source) {
    for (std::uint32_t destination = 0; destination <= 15; ++destination) {
      SCOPED_TRACE(std::to_string(source) + " to " + std::to_string(destination));
      const ConvertCell cell = LookUpConverter(source, destination);
      const auto row = kCells.find(source);
      const bool column = destination == 0 || (destination >= 2 && destination <= 11);
      if (row == kCells.end()) {
        // Sources without a row of their own (1, 9, 12 .. 14) never reach a converter.
        EXPECT_NE(cell.kind, ConvertCell::Kind::kConverter);
        continue;
      }
      if (!column) {
        EXPECT_EQ(cell.kind, ConvertCell::Kind::kInvalid);
        continue;
      }
      // The same shift as in the dispatch: destination 4 is at index 3, and index 0 belongs to
      // code 0.
      const std::string& name = row->second[destination == 0 ? 0 : destination - 1];
      if (name.empty()) {
        EXPECT_EQ(cell.kind, ConvertCell::Kind::kInvalid);
      } else if (name == "-") {
        EXPECT_EQ(cell.kind, ConvertCell::Kind::kUnsupported);
      } else {
        ASSERT_EQ(cell.kind, ConvertCell::Kind::kConverter);
        // Source 0 to destination 4 becomes ZEBK_SSE2_BGR32I_UYVY16I_EX. Looking the name up at
        // run time checks the table without repeating its pointers, but needs the converters to be
        // visible to dlsym; an unresolved name gives null and fails the comparison.
        const std::string symbol = "ZEBK_SSE2_" + name + "_EX";
        EXPECT_EQ(reinterpret_cast<void*>(cell.converter), ::dlsym(RTLD_DEFAULT, symbol.c_str()))
            << symbol;
      }
    }
  }
}

struct ConvertFixture : ::testing::Test {
  void SetUp() override {
    g = Seen{};
    services = Watching();
    // A made-up address: the recorder never follows it, so the tests can do exact pointer
    // arithmetic without allocating. The source is 720 x 576 UYVY16I with 2 bytes a pixel (stride
    // 1440), the destination BGR32I with 4 (stride 2880).
    p.In = {reinterpret_cast<std::uint8_t*>(0x100000), 720, 576, 1440, 0, 1, 0, 0, 4};
    p.Out = {reinterpret_cast<std::uint8_t*>(0x900000), 720, 576, 2880, 0, 1, 0, 1, 0};
    // Taken after the images are filled in, because the regions are derived from them. A test that
    // changes an image's size must adjust its region itself.
    p.InRegion = Whole(p.In);
    p.OutRegion = Whole(p.Out);
    p.OpWidth = 720;
    p.OpHeight = 576;
    p.ConstantAlpha = 0x80;
  }
  Services services;
  MalvicConvertParams p{};
};

TEST_F(ConvertFixture, TheDescriptorFieldByField) {
  // Field 1, X 8, Y 2, 704 x 572. Fields are walked separately here, so 286 lines are read: 2, 4
  // and so on up to 572.
  p.InRegion = {1, 8, 2, 704, 572};
  p.OutRegion = {1, 4, 0, 704, 572};
  p.FlipVertical = 1;
  p.ConvertFullRange = 1;
  p.ClampLegal = 1;
  p.StreamingStores = 1;
  ASSERT_EQ(ConvertPixelFormat(services, p), kSOk);
  ASSERT_EQ(g.calls, 1);
  EXPECT_EQ(reinterpret_cast<void*>(g.converter),
            reinterpret_cast<void*>(&ZEBK_SSE2_UYVY16I_BGR32I_EX));
  const chromant::TranscodeDescriptor& d = g.descriptor;
  // Two lines down and eight pixels of 2 bytes in.
  EXPECT_EQ(d.pSrc, p.In.Buffer + 2 * 1440 + 8 * 2);
  EXPECT_EQ(d.ulSrcWidth, 704u);
  EXPECT_EQ(d.ulSrcLines, 286u);
  EXPECT_EQ(d.lSrcStride, 1440);
  // 1472 bytes: 32 to finish the line and 1440 for the other field's line.
  EXPECT_EQ(d.lSrcLineSkip, 1440 - 704 * 2 + 1440);
  EXPECT_EQ(d.ulSrcStandardDefinition, 1u);
  EXPECT_EQ(d.bSrcField, 1);
  EXPECT_EQ(d.pSrcAlpha, nullptr);
  // Written bottom line first, every other line.
  EXPECT_EQ(d.pDst, p.Out.Buffer + 575 * 2880 + 4 * 4);
  // Comes to -8576. Added to the 2816 bytes just written it moves the pointer 5760 bytes, two
  // lines, up.
  EXPECT_EQ(d.lDstLineSkip, 2880 - 704 * 4 - 2 * 2880 - 2880);
  EXPECT_EQ(d.ulDstLines, 286u);
  EXPECT_EQ(d.bDstField, 1);
  EXPECT_EQ(d.ulConstantAlpha, 0x80u);
  EXPECT_EQ(d.bFullRange, 1);
  EXPECT_EQ(d.bStreamingStores, 1);
  EXPECT_EQ(d.bClampLegal, 1);
  EXPECT_EQ(d.ulScaleDirection, 0u);
  EXPECT_EQ(d.ulScaleMode, 0u);
  // Fields as a frame: all lines, field bytes still passed.
  p.FieldsAsFrame = 1;
  // Without the flip and the halving, the same regions give 572 lines and a skip of just the 32
  // bytes left on the line.
  p.FlipVertical = 0;
  ASSERT_EQ(ConvertPixelFormat(services, p), kSOk);
  EXPECT_EQ(+g.descriptor.ulSrcLines, 572u);
  EXPECT_EQ(+g.descriptor.lSrcLineSkip, 1440 - 704 * 2);
}

TEST_F(ConvertFixture, AlphaPlanesBehindTheirColourPlanes) {
  p.In.Format = 5;
  p.In.AlphaStride = 720;
  p.Out.Format = 11;
  // One luma byte a pixel, so the stride is the width; the chroma plane takes as many bytes again.
  p.Out.Stride = 720;
  p.Out.AlphaStride = 720;
  // An operation width below the region's drifts the alpha walk a line further each line.
  p.OpWidth = 700;
  // The skip grows to 20 and the step to 740 bytes, so the last of 576 lines would start beyond
  // the alpha plane.
  EXPECT_EQ(ConvertPixelFormat(services, p), kEInvalidArg);
  p.OpWidth = 720;
  EXPECT_EQ(ConvertPixelFormat(services, p), kENotImpl);  // UYVY16IA8P has no planar converter
  p.In.Format = 4;
  ASSERT_EQ(ConvertPixelFormat(services, p), kSOk);
  const chromant::TranscodeDescriptor& d = g.descriptor;
  // Code 11 keeps its alpha plane behind the chroma plane.
  EXPECT_EQ(d.pDstAlpha, p.Out.Buffer + 2 * 576 * 720);
  EXPECT_EQ(d.lDstAlphaStride, 720);
  EXPECT_EQ(d.lDstAlphaLineSkip, 0);
  p.In.Format = 3;
  // Three bytes a pixel. The stride must follow the format, or the line would not fit its pitch
  // and the block would be refused before reaching the alpha plane.
  p.In.Stride = 2160;
  p.Out.Format = 0;
  p.Out.Stride = 2880;
  p.In.AlphaStride = 720;
  ASSERT_EQ(ConvertPixelFormat(services, p), kSOk);
  // Code 3 has a single colour plane, so its alpha begins after 576 lines of 2160 bytes.
  EXPECT_EQ(+g.descriptor.pSrcAlpha, p.In.Buffer + 576 * 2160);
}

TEST_F(ConvertFixture, ScaleRatiosAndTheConvertersThatHonourThem) {
  struct Case {
    const char* name;
    std::uint32_t src_format, dst_format, in_w, in_h, out_w, out_h;
    HResult result;
    std::uint32_t direction, mode;
  };
  // The two error codes tell the stages apart. A ratio of 3, or widths halved without the lines,
  // is refused as invalid while the descriptor is built; doubling, or reducing from 4 to 6, passes
  // that stage and is then refused because no converter does it. Direction and mode are read for
  // the kSOk rows alone.
  const Case cases[] = {
      {"equal widths, other heights", 4, 0, 720, 576, 720, 288, kSOk, 0, 0},
      {"reduce 2", 4, 0, 720, 576, 360, 288, kSOk, 1, 1},
      {"reduce 4", 0, 4, 720, 576, 180, 144, kSOk, 1, 2},
      {"reduce 3", 4, 0, 720, 576, 240, 192, kEInvalidArg, 0, 0},
      {"lines not halved", 4, 0, 720, 576, 360, 576, kEInvalidArg, 0, 0},
      {"enlarge 2", 0, 4, 360, 288, 720, 576, kENotImpl, 0, 0},
      {"reduce on a pair without a reducing converter", 4, 6, 720, 576, 360, 288, kENotImpl, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    g.calls = 0;
    MalvicConvertParams q = p;
    q.In.Format = c.src_format;
    q.Out.Format = c.dst_format;
    // Wide enough for 4 bytes a pixel, so one stride serves both formats in either role and no
    // case fails on its pitch.
    q.In.Stride = 720 * 4;
    q.Out.Stride = 720 * 4;
    q.InRegion = {0, 0, 0, c.in_w, c.in_h};
    q.OutRegion = {0, 0, 0, c.out_w, c.out_h};
    EXPECT_EQ(ConvertPixelFormat(services, q), c.result);
    EXPECT_EQ(g.calls, c.result == kSOk ? 1 : 0);
    if (c.result == kSOk) {
      EXPECT_EQ(+g.descriptor.ulScaleDirection, c.direction);
      EXPECT_EQ(+g.descriptor.ulScaleMode, c.mode);
    }
  }
}

TEST_F(ConvertFixture, RefusalsBeforeTheConverter) {
  struct Case {
    const char* name;
    void (*edit)(MalvicConvertParams&);
    HResult result;
  };
  const Case cases[] = {
      {"odd X on a pair format",
       [](MalvicConvertParams& q) {
         // The width stays even, so the column fails the group test by itself: 1 % 2 is not 0.
         q.InRegion.X = 1;
         q.InRegion.Width = 718;
       },
       kEInvalidArg},
      {"reduction granule",
       [](MalvicConvertParams& q) {
         // For 2:1 the source granule is 4. The width 716 is a multiple of it but X = 2 is not,
         // although X would do for an unscaled conversion.
         q.InRegion = {0, 2, 0, 716, 576};
         q.OutRegion = {0, 0, 0, 358, 288};
       },
       kEInvalidArg},
      {"RGB source with an option",
       [](MalvicConvertParams& q) {
         q.In.Format = 2;
         // Keeps the block valid for 3 bytes a pixel, so that the option is what causes the
         // refusal.
         q.In.Stride = 2160;
         q.SourceOption = 1;
       },
       kENotImpl},
      {"source code 1", [](MalvicConvertParams& q) { q.In.Format = 1; }, kEInvalidArg},
      {"source code 14", [](MalvicConvertParams& q) { q.In.Format = 14; }, kEInvalidArg},
      {"source code 9",
       [](MalvicConvertParams& q) {
         q.In.Format = 9;
         // Gives the alpha walk a pitch that fits, so the block passes its checks and the refusal
         // comes from the source code.
         q.In.AlphaStride = 720;
       },
       kENotImpl},
      {"a lone plane",
       [](MalvicConvertParams& q) {
         q.In.Format = 13;
         q.In.Stride = 720;
       },
       kENotImpl},
      {"a lone plane to an unknown code",
       [](MalvicConvertParams& q) {
         q.In.Format = 13;
         q.In.Stride = 720;
         q.Out.Format = 12;
       },
       kEInvalidArg},
      {"region below the image", [](MalvicConvertParams& q) { q.OutRegion.Y = 2; }, kEInvalidArg},
      {"short lines", [](MalvicConvertParams& q) { q.Out.Stride = 1440; }, kEInvalidArg},
      {"more source lines than the destination holds",
       [](MalvicConvertParams& q) { q.Out.Height = q.OutRegion.Height = 500; }, kEInvalidArg},
      {"zero operation width", [](MalvicConvertParams& q) { q.OpWidth = 0; }, kEInvalidArg},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Cleared for each case so that the count below belongs to it alone.
    g.calls = 0;
    MalvicConvertParams q = p;
    c.edit(q);
    EXPECT_EQ(ConvertPixelFormat(services, q), c.result);
    EXPECT_EQ(g.calls, 0);
  }
  MalvicConvertParams q = p;
  q.SourceOption = 1;  // not read for a YCbCr source
  EXPECT_EQ(ConvertPixelFormat(services, q), kSOk);
}

// A region that walks no lines may lie at or past its image's end (a flipped one has no mirror
// line there): the walk then starts inside its image, so that no address is formed outside it.
TEST_F(ConvertFixture, WalksOfNoLinesStartInsideTheirImages) {
  struct Case {
    const char* name;
    void (*edit)(MalvicConvertParams&);
  };
  const Case cases[] = {
      {"flipped, at the destination's end",
       [](MalvicConvertParams& q) {
         q.InRegion = {0, 6, 0, 4, 0};
         // Y = 576 is one past the last line; its mirror line would be 576 - 576 - 1, that is -1.
         q.OutRegion = {0, 6, 576, 4, 0};
         q.FlipVertical = 1;
       }},
      {"flipped field of one line, at the end",
       [](MalvicConvertParams& q) {
         // One frame line halves to 0, so this walk is empty although its region is not.
         q.InRegion = {1, 6, 575, 4, 1};
         q.OutRegion = {1, 6, 576, 4, 1};
         q.FlipVertical = 1;
       }},
      {"flipped alpha destination, at the end",
       [](MalvicConvertParams& q) {
         q.Out.Format = 3;
         q.Out.Stride = 2160;
         q.Out.AlphaStride = 720;
         q.InRegion = {0, 6, 0, 4, 0};
         q.OutRegion = {0, 6, 576, 4, 0};
         // Matches the region's width, so the alpha skip is plain stride arithmetic with no drift.
         q.OpWidth = 4;
         q.FlipVertical = 1;
       }},
      {"both regions far past their images",
       [](MalvicConvertParams& q) {
         q.InRegion = {0, 6, 60000, 4, 0};
         q.OutRegion = {0, 6, 60000, 4, 0};
       }},
  };
  const auto inside = [](const std::uint8_t* at, const std::uint8_t* base, std::uint64_t bytes) {
    // The end address is allowed, as a pointer one past a buffer may be formed but not read.
    return at >= base && at <= base + bytes;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    g = Seen{};
    MalvicConvertParams q = p;
    c.edit(q);
    ASSERT_EQ(ConvertPixelFormat(services, q), kSOk);
    const chromant::TranscodeDescriptor& d = g.descriptor;
    EXPECT_EQ(d.ulDstLines, 0u);
    // Size of the colour plane, and for code 3 also the offset at which the alpha plane begins.
    const std::uint64_t colour = std::uint64_t{q.Out.Height} * q.Out.Stride;
    EXPECT_TRUE(inside(d.pSrc, q.In.Buffer, std::uint64_t{q.In.Height} * q.In.Stride));
    EXPECT_TRUE(inside(d.pDst, q.Out.Buffer, colour));
    if (q.Out.Format == 3) {
      EXPECT_TRUE(inside(d.pDstAlpha, q.Out.Buffer + colour,
                         std::uint64_t{q.Out.Height} * q.Out.AlphaStride));
    }
  }
}

TEST_F(ConvertFixture, PlanarSidesAreWholeImagesOrWholeFieldImages) {
  p.In.Format = 10;
  p.In.Stride = 720;
  // The whole image: the chroma plane is the image's own.
  ASSERT_EQ(ConvertPixelFormat(services, p), kSOk);
  EXPECT_EQ(+g.descriptor.lSrcStride, 720);
  // Only some lines: the converter would look for chroma inside the luma plane.
  MalvicConvertParams q = p;
  q.InRegion = {0, 0, 2, 720, 574};
  q.OutRegion = {0, 0, 0, 720, 574};
  EXPECT_EQ(ConvertPixelFormat(services, q), kEInvalidArg);
  // The second field, halved: described as its own field image, one line on, field flag clear.
  q.InRegion = {1, 0, 1, 720, 576};
  q.OutRegion = {1, 0, 0, 720, 576};
  ASSERT_EQ(ConvertPixelFormat(services, q), kSOk);
  // One luma line of 720 bytes on, which is the first line of the second field.
  EXPECT_EQ(+g.descriptor.pSrc, p.In.Buffer + 720);
  EXPECT_EQ(+g.descriptor.lSrcStride, 1440);
  EXPECT_EQ(+g.descriptor.bSrcField, 0);
  EXPECT_EQ(+g.descriptor.ulSrcLines, 288u);
  // The packed destination keeps its flag; clearing it is reserved for planar sides.
  EXPECT_EQ(+g.descriptor.bDstField, 1);
  // A planar destination is never written bottom-up.
  q = p;
  q.In.Format = 4;
  q.In.Stride = 1440;
  q.Out.Format = 10;
  q.Out.Stride = 720;
  q.FlipVertical = 1;
  EXPECT_EQ(ConvertPixelFormat(services, q), kEInvalidArg);
  // The same block passes with the flip removed, so the flip alone caused the refusal.
  q.FlipVertical = 0;
  EXPECT_EQ(ConvertPixelFormat(services, q), kSOk);
}

TEST(ConvertEndToEndTest, TheRealConverterWritesOneFieldAndFlips) {
  TestLibrary t;
  // UYVY16I to UYVY16I is a copy: a field destination receives every other line.
  Guarded src(8 * 16), dst(8 * 16);
  src.Pattern(3);
  // Zero marks the lines the converter must leave alone.
  dst.Fill(0);
  MalvicConvertParams p{};
  p.In = Image(src.data(), 8, 8, 16, 4);
  p.Out = Image(dst.data(), 8, 8, 16, 4);
  p.InRegion = {0, 0, 0, 8, 4};
  // Eight frame lines with a field number make four written lines, matching the four lines of the
  // source region.
  p.OutRegion = {1, 0, 0, 8, 8};
  p.OpWidth = 8;
  p.OpHeight = 4;
  ASSERT_EQ(t.api().ConvertPixelFormat(&p), kSOk);
  for (std::size_t y = 0; y < 8; ++y) {
    for (std::size_t x = 0; x < 16; ++x) {
      ASSERT_EQ(dst[y * 16 + x], y % 2 == 0 ? src[(y / 2) * 16 + x] : 0) << y;
    }
  }
  // BGR32I flipped: the first source line lands on the last line.
  Guarded a(4 * 16), b(4 * 16);
  a.Pattern(4);
  MalvicConvertParams f{};
  f.In = Image(a.data(), 4, 4, 16, 0);
  f.Out = Image(b.data(), 4, 4, 16, 0);
  f.InRegion = Whole(f.In);
  f.OutRegion = Whole(f.Out);
  f.FlipVertical = 1;
  f.OpWidth = f.OpHeight = 4;
  ASSERT_EQ(t.api().ConvertPixelFormat(&f), kSOk);
  for (std::size_t y = 0; y < 4; ++y) {
    for (std::size_t x = 0; x < 16; ++x) ASSERT_EQ(b[(3 - y) * 16 + x], a[y * 16 + x]);
  }
  // A wrong skip could run past either end of a buffer without spoiling the bytes compared above,
  // so the guards are checked as well.
  EXPECT_TRUE(dst.GuardsIntact() && b.GuardsIntact());
}

}  // namespace
}  // namespace malvic
