/*
 * Compares the fixed-width scaler, byte for byte, with a plain model of its filters. The model
 * splits a line into its sample kinds, filters each kind in whole groups and puts the results back
 * at their byte positions. The tests run it over the supported width pairs and formats, then cover
 * turned pictures, single fields, padded strides, refusals and the separate alpha plane. Filters
 * differ by format as well as by ratio, so the model has to follow the same choice of line kernel
 * or general arithmetic as the scaler.
 */
#include "Modules/Scalvor/hd_width.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "Modules/Scalvor/engine_test_support.h"
#include "Modules/Scalvor/kernels/fixed_ratio_kernels.h"

namespace scalvor {
namespace {

using imaging::DSP_BUFFER_PROCESS_FIELDA;
using imaging::DSP_BUFFER_PROCESS_FIELDB;
using testing::PairOf;
using testing::TestImage;

// Takes a copy of the pair, so a test that changes its pair afterwards has to build the parameters
// again.
DspScalerParams Hd(const DSP_BUFFER& pair) {
  DspScalerParams p{};
  p.ulFastPath = 2;
  p.ulKind = 1;
  p.Buffer = pair;
  return p;
}

// One line by the width sets' arithmetic, each sample kind on its own, in plain integer division.
std::vector<std::uint8_t> ModelLine(imaging::ePixelFormat format, const std::uint8_t* s, int w,
                                    int big_w) {
  const int bpp = static_cast<int>(BytesPerPixel(format));
  std::vector<std::uint8_t> out(big_w * bpp);
  std::vector<std::vector<int>> kinds;  // byte offsets of each kind within a line
  // Lists the byte offsets of one kind: first 2, step 4 over 12 bytes gives 2, 6, 10.
  const auto kind = [&](int first, int step, int bytes) {
    std::vector<int> k;
    for (int b = first; b < bytes; b += step) k.push_back(b);
    return k;
  };
  const auto kinds_of = [&](int bytes) {
    std::vector<std::vector<int>> k;
    // In the packed 4:2:2 formats luma comes every second byte and each chroma component every
    // fourth, so neighbours in the filter are neighbours of the same component, not adjacent
    // bytes.
    if (format == imaging::kUYVY16I) {
      k = {kind(1, 2, bytes), kind(0, 4, bytes), kind(2, 4, bytes)};
    } else if (format == imaging::kYUYV16I) {
      k = {kind(0, 2, bytes), kind(1, 4, bytes), kind(3, 4, bytes)};
    } else {
      for (int c = 0; c < bpp; ++c) k.push_back(kind(c, bpp, bytes));
    }
    return k;
  };
  const auto in_kinds = kinds_of(w * bpp);
  const auto out_kinds = kinds_of(big_w * bpp);
  const bool plane = format == imaging::kA8P;
  for (std::size_t q = 0; q < in_kinds.size(); ++q) {
    const auto& in = in_kinds[q];
    const auto& o = out_kinds[q];
    const auto at = [&](std::size_t i) {
      return static_cast<int>(s[in[std::min(i, in.size() - 1)]]);
    };
    std::vector<int> v;
    const std::size_t n = in.size();
    // Cross-multiplied to tell the ratios apart without division: 1920 to 1440 gives 5760 on both
    // sides.
    if (4 * big_w == 3 * w) {  // reduce 3/4
      for (std::size_t g = 0; g + 3 < n; g += 4) {
        // The single-byte plane has weights of its own; the other formats go through line kernels
        // that keep the first sample of a group. Samples 0, 40, 80, 120 give 10, 60, 110 on the
        // plane and 0, 55, 105 in the kernels.
        if (plane) {
          v.insert(v.end(), {(3 * at(g) + at(g + 1)) >> 2, (at(g + 1) + at(g + 2)) >> 1,
                             (at(g + 2) + 3 * at(g + 3)) >> 2});
        } else {
          v.insert(v.end(), {at(g), (5 * at(g + 1) + 3 * at(g + 2)) >> 3,
                             (3 * at(g + 2) + 5 * at(g + 3)) >> 3});
        }
      }
    } else if (3 * big_w == 4 * w) {  // enlarge 4/3
      // Only these two formats have a line kernel for this ratio, with weights in quarters that
      // look ahead to the next group. The others use thirds and end each group on its own last
      // sample. For 0, 40, 80 followed by 120 the kernel gives 0, 30, 60, 90 and the thirds give
      // 0, 26, 53, 80.
      const bool kernel = format == imaging::kBGR32I || format == imaging::kUYVY16I;
      for (std::size_t g = 0; g + 2 < n; g += 3) {
        const int a = at(g), b = at(g + 1), c = at(g + 2);
        if (kernel) {
          // The last group has no next sample: its fourth output repeats the third.
          const int d = g + 3 < n ? (3 * c + at(g + 3)) >> 2 : (b + c) >> 1;
          v.insert(v.end(), {a, (a + 3 * b) >> 2, (b + c) >> 1, d});
        } else {
          v.insert(v.end(), {a, (a + 2 * b) / 3, (2 * b + c) / 3, c});
        }
      }
    } else if (2 * big_w == 3 * w) {  // enlarge 3/2
      // The middle sample is an average rounded up: 10 and 13 give 12.
      for (std::size_t g = 0; g + 1 < n; g += 2)
        v.insert(v.end(), {at(g), (at(g) + at(g + 1) + 1) >> 1, at(g + 1)});
    } else {  // reduce 2/3
      // Both sums are truncated: 10, 13, 20 give 33 / 3 = 11 and 53 / 3 = 17.
      for (std::size_t g = 0; g + 2 < n; g += 3) {
        v.insert(v.end(), {(2 * at(g) + at(g + 1)) / 3, (at(g + 1) + 2 * at(g + 2)) / 3});
      }
    }
    for (std::size_t i = 0; i < o.size() && i < v.size(); ++i)
      out[o[i]] = static_cast<std::uint8_t>(v[i]);
  }
  return out;
}

TEST(HdWidth, EverySetAndFormatAgainstTheArithmetic) {
  const struct {
    int w, big_w;
  } sets[] = {{1440, 1920}, {960, 1280}, {1920, 1440}, {1280, 960}, {1280, 1920}, {1920, 1280}};
  for (const auto& set : sets) {
    for (imaging::ePixelFormat format : {imaging::kBGR32I, imaging::kBGR24I, imaging::kUYVY16I,
                                         imaging::kYUYV16I, imaging::kA8P}) {
      TestImage in(set.w, 3, format);
      TestImage out(set.big_w, 4, format);
      in.Fill(set.w + format);
      out.FillWith(7);
      // The width path requires a destination buffer on a 16-byte boundary. Without it the pair
      // would take the general path, and the comparison would test other code.
      ASSERT_EQ(reinterpret_cast<std::uintptr_t>(out.buffer->data()) % 16, 0u);
      DspScalerParams p = Hd(PairOf(in, out));
      // The image has a fourth line outside the region; it must keep its fill value of 7.
      p.Buffer.Out.Buffer.Region.ulHeight = 3;
      ASSERT_EQ(DspScaler(&p), imaging::kSOk) << set.w << " -> " << set.big_w << " " << format;
      for (int y = 0; y < 3; ++y) {
        const std::vector<std::uint8_t> expected = ModelLine(format, in.Line(y), set.w, set.big_w);
        ASSERT_TRUE(std::equal(expected.begin(), expected.end(), out.Line(y)))
            << set.w << " -> " << set.big_w << " format " << format << " line " << y;
      }
      EXPECT_EQ(out.Line(3)[0], 7);  // heights are not scaled
    }
  }
}

TEST(HdWidth, LinesFieldsOrientationAndQualification) {
  TestImage in(1920, 6, imaging::kBGR32I);
  in.Fill(1);
  // Different orientations turn the picture over; the heights are the regions' own.
  TestImage out(1280, 6, imaging::kBGR32I);
  DSP_BUFFER pair = PairOf(in, out);
  pair.Out.eImageOrientation = imaging::kBottomUp;
  DspScalerParams p = Hd(pair);
  ASSERT_EQ(DspScaler(&p), imaging::kSOk);
  for (int y = 0; y < 6; ++y) {
    const std::vector<std::uint8_t> line = ModelLine(imaging::kBGR32I, in.Line(y), 1920, 1280);
    ASSERT_TRUE(std::equal(line.begin(), line.end(), out.Line(5 - y))) << y;
  }
  // One field of an interlaced pair: only that field's lines.
  TestImage field(1280, 6, imaging::kBGR32I);
  field.FillWith(3);
  pair = PairOf(in, field);
  pair.In.eInterlace = pair.Out.eInterlace = 0;
  pair.ulFlags = DSP_BUFFER_PROCESS_FIELDB;
  p = Hd(pair);
  ASSERT_EQ(DspScaler(&p), imaging::kSOk);
  for (int y = 0; y < 6; ++y) {
    const std::vector<std::uint8_t> line = ModelLine(imaging::kBGR32I, in.Line(y), 1920, 1280);
    // Checks both halves at once: odd lines must match the model, and even lines must not, since
    // they still hold the fill value.
    EXPECT_EQ(std::equal(line.begin(), line.end(), field.Line(y)), y % 2 == 1) << y;
  }
  // Destination lines off a 16-byte boundary (a stride of 5124 bytes) are written all the same.
  TestImage padded(1280, 3, imaging::kBGR32I, 1);
  pair = PairOf(in, padded);
  // The source has six lines and the destination three, so the source region is cut to the same
  // height.
  pair.In.Buffer.Region.ulHeight = 3;
  p = Hd(pair);
  ASSERT_EQ(DspScaler(&p), imaging::kSOk);
  const std::vector<std::uint8_t> line2 = ModelLine(imaging::kBGR32I, in.Line(2), 1920, 1280);
  EXPECT_TRUE(std::equal(line2.begin(), line2.end(), padded.Line(2)));
  // Width 720 qualifies and is refused; 263 likewise.
  TestImage narrow(720, 2, imaging::kBGR32I);
  TestImage narrow_out(1440, 2, imaging::kBGR32I);
  p = Hd(PairOf(narrow, narrow_out));
  // The check passes any source width other than the four it knows; the refusal comes later, when
  // no width set is found for 720.
  EXPECT_EQ(CheckHdWidthPath(p, p.Buffer), imaging::kSOk);
  EXPECT_EQ(DspScaler(&p), imaging::kEInvalidArg);
  // An unaligned destination buffer takes the general path.
  pair = PairOf(in, out);
  pair.Out.Buffer.pBuffer += 4;
  // Moving the start by one pixel would push the last line past the end of the allocation, so the
  // buffer gives up one whole line and the heights drop to 5.
  pair.Out.Buffer.ulBytes -= 4 * 1280;
  pair.Out.ulHeight = pair.Out.Buffer.Region.ulHeight = 5;
  // The parameters still describe the 720 pair, which does not matter: the check looks only at the
  // pair passed beside them.
  EXPECT_EQ(CheckHdWidthPath(p, pair), imaging::kEInvalidArg);
}

// A two-plane image is converted in two passes, colour first and then alpha as a single-byte
// plane. The destination starts at zero, so a skipped second pass would show.
TEST(HdWidth, AlphaPlanesOfTheThreeTwoSetsAreConverted) {
  TestImage in(1280, 2, imaging::kUYVY16IA8P);
  TestImage out(1920, 2, imaging::kUYVY16IA8P);
  in.Fill(9);
  out.FillWith(0);
  DspScalerParams p = Hd(PairOf(in, out));
  ASSERT_EQ(DspScaler(&p), imaging::kSOk);
  // The alpha plane begins right after the two colour lines and has a stride of its own.
  const std::uint8_t* alpha_in = in.buffer->data() + in.stride * 2;
  const std::uint8_t* alpha_out = out.buffer->data() + out.stride * 2;
  for (int y = 0; y < 2; ++y) {
    const std::vector<std::uint8_t> line =
        ModelLine(imaging::kA8P, alpha_in + y * in.secondary_stride, 1280, 1920);
    EXPECT_TRUE(std::equal(line.begin(), line.end(), alpha_out + y * out.secondary_stride)) << y;
  }
}

}  // namespace
}  // namespace scalvor
