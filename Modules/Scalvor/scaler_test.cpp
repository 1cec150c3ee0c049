/*
 * Runs the scaler entry points on small generated images and checks their results byte for byte.
 * The first tests build the expected picture with ModelScale, an independent fixed-point model
 * that takes its horizontal stage as a function, so the same vertical walk serves plain and
 * colour-converting scales. Later tests need no model: they compare two runs that must agree, such
 * as bands against one call, two passes against one, or a bottom-up picture against a top-down
 * one. The rest check computed sizes, error codes and refusals that must leave the destination
 * unchanged. ModelScale starts from the destination's current bytes, so it has to run before the
 * scaler writes to that image.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

#include "Modules/Scalvor/engine_test_support.h"
#include "Modules/Scalvor/kernels/color_matrix_kernels.h"
#include "Modules/Scalvor/kernels/resample_kernels.h"
#include "Modules/Scalvor/scaler_driver.h"
#include "Modules/Scalvor/scalvor_api.h"
#include "Modules/Scalvor/uniform_engines.h"

namespace scalvor {
namespace {

using imaging::DSP_BUFFER_PROCESS_FIELDA;
using imaging::DSP_BUFFER_PROCESS_FIELDB;
using testing::FailingAllocator;
using testing::PairOf;
using testing::TestImage;

// ---------------------------------------------------------------------------------------------
// A model of the uniform engines' mapping for frame pairs: which source lines and phase make
// each output line, run by run, and a horizontal stage per line.

using LineFunction = std::function<std::vector<std::uint8_t>(const std::uint8_t* line)>;

struct ModelRun {
  int src_first;  // picture line of the run's first source line
  int dst_first;
};

// Horizontal resampling of packed pixels (bpp bytes) by the engines' constant step.
LineFunction PackedResample(int bpp, int src_pixels, int dst_pixels, bool linear) {
  // The step is a source distance with 14 fraction bits, truncated. For 12 to 7 pixels of 4 bytes
  // it is (48 << 14) / 28 = 28086, so output pixel 1 sits at 28086: source pixel 1 plus a fraction
  // of 11702.
  const int step = (src_pixels * bpp << 14) / (dst_pixels * bpp);
  return [=](const std::uint8_t* line) {
    std::vector<std::uint8_t> out(dst_pixels * bpp);
    for (int j = 0; j < dst_pixels; ++j) {
      const int pos = j * step;
      const int i0 = std::min(pos >> 14, src_pixels - 1);
      // The right neighbour stops at the last source pixel. In a 12 to 20 enlargement, output
      // pixel 19 lies at 19 * 9830 = 186770, which is source pixel 11, so it is weighted with
      // itself and nothing past the line is read.
      const int i1 = std::min(i0 + 1, src_pixels - 1);
      const int f = pos & 0x3FFF;
      for (int b = 0; b < bpp; ++b) {
        const int s0 = line[i0 * bpp + b];
        const int s1 = line[i1 * bpp + b];
        // The two weights add up to 16384 and 8192 rounds to nearest, so equal neighbours give
        // back their own value. Nearest takes the left pixel whatever the fraction is.
        out[j * bpp + b] =
            static_cast<std::uint8_t>(linear ? (s0 * (16384 - f) + s1 * f + 8192) >> 14 : s0);
      }
    }
    return out;
  };
}

// Describes to ModelScale how an engine walks the lines; the horizontal stage is passed
// separately. The values depend on each other: a frame walk uses steps of 1 with even_odd -1 and
// pi 0, a field walk steps of 2 with even_odd -2 and pi 1.
struct ModelSetup {
  int kind;  // 0 nearest, 1 linear
  bool height_changes;
  bool raw_entries;  // the nearest width-only and height-only engines of the first half
  std::vector<ModelRun> runs;
  int inc;        // source frame lines a step
  int line_step;  // destination frame lines a step
  // A mask on the source line offset: -1 keeps each line, and -2 clears the lowest bit so that a
  // run stays on lines of its own field.
  int even_odd;
  // The walk's source offset is held 1 << pi lines below the frame height: 1 line for frames, 2
  // for fields.
  int pi;
  // Right shift applied to the position before its 14 fraction bits are taken; 1 measures the
  // fraction over two frame lines, the distance between neighbouring lines of a field.
  int phase_shift;
};

// Returns the whole expected destination buffer, not only the region. It starts as a copy of the
// current bytes, so a comparison with it also catches writes outside the region. For each output
// line it picks a source line, runs the horizontal stage on it, and for a linear height change
// blends it with the line below after that stage.
std::vector<std::uint8_t> ModelScale(const TestImage& in, const TestImage& out,
                                     const DSP_BUFFER& pair, const ModelSetup& m,
                                     const LineFunction& horizontal) {
  std::vector<std::uint8_t> result = out.Bytes();
  const int sh = static_cast<int>(pair.In.Buffer.Region.ulHeight);
  const int dh = static_cast<int>(pair.Out.Buffer.Region.ulHeight);
  const int in_h = static_cast<int>(in.height);
  const int out_h = static_cast<int>(out.height);
  const bool in_up = pair.In.eImageOrientation == 1;
  const bool out_up = pair.Out.eImageOrientation == 1;
  const int x_in = pair.In.Buffer.Region.ptOffset.x * static_cast<int>(BytesPerPixel(in.format));
  const int x_out = pair.Out.Buffer.Region.ptOffset.x * static_cast<int>(BytesPerPixel(in.format));
  const auto source_line = [&](int picture) {
    const int memory = in_up ? std::max(in_h - 1 - picture, 0) : std::min(picture, in_h - 1);
    return in.Line(memory) + x_in;
  };
  // The division is truncated before it is multiplied by inc, and that order matters. For 10 to 17
  // lines in fields, 163840 / 17 gives 9637 and the step is 19274, whereas multiplying first would
  // give 19275 and drift away from this mapping.
  const int vstep = m.height_changes ? ((sh << 14) / dh) * m.inc : m.inc << 14;
  for (std::size_t r = 0; r < m.runs.size(); ++r) {
    // Rounds up to whole steps. A region of 17 lines taken as two fields gives 9 lines per run, 18
    // in total, so the second run ends one line below the region.
    const int outputs = (dh + m.line_step - 1) / m.line_step;
    for (int i = 0; i < outputs; ++i) {
      const int pos = i * vstep;
      // The limit comes from the frame height, not the region's, and the second run may go one
      // line further than the first: with 14 frame lines in field steps, 12 for run 0 and 13 for
      // run 1.
      int u = std::min((pos >> 14) & m.even_odd, in_h + static_cast<int>(r) - (1 << m.pi));
      // Lowers the second run to the first run's limit, except at its first line or when
      // raw_entries is set. For run 0 the two limits are equal, so this line changes nothing
      // there.
      if (!m.raw_entries && i > 0) u = std::min(u, in_h - (1 << m.pi));
      std::vector<std::uint8_t> line = horizontal(source_line(m.runs[r].src_first + u));
      const int phase = (pos >> m.phase_shift) & 16383;
      if (m.kind == 1 && m.height_changes && phase != 0) {
        // The lower line is inc lines further down, so it normally belongs to the same field. Here
        // the limit is the region's last line, unlike the frame limit on u. At the end of a
        // progressive region both are the same line and the blend leaves it as it is.
        const int below = std::min(u + m.inc, sh - 1);
        // Both lines have already been through the horizontal stage, including its rounding.
        // Blending first and resampling afterwards could round to different bytes.
        const std::vector<std::uint8_t> lower =
            horizontal(source_line(m.runs[r].src_first + below));
        for (std::size_t b = 0; b < line.size(); ++b) {
          line[b] = static_cast<std::uint8_t>(
              (line[b] * (16384 - phase) + lower[b] * phase + 8192) >> 14);
        }
      }
      const int picture = m.runs[r].dst_first + i * m.line_step;
      // The output line is turned over for bottom-up destinations and held inside the image,
      // because the second field run of an odd region can reach one line past it.
      const int memory = out_up ? std::max(out_h - 1 - picture, 0) : std::min(picture, out_h - 1);
      std::copy(line.begin(), line.end(), result.begin() + memory * out.stride + x_out);
    }
  }
  return result;
}

// Starts from zeroed parameters, so options, factors, mode and filter pointer are off unless a
// test sets them afterwards. It keeps its own copy of the pair: later changes to the caller's pair
// do not reach it.
DspScalerParams ScalerParams(const DSP_BUFFER& pair, std::uint32_t kind) {
  DspScalerParams p{};
  p.ulKind = kind;
  p.Buffer = pair;
  return p;
}

struct Geometry {
  int in_w, in_h, out_w, out_h;
};

// Crosses two formats, six sizes, six layouts and both kinds. The sizes cover width only, height
// only and both directions, with enlargement and reduction. ASSERT ends the test at the first
// mismatch, so its message names one exact combination.
TEST(UniformScaler, EveryEngineFollowsTheMappingOnFramesAndFields) {
  const Geometry sizes[] = {{12, 10, 12, 17}, {12, 10, 7, 10}, {12, 10, 20, 6},
                            {9, 16, 5, 7},    {6, 9, 13, 9},   {16, 12, 16, 24}};
  struct Layout {
    const char* name;
    std::int32_t interlace;
    std::uint32_t flags;
    bool bottom_up_in, bottom_up_out;
  };
  const Layout layouts[] = {
      {"progressive", 2, 0, false, false},
      {"progressive, source bottom-up", 2, 0, true, false},
      {"progressive, both bottom-up", 2, 0, true, true},
      {"interlaced, both fields", 0, DSP_BUFFER_PROCESS_FIELDA | DSP_BUFFER_PROCESS_FIELDB, false,
       false},
      {"interlaced, field B", 0, DSP_BUFFER_PROCESS_FIELDB, false, false},
      {"interlaced, no field selection", 1, 0, false, false},
  };
  for (imaging::ePixelFormat format : {imaging::kBGR32I, imaging::kA8P}) {
    const int bpp = static_cast<int>(BytesPerPixel(format));
    for (const Geometry& g : sizes) {
      for (const Layout& layout : layouts) {
        for (std::uint32_t kind : {0u, 1u}) {
          // Images a little larger than the regions, which sit at an offset.
          // Only RGB formats may have odd widths.
          if (format == imaging::kA8P && ((g.in_w | g.out_w) & 1) != 0) continue;
          // The line padding, the larger image and the region offset keep stride, image size and
          // region size apart, so mixing up any two of them shifts bytes and fails the comparison.
          TestImage in(g.in_w + 4, g.in_h + 4, format, 5, 3);
          TestImage out(g.out_w + 2, g.out_h + 5, format, 7, 9);
          in.Fill(g.in_w * 7 + g.out_h);
          out.Fill(99);
          DSP_BUFFER pair = PairOf(in, out);
          pair.In.Buffer.Region = {
              {2, 2}, static_cast<std::uint32_t>(g.in_w), static_cast<std::uint32_t>(g.in_h)};
          pair.Out.Buffer.Region = {
              {1, 2}, static_cast<std::uint32_t>(g.out_w), static_cast<std::uint32_t>(g.out_h)};
          pair.In.eInterlace = pair.Out.eInterlace = layout.interlace;
          pair.ulFlags = layout.flags;
          pair.In.eImageOrientation = layout.bottom_up_in ? 1 : 0;
          pair.Out.eImageOrientation = layout.bottom_up_out ? 1 : 0;
          const DspScalerParams params = ScalerParams(pair, kind);
          const bool width_changes = g.in_w != g.out_w;
          const bool height_changes = g.in_h != g.out_h;
          ModelSetup m{};
          m.kind = static_cast<int>(kind);
          m.height_changes = height_changes;
          // Nearest scaling in a single direction follows the looser limit in ModelScale. Nearest
          // in both directions, and linear, use the tighter one.
          m.raw_entries = kind == 0 && !(width_changes && height_changes);
          // The bottom-up region's picture lines, counted from the top.
          const int in_top = 2;
          const int out_top = 2;
          if (layout.interlace == 2) {
            m.runs = {{in_top, out_top}};
            m.inc = m.line_step = 1;
            m.even_odd = -1;
          } else if (layout.flags == DSP_BUFFER_PROCESS_FIELDB) {
            // Field B alone starts one line down and moves in twos. The other field's destination
            // lines must keep their fill, which the comparison of the whole buffer checks.
            m.runs = {{in_top + 1, out_top + 1}};
            m.inc = m.line_step = 2;
            m.even_odd = -2;
            m.pi = 1;
          } else {
            // Taken both when the two fields are selected and when interlace is 1 without a
            // selection. The two runs write alternate lines.
            m.runs = {{in_top, out_top}, {in_top + 1, out_top + 1}};
            m.inc = m.line_step = 2;
            m.even_odd = -2;
            m.pi = 1;
          }
          // Only interlace 0 measures the phase over the distance between field lines. Interlace 1
          // walks the same lines but takes the fraction straight from the frame position, so its
          // linear blends differ.
          m.phase_shift = layout.interlace == 0 ? 1 : 0;
          DspScalerParams run_params = ScalerParams(pair, kind);
          const LineFunction horizontal =
              width_changes ? PackedResample(bpp, g.in_w, g.out_w, kind == 1)
                            : LineFunction([&](const std::uint8_t* line) {
                                return std::vector<std::uint8_t>(line, line + g.out_w * bpp);
                              });
          std::vector<std::uint8_t> expected;
          if (!width_changes && !height_changes) continue;  // the copy, tested with the copies
          // Must come before the DspScaler call below: the model takes the untouched destination
          // as its background.
          expected = ModelScale(in, out, pair, m, horizontal);
          ASSERT_EQ(DspScaler(&run_params), imaging::kSOk)
              << layout.name << " " << g.in_w << "x" << g.in_h << " -> " << g.out_w << "x"
              << g.out_h;
          ASSERT_EQ(out.Bytes(), expected)
              << layout.name << " kind " << kind << " " << g.in_w << "x" << g.in_h << " -> "
              << g.out_w << "x" << g.out_h << " format " << format;
          ASSERT_TRUE(out.GuardsIntact());
          (void)params;
        }
      }
    }
  }
}

// Scales once in a single call and once in five bands, and expects identical bytes. Run for
// progressive and for interlaced frames with both fields, since the split must also hold when
// lines are written in two field walks.
TEST(UniformScaler, BandCallsGiveTheBytesOfOneCall) {
  for (std::int32_t interlace : {2, 0}) {
    for (std::uint32_t kind : {0u, 1u}) {
      TestImage in(40, 30, imaging::kBGR32I);
      TestImage whole(33, 47, imaging::kBGR32I);
      TestImage banded(33, 47, imaging::kBGR32I);
      in.Fill(5);
      whole.FillWith(1);
      // A constant fill shows which bytes earlier bands have written: a value other than 1 can
      // only come from one of them.
      banded.FillWith(1);
      DSP_BUFFER pair = PairOf(in, whole);
      pair.In.eInterlace = pair.Out.eInterlace = interlace;
      if (interlace == 0) pair.ulFlags = DSP_BUFFER_PROCESS_FIELDA | DSP_BUFFER_PROCESS_FIELDB;
      DspScalerParams params = ScalerParams(pair, kind);
      ASSERT_EQ(DspScaler(&params), imaging::kSOk);
      for (std::uint32_t band = 1; band <= 5; ++band) {
        params.Buffer.Out = banded.Record();
        // Record gives a fresh description of the banded image, so the interlace setting has to be
        // put back on the output side. The input side still holds it from the first call.
        params.Buffer.Out.eInterlace = interlace;
        params.Buffer.ulBandCount = 5;
        // Bands are numbered from 1 up to and including ulBandCount.
        params.Buffer.ulBandNumber = band;
        const std::vector<std::uint8_t> before = banded.Bytes();
        ASSERT_EQ(DspScaler(&params), imaging::kSOk);
        // Each band writes lines no other band writes.
        const std::vector<std::uint8_t> after = banded.Bytes();
        for (std::size_t b = 0; b < after.size(); ++b) {
          // A byte counts as written when its value has changed. It must have held the fill value
          // before this band, otherwise two bands cover the same line.
          if (after[b] != before[b]) {
            ASSERT_EQ(before[b], 1) << "band " << band << " rewrote";
          }
        }
      }
      EXPECT_EQ(banded.Bytes(), whole.Bytes()) << "interlace " << interlace << " kind " << kind;
    }
  }
}

// A bottom-up picture is the top-down one with its lines in the other order in memory: the
// scale of it, whichever order the engine walks its lines in, is the top-down scale turned over.
TEST(UniformScaler, BottomUpPicturesGiveTheTopDownBytesTurnedOver) {
  struct Case {
    Geometry g;
    std::int32_t interlace;
    std::uint32_t bands;
    bool factors;  // the frame filled to its odd last line, which holds a line at the clamp
  };
  const Case cases[] = {
      {{48, 27, 32, 18}, 2, 1, false}, {{48, 27, 32, 18}, 2, 3, false},
      {{20, 9, 31, 23}, 2, 1, false},  {{20, 9, 31, 23}, 2, 2, false},
      {{48, 28, 32, 18}, 0, 1, false}, {{16, 10, 24, 30}, 0, 3, false},
      {{4, 32, 75, 75}, 2, 1, true},   {{30, 17, 30, 40}, 2, 1, false},
      {{4, 32, 75, 75}, 0, 1, true},   {{30, 17, 30, 41}, 0, 1, false},
      {{30, 18, 30, 41}, 1, 1, false},
  };
  // Copies whole strides, so padding travels with its line. The two images must have the same
  // height and stride, which holds here because each pair is built with equal sizes and padding.
  const auto turned_over = [](const TestImage& from, TestImage& to) {
    for (std::uint32_t y = 0; y < from.height; ++y) {
      std::memcpy(to.Line(from.height - 1 - y), from.Line(y), from.stride);
    }
  };
  for (const Case& c : cases) {
    for (imaging::ePixelFormat format : {imaging::kBGR32I, imaging::kUYVY16I, imaging::kA8P}) {
      for (std::uint32_t kind : {0u, 1u}) {
        SCOPED_TRACE(::testing::Message()
                     << c.g.in_w << "x" << c.g.in_h << " -> " << c.g.out_w << "x" << c.g.out_h
                     << " interlace " << c.interlace << " bands " << c.bands << " format " << format
                     << " kind " << kind);
        if (format != imaging::kBGR32I && ((c.g.in_w | c.g.out_w) & 1) != 0) continue;
        TestImage in(c.g.in_w, c.g.in_h, format, 4);
        TestImage in_up(c.g.in_w, c.g.in_h, format, 4);
        TestImage out(c.g.out_w, c.g.out_h, format, 8);
        TestImage out_up(c.g.out_w, c.g.out_h, format, 8);
        TestImage expected(c.g.out_w, c.g.out_h, format, 8);
        in.Fill(c.g.in_w * 3 + c.g.out_h);
        turned_over(in, in_up);
        // Both destinations start with one constant, so bytes that neither scale writes still
        // agree after the lines are turned over.
        out.FillWith(7);
        out_up.FillWith(7);
        const auto scale = [&](TestImage& source, TestImage& target, bool bottom_up) {
          for (std::uint32_t band = 1; band <= c.bands; ++band) {
            DspScalerParams p = ScalerParams(PairOf(source, target), kind);
            p.Buffer.In.eInterlace = p.Buffer.Out.eInterlace = c.interlace;
            if (c.interlace == 0) {
              p.Buffer.ulFlags = DSP_BUFFER_PROCESS_FIELDA | DSP_BUFFER_PROCESS_FIELDB;
            }
            p.Buffer.ulBandCount = c.bands;
            p.Buffer.ulBandNumber = band;
            if (c.factors) {
              p.ulOptions = 1;
              // With 32 source lines the height factor asks for 32 * 5.59375 = 179 lines, far more
              // than the 75-line frame holds.
              p.fWidthFactor = 1.3125f;
              p.fHeightFactor = 5.59375f;
            }
            if (bottom_up) {
              p.Buffer.In.eImageOrientation = p.Buffer.Out.eImageOrientation = imaging::kBottomUp;
            }
            // Inside this lambda ASSERT leaves only the lambda, not the test. After a failure the
            // remaining bands are skipped but the comparisons below still run.
            ASSERT_EQ(DspScaler(&p), imaging::kSOk);
          }
        };
        scale(in, out, false);
        scale(in_up, out_up, true);
        turned_over(out, expected);
        EXPECT_EQ(out_up.Bytes(), expected.Bytes());
        EXPECT_TRUE(out_up.GuardsIntact());
      }
    }
  }
}

TEST(UniformScaler, LinearEnlargementOfARampAndTheBandSplit) {
  // 8 lines 0, 10, ..., 70 to 16: 0, 5, 10, ..., 65, 70, 70.
  TestImage in(4, 8, imaging::kA8P);
  TestImage out(4, 16, imaging::kA8P);
  for (int y = 0; y < 8; ++y)
    std::fill(in.Line(y), in.Line(y) + 4, static_cast<std::uint8_t>(10 * y));
  for (std::uint32_t bands : {1u, 2u}) {
    out.FillWith(0);
    for (std::uint32_t band = 1; band <= bands; ++band) {
      DSP_BUFFER pair = PairOf(in, out);
      pair.ulBandCount = bands;
      pair.ulBandNumber = band;
      DspScalerParams params = ScalerParams(pair, 1);
      ASSERT_EQ(DspScaler(&params), imaging::kSOk);
    }
    for (int y = 0; y < 16; ++y) EXPECT_EQ(out.Line(y)[0], std::min(5 * y, 70)) << y;
  }
}

// Fixes the order of conversion and resampling. The two steps round separately, so the order shows
// in the bytes: a shrinking line is resampled and then converted, a growing one converted and then
// resampled. Either way the matrix runs over the smaller pixel count, 8 for both 16 to 8 and 8 to
// 20. The vertical blend then works on converted lines.
TEST(UniformScaler, ColourConvertingEnginesConvertOnTheNarrowerLine) {
  for (std::uint32_t kind : {0u, 1u}) {
    for (const Geometry& g : {Geometry{16, 6, 8, 6}, Geometry{8, 6, 20, 6}, Geometry{8, 6, 8, 11},
                              Geometry{16, 8, 10, 5}}) {
      TestImage in(g.in_w, g.in_h, imaging::kUYVY16I);
      TestImage out(g.out_w, g.out_h, imaging::kUYVY16I);
      in.Fill(11);
      out.FillWith(0);
      DSP_BUFFER pair = PairOf(in, out);
      pair.In.eColorSpace = imaging::kColorSpaceBt601;
      pair.Out.eColorSpace = imaging::kColorSpaceBt709;
      const bool width_changes = g.in_w != g.out_w;
      const bool height_changes = g.in_h != g.out_h;
      // The nearest both-directions converting engine resamples with the linear rule.
      const bool linear_columns = kind == 1 || (width_changes && height_changes);
      const int src_bytes = 2 * g.in_w;
      const int dst_bytes = 2 * g.out_w;
      const int step = (src_bytes << 14) / dst_bytes;
      const LineFunction horizontal = [&](const std::uint8_t* line) {
        // Both scratch lines hold the longer of the two lines plus 16 bytes, so one size serves
        // shrinking and growing.
        std::vector<std::uint8_t> a(std::max(src_bytes, dst_bytes) + 16);
        std::vector<std::uint8_t> b(a.size());
        const auto& table =
            linear_columns ? UniformResampleLinearTable : UniformResampleNearestTable;
        if (!width_changes) {
          ConvertUyvyLineColorMatrix(line, b.data(), g.in_w, &Bt601ToBt709Matrix);
        } else if (dst_bytes < src_bytes) {
          table[0](line, a.data(), step, src_bytes, dst_bytes);
          ConvertUyvyLineColorMatrix(a.data(), b.data(), g.out_w, &Bt601ToBt709Matrix);
        } else {
          ConvertUyvyLineColorMatrix(line, a.data(), g.in_w, &Bt601ToBt709Matrix);
          table[0](a.data(), b.data(), step, src_bytes, dst_bytes);
        }
        // ModelScale copies the whole returned vector into the picture, so the extra bytes must be
        // cut off or they would run over the end of the line.
        b.resize(dst_bytes);
        return b;
      };
      // With one progressive run both line limits in ModelScale are in_h - 1, so raw_entries can
      // stay false even for the nearest engines.
      ModelSetup m{};
      m.kind = static_cast<int>(kind);
      m.height_changes = height_changes;
      m.runs = {{0, 0}};
      m.inc = m.line_step = 1;
      m.even_odd = -1;
      const std::vector<std::uint8_t> expected = ModelScale(in, out, pair, m, horizontal);
      DspScalerParams params = ScalerParams(pair, kind);
      ASSERT_EQ(DspScaler(&params), imaging::kSOk);
      EXPECT_EQ(out.Bytes(), expected) << "kind " << kind << " " << g.in_w << "x" << g.in_h;
    }
  }
  // Colour spaces that differ but have no matrix (0 and 1) scale without conversion, and RGB
  // formats are never converted.
  for (imaging::ePixelFormat format : {imaging::kUYVY16I, imaging::kBGR32I}) {
    TestImage in(8, 6, format);
    TestImage plain(12, 6, format);
    TestImage other(12, 6, format);
    in.Fill(2);
    DSP_BUFFER pair = PairOf(in, plain);
    DspScalerParams params = ScalerParams(pair, 1);
    ASSERT_EQ(DspScaler(&params), imaging::kSOk);
    params.Buffer.Out = other.Record();
    params.Buffer.In.eColorSpace = format == imaging::kBGR32I ? 2 : 0;
    params.Buffer.Out.eColorSpace = 1;
    ASSERT_EQ(DspScaler(&params), imaging::kSOk);
    EXPECT_EQ(plain.Bytes(), other.Bytes()) << format;
  }
}

// Lets one more allocation succeed on each round until the scale goes through, so each allocation
// it makes gets a turn at failing. Each failure must return E_OUTOFMEMORY, release what was taken
// and leave the destination as it was, in one-pass and two-pass mode.
TEST(UniformScaler, OutOfMemoryLeavesTheDestinationUntouched) {
  TestImage in(20, 12, imaging::kUYVY16I);
  TestImage out(30, 18, imaging::kUYVY16I);
  in.Fill(4);
  out.Fill(8);
  DSP_BUFFER pair = PairOf(in, out);
  pair.Out.eColorSpace = imaging::kColorSpaceBt709;
  const std::vector<std::uint8_t> before = out.Bytes();
  for (std::uint32_t mode : {0u, kScalerModeTwoPass}) {
    DspScalerParams params = ScalerParams(pair, 1);
    params.ulMode = mode;
    for (int succeed = 0;; ++succeed) {
      FailingAllocator allocator(succeed);
      // Declared after the allocator it points to, so it is destroyed first in each round.
      ScopedWorkAllocator scope(&allocator);
      const HResult hr = DspScaler(&params);
      // Checked before the result, so a successful call must also have returned its scratch
      // memory.
      EXPECT_EQ(allocator.live(), 0);
      if (hr == imaging::kSOk) break;
      ASSERT_EQ(hr, imaging::kEOutOfMemory) << succeed;
      ASSERT_EQ(out.Bytes(), before) << "mode " << mode << " after " << succeed;
      // Ends the loop if the scaler keeps reporting failure however many allocations succeed.
      ASSERT_LT(succeed, 20);
    }
    // The successful round wrote the picture, so the same fill is repeated to make the destination
    // match the saved bytes again for the next mode.
    out.Fill(8);
  }
}

TEST(UniformScaler, TwoPlanesTwoPassesAndKindTwo) {
  // BGR24IA8P: the alpha plane is scaled after the colour plane, and never converted.
  TestImage in(10, 8, imaging::kBGR24IA8P);
  TestImage out(16, 12, imaging::kBGR24IA8P);
  in.Fill(3);
  out.FillWith(0);
  DSP_BUFFER pair = PairOf(in, out);
  pair.Out.eColorSpace = imaging::kColorSpaceBt709;
  DspScalerParams params = ScalerParams(pair, 1);
  ASSERT_EQ(DspScaler(&params), imaging::kSOk);
  // The alpha plane follows the colour plane directly, at stride * height.
  const auto alpha_in = in.buffer->data() + in.stride * in.height;
  const auto alpha_out = out.buffer->data() + out.stride * out.height;
  TestImage plane_in(10, 8, imaging::kA8P);
  TestImage plane_out(16, 12, imaging::kA8P);
  // 80 is the 10x8 alpha plane and, below, 192 is the 16x12 one, both taken as lines without
  // padding. Scaling the plane alone as an A8P image gives the reference.
  std::copy(alpha_in, alpha_in + 80, plane_in.buffer->data());
  DSP_BUFFER plane = PairOf(plane_in, plane_out);
  DspScalerParams plane_params = ScalerParams(plane, 1);
  ASSERT_EQ(DspScaler(&plane_params), imaging::kSOk);
  EXPECT_TRUE(std::equal(alpha_out, alpha_out + 192, plane_out.buffer->data()));

  // Two passes through a scratch image give the bytes of one.
  TestImage direct(18, 9, imaging::kUYVY16I);
  // Two pixels wider than the direct image, so the strides differ and the results have to be
  // compared line by line. The 32 bytes are the 16 region pixels of 2 bytes each; the rest of a
  // line lies outside the region.
  TestImage passes(20, 9, imaging::kUYVY16I);
  TestImage src(12, 14, imaging::kUYVY16I);
  src.Fill(9);
  DSP_BUFFER a = PairOf(src, direct);
  a.Out.Buffer.Region.ulWidth = 16;
  DspScalerParams pa = ScalerParams(a, 1);
  ASSERT_EQ(DspScaler(&pa), imaging::kSOk);
  DSP_BUFFER b = PairOf(src, passes);
  b.Out.Buffer.Region.ulWidth = 16;
  DspScalerParams pb = ScalerParams(b, 1);
  pb.ulMode = kScalerModeTwoPass;
  ASSERT_EQ(DspScaler(&pb), imaging::kSOk);
  for (int y = 0; y < 9; ++y) {
    EXPECT_TRUE(std::equal(direct.Line(y), direct.Line(y) + 32, passes.Line(y))) << y;
  }

  // Kind 2 answers E_NOTIMPL and leaves the destination; class -1 with it is a copy.
  out.Fill(1);
  const std::vector<std::uint8_t> before = out.Bytes();
  params.ulKind = 2;
  EXPECT_EQ(DspScaler(&params), imaging::kENotImpl);
  EXPECT_EQ(out.Bytes(), before);
  DSP_BUFFER dummy = PairOf(src, direct);
  // Class -1 is what ComputeScalerOutputGeometry reports for regions of equal size. Handed
  // directly to the engine dispatch, it is refused.
  EXPECT_EQ(DispatchScaleEngine(dummy, 1, -1, 0), imaging::kEInvalidArg);
}

// Every scaler reaches its destination through one routine: two passes through a scratch image
// give the bytes of one pass, with the destination region inside a larger image (an odd frame
// height for the non-uniform scaler, whose frame regions grow by a line).
TEST(UniformScaler, EveryScalerGivesTheBytesOfOnePassInTwo) {
  TestImage in(24, 16, imaging::kUYVY16I);
  in.Fill(31);
  const DspFirFilterSettings fir{5, 40, 0, 7, 60, {0, 0}};
  // 14 steps of 24/14 add up to the source width, and the 10 vertical steps to its 16 lines. The
  // parameter blocks hold plain pointers to these vectors and to the filter, so all three must
  // outlive the runs below.
  const std::vector<float> h(14, 24.0f / 14);
  // A frame region of odd height grows by a line, and the caller gives a step for it.
  const std::vector<float> v(10, 16.0f / 10);
  using Run = std::function<HResult(TestImage & out, std::uint32_t mode)>;
  const auto region = [&](TestImage& out) {
    DSP_BUFFER pair = PairOf(in, out);
    pair.Out.Buffer.Region = {{2, 1}, 14, 9};
    return pair;
  };
  // A null filter selects the unfiltered path. Filter kind, settings pointer and mode bit are set
  // together from that one argument, so they cannot disagree. The source region ends at 21.75 by
  // 15.25, inside the 24x16 image.
  const auto sub_pixel = [&](TestImage& out, std::uint32_t mode, const void* filter) {
    DspSubPixelScalerParams p{};
    p.ulKind = 1;
    p.Buffer = testing::SubPixelPairOf(in, out);
    p.Buffer.In.Buffer.Region = {{1.25, 0.5}, 20.5, 14.75};
    p.Buffer.Out.Buffer.Region = {{2.0, 1.0}, 14.0, 9.0};
    p.ulFilterKind = filter != nullptr ? 1 : 0;
    p.pFilterSettings = filter;
    p.ulMode = mode | (filter != nullptr ? kScalerModeFiltered : 0);
    return DspSubPixelScaler(&p);
  };
  const struct {
    const char* name;
    Run run;
  } cases[] = {
      {"uniform filtered",
       [&](TestImage& out, std::uint32_t mode) {
         DspScalerParams p{};
         p.ulKind = 1;
         p.ulFilterKind = 1;
         p.pFilterSettings = &fir;
         p.Buffer = region(out);
         p.ulMode = mode | kScalerModeFiltered;
         return DspScaler(&p);
       }},
      {"sub-pixel",
       [&](TestImage& out, std::uint32_t mode) { return sub_pixel(out, mode, nullptr); }},
      {"sub-pixel filtered",
       [&](TestImage& out, std::uint32_t mode) { return sub_pixel(out, mode, &fir); }},
      {"non-uniform",
       [&](TestImage& out, std::uint32_t mode) {
         DspNonUniformScalerParams p{};
         p.ulKind = 1;
         p.pHorizontalSteps = h.data();
         p.pVerticalSteps = v.data();
         p.Buffer = region(out);
         p.ulMode = mode;
         return DspNonUniformScaler(&p);
       }},
  };
  for (const auto& c : cases) {
    TestImage one(20, 14, imaging::kUYVY16I);
    TestImage two(20, 14, imaging::kUYVY16I);
    // Equal fills let the whole images be compared, including the bytes around the region.
    one.Fill(5);
    two.Fill(5);
    const std::vector<std::uint8_t> before = one.Bytes();
    ASSERT_EQ(c.run(one, 0), imaging::kSOk) << c.name;
    ASSERT_EQ(c.run(two, kScalerModeTwoPass), imaging::kSOk) << c.name;
    // Makes sure that something was written; otherwise two untouched images would pass as equal.
    EXPECT_NE(one.Bytes(), before) << c.name;
    EXPECT_EQ(two.Bytes(), one.Bytes()) << c.name;
    EXPECT_TRUE(two.GuardsIntact()) << c.name;
  }
}

// Checks sizes first and rejected parameters second. The geometry call writes its result into g,
// so g is reset from the pair before each new case.
TEST(UniformScaler, GeometryAndValidation) {
  // Geometry and validation touch no pixels: records without buffers.
  TestImage small(2, 2, imaging::kBGR32I);
  imaging::DspImage image = small.Record();
  image.Buffer.pBuffer = nullptr;
  image.ulWidth = image.Buffer.Region.ulWidth = 1920;
  image.ulHeight = image.Buffer.Region.ulHeight = 1080;
  DSP_BUFFER pair{};
  pair.In = image;
  pair.Out = image;
  DspScalerParams p = ScalerParams(pair, 0);
  p.ulOptions = 1;
  p.fWidthFactor = p.fHeightFactor = 0.5f;
  int kind = 0;
  int cls = 0;
  DSP_BUFFER g = pair;
  ASSERT_EQ(ComputeScalerOutputGeometry(p, g, kind, cls), imaging::kSOk);
  EXPECT_EQ(g.Out.Buffer.Region.ulWidth, 960u);
  EXPECT_EQ(g.Out.Buffer.Region.ulHeight, 540u);
  EXPECT_EQ(cls, 2);
  g = pair;
  // Half of 1079 is 539.5, and the answer is the even 540.
  g.In.Buffer.Region.ulHeight = 1079;
  ASSERT_EQ(ComputeScalerOutputGeometry(p, g, kind, cls), imaging::kSOk);
  EXPECT_EQ(g.Out.Buffer.Region.ulHeight, 540u);
  g = pair;
  g.In.Buffer.Region.ulHeight = 1082;
  g.In.ulHeight = 1082;
  ASSERT_EQ(ComputeScalerOutputGeometry(p, g, kind, cls), imaging::kSOk);
  EXPECT_EQ(g.Out.Buffer.Region.ulHeight, 542u);  // 541, odd, into a frame
  g = pair;
  g.In.Buffer.Region.ulHeight = 1082;
  g.In.ulHeight = 1082;
  // 1082 * 0.5 * 0.5 is 270.5 and comes out as 271. A field may have an odd number of lines, so
  // this is not raised to an even count as the frame result is.
  g.Out.Buffer.eBufferType = imaging::kBufferFieldEven;
  ASSERT_EQ(ComputeScalerOutputGeometry(p, g, kind, cls), imaging::kSOk);
  EXPECT_EQ(g.Out.Buffer.Region.ulHeight, 271u);  // 0.5 field factor, then 0.5
  g = pair;
  p.ulOptions = 0;
  // Without options the region is used as given, and 1920 pixels starting at column 1 would end at
  // 1921, past the image.
  g.Out.Buffer.Region.ptOffset.x = 1;
  EXPECT_EQ(ComputeScalerOutputGeometry(p, g, kind, cls), imaging::kEInvalidArg);
  g = pair;
  ASSERT_EQ(ComputeScalerOutputGeometry(p, g, kind, cls), imaging::kSOk);
  // Equal input and output regions give class -1, whereas halving both directions gave 2 above.
  EXPECT_EQ(cls, -1);
  p.ulKind = 3;
  EXPECT_EQ(ComputeScalerOutputGeometry(p, g, kind, cls), imaging::kEInvalidArg);

  struct Case {
    const char* name;
    std::function<void(DspScalerParams&)> change;
  };
  const Case invalid[] = {
      {"kind 3", [](DspScalerParams& q) { q.ulKind = 3; }},
      {"format 27",
       [](DspScalerParams& q) {
         q.Buffer.In.ePixelFormat = q.Buffer.Out.ePixelFormat =
             static_cast<imaging::ePixelFormat>(27);
       }},
      {"unequal formats", [](DspScalerParams& q) { q.Buffer.Out.ePixelFormat = imaging::kBGR24I; }},
      {"interlaced into progressive",
       [](DspScalerParams& q) {
         q.Buffer.In.eInterlace = 0;
         q.Buffer.ulFlags = DSP_BUFFER_PROCESS_FIELDA;
       }},
      {"interlaced without a field",
       [](DspScalerParams& q) { q.Buffer.In.eInterlace = q.Buffer.Out.eInterlace = 0; }},
      {"progressive with a field",
       [](DspScalerParams& q) { q.Buffer.ulFlags = DSP_BUFFER_PROCESS_FIELDB; }},
      {"odd 4:2:2 width",
       [](DspScalerParams& q) {
         q.Buffer.In.ePixelFormat = q.Buffer.Out.ePixelFormat = imaging::kUYVY16I;
         q.Buffer.Out.Buffer.Region.ulWidth = 101;
       }},
  };
  for (const Case& c : invalid) {
    // Each row starts from a new copy of the accepted pair and breaks a rule in it, so one row
    // cannot affect the next.
    DspScalerParams q = ScalerParams(pair, 1);
    c.change(q);
    EXPECT_EQ(ValidateScalerBuffers(q, q.Buffer), imaging::kEInvalidArg) << c.name;
  }
  // The accepted counterpart to the rows above. Its buffer pointers are still null, so this check
  // does not look at them; the null-buffer rows of the next test go through DspScaler.
  DspScalerParams ok = ScalerParams(pair, 1);
  ok.Buffer.Out.Buffer.Region.ulWidth = 101;  // odd widths are fine in RGB
  EXPECT_EQ(ValidateScalerBuffers(ok, ok.Buffer), imaging::kSOk);
}

// Every path of DspScaler stays inside the caller's buffers: records whose planes do not fit
// their buffers are refused before a byte is written, and a region grown to whole field pairs
// never passes the image's last line. The valid rows show each shape is otherwise served.
TEST(UniformScaler, CallsStayInsideTheCallersBuffers) {
  struct Side {
    std::uint32_t width, height;
    std::uint32_t padding;
  };
  struct Case {
    const char* name;
    imaging::ePixelFormat format;
    Side in, out;
    std::function<void(DspScalerParams&)> change;
    HResult expected;
  };
  const auto halving = [](DspScalerParams& p) {
    p.ulFastPath = 1;  // the exact-ratio path, linear halving
    p.ulKind = 1;
  };
  const Case cases[] = {
      {"exact-ratio halving of both planes",
       imaging::kUYVY16IA8P,
       {48, 12, 0},
       {24, 6, 0},
       halving,
       imaging::kSOk},
      {"exact-ratio halving into a destination short of its alpha plane",
       imaging::kUYVY16IA8P,
       {48, 12, 0},
       {24, 6, 0},
       [&](DspScalerParams& p) {
         halving(p);
         // The 24x6 alpha plane needs 144 bytes, so 98 fewer leaves part of it outside the
         // declared buffer.
         p.Buffer.Out.Buffer.ulBytes -= 98;
       },
       imaging::kEInvalidArg},
      {"nearest width scale",
       imaging::kUYVY16I,
       {64, 4, 4},
       {32, 4, 0},
       [](DspScalerParams&) {},
       imaging::kSOk},
      {"nearest width scale from a null source",
       imaging::kUYVY16I,
       {64, 4, 4},
       {32, 4, 0},
       [](DspScalerParams& p) { p.Buffer.In.Buffer.pBuffer = nullptr; },
       imaging::kEInvalidArg},
      {"nearest scale of a field into a null destination",
       imaging::kBGR24I,
       {24, 10, 0},
       {24, 20, 0},
       [](DspScalerParams& p) {
         p.Buffer.In.Buffer.eBufferType = imaging::kBufferFieldOdd;
         p.Buffer.Out.Buffer.pBuffer = nullptr;
       },
       imaging::kEInvalidArg},
      {"source stride shorter than a line of its width",
       imaging::kUYVY16I,
       {64, 4, 4},
       {32, 4, 0},
       [](DspScalerParams& p) { p.Buffer.In.ulPrimaryStrideBytes = 120; },
       imaging::kEInvalidArg},
      {"source buffer a line short of its height",
       imaging::kUYVY16I,
       {64, 4, 4},
       {32, 4, 0},
       [](DspScalerParams& p) { p.Buffer.In.Buffer.ulBytes -= 132; },
       imaging::kEInvalidArg},
      {"source region starting before the image",
       imaging::kUYVY16I,
       {64, 4, 4},
       {32, 4, 0},
       [](DspScalerParams& p) {
         p.Buffer.In.Buffer.Region = {{-2, 0}, 62, 4};
       },
       imaging::kEInvalidArg},
      {"destination region starting past the image",
       imaging::kUYVY16I,
       {64, 4, 4},
       {32, 4, 0},
       [](DspScalerParams& p) {
         // Covers no lines at all, yet is refused because it starts below the 4-line image.
         p.Buffer.Out.Buffer.Region = {{0, 5}, 32, 0};
       },
       imaging::kEInvalidArg},
      {"bottom-up destination region reaching past the picture's bottom",
       imaging::kA8P,
       {40, 20, 0},
       {60, 30, 0},
       [](DspScalerParams& p) {
         p.Buffer.Out.eImageOrientation = imaging::kBottomUp;
         p.Buffer.Out.Buffer.Region = {{0, 3}, 60, 30};
       },
       imaging::kEInvalidArg},
      {"factors filling a bottom-up frame to its odd last line",
       imaging::kBGR32I,
       {4, 32, 16},
       {75, 75, 11},
       [](DspScalerParams& p) {
         p.ulKind = 1;
         p.ulOptions = 1;
         p.fWidthFactor = 1.3125f;
         p.fHeightFactor = 5.59375f;
         p.Buffer.Out.eImageOrientation = imaging::kBottomUp;
       },
       imaging::kSOk},
      {"exact-ratio doubling by factors to the frame's odd last line",
       imaging::kA8P,
       {4, 38, 0},
       {8, 75, 0},
       [](DspScalerParams& p) {
         p.ulFastPath = 1;
         p.ulOptions = 1;
         // Doubling 38 lines asks for 76, one more than the frame has, so the last source line can
         // fill only one output line.
         p.fWidthFactor = p.fHeightFactor = 2.0f;
       },
       imaging::kSOk},
      // A grey plane has no chroma: a colour-space change leaves it as it is.
      {"grey plane between colour spaces, height only",
       imaging::kA8P,
       {16, 4, 0},
       {16, 8, 0},
       [](DspScalerParams& p) { p.Buffer.Out.eColorSpace = imaging::kColorSpaceBt709; },
       imaging::kSOk},
      {"grey plane between colour spaces, filtered in two passes",
       imaging::kA8P,
       {40, 20, 0},
       {60, 30, 0},
       [](DspScalerParams& p) {
         // Static because the parameters keep its address and are used after this lambda has
         // returned.
         static const DspFirFilterSettings fir{5, 50, 0, 5, 50, {0, 0}};
         p.ulKind = 1;
         p.ulOptions = 1;
         p.fWidthFactor = p.fHeightFactor = 1.5f;
         p.ulFilterKind = 1;
         p.pFilterSettings = &fir;
         p.ulMode = kScalerModeFiltered | kScalerModeTwoPass;
         p.Buffer.Out.eColorSpace = imaging::kColorSpaceBt709;
       },
       imaging::kSOk},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestImage in(c.in.width, c.in.height, c.format, c.in.padding);
    TestImage out(c.out.width, c.out.height, c.format, c.out.padding);
    in.Fill(5);
    out.FillWith(7);
    DspScalerParams params = ScalerParams(PairOf(in, out), 0);
    // Applied after the records are built, so a row changes only what the scaler is told. The
    // images keep their real storage, and their bytes and guards can still be read when a row sets
    // a null pointer.
    c.change(params);
    const std::vector<std::uint8_t> before = out.Bytes();
    EXPECT_EQ(DspScaler(&params), c.expected);
    if (c.expected != imaging::kSOk) {
      // A refused call must not have written anything, so the destination is compared whole.
      EXPECT_EQ(out.Bytes(), before);
    }
    EXPECT_TRUE(out.GuardsIntact());
    EXPECT_TRUE(in.GuardsIntact());
  }
}

// Works through the size helpers, reusing one parameter block: each call keeps the fields set
// before it, so the order of the statements matters. A 4:3 picture of 1440x1080 in a 16:9 frame of
// 1920x1080 keeps its size and leaves the frame's width partly unused.
TEST(ScalerHelpers, GeometryForACaller) {
  DspScalerHelperParams p{};
  p.ulInAspectX = 4, p.ulInAspectY = 3, p.ulInWidth = 1440, p.ulInHeight = 1080;
  p.ulOutAspectX = 16, p.ulOutAspectY = 9, p.ulOutWidth = 1920, p.ulOutHeight = 1080;
  DspScalerHelperResult r{};
  ASSERT_EQ(DspScalerHelper(&p, &r), imaging::kSOk);
  EXPECT_EQ(r.ulWidth, 1440u);
  EXPECT_EQ(r.ulHeight, 1080u);
  EXPECT_EQ(r.fScaleX, 1.0f);
  EXPECT_EQ(r.fScaleY, 1.0f);
  p.ulInAspectX = 16, p.ulInAspectY = 9, p.ulInWidth = 1920, p.ulInHeight = 1080;
  p.ulOutWidth = 960, p.ulOutHeight = 540;
  ASSERT_EQ(DspScalerHelper(&p, &r), imaging::kSOk);
  EXPECT_EQ(r.ulWidth, 960u);
  EXPECT_EQ(r.ulHeight, 540u);
  EXPECT_EQ(r.fScaleX, 0.5f);
  EXPECT_EQ(r.fScaleY, 0.5f);
  p.ulFlags = 1;  // fit to width: the same here
  ASSERT_EQ(DspScalerHelper(&p, &r), imaging::kSOk);
  EXPECT_EQ(r.ulWidth, 960u);
  EXPECT_EQ(r.ulHeight, 540u);
  p.ulFlags = 2;
  p.ulInRegionWidth = 1920;
  EXPECT_EQ(DspScalerHelper(&p, &r), imaging::kEInvalidArg);  // region height not the image's
  p.ulInRegionHeight = 1080;
  EXPECT_EQ(DspScalerHelper(&p, &r), imaging::kSOk);
  p.ulOutAspectY = 0;
  EXPECT_EQ(DspScalerHelper(&p, &r), imaging::kEInvalidArg);
  EXPECT_EQ(DspScalerHelper(nullptr, &r), imaging::kEPointer);
  // The output aspect is still zero here, so the pointer error shows that null is checked before
  // the values.
  EXPECT_EQ(DspScalerHelper(&p, nullptr), imaging::kEPointer);

  DspSubPixelScalerHelperParams s{};
  s.ulInAspectX = 16, s.ulInAspectY = 9, s.ulInWidth = 1920, s.ulInHeight = 1080;
  s.ulOutAspectX = 16, s.ulOutAspectY = 9, s.ulOutWidth = 960, s.ulOutHeight = 540;
  // Used unrounded, 1919.5 halved would give 959.75 rather than a whole width.
  s.dInRegionWidth = 1919.5;
  DspSubPixelScalerHelperResult sr{};
  ASSERT_EQ(DspSubPixelScalerHelper(&s, &sr), imaging::kSOk);
  EXPECT_EQ(sr.dWidth, 960.0);  // from the region rounded up to 1920
  EXPECT_EQ(sr.dHeight, 540.0);
  EXPECT_EQ(DspSubPixelScalerHelper(&s, nullptr), imaging::kEPointer);
}

}  // namespace
}  // namespace scalvor
