/*
 * Drives the line copies, the colour conversion, the vertical edge fades and the kernel split on
 * small in-memory images, and compares the resulting bytes with values worked out in the test. A
 * copy test fills a source and a destination image, joins them into a pair of records, then edits
 * those records to describe the region, band, orientation or colour space it wants. The records
 * only describe the buffers, so the last test can make them disagree with the real memory and
 * still run. There the destination's bytes and the guards of both images show that a refused call
 * wrote nothing.
 */
#include "Modules/Scalvor/region_copy.h"

#include <gtest/gtest.h>

#include <vector>

#include "Modules/Scalvor/engine_test_support.h"

namespace scalvor {
namespace {

using imaging::DSP_BUFFER_PROCESS_FIELDA;
using imaging::DSP_BUFFER_PROCESS_FIELDB;
using testing::PairOf;
using testing::TestImage;

TEST(RegionCopy, FieldsOrientationAndBands) {
  TestImage in(10, 12, imaging::kBGR32I);
  TestImage out(10, 12, imaging::kBGR32I);
  in.Fill(1);
  // An interlaced pair copies both fields line for line.
  out.FillWith(0);
  DSP_BUFFER pair = PairOf(in, out);
  // Interlace value 0 is the one for which FieldSelectionValid demands field bits. With both bits
  // set the two fields together cover all lines, so the buffers can be compared whole.
  pair.In.eInterlace = pair.Out.eInterlace = 0;
  pair.ulFlags = DSP_BUFFER_PROCESS_FIELDA | DSP_BUFFER_PROCESS_FIELDB;
  ASSERT_EQ(CopyImageLines(pair), imaging::kSOk);
  EXPECT_EQ(out.Bytes(), in.Bytes());

  // A bottom-up source into a top-down destination comes out flipped in memory.
  out.FillWith(0);
  pair = PairOf(in, out);
  pair.In.eImageOrientation = imaging::kBottomUp;
  ASSERT_EQ(CopyImageLines(pair), imaging::kSOk);
  for (int y = 0; y < 12; ++y) {
    ASSERT_TRUE(std::equal(out.Line(y), out.Line(y) + 40, in.Line(11 - y))) << y;
  }

  // Band calls write only their band's lines, and together the whole region.
  out.FillWith(0);
  for (std::uint32_t band = 1; band <= 5; ++band) {
    // CopyImageLines takes the pair by non-const reference, so each band starts from fresh
    // records. `out` is not cleared between bands, which lets the check after the loop see all
    // five bands' work together.
    pair = PairOf(in, out);
    pair.Out.Buffer.Region = {{0, 1}, 10, 11};
    pair.In.Buffer.Region = {{0, 0}, 10, 11};
    pair.ulBandCount = 5;
    pair.ulBandNumber = band;
    const std::vector<std::uint8_t> before = out.Bytes();
    ASSERT_EQ(CopyImageLines(pair), imaging::kSOk);
    const std::vector<std::uint8_t> after = out.Bytes();
    int changed_lines = 0;
    for (int y = 0; y < 12; ++y) {
      if (!std::equal(after.begin() + 40 * y, after.begin() + 40 * y + 40,
                      before.begin() + 40 * y)) {
        ++changed_lines;
      }
    }
    // Eleven lines in five bands give 11 / 5 = 2 lines each, and the last band also takes the
    // remainder: 4 * 2 + 3 = 11.
    EXPECT_EQ(changed_lines, band == 5 ? 3 : 2) << band;
  }
  for (int y = 1; y < 12; ++y) {
    ASSERT_TRUE(std::equal(out.Line(y), out.Line(y) + 40, in.Line(y - 1))) << y;
  }
  EXPECT_TRUE(out.GuardsIntact());
}

TEST(RegionCopy, ColourSpacesConvertOnlyYCbCrWithAMatrix) {
  TestImage in(16, 4, imaging::kUYVY16I);
  TestImage out(16, 4, imaging::kUYVY16I);
  in.Fill(7);
  struct Case {
    imaging::ePixelFormat format;
    std::int32_t in_space, out_space;
    const ColorMatrixQ14* matrix;
  };
  const Case cases[] = {
      {imaging::kUYVY16I, 2, 1, &Bt601ToBt709Matrix},
      {imaging::kUYVY16I, 1, 2, &Bt709ToBt601Matrix},
      {imaging::kUYVY16I, 2, 2, nullptr},
      {imaging::kUYVY16I, 0, 1, nullptr},  // no matrix for the pair: copied
      {imaging::kBGR32I, 2, 1, nullptr},   // RGB: copied
  };
  for (const Case& c : cases) {
    out.FillWith(0);
    DSP_BUFFER pair = PairOf(in, out);
    pair.In.ePixelFormat = pair.Out.ePixelFormat = c.format;
    if (c.format == imaging::kBGR32I) {
      // The buffers were made for 16 pixels of two bytes. Read as four-byte pixels, the same
      // 32-byte line holds only 8, so image and region widths shrink together and the copy still
      // covers every byte.
      pair.In.ulWidth = pair.Out.ulWidth = pair.In.Buffer.Region.ulWidth =
          pair.Out.Buffer.Region.ulWidth = 8;
    }
    pair.In.eColorSpace = c.in_space;
    pair.Out.eColorSpace = c.out_space;
    EXPECT_EQ(ConvertsColour(pair), c.matrix != nullptr);
    ASSERT_EQ(CopyOrConvertLines(pair), imaging::kSOk);
    // The expectation starts as a plain copy and is overwritten line by line only where the row
    // names a matrix, so rows with a null matrix prove that nothing was converted.
    std::vector<std::uint8_t> expected = in.Bytes();
    if (c.matrix != nullptr) {
      for (int y = 0; y < 4; ++y) {
        ConvertUyvyLineColorMatrix(in.Line(y), expected.data() + 32 * y, 16, c.matrix);
      }
    }
    EXPECT_EQ(out.Bytes(), expected) << c.in_space << " -> " << c.out_space;
  }
}

TEST(RegionCopy, SubPixelCopiesWholePixelRegionsExactly) {
  TestImage in(10, 8, imaging::kBGR32I);
  TestImage out(10, 8, imaging::kBGR32I);
  in.Fill(3);
  out.FillWith(0);
  DSP_SUBPIXEL_BUFFER pair = testing::SubPixelPairOf(in, out);
  pair.In.Buffer.Region = {{1.0, 1.0}, 5.0, 4.0};
  pair.Out.Buffer.Region = {{2.0, 3.0}, 5.0, 4.0};
  ASSERT_EQ(CopySubPixelImageLines(pair), imaging::kSOk);
  std::vector<std::uint8_t> expected(out.Bytes().size(), 0);
  for (int y = 0; y < 4; ++y) {
    std::copy(in.Line(1 + y) + 4, in.Line(1 + y) + 24, expected.begin() + (3 + y) * 40 + 8);
  }
  EXPECT_EQ(out.Bytes(), expected);  // nothing past the region's last line or column
}

TEST(RegionCopy, VerticalEdgeFadesRampTowardsTheEdgeLine) {
  TestImage image(4, 10, imaging::kBGR32I);
  std::fill(image.buffer->data(), image.buffer->data() + image.total, 200);
  TestImage scratch(4, 10, imaging::kBGR32I);
  DSP_SUBPIXEL_BUFFER pair = testing::SubPixelPairOf(scratch, image);
  LCtrl l;
  // The line control is set up before the counts are changed by hand, so the fade is tested with
  // chosen counts instead of ones derived from edge fractions.
  SubPixelEdgeCounts counts;
  InitSubPixelLineControlWithEdges(pair, l, counts);
  SetupSubPixelLineControlRun(pair, l, 0);
  std::vector<std::uint8_t> work(32);
  std::vector<std::uint8_t> edge(32, 0);
  std::vector<std::uint8_t> line(32);
  // No top counts: the top stays; bottom counts summing to 4 ramp the last four lines.
  counts.bottom_a = 3;
  counts.bottom_b = 1;
  std::uint8_t* end = image.Line(9) + image.stride;
  ApplyVerticalEdgeFades(pair, counts, l, end, work.data(), edge.data(), line.data(), 0);
  // The edge line of BGR32I is the line with its alpha cleared: colour stays, alpha ramps.
  const int alphas[10] = {200, 200, 200, 200, 200, 200, 150, 100, 50, 0};
  for (int y = 0; y < 10; ++y) {
    EXPECT_EQ(image.Line(y)[3], alphas[y]) << y;
    EXPECT_EQ(image.Line(y)[0], 200) << y;
  }
  // The halves leave out the centre: 2 + 2 + 1 = 5 columns and 1 + 2 + 1 = 4 lines. An even size
  // has no middle, and its larger half goes to `up` or, in the second case, to `left`.
  const KernelHalves a = SplitKernelHalves(5, 4, 9);
  EXPECT_EQ(std::vector<int>({a.left, a.right, a.down, a.up, a.value}),
            std::vector<int>({2, 2, 1, 2, 9}));
  const KernelHalves b = SplitKernelHalves(4, 5, 9);
  EXPECT_EQ(std::vector<int>({b.left, b.right, b.down, b.up, b.value}),
            std::vector<int>({2, 1, 2, 2, 9}));
}

// Records that disagree with each other or with their buffers are refused before a byte is
// written, by every path that copies lines; the first row shows the shape is otherwise served.
TEST(RegionCopy, RefusesRunsOutsideTheRecordsBeforeWriting) {
  struct Case {
    const char* name;
    bool smart_copy;  // else the scaler's same-size path
    void (*change)(DSP_BUFFER&);
    HResult expected;
  };
  const Case cases[] = {
      {"valid copy", true, [](DSP_BUFFER&) {}, imaging::kSOk},
      {"valid same-size scale", false, [](DSP_BUFFER&) {}, imaging::kSOk},
      {"output region wider than the source's", true,
       [](DSP_BUFFER& p) {
         p.Out.Buffer.Region = {{0, 0}, 24, 4};
       },
       imaging::kEInvalidArg},
      {"wider, converting colour", true,
       [](DSP_BUFFER& p) {
         p.Out.Buffer.Region = {{0, 0}, 24, 4};
         p.Out.eColorSpace = imaging::kColorSpaceBt709;
       },
       imaging::kEInvalidArg},
      {"source stride shorter than its region", true,
       [](DSP_BUFFER& p) { p.In.ulPrimaryStrideBytes = 16; }, imaging::kEInvalidArg},
      {"source buffer shorter than a line", true, [](DSP_BUFFER& p) { p.In.Buffer.ulBytes = 20; },
       imaging::kEInvalidArg},
      {"destination buffer shorter than a line", true,
       [](DSP_BUFFER& p) { p.Out.Buffer.ulBytes = 20; }, imaging::kEInvalidArg},
      {"converting into a short destination", true,
       [](DSP_BUFFER& p) {
         p.Out.Buffer.ulBytes = 20;
         p.Out.eColorSpace = imaging::kColorSpaceBt709;
       },
       imaging::kEInvalidArg},
      {"null source buffer", true, [](DSP_BUFFER& p) { p.In.Buffer.pBuffer = nullptr; },
       imaging::kEInvalidArg},
      {"same-size scale from a short source", false,
       [](DSP_BUFFER& p) { p.In.Buffer.ulBytes = 20; }, imaging::kEInvalidArg},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestImage in(20, 6, imaging::kUYVY16I);
    TestImage out(24, 6, imaging::kUYVY16I);
    in.Fill(3);
    // A fill of 7 instead of 0 makes stray zero bytes visible too when the buffer is compared with
    // `before`.
    out.FillWith(7);
    DSP_BUFFER pair = PairOf(in, out);
    // The destination image is 24 pixels wide but the region starts at the source's 20, so the
    // unchanged rows are valid. A row that widens the region to 24 still fits the destination and
    // overruns only the source's line.
    pair.Out.Buffer.Region = {{0, 0}, 20, 6};
    c.change(pair);
    const std::vector<std::uint8_t> before = out.Bytes();
    HResult hr;
    if (c.smart_copy) {
      hr = DspBufferSmartCopy(&pair);
    } else {
      DspScalerParams params{};
      // The pair goes in after `change` has run, so the scaler sees the same altered records as
      // the smart copy. Source and destination regions are both 20 by 6, which leaves nothing to
      // resize.
      params.Buffer = pair;
      hr = DspScaler(&params);
    }
    EXPECT_EQ(hr, c.expected);
    if (c.expected != imaging::kSOk) {
      EXPECT_EQ(out.Bytes(), before);
    }
    EXPECT_TRUE(out.GuardsIntact());
    EXPECT_TRUE(in.GuardsIntact());
  }
}

}  // namespace
}  // namespace scalvor
