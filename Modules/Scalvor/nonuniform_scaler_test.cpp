/*
 * Exercises the non-uniform scaler mostly through DspNonUniformScaler, and calls StepSumMatches
 * and BuildStepTables directly for their arithmetic. Expected pixels come from three sources: the
 * uniform scaler or sub-pixel filter run on the same input, the source image itself, or a formula
 * worked out in the test. Refused calls are also checked for leaving the output bytes alone.
 */
#include "Modules/Scalvor/nonuniform_scaler.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "Modules/Scalvor/engine_test_support.h"

namespace scalvor {
namespace {

using imaging::DSP_BUFFER_OUT_FIELD2_DOMINANCE;
using imaging::DSP_BUFFER_PROCESS_FIELDA;
using imaging::DSP_BUFFER_PROCESS_FIELDB;
using testing::PairOf;
using testing::TestImage;

// Stores raw pointers into the vectors, so they must outlive the call. A null vector leaves that
// step pointer null, and the remaining fields stay zero, which the filtered cases then override.
DspNonUniformScalerParams NonUniform(const DSP_BUFFER& pair, std::uint32_t kind,
                                     const std::vector<float>* h, const std::vector<float>* v) {
  DspNonUniformScalerParams p{};
  p.ulKind = kind;
  p.pHorizontalSteps = h != nullptr ? h->data() : nullptr;
  p.pVerticalSteps = v != nullptr ? v->data() : nullptr;
  p.Buffer = pair;
  return p;
}

TEST(NonUniformScaler, EqualStepsGiveTheUniformMapping) {
  struct Case {
    int in_w, in_h, out_w, out_h;
  };
  // Covers shrinking both ways, enlarging both ways, narrower but taller, height alone and width
  // alone, so all three resize classes run.
  for (const Case& c : {Case{16, 12, 8, 6}, Case{8, 6, 16, 12}, Case{12, 8, 8, 16},
                        Case{16, 10, 16, 20}, Case{16, 10, 8, 10}}) {
    for (std::uint32_t kind : {0u, 1u}) {
      for (imaging::ePixelFormat format : {imaging::kBGR32I, imaging::kUYVY16I, imaging::kA8P}) {
        TestImage in(c.in_w, c.in_h, format);
        TestImage uniform(c.out_w, c.out_h, format);
        TestImage stepped(c.out_w, c.out_h, format);
        in.Fill(c.in_w + c.out_h + kind);
        // Both outputs start from the same bytes, so anything neither engine writes cannot cause a
        // mismatch.
        uniform.FillWith(0);
        stepped.FillWith(0);
        DspScalerParams u{};
        u.ulKind = kind;
        u.Buffer = PairOf(in, uniform);
        ASSERT_EQ(DspScaler(&u), imaging::kSOk);
        // The ratios here are 0.5, 1, 1.5 or 2, which Q14 holds exactly. No rounding builds up
        // along a line or column, and the comparison can demand identical bytes.
        std::vector<float> h(c.out_w, static_cast<float>(c.in_w) / c.out_w);
        std::vector<float> v(c.out_h, static_cast<float>(c.in_h) / c.out_h);
        DspNonUniformScalerParams p = NonUniform(PairOf(in, stepped), kind, &h, &v);
        ASSERT_EQ(DspNonUniformScaler(&p), imaging::kSOk);
        EXPECT_EQ(stepped.Bytes(), uniform.Bytes())
            << c.in_w << "x" << c.in_h << " -> " << c.out_w << "x" << c.out_h << " kind " << kind
            << " format " << format;
      }
    }
  }
}

TEST(NonUniformScaler, UnitStepsAndExactEnlargement) {
  TestImage in(8, 6, imaging::kA8P);
  TestImage out(8, 6, imaging::kA8P);
  in.Fill(3);
  std::vector<float> ones_h(8, 1.0f);
  std::vector<float> ones_v(6, 1.0f);
  // Whole steps leave a zero fraction at every position, so linear has nothing to blend and must
  // copy the source just as nearest does.
  for (std::uint32_t kind : {0u, 1u}) {
    out.FillWith(0);
    DspNonUniformScalerParams p = NonUniform(PairOf(in, out), kind, &ones_h, &ones_v);
    ASSERT_EQ(DspNonUniformScaler(&p), imaging::kSOk);
    EXPECT_EQ(out.Bytes(), in.Bytes()) << kind;
    // Equal sizes run the class-2 engines: both arrays are needed.
    p.pVerticalSteps = nullptr;
    EXPECT_EQ(DspNonUniformScaler(&p), imaging::kEInvalidArg);
  }
  // All steps 0.5: nearest repeats every column twice; linear averages neighbours, rounded half
  // up, the last column repeating.
  TestImage big(16, 6, imaging::kA8P);
  // Sixteen halves sum to the 8 source columns. The heights are equal while the widths differ, so
  // this is class 0 and the vertical array may be null.
  std::vector<float> halves(16, 0.5f);
  for (std::uint32_t kind : {0u, 1u}) {
    DspNonUniformScalerParams p = NonUniform(PairOf(in, big), kind, &halves, nullptr);
    ASSERT_EQ(DspNonUniformScaler(&p), imaging::kSOk);
    for (int y = 0; y < 6; ++y) {
      for (int x = 0; x < 16; ++x) {
        const int a = in.Line(y)[x / 2];
        // Column 15 would need source column 8, one past the end, so it uses column 7 twice.
        const int b = in.Line(y)[std::min(x / 2 + 1, 7)];
        // Odd columns sit halfway, at fraction 8192 of 16384. For a = 10 and b = 13 the sum is
        // 81920 + 106496 + 8192 = 196608, and shifting by 14 gives 12, which is 11.5 rounded up.
        const int expected = kind == 0 || x % 2 == 0 ? a : (a * 8192 + b * 8192 + 8192) >> 14;
        ASSERT_EQ(big.Line(y)[x], expected) << kind << " " << y << "," << x;
      }
    }
  }
}

TEST(NonUniformScaler, ChecksAndRefusals) {
  // Step sums: a truncated sum of 1918 .. 1921 for 1920 source columns passes.
  const struct {
    float step;
    std::uint32_t count;
    bool ok;
  } sums[] = {{1918.0f / 1024, 1024, true},
              {1921.5f / 1024, 1024, true},
              {1917.0f / 1024, 1024, false},
              {1922.0f / 1024, 1024, false},
              {1919.99f / 1024, 1024, true}};
  for (const auto& s : sums) {
    std::vector<float> steps(s.count, s.step);
    EXPECT_EQ(StepSumMatches(s.count, 1920, steps.data()), s.ok) << s.step * s.count;
  }
  TestImage in(8, 6, imaging::kUYVY16I);
  TestImage out(12, 6, imaging::kUYVY16I);
  in.Fill(1);
  out.Fill(2);
  // Taken after a non-trivial fill, so a refused call that wrote to the output would show up.
  const std::vector<std::uint8_t> before = out.Bytes();
  std::vector<float> h(12, 8.0f / 12);
  std::vector<float> negative = h;
  // The two edits cancel: entries 3 and 4 still add up to twice 8/12. The sum check therefore
  // passes, and the sign check alone has to refuse the array.
  negative[3] = -0.25f;
  negative[4] += 0.25f + 8.0f / 12;  // the sum still matches
  struct Case {
    const char* name;
    std::function<void(DspNonUniformScalerParams&)> change;
    HResult expected;
  };
  const Case cases[] = {
      {"a negative step",
       [&](DspNonUniformScalerParams& p) { p.pHorizontalSteps = negative.data(); },
       imaging::kEInvalidArg},
      {"kind 3", [](DspNonUniformScalerParams& p) { p.ulKind = 3; }, imaging::kEInvalidArg},
      {"kind 2", [](DspNonUniformScalerParams& p) { p.ulKind = 2; }, imaging::kENotImpl},
      {"format 27",
       [](DspNonUniformScalerParams& p) {
         p.Buffer.In.ePixelFormat = p.Buffer.Out.ePixelFormat = imaging::kPixelFormat27;
       },
       imaging::kEInvalidArg},
      {"no steps", [](DspNonUniformScalerParams& p) { p.pHorizontalSteps = nullptr; },
       imaging::kEInvalidArg},
      {"odd 4:2:2 width",
       [](DspNonUniformScalerParams& p) { p.Buffer.Out.Buffer.Region.ulWidth = 11; },
       imaging::kEInvalidArg},
      {"field flag on progressive pair",
       [](DspNonUniformScalerParams& p) { p.Buffer.ulFlags = DSP_BUFFER_PROCESS_FIELDA; },
       imaging::kEInvalidArg},
      {"filtered, box",
       [](DspNonUniformScalerParams& p) {
         // Static, because the parameters keep its address after the lambda has returned.
         static DspBoxFilterSettings box{3, 0, 3, {0, 0}};
         p.ulMode = kScalerModeFiltered;
         p.ulFilterKind = 2;
         p.pFilterSettings = &box;
       },
       imaging::kEInvalidArg},
      {"filtered, no settings",
       [](DspNonUniformScalerParams& p) {
         p.ulMode = kScalerModeFiltered;
         p.ulFilterKind = 1;
       },
       imaging::kEPointer},
  };
  for (const Case& c : cases) {
    // Built afresh for each case, so one change cannot leak into the next. The base call is a
    // valid width-only resize, which leaves the single change as the reason for the result.
    DspNonUniformScalerParams p = NonUniform(PairOf(in, out), 1, &h, nullptr);
    c.change(p);
    EXPECT_EQ(DspNonUniformScaler(&p), c.expected) << c.name;
    EXPECT_EQ(out.Bytes(), before) << c.name;
  }
}

TEST(NonUniformScaler, OddFramesFieldsAndDominance) {
  // An odd frame region is produced one line taller: the array holds one entry more.
  TestImage in(8, 10, imaging::kA8P);
  TestImage out(8, 12, imaging::kA8P);
  in.Fill(4);
  out.FillWith(0);
  DSP_BUFFER pair = PairOf(in, out);
  pair.Out.Buffer.Region.ulHeight = 9;
  std::vector<float> v(10, 1.0f);
  std::vector<float> h(8, 1.0f);
  DspNonUniformScalerParams p = NonUniform(pair, 0, &h, &v);
  ASSERT_EQ(DspNonUniformScaler(&p), imaging::kSOk);
  EXPECT_TRUE(std::equal(out.Line(9), out.Line(9) + 8, in.Line(9)));  // the extra line
  // Still zero from the fill: nothing is written past the added line.
  EXPECT_EQ(out.Line(10)[0], 0);

  // A field processed alone: each of its lines two frame lines apart, the vertical entries
  // doubled for the run that reads every second one.
  LCtrl l{};
  l.src_field_frame = 0;
  l.dst_field_frame = 0;
  l.src_line_increment = 2;
  std::vector<float> steps = {0.5f, 0.75f};
  std::vector<std::int32_t> table(2);
  BuildStepTables(nullptr, steps.data(), nullptr, table.data(), 2, 0, l);
  // 0.5 * 16384 * 2 = 16384 and 0.75 * 16384 * 2 = 24576, the doubling coming from the line
  // increment.
  EXPECT_EQ(table, (std::vector<std::int32_t>{16384, 24576}));
  l.src_line_increment = 1;
  l.src_field_frame = 1;
  BuildStepTables(nullptr, steps.data(), nullptr, table.data(), 2, 0, l);
  // The same values by the other route: the increment is now 1, and src_field_frame + 1 supplies
  // the factor of 2.
  EXPECT_EQ(table, (std::vector<std::int32_t>{16384, 24576}));

  // An interlaced pair with a dominance shift ends with the repaired lines, as the uniform
  // engines do.
  TestImage src(8, 12, imaging::kA8P);
  TestImage dst(8, 12, imaging::kA8P);
  src.Fill(5);
  dst.FillWith(7);
  pair = PairOf(src, dst);
  // With eInterlace 0 the validation demands at least one field flag; both are set here.
  pair.In.eInterlace = pair.Out.eInterlace = 0;
  pair.ulFlags =
      DSP_BUFFER_PROCESS_FIELDA | DSP_BUFFER_PROCESS_FIELDB | DSP_BUFFER_OUT_FIELD2_DOMINANCE;
  std::vector<float> hv(8, 1.0f);
  std::vector<float> vv(12, 1.0f);
  p = NonUniform(pair, 0, &hv, &vv);
  ASSERT_EQ(DspNonUniformScaler(&p), imaging::kSOk);
  EXPECT_TRUE(std::equal(dst.Line(0), dst.Line(0) + 8, dst.Line(2)));
  EXPECT_TRUE(std::equal(dst.Line(11), dst.Line(11) + 8, dst.Line(9)));
}

TEST(NonUniformScaler, PanoramicRampStaysInsideTheSource) {
  TestImage in(64, 16, imaging::kBGR32I);
  TestImage out(96, 20, imaging::kBGR32I);
  in.Fill(6);
  // Steps growing towards the edges, summing to the source size.
  std::vector<float> h(96);
  float total = 0;
  // Before scaling, the steps run from 0.4 + 0.475 = 0.875 at the edges down to 0.405 in the
  // middle. The next loop rescales them to sum to 64, or the sum check would refuse them.
  for (int k = 0; k < 96; ++k) total += h[k] = 0.4f + std::abs(k - 47.5f) / 100.0f;
  for (float& s : h) s *= 64.0f / total;
  std::vector<float> v(20, 16.0f / 20);
  for (std::uint32_t kind : {0u, 1u}) {
    // Bytes around the source are poisoned, so a read outside it is caught even if the resulting
    // pixels look right.
    in.buffer->PoisonOutside(0, in.total);
    DspNonUniformScalerParams p = NonUniform(PairOf(in, out), kind, &h, &v);
    // EXPECT rather than ASSERT, so that a failure still reaches the Unpoison call.
    EXPECT_EQ(DspNonUniformScaler(&p), imaging::kSOk);
    in.buffer->Unpoison();
    EXPECT_TRUE(out.GuardsIntact());
    // The first column and line take the source's first exactly.
    EXPECT_TRUE(std::equal(out.Line(0), out.Line(0) + 4, in.Line(0)));
  }
}

TEST(NonUniformScaler, FilteredPathAppliesFiltersOnlyWhereEveryResizedDirectionHasOne) {
  TestImage in(16, 12, imaging::kBGR32I);
  in.Fill(8);
  DspFirFilterSettings both{7, 30, 0, 7, 30, {0, 0}};
  DspFirFilterSettings horizontal_only{7, 30, 0, 7, 100, {0, 0}};
  // Unit steps move nothing, so any difference from the input is the filter's doing. Equal sizes
  // fall into class 2, where both directions need a filter.
  std::vector<float> h1(16, 1.0f);
  std::vector<float> v1(12, 1.0f);
  // Equal sizes, both filters: the filtered class-2 engine, the prefilter of the sub-pixel
  // filter's both-directions engine.
  TestImage filtered(16, 12, imaging::kBGR32I);
  DspNonUniformScalerParams p = NonUniform(PairOf(in, filtered), 1, &h1, &v1);
  p.ulMode = kScalerModeFiltered;
  p.ulFilterKind = 1;
  p.pFilterSettings = &both;
  ASSERT_EQ(DspNonUniformScaler(&p), imaging::kSOk);
  TestImage reference(16, 12, imaging::kBGR32I);
  DspSubPixelFilterParams sp{};
  sp.ulKind = 1;
  sp.pSettings = &both;
  sp.Buffer = testing::SubPixelPairOf(in, reference);
  ASSERT_EQ(DspSubPixelFilter(&sp), imaging::kSOk);
  EXPECT_EQ(filtered.Bytes(), reference.Bytes());
  // One filter only on a class-2 call: no filter at all.
  TestImage unfiltered(16, 12, imaging::kBGR32I);
  p.Buffer.Out = unfiltered.Record();
  // The vertical strength of 100 switches that direction off. Class 2 then drops the horizontal
  // filter too, and the unit steps reproduce the input exactly.
  p.pFilterSettings = &horizontal_only;
  ASSERT_EQ(DspNonUniformScaler(&p), imaging::kSOk);
  EXPECT_EQ(unfiltered.Bytes(), in.Bytes());
}

}  // namespace
}  // namespace scalvor
