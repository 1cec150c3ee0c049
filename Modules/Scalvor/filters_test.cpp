/*
 * Runs the filters through their public entry points on small images and compares the bytes with
 * results worked out here. Most tests build a source and an output image, join them into a buffer
 * pair, wrap that with settings in a parameter record, make the call and look at the output. The
 * FIR and box tests have slow, direct models of the arithmetic to compare with, while the edge
 * tests use flat pictures, whose right answer is the picture itself. Poisoned surroundings and
 * failing allocators cover what the output bytes alone cannot show: reads outside the source, and
 * writes made before a failure.
 */
#include "Modules/Scalvor/filters.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "Modules/Scalvor/engine_test_support.h"
#include "Modules/Scalvor/kernels/box_kernels.h"
#include "Modules/Scalvor/kernels/color_matrix_kernels.h"
#include "Modules/Scalvor/kernels/fir_line_kernels.h"

namespace scalvor {
namespace {

using imaging::DSP_BUFFER_PROCESS_FIELDA;
using imaging::DSP_BUFFER_PROCESS_FIELDB;
using testing::FailingAllocator;
using testing::PairOf;
using testing::TestImage;

// The record keeps the settings by address, so the settings object has to outlive the DspFilter
// call. Fields not named here, the mode among them, start at zero.
DspFilterParams FirParams(const DSP_BUFFER& pair, const DspFirFilterSettings* settings) {
  DspFilterParams p{};
  p.ulKind = 1;
  p.pSettings = settings;
  p.Buffer = pair;
  return p;
}

// The kind decides how the untyped settings pointer is read, so 2 has to go together with box
// settings. Here too the pointer is kept, not the contents.
DspFilterParams BoxParams(const DSP_BUFFER& pair, const DspBoxFilterSettings* settings) {
  DspFilterParams p{};
  p.ulKind = 2;
  p.pSettings = settings;
  p.Buffer = pair;
  return p;
}

// The vertical pass as the filter rules state it: taps k lines apart above while the line has k
// lines above it, below while it has 2k below it, else the next inner tap.
std::vector<std::uint8_t> ModelVertical(const TestImage& in, int x0, int bytes, int line,
                                        const FirCoefficientRecord& r, int taps) {
  // Counts the tap pairs around the centre line: 3 taps give 1, 15 give 7. The division drops the
  // remainder, so 8 taps give 3 pairs and weigh the same lines as 7 taps would.
  const int pairs = (taps - 3) / 2 + 1;
  std::vector<std::uint8_t> out(bytes);
  const int lines = static_cast<int>(in.height);
  for (int x = 0; x < bytes; ++x) {
    // The coefficients are in units of 1/512, and 256 is the half that makes the final shift by 9
    // round to nearest. The centre weight sits at index `pairs`, with the outer pairs running down
    // to index 0.
    int acc = 256 + r.vectors[pairs].lanes[0] * in.Line(line)[x0 + x];
    int above = line;
    int below = line;
    for (int k = 1; k <= pairs; ++k) {
      if (line >= k) above = line - k;
      if (line + 2 * k <= lines - 1) below = line + k;
      acc += r.vectors[pairs - k].lanes[0] * (in.Line(above)[x0 + x] + in.Line(below)[x0 + x]);
    }
    // The sum can leave the byte range if a row has negative weights, so it is clamped after the
    // shift and before the narrowing.
    out[x] = static_cast<std::uint8_t>(std::clamp(acc >> 9, 0, 255));
  }
  return out;
}

// Covers the three engines with the smallest and largest tap counts and an even one between them.
// The regions start at different places in the two images, so an engine that mixes up the source
// and output offsets gives wrong bytes.
TEST(FirFilter, EachDirectionAgainstTheModel) {
  for (imaging::ePixelFormat format : {imaging::kBGR32I, imaging::kUYVY16I}) {
    const int bpp = static_cast<int>(BytesPerPixel(format));
    for (int direction = 0; direction < 3; ++direction) {
      for (int taps : {3, 8, 15}) {
        TestImage in(40, 21, format, 4, 5);
        TestImage out(40, 21, format, 12, 1);
        in.Fill(static_cast<unsigned>(taps + direction));
        out.Fill(9);
        DSP_BUFFER pair = PairOf(in, out);
        pair.In.Buffer.Region = {{4, 3}, 30, 15};
        pair.Out.Buffer.Region = {{6, 5}, 30, 15};
        DspFirFilterSettings s{};
        s.ulHorizontalTaps = s.ulVerticalTaps = static_cast<std::uint32_t>(taps);
        // Strength 100 leaves a direction unfiltered, and this is what selects the engine: the
        // direction not under test gets 100, and with kFilterBoth neither does.
        s.ulHorizontalStrength = direction == kFilterVertical ? 100 : 30;
        s.ulVerticalStrength = direction == kFilterHorizontal ? 100 : 60;
        // Starts from the output's own prefilled bytes and replaces just the region below, so a
        // byte written outside the region fails the comparison as well.
        std::vector<std::uint8_t> expected = out.Bytes();
        const int width = 30 * bpp;
        const auto* h_row = LookUpFirCoefficients(taps, s.ulHorizontalStrength);
        const auto* v_row = LookUpFirCoefficients(taps, s.ulVerticalStrength);
        const auto& table = FirLineKernelTableScalar;
        // The kernel table has a block of seven entries for each format, one for each number of
        // tap pairs: 3 taps pick entry 0 of the block, 8 pick entry 2 and 15 pick entry 6.
        const int entry = 7 * KernelTableIndex(format) + (taps - 3) / 2 - (taps % 2 == 0 ? 0 : 0);
        for (int y = 0; y < 15; ++y) {
          std::vector<std::uint8_t> line(in.Line(3 + y) + 4 * bpp,
                                         in.Line(3 + y) + 4 * bpp + width);
          std::vector<std::uint8_t> filtered(width);
          if (direction == kFilterHorizontal) {
            // The row kernel gets the region's byte offset in the line and the image stride, so it
            // is working on a line that goes on beyond the region.
            table[entry](in.Line(3 + y) + 4 * bpp, filtered.data(), 4 * bpp, width,
                         static_cast<int>(in.stride), h_row, 0, 0);
            line = filtered;
          } else {
            line = ModelVertical(in, 4 * bpp, width, 3 + y, *v_row, taps);
            // The vertical pass comes first and its rounded, clamped bytes feed the horizontal
            // one; swapping the passes could change the rounding. The row kernel now sees a line
            // that is just the region: offset 0 and `width` bytes long.
            if (direction == kFilterBoth) {
              table[entry](line.data(), filtered.data(), 0, width, width, h_row, 0, 0);
              line = filtered;
            }
          }
          std::copy(line.begin(), line.end(), expected.begin() + (5 + y) * out.stride + 6 * bpp);
        }
        DspFilterParams p = FirParams(pair, &s);
        ASSERT_EQ(DspFilter(&p), imaging::kSOk);
        ASSERT_EQ(out.Bytes(), expected)
            << "format " << format << " direction " << direction << " taps " << taps;
        ASSERT_TRUE(out.GuardsIntact());
      }
    }
  }
}

// With 15 taps the vertical filter reaches up to seven lines each way, far enough for a tap in the
// wrong field to pull a flat value away from 40 or 200. Horizontal strength 100 keeps the rows out
// of it.
TEST(FirFilter, FieldsKeepTheirTaps) {
  // Interleaved fields of different flat values stay flat, whatever the filter.
  TestImage in(16, 24, imaging::kA8P);
  TestImage out(16, 24, imaging::kA8P);
  for (int y = 0; y < 24; ++y) std::fill(in.Line(y), in.Line(y) + 16, y % 2 ? 40 : 200);
  DspFirFilterSettings s{15, 100, 0, 15, 0, {0, 0}};
  // Interlace value 0 is run with both process-field flags and value 1 without them; the two
  // fields have to stay apart either way.
  for (std::int32_t interlace : {0, 1}) {
    out.FillWith(0);
    DSP_BUFFER pair = PairOf(in, out);
    pair.In.eInterlace = pair.Out.eInterlace = interlace;
    if (interlace == 0) pair.ulFlags = DSP_BUFFER_PROCESS_FIELDA | DSP_BUFFER_PROCESS_FIELDB;
    DspFilterParams p = FirParams(pair, &s);
    ASSERT_EQ(DspFilter(&p), imaging::kSOk);
    for (int y = 0; y < 24; ++y) {
      for (int x = 0; x < 16; ++x) ASSERT_EQ(out.Line(y)[x], y % 2 ? 40 : 200) << y;
    }
  }
  // A frame of field halves: each half keeps to its own lines, the second run included.
  TestImage halves(16, 20, imaging::kA8P);
  TestImage halves_out(16, 20, imaging::kA8P);
  for (int y = 0; y < 20; ++y) std::fill(halves.Line(y), halves.Line(y) + 16, y < 10 ? 90 : 10);
  DSP_BUFFER pair = PairOf(halves, halves_out);
  pair.In.eInterlace = pair.Out.eInterlace = imaging::kFieldsStacked;
  pair.ulFlags = DSP_BUFFER_PROCESS_FIELDA | DSP_BUFFER_PROCESS_FIELDB;
  // The poison catches a read outside the image even when the value read would not alter the
  // output. The result is then checked with EXPECT, which does not leave the test, so Unpoison
  // still runs after a failure.
  halves.buffer->PoisonOutside(0, halves.total);
  DspFilterParams p = FirParams(pair, &s);
  // Field halves into field halves: no field selection is needed, so none may be named.
  EXPECT_EQ(DspFilter(&p), imaging::kSOk);
  halves.buffer->Unpoison();
  for (int y = 0; y < 20; ++y) ASSERT_EQ(halves_out.Line(y)[3], y < 10 ? 90 : 10) << y;

  DSP_SUBPIXEL_BUFFER sub = testing::SubPixelPairOf(halves, halves_out);
  sub.In.eInterlace = sub.Out.eInterlace = imaging::kFieldsStacked;
  // Without this wipe the picture left by the integer filter would satisfy the checks below, even
  // if the sub-pixel filter wrote nothing.
  halves_out.FillWith(0);
  DspSubPixelFilterParams sp{};
  sp.ulKind = 1;
  sp.pSettings = &s;
  sp.Buffer = sub;
  halves.buffer->PoisonOutside(0, halves.total);
  EXPECT_EQ(DspSubPixelFilter(&sp), imaging::kSOk);
  halves.buffer->Unpoison();
  for (int y = 0; y < 20; ++y) ASSERT_EQ(halves_out.Line(y)[3], y < 10 ? 90 : 10) << y;
}

// The box as a direct mean over the window: lines above the region repeat its first line, lines
// below it are held to the image, samples to the region.
std::vector<std::uint8_t> ModelBox(const TestImage& in, int x0, int y0, int columns, int rows,
                                   int h, int v, int component_step) {
  const int bpp = static_cast<int>(BytesPerPixel(in.format));
  // The factor stands for 1 / (h * v) in units of 2^-23. For a 3x3 box it is close to 2^23 / 9, so
  // nine samples of 100 sum to 900 and come back as 100 after the rounding half, 4194304 = 2^22,
  // and the shift. A full window of 255s gives about 255 * 2^23, which still fits in 32 unsigned
  // bits.
  const std::uint32_t factor = BoxNormalisationFactor(h, v);
  std::vector<std::uint8_t> out(columns * bpp * rows);
  const int lines = static_cast<int>(in.height);
  for (int y = 0; y < rows; ++y) {
    for (int b = 0; b < columns * bpp; ++b) {
      // The window steps from a byte to the same component of the neighbouring pixels, so
      // components do not mix. With 17 columns of 4 bytes, each of the four values of `first` has
      // a count of 17 samples.
      const int first = b % component_step;
      const int count = (columns * bpp - first + component_step - 1) / component_step;
      const int i = (b - first) / component_step;
      std::uint32_t s = 0;
      // An even window reaches one line further up than down: 4 lines run from -2 to 1, 3 lines
      // from -1 to 1, and a single line is just 0. The columns follow the same rule to the left
      // and right.
      for (int dy = -(v / 2); dy <= v - v / 2 - 1; ++dy) {
        const int line = std::clamp(y0 + y + dy, y0, lines - 1);
        for (int dx = -(h / 2); dx <= h - h / 2 - 1; ++dx) {
          const int j = std::clamp(i + dx, 0, count - 1);
          s += in.Line(line)[x0 * bpp + first + j * component_step];
        }
      }
      out[y * columns * bpp + b] =
          static_cast<std::uint8_t>(std::min((s * factor + 4194304u) >> 23, 255u));
    }
  }
  return out;
}

TEST(BoxFilter, EachDirectionAgainstADirectMean) {
  struct Case {
    std::uint32_t h, v;
  };
  // A size of 0 turns its direction off, which the model expresses as a window of 1. {256, 2} is
  // much wider than the 17-pixel region, so its windows consist largely of repeated edge samples,
  // and 256 is also the largest size accepted. {1, 1} averages one sample and so has to return the
  // region unchanged.
  const Case cases[] = {{3, 3}, {2, 1}, {0, 4}, {5, 0}, {8, 7}, {256, 2}, {1, 1}};
  for (const Case& c : cases) {
    TestImage in(24, 16, imaging::kBGR32I, 8, 3);
    TestImage out(24, 16, imaging::kBGR32I);
    in.Fill(c.h * 31 + c.v);
    out.FillWith(0);
    DSP_BUFFER pair = PairOf(in, out);
    pair.In.Buffer.Region = {{3, 2}, 17, 11};
    pair.Out.Buffer.Region = {{1, 4}, 17, 11};
    DspBoxFilterSettings s{c.h, 0, c.v, {0, 0}};
    DspFilterParams p = BoxParams(pair, &s);
    ASSERT_EQ(DspFilter(&p), imaging::kSOk);
    const std::vector<std::uint8_t> model =
        ModelBox(in, 3, 2, 17, 11, c.h == 0 ? 1 : c.h, c.v == 0 ? 1 : c.v, 4);
    for (int y = 0; y < 11; ++y) {
      ASSERT_TRUE(
          std::equal(model.begin() + y * 68, model.begin() + y * 68 + 68, out.Line(4 + y) + 4))
          << c.h << "x" << c.v << " line " << y;
    }
  }
}

// Each case starts from a valid call and changes one aspect of it, so the result code can be put
// down to that change. A refused call must also leave the output as it was.
TEST(Filters, ValidationSettingsAndCopies) {
  TestImage in(8, 6, imaging::kUYVY16I);
  TestImage out(8, 6, imaging::kUYVY16I);
  in.Fill(1);
  DspFirFilterSettings fir{9, 100, 0, 9, 52, {0, 0}};
  DspBoxFilterSettings box{0, 0, 0, {0, 0}};
  struct Case {
    const char* name;
    std::function<void(DspFilterParams&)> change;
    HResult expected;
  };
  const Case cases[] = {
      {"kind 3", [](DspFilterParams& p) { p.ulKind = 3; }, imaging::kEInvalidArg},
      {"null settings", [](DspFilterParams& p) { p.pSettings = nullptr; }, imaging::kEPointer},
      {"format 263",
       [](DspFilterParams& p) {
         // Both sides get the same format, so the refusal is about the format itself and not about
         // a difference between the two. The odd width below is set on both sides for the same
         // reason.
         p.Buffer.In.ePixelFormat = p.Buffer.Out.ePixelFormat = imaging::kPixelFormat263;
       },
       imaging::kEInvalidArg},
      {"heights differ", [](DspFilterParams& p) { p.Buffer.Out.Buffer.Region.ulHeight = 5; },
       imaging::kEInvalidArg},
      {"odd 4:2:2 width",
       [](DspFilterParams& p) {
         p.Buffer.In.Buffer.Region.ulWidth = p.Buffer.Out.Buffer.Region.ulWidth = 7;
       },
       imaging::kEInvalidArg},
      {"interlaced into progressive", [](DspFilterParams& p) { p.Buffer.In.eInterlace = 0; },
       imaging::kEInvalidArg},
      {"strength 101",
       [&](DspFilterParams& p) {
         // The record keeps just the address, and DspFilter reads it after this lambda has
         // returned. The settings are static so that they still exist then.
         static DspFirFilterSettings s{9, 101, 0, 9, 52, {0, 0}};
         p.pSettings = &s;
       },
       imaging::kEInvalidArg},
      {"16 taps",
       [&](DspFilterParams& p) {
         static DspFirFilterSettings s{9, 100, 0, 16, 52, {0, 0}};
         p.pSettings = &s;
       },
       imaging::kEInvalidArg},
      {"box 257",
       [&](DspFilterParams& p) {
         static DspBoxFilterSettings s{257, 0, 1, {0, 0}};
         p.ulKind = 2;
         p.pSettings = &s;
       },
       imaging::kEInvalidArg},
      {"frame into a field of half the lines",
       [](DspFilterParams& p) {
         // A frame counts as two fields, so 6 frame lines match 3 field lines and the call is
         // accepted.
         p.Buffer.Out.Buffer.eBufferType = imaging::kBufferFieldEven;
         p.Buffer.Out.Buffer.Region.ulHeight = 3;
       },
       imaging::kSOk},
  };
  for (const Case& c : cases) {
    out.Fill(2);
    const std::vector<std::uint8_t> before = out.Bytes();
    DspFilterParams p = FirParams(PairOf(in, out), &fir);
    c.change(p);
    EXPECT_EQ(DspFilter(&p), c.expected) << c.name;
    if (c.expected != imaging::kSOk) {
      EXPECT_EQ(out.Bytes(), before) << c.name;
    }
  }
  // Strengths 100 and 100 (or box sizes 0 and 0) copy, converting the colour where asked.
  for (int kind : {1, 2}) {
    out.FillWith(0);
    DspFirFilterSettings none{9, 100, 0, 9, 100, {0, 0}};
    DspFilterParams p =
        kind == 1 ? FirParams(PairOf(in, out), &none) : BoxParams(PairOf(in, out), &box);
    ASSERT_EQ(DspFilter(&p), imaging::kSOk);
    EXPECT_EQ(out.Bytes(), in.Bytes());
    p.Buffer.Out.eColorSpace = imaging::kColorSpaceBt709;
    ASSERT_EQ(DspFilter(&p), imaging::kSOk);
    std::vector<std::uint8_t> converted(in.total);
    for (int y = 0; y < 6; ++y) {
      // Lines are packed 16 bytes apart, 8 pixels of 2 bytes, which lets the result be compared
      // with the output image as a whole.
      ConvertUyvyLineColorMatrix(in.Line(y), converted.data() + 16 * y, 8, &Bt601ToBt709Matrix);
    }
    EXPECT_EQ(out.Bytes(), converted);
  }
  // A temporary image gives the bytes of a direct call; running out of memory writes nothing.
  TestImage direct(8, 6, imaging::kUYVY16I);
  DspFilterParams p = FirParams(PairOf(in, direct), &fir);
  ASSERT_EQ(DspFilter(&p), imaging::kSOk);
  p.Buffer.Out = out.Record();
  p.ulMode = 1;
  ASSERT_EQ(DspFilter(&p), imaging::kSOk);
  EXPECT_EQ(out.Bytes(), direct.Bytes());
  for (std::uint32_t mode : {0u, 1u}) {
    out.Fill(3);
    const std::vector<std::uint8_t> before = out.Bytes();
    p.ulMode = mode;
    // Each round lets one more allocation succeed before the failure, until the call gets through.
    // A call that needs three allocations fails with 0, 1 and 2 and passes with 3, so each point
    // of failure is visited. The allocator is declared before the scope that installs it and
    // therefore outlives it.
    for (int succeed = 0;; ++succeed) {
      FailingAllocator allocator(succeed);
      ScopedWorkAllocator scope(&allocator);
      const HResult hr = DspFilter(&p);
      if (hr == imaging::kSOk) break;
      ASSERT_EQ(hr, imaging::kEOutOfMemory);
      ASSERT_EQ(out.Bytes(), before);
    }
  }
}

// A source image of no lines (its region still claims some) has nothing to filter: the engines
// write nothing rather than read lines from a buffer that holds none.
TEST(Filters, ASourceOfNoLinesWritesNothing) {
  // Both settings filter horizontally only, since vertical strength 100 and vertical size 0 switch
  // the other direction off. The empty source thus has to be noticed even by a pass that needs no
  // neighbouring lines.
  DspBoxFilterSettings box{3, 0, 0, {0, 0}};
  DspFirFilterSettings fir{5, 50, 0, 3, 100, {0, 0}};
  for (imaging::ePixelFormat format : {imaging::kPixelFormat22, imaging::kBGR32I}) {
    for (int kind : {1, 2}) {
      TestImage in(8, 2, format);
      TestImage out(8, 2, format);
      in.Fill(4);
      out.Fill(5);
      const std::vector<std::uint8_t> before = out.Bytes();
      DSP_BUFFER pair = PairOf(in, out);
      // Only the record is changed: the region still asks for two lines while the height and byte
      // count say there are none.
      pair.In.ulHeight = 0;
      pair.In.Buffer.ulBytes = 0;
      DspFilterParams p = kind == 1 ? FirParams(pair, &fir) : BoxParams(pair, &box);
      EXPECT_EQ(DspFilter(&p), imaging::kSOk);
      EXPECT_EQ(out.Bytes(), before) << "format " << format << " kind " << kind;
    }
  }
}

// The vertical taps and windows of every filter stay inside the source, however the run's lines
// lie: a dominance shift that starts a run a line below the region's first (so that its last line
// lies past the source), or a frame read one field at a time (two frame lines a run line). The
// walk reads clamped lines there, and a constant picture must come out constant.
TEST(Filters, VerticalTapsStayInsideTheSource) {
  enum class Call { kFilteredScale, kSubPixelFilter, kBoxFilter };
  struct Case {
    const char* name;
    Call call;
    imaging::ePixelFormat format;
    std::uint32_t in_width, in_height, out_width, out_height;
    void (*change)(DSP_BUFFER&);
    float factors = 0;  // a filtered scale's sizes from factors, when set
  };
  // `change` is a plain function pointer, so these lambdas and those in the table must not capture
  // anything.
  const auto shifted = [](DSP_BUFFER& p) {
    p.ulFlags =
        imaging::DSP_BUFFER_OUT_FIELD2_DOMINANCE | imaging::DSP_BUFFER_DOMINANCE_BY_SHIFTING_UP;
  };
  const auto shifted_bottom_up = [](DSP_BUFFER& p) {
    p.In.eImageOrientation = p.Out.eImageOrientation = imaging::kBottomUp;
    p.ulFlags =
        imaging::DSP_BUFFER_OUT_FIELD2_DOMINANCE | imaging::DSP_BUFFER_DOMINANCE_BY_SHIFTING_UP;
  };
  const auto source_shifted = [](DSP_BUFFER& p) {
    p.ulFlags =
        imaging::DSP_BUFFER_IN_FIELD2_DOMINANCE | imaging::DSP_BUFFER_DOMINANCE_BY_SHIFTING_UP;
  };
  const auto source_shifted_bottom_up = [](DSP_BUFFER& p) {
    p.In.eImageOrientation = p.Out.eImageOrientation = imaging::kBottomUp;
    p.ulFlags =
        imaging::DSP_BUFFER_IN_FIELD2_DOMINANCE | imaging::DSP_BUFFER_DOMINANCE_BY_SHIFTING_UP;
  };
  // The one-line sources are the tightest case, because a shift by a single line already leaves
  // the buffer.
  const Case cases[] = {
      {"scale of a grey line, shifted", Call::kFilteredScale, imaging::kA8P, 16, 1, 32, 5, shifted},
      {"scale of a grey line, shifted, bottom-up", Call::kFilteredScale, imaging::kA8P, 16, 1, 32,
       5, shifted_bottom_up},
      {"scale of a 4:2:2 line with alpha, shifted", Call::kFilteredScale, imaging::kUYVY16IA8P, 16,
       1, 32, 5, shifted},
      {"scale of a frame into one field", Call::kFilteredScale, imaging::kA8P, 40, 20, 60, 14,
       [](DSP_BUFFER& p) {
         p.Out.Buffer.eBufferType = imaging::kBufferFieldEven;
         p.Out.eInterlace = imaging::kFieldsStacked;
       },
       1.5f},
      {"box filter of a frame into stacked fields, shifted", Call::kBoxFilter, imaging::kBGR24I, 24,
       74, 24, 74,
       [](DSP_BUFFER& p) {
         p.Out.eInterlace = imaging::kFieldsStacked;
         p.ulFlags = imaging::DSP_BUFFER_IN_FIELD2_DOMINANCE |
                     imaging::DSP_BUFFER_DOMINANCE_BY_SHIFTING_UP | DSP_BUFFER_PROCESS_FIELDA |
                     DSP_BUFFER_PROCESS_FIELDB;
       }},
      {"sub-pixel filter of a 4:2:2 frame, shifted", Call::kSubPixelFilter, imaging::kUYVY16I, 16,
       8, 16, 8, source_shifted},
      {"sub-pixel filter of a 4:2:2 frame, shifted, bottom-up", Call::kSubPixelFilter,
       imaging::kUYVY16I, 16, 8, 16, 8, source_shifted_bottom_up},
  };
  const DspFirFilterSettings fir{5, 50, 0, 5, 50, {0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestImage in(c.in_width, c.in_height, c.format);
    TestImage out(c.out_width, c.out_height, c.format);
    // A filter whose weights add up to one returns a flat picture unchanged, so a single expected
    // value serves scaler, FIR and box alike, whichever lines the taps are held to.
    in.FillWith(0x40);
    DSP_BUFFER pair = PairOf(in, out);
    c.change(pair);
    in.buffer->PoisonOutside(0, in.total);
    HResult hr;
    if (c.call == Call::kBoxFilter) {
      const DspBoxFilterSettings box{5, 0, 5, {0, 0}};
      DspFilterParams p = BoxParams(pair, &box);
      hr = DspFilter(&p);
    } else if (c.call == Call::kSubPixelFilter) {
      DspSubPixelFilterParams p{};
      p.ulKind = 1;
      p.pSettings = &fir;
      p.Buffer = testing::SubPixelPairOf(in, out);
      // The sub-pixel pair is built afresh, so what `change` did to the integer pair has to be
      // carried over by hand. Only the orientations and flags are; a new sub-pixel case that
      // alters another field needs a line here too.
      p.Buffer.In.eImageOrientation = pair.In.eImageOrientation;
      p.Buffer.Out.eImageOrientation = pair.Out.eImageOrientation;
      p.Buffer.ulFlags = pair.ulFlags;
      hr = DspSubPixelFilter(&p);
    } else {
      DspScalerParams p{};
      p.ulKind = 1;
      p.ulMode = kScalerModeFiltered;
      p.ulFilterKind = 1;
      p.pFilterSettings = &fir;
      p.Buffer = pair;
      if (c.factors != 0) {
        p.ulOptions = 1;
        p.fWidthFactor = p.fHeightFactor = c.factors;
      }
      hr = DspScaler(&p);
    }
    // The result is kept in `hr` and checked after this line, so the poison is lifted whatever the
    // call returned.
    in.buffer->Unpoison();
    EXPECT_EQ(hr, imaging::kSOk);
    EXPECT_EQ(out.Bytes(), std::vector<std::uint8_t>(out.total, 0x40));
    EXPECT_TRUE(out.GuardsIntact());
  }
}

TEST(Filters, SubPixelFilterEqualsTheIntegerOneOnWholePixels) {
  for (int kind : {1, 2}) {
    TestImage in(20, 14, imaging::kBGR32I);
    TestImage a(20, 14, imaging::kBGR32I);
    TestImage b(20, 14, imaging::kBGR32I);
    in.Fill(4);
    a.FillWith(0);
    b.FillWith(0);
    DspFirFilterSettings fir{7, 40, 0, 5, 20, {0, 0}};
    DspBoxFilterSettings box{3, 0, 4, {0, 0}};
    DSP_BUFFER pair = PairOf(in, a);
    pair.In.Buffer.Region = pair.Out.Buffer.Region = {{2, 2}, 14, 10};
    DspFilterParams p = kind == 1 ? FirParams(pair, &fir) : BoxParams(pair, &box);
    ASSERT_EQ(DspFilter(&p), imaging::kSOk);
    DSP_SUBPIXEL_BUFFER sub = testing::SubPixelPairOf(in, b);
    sub.In.Buffer.Region = sub.Out.Buffer.Region = {{2.0, 2.0}, 14.0, 10.0};
    DspSubPixelFilterParams sp{};
    sp.ulKind = static_cast<std::uint32_t>(kind);
    // The two settings pointers have unrelated types, and the conditional needs a common one;
    // casting the first to const void* lets the second convert to it.
    sp.pSettings = kind == 1 ? static_cast<const void*>(&fir) : &box;
    sp.Buffer = sub;
    ASSERT_EQ(DspSubPixelFilter(&sp), imaging::kSOk);
    // The sub-pixel taps keep to the region's lines (below: min(line + k, lines - k)); away from
    // its first and last lines the two agree byte for byte. Both boxes start a run with its
    // first line repeated, so they agree from the region's first line on.
    const int above = kind == 1 ? 2 : 0;
    const int below = kind == 1 ? 4 : 2;
    for (int y = 2 + above; y < 12 - below; ++y) {
      // 80 bytes are a whole image line of 20 pixels, so the columns outside the region are
      // compared too; both outputs were zeroed beforehand.
      EXPECT_TRUE(std::equal(a.Line(y), a.Line(y) + 80, b.Line(y))) << kind << " line " << y;
    }
  }
}

}  // namespace
}  // namespace scalvor
