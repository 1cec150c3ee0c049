/*
 * Checks filtered scaling through the public scaler calls, mostly by building the same image in
 * separate steps and comparing bytes. A filtered scale must equal the pure filter followed by the
 * unfiltered scale, or the unfiltered scale alone when a resized direction has no filter. The
 * interlaced case uses fields of constant value instead, and the refusals change one parameter at
 * a time.
 */
#include "Modules/Scalvor/filtered_scaling.h"

#include <gtest/gtest.h>

#include <vector>

#include "Modules/Scalvor/engine_test_support.h"
#include "Modules/Scalvor/kernels/color_matrix_kernels.h"

namespace scalvor {
namespace {

using imaging::DSP_BUFFER_PROCESS_FIELDA;
using imaging::DSP_BUFFER_PROCESS_FIELDB;
using testing::PairOf;
using testing::TestImage;

// Keeps the settings pointer and not a copy, so the record must outlive the returned parameters.
// The filter kind is set to 1, the FIR.
DspScalerParams Filtered(const DSP_BUFFER& pair, std::uint32_t kind, const void* settings) {
  DspScalerParams p{};
  p.ulKind = kind;
  p.ulMode = kScalerModeFiltered;
  p.ulFilterKind = 1;
  p.pFilterSettings = settings;
  p.Buffer = pair;
  return p;
}

TEST(FilteredScaling, SameSizeCallsCopyOrFilter) {
  TestImage in(16, 10, imaging::kUYVY16I);
  in.Fill(3);
  // Strengths 100 and 100: a copy, converted where the colour spaces differ.
  DspFirFilterSettings none{7, 100, 0, 7, 100, {0, 0}};
  TestImage copy(16, 10, imaging::kUYVY16I);
  DspScalerParams p = Filtered(PairOf(in, copy), 2, &none);
  // Only the output side changes its colour space, so the copy has to take the converting path.
  p.Buffer.Out.eColorSpace = imaging::kColorSpaceBt709;
  ASSERT_EQ(DspScaler(&p), imaging::kSOk);
  std::vector<std::uint8_t> converted(in.total);
  for (int y = 0; y < 10; ++y) {
    // Sixteen pixels of two bytes make 32 bytes, so line y of the expected image starts at 32 * y.
    ConvertUyvyLineColorMatrix(in.Line(y), converted.data() + 32 * y, 16, &Bt601ToBt709Matrix);
  }
  EXPECT_EQ(copy.Bytes(), converted);
  // Only the horizontal filter: the pure filter of the same pair.
  DspFirFilterSettings horizontal{9, 40, 0, 7, 100, {0, 0}};
  TestImage scaled(16, 10, imaging::kUYVY16I);
  TestImage filtered(16, 10, imaging::kUYVY16I);
  // Strength 40 filters the width and strength 100 turns the vertical direction off, so one
  // filtered direction is left and nothing is resampled.
  p = Filtered(PairOf(in, scaled), 1, &horizontal);
  ASSERT_EQ(DspScaler(&p), imaging::kSOk);
  DspFilterParams f{};
  f.ulKind = 1;
  f.pSettings = &horizontal;
  f.Buffer = PairOf(in, filtered);
  ASSERT_EQ(DspFilter(&f), imaging::kSOk);
  EXPECT_EQ(scaled.Bytes(), filtered.Bytes());
  // A frame into a field half as high keeps its size: the pure filter, frame lines into the field.
  TestImage field(16, 5, imaging::kUYVY16I);
  TestImage field_filtered(16, 5, imaging::kUYVY16I);
  // The 10 frame lines are twice the 5 field lines, which FilterRegionsMatch accepts as the same
  // size.
  p = Filtered(PairOf(in, field), 1, &horizontal);
  p.Buffer.Out.Buffer.eBufferType = imaging::kBufferFieldEven;
  ASSERT_EQ(DspScaler(&p), imaging::kSOk);
  f.Buffer = PairOf(in, field_filtered);
  f.Buffer.Out.Buffer.eBufferType = imaging::kBufferFieldEven;
  ASSERT_EQ(DspFilter(&f), imaging::kSOk);
  EXPECT_EQ(field.Bytes(), field_filtered.Bytes());
}

TEST(FilteredScaling, FiltersOnlyInResizedDirectionsAndOnlyWhenAllHaveOne) {
  TestImage in(24, 12, imaging::kBGR32I);
  in.Fill(4);
  DspFirFilterSettings vertical_only{7, 100, 0, 7, 30, {0, 0}};
  DspFirFilterSettings both{7, 30, 0, 7, 30, {0, 0}};
  DspFirFilterSettings horizontal_only{7, 30, 0, 7, 100, {0, 0}};
  // Kinds 0 and 1 both have filtered engines; the refusal of kind 2 is checked in the next test.
  for (std::uint32_t kind : {0u, 1u}) {
    // Width only with the vertical filter alone: the unfiltered engine.
    TestImage plain(16, 12, imaging::kBGR32I);
    DspScalerParams u{};
    u.ulKind = kind;
    u.Buffer = PairOf(in, plain);
    ASSERT_EQ(DspScaler(&u), imaging::kSOk);
    TestImage out(16, 12, imaging::kBGR32I);
    // 24 to 16 pixels with 12 lines kept resizes the width alone, and the one filter is vertical,
    // so FiltersEveryResizedDirection is false.
    DspScalerParams p = Filtered(PairOf(in, out), kind, &vertical_only);
    ASSERT_EQ(DspScaler(&p), imaging::kSOk);
    EXPECT_EQ(out.Bytes(), plain.Bytes());
    // Width only with both filters: the horizontal one alone, before the resampling.
    TestImage prefiltered(24, 12, imaging::kBGR32I);
    DspFilterParams f{};
    f.ulKind = 1;
    f.pSettings = &horizontal_only;
    f.Buffer = PairOf(in, prefiltered);
    ASSERT_EQ(DspFilter(&f), imaging::kSOk);
    TestImage expected(16, 12, imaging::kBGR32I);
    // The expected image is filtered at the full 24 pixels and then scaled to 16. The order
    // matters, since taps over the scaled line would weigh other pixels.
    u.Buffer = PairOf(prefiltered, expected);
    ASSERT_EQ(DspScaler(&u), imaging::kSOk);
    // These settings also hold a vertical filter, which FirPrefilter clears because the height
    // stays at 12.
    p = Filtered(PairOf(in, out), kind, &both);
    ASSERT_EQ(DspScaler(&p), imaging::kSOk);
    EXPECT_EQ(out.Bytes(), expected.Bytes()) << kind;
    // Both directions resized, one filter: no filter at all.
    TestImage both_plain(16, 8, imaging::kBGR32I);
    TestImage both_out(16, 8, imaging::kBGR32I);
    u.Buffer = PairOf(in, both_plain);
    ASSERT_EQ(DspScaler(&u), imaging::kSOk);
    // 24 by 12 into 16 by 8 resizes both directions, so the horizontal filter is dropped too and
    // not applied on its own.
    p = Filtered(PairOf(in, both_out), kind, &horizontal_only);
    ASSERT_EQ(DspScaler(&p), imaging::kSOk);
    EXPECT_EQ(both_out.Bytes(), both_plain.Bytes());
  }
}

TEST(FilteredScaling, InterlacedTapsStayInTheirFieldAndRefusals) {
  TestImage in(16, 24, imaging::kA8P);
  for (int y = 0; y < 24; ++y) std::fill(in.Line(y), in.Line(y) + 16, y % 2 ? 30 : 220);
  TestImage out(16, 36, imaging::kA8P);
  // Fifteen taps is the highest count accepted, so the taps reach well past the ends of a 12-line
  // field.
  DspFirFilterSettings strong{15, 0, 0, 15, 0, {0, 0}};
  DSP_BUFFER pair = PairOf(in, out);
  pair.In.eInterlace = pair.Out.eInterlace = 0;
  pair.ulFlags = DSP_BUFFER_PROCESS_FIELDA | DSP_BUFFER_PROCESS_FIELDB;
  in.buffer->PoisonOutside(0, in.total);
  DspScalerParams p = Filtered(pair, 1, &strong);
  ASSERT_EQ(DspScaler(&p), imaging::kSOk);
  in.buffer->Unpoison();
  for (int y = 0; y < 36; ++y) {
    for (int x = 0; x < 16; ++x) ASSERT_EQ(out.Line(y)[x], y % 2 ? 30 : 220) << y << "," << x;
  }
  // The whole-pixel path takes filter kind 1 alone; kind 2 is accepted only by the sub-pixel path.
  p.ulFilterKind = 2;
  EXPECT_EQ(DspScaler(&p), imaging::kEInvalidArg);
  p.ulFilterKind = 1;
  p.pFilterSettings = nullptr;
  EXPECT_EQ(DspScaler(&p), imaging::kEPointer);
  p.pFilterSettings = &strong;
  // The height is both resized and filtered, which is what brings kind 2 to the refusal instead of
  // the plain engine.
  p.ulKind = 2;
  EXPECT_EQ(DspScaler(&p), imaging::kENotImpl);
}

TEST(FilteredScaling, SubPixelFirAndBoxPrefilters) {
  TestImage in(20, 12, imaging::kBGR32I);
  in.Fill(5);
  // A same-size sub-pixel call with a horizontal FIR runs the width-only filtered engine: the
  // horizontal filter of the same pair.
  DspFirFilterSettings horizontal{5, 30, 0, 5, 100, {0, 0}};
  TestImage scaled(20, 12, imaging::kBGR32I);
  TestImage filtered(20, 12, imaging::kBGR32I);
  DspSubPixelScalerParams sp{};
  sp.ulKind = 0;
  sp.ulMode = kScalerModeFiltered;
  sp.ulFilterKind = 1;
  sp.pFilterSettings = &horizontal;
  sp.Buffer = testing::SubPixelPairOf(in, scaled);
  ASSERT_EQ(DspSubPixelScaler(&sp), imaging::kSOk);
  DspSubPixelFilterParams f{};
  f.ulKind = 1;
  f.pSettings = &horizontal;
  f.Buffer = testing::SubPixelPairOf(in, filtered);
  ASSERT_EQ(DspSubPixelFilter(&f), imaging::kSOk);
  EXPECT_EQ(scaled.Bytes(), filtered.Bytes());

  // Box-filtered, resized: the box filter of the source, then the unfiltered sub-pixel scale.
  DspBoxFilterSettings box{3, 0, 1, {0, 0}};
  // Only the width changes, from 20 to 14, so a box in the horizontal direction alone is enough
  // for the filtered engine.
  for (std::uint32_t kind : {0u, 1u}) {
    TestImage boxed(20, 12, imaging::kBGR32I);
    f.ulKind = 2;
    f.pSettings = &box;
    f.Buffer = testing::SubPixelPairOf(in, boxed);
    ASSERT_EQ(DspSubPixelFilter(&f), imaging::kSOk);
    TestImage expected(14, 12, imaging::kBGR32I);
    DspSubPixelScalerParams plain{};
    plain.ulKind = kind;
    plain.Buffer = testing::SubPixelPairOf(boxed, expected);
    ASSERT_EQ(DspSubPixelScaler(&plain), imaging::kSOk);
    TestImage out(14, 12, imaging::kBGR32I);
    out.FillWith(0);
    sp.ulKind = kind;
    // The parameters are reused from the FIR case, so kind and settings pointer change together:
    // the kind decides how the record is read.
    sp.ulFilterKind = 2;
    sp.pFilterSettings = &box;
    sp.Buffer = testing::SubPixelPairOf(in, out);
    ASSERT_EQ(DspSubPixelScaler(&sp), imaging::kSOk);
    EXPECT_EQ(out.Bytes(), expected.Bytes()) << kind;
  }
  // An unknown kind is refused before the settings are read, so the box record still set here
  // plays no part.
  sp.ulFilterKind = 3;
  EXPECT_EQ(DspSubPixelScaler(&sp), imaging::kEInvalidArg);
}

}  // namespace
}  // namespace scalvor
