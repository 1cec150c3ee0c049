/*
 * Checks the dispatch functions by putting stubs in place of the scaler exports, recording the
 * block a stub receives and comparing it with what the caller's block should become. Capturing
 * builds the stubbed Services, and the global g_captured carries both the record and the answer
 * the stubs give back; the fixture resets it before a test runs. StepTable is tested directly, and
 * the last test sends real pixels through the library interface. A replaced global operator new
 * counts allocations while a flag is up, which lets one test show that Scale uses no heap.
 */
#include "Modules/Malvic/scale_dispatch.h"

#include <gtest/gtest.h>

#include <atomic>
#include <new>

#include "Modules/Malvic/malvic_test_support.h"

// Heap use on the calling thread, counted while a test asks for it.
namespace {
// Thread-local, so allocations made by other threads neither enter the count nor race on it.
thread_local bool g_count_heap = false;
thread_local int g_heap_calls = 0;
}  // namespace

// The replacements pair malloc with free throughout, which the compiler cannot see.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
  // The standard new[] forwards to this operator unless it is replaced too, so array allocations
  // are counted as well.
  if (g_count_heap) ++g_heap_calls;
  // malloc(0) may return null, which would be taken for a failure here, so at least one byte is
  // requested.
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
// Both the unsized and the sized form are replaced, since the compiler may call either, and memory
// from malloc has to end in free.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace malvic {
namespace {

using MalvicDefinitions::DspTapRecord;
using MalvicDefinitions::MalvicFilterKernel;
using MalvicDefinitions::MalvicFilterSettings;
using MalvicDefinitions::MalvicNonUniformSettings;
using testing::Guarded;
using testing::Image;
using testing::TestLibrary;
using testing::Whole;

// The last block each export saw, and what it answers.
struct Captured {
  // The blocks are shallow copies: pointers in them to locals or owned tables of the dispatch
  // function are stale once it returns. What the tests need from behind such pointers is therefore
  // copied into taps, kernel and the step vectors while the call is still running.
  int calls = 0;
  HResult answer = 0;
  scalvor::DspScalerParams scaler{};
  scalvor::DspNonUniformScalerParams non_uniform{};
  scalvor::DspSubPixelScalerParams sub_pixel{};
  scalvor::DspFilterParams filter{};
  scalvor::DspSubPixelFilterParams sub_pixel_filter{};
  scalvor::DspFirFilterSettings taps{};
  std::uint32_t kernel[7] = {};
  std::vector<float> width_steps, height_steps;
  scalvor::DspScalerHelperParams helper{};
  scalvor::DspSubPixelScalerHelperParams sub_pixel_helper{};
};
// Global, so the stub lambdas reach it without a capture and stay convertible to plain function
// pointers.
Captured g_captured;

void CaptureTaps(const void* settings) {
  // Without a record the taps of an earlier call stay in place, so a test must judge missing taps
  // by the block's mode words and not by g_captured.taps.
  if (settings != nullptr)
    g_captured.taps = *static_cast<const scalvor::DspFirFilterSettings*>(settings);
}

Services Capturing() {
  Services s;
  s.scalvor.scaler = [](const scalvor::DspScalerParams* p) {
    ++g_captured.calls;
    g_captured.scaler = *p;
    CaptureTaps(p->pFilterSettings);
    return g_captured.answer;
  };
  s.scalvor.non_uniform_scaler = [](const scalvor::DspNonUniformScalerParams* p) {
    ++g_captured.calls;
    g_captured.non_uniform = *p;
    // The length comes from the output region, one step per destination column. The values are
    // copied because a derived table belongs to NonUniformScale and does not outlive it.
    g_captured.width_steps.assign(p->pHorizontalSteps,
                                  p->pHorizontalSteps + p->Buffer.Out.Buffer.Region.ulWidth);
    // The scaler reads a step more for a frame region of an odd height (the line it adds).
    const std::uint32_t lines = p->Buffer.Out.Buffer.Region.ulHeight;
    // For 5 lines this reads 6 steps, so a table with only 5 would be read past its end.
    g_captured.height_steps.assign(p->pVerticalSteps, p->pVerticalSteps + lines + (lines & 1));
    CaptureTaps(p->pFilterSettings);
    return g_captured.answer;
  };
  s.scalvor.sub_pixel_scaler = [](const scalvor::DspSubPixelScalerParams* p) {
    ++g_captured.calls;
    g_captured.sub_pixel = *p;
    return g_captured.answer;
  };
  s.scalvor.filter = [](const scalvor::DspFilterParams* p) {
    ++g_captured.calls;
    g_captured.filter = *p;
    // Seven words are copied for kind 2 as well, which relies on the dispatcher handing over a
    // full seven-word array whatever the kind.
    std::memcpy(g_captured.kernel, p->pSettings, sizeof g_captured.kernel);
    return g_captured.answer;
  };
  s.scalvor.sub_pixel_filter = [](const scalvor::DspSubPixelFilterParams* p) {
    ++g_captured.calls;
    g_captured.sub_pixel_filter = *p;
    return g_captured.answer;
  };
  s.scalvor.scaler_helper = [](const scalvor::DspScalerHelperParams* q,
                               scalvor::DspScalerHelperResult* r) {
    // The result is filled even when the answer is a failure, so a test can tell whether the
    // dispatcher copies it in spite of that.
    ++g_captured.calls;
    g_captured.helper = *q;
    *r = {640, 360, 0.5f, 0.25f};
    return g_captured.answer;
  };
  s.scalvor.sub_pixel_scaler_helper = [](const scalvor::DspSubPixelScalerHelperParams* q,
                                         scalvor::DspSubPixelScalerHelperResult* r) {
    ++g_captured.calls;
    g_captured.sub_pixel_helper = *q;
    *r = {640.5, 360.25, 0.5f, 0.25f};
    return g_captured.answer;
  };
  return s;
}

struct ScaleFixture : ::testing::Test {
  void SetUp() override {
    // Tests change the answer, the call count and the services, so all of them start afresh here.
    g_captured = Captured{};
    services = Capturing();
    in.Buffer = reinterpret_cast<std::uint8_t*>(0x1000);
    p.FilterSettings = &settings;
    // Made-up addresses: the stubs copy them but never read through them. The two sides differ in
    // size, stride, orientation and definition, so swapped sides would show up in the expected
    // words.
    p.In = {reinterpret_cast<std::uint8_t*>(0x10000), 720, 486, 1440, 0, 1, 0, 1, 4};
    p.Out = {reinterpret_cast<std::uint8_t*>(0x20000), 1920, 1080, 3840, 0, 0, 1, 0, 4};
    p.InRegion = {0, 2, 4, 700, 480};
    p.OutRegion = {0, 10, 20, 1900, 1000};
  }
  Services services;
  MalvicImage in{};
  MalvicFilterSettings settings{1, 2, 1.5f, 2.5f, 1};
  // Five different values, so a word copied into the wrong slot fails the comparison.
  DspTapRecord taps{7, 40, 9, 5, 60};
  MalvicScaleParams p{};
};

TEST_F(ScaleFixture, TheScalerBlockFieldByField) {
  p.UseTaps = 1;
  p.Taps = &taps;
  p.InField2Dominant = 1;
  p.DominanceByShiftingUp = 1;
  p.BandCount = 3;
  p.BandIndex = 2;
  ASSERT_EQ(Scale(services, p), kSOk);
  ASSERT_EQ(g_captured.calls, 1);
  const scalvor::DspScalerParams& s = g_captured.scaler;
  EXPECT_EQ(s.ulFastPath, 1u);
  EXPECT_EQ(s.ulKind, 2u);
  EXPECT_EQ(s.fWidthFactor, 1.5f);
  EXPECT_EQ(s.fHeightFactor, 2.5f);
  EXPECT_EQ(s.ulOptions, 1u);
  EXPECT_EQ(s.ulFilterKind, 1u);
  EXPECT_EQ(s.ulReserved, 0u);
  EXPECT_EQ(s.ulMode, 2u);  // taps given and used: the field path
  // The unary plus yields a temporary value, so EXPECT_EQ binds its reference to that and not to
  // the member itself.
  EXPECT_EQ(+g_captured.taps.ulHorizontalTaps, 7u);
  EXPECT_EQ(+g_captured.taps.ulHorizontalStrength, 40u);
  EXPECT_EQ(+g_captured.taps.ulReserved1, 9u);
  EXPECT_EQ(+g_captured.taps.ulVerticalTaps, 5u);
  EXPECT_EQ(+g_captured.taps.ulVerticalStrength, 60u);
  const imaging::DspImage& i = s.Buffer.In;
  EXPECT_EQ(i.Buffer.pBuffer, p.In.Buffer);
  // Stride times the image height of 486, not the region's 480 lines, which comes to 699840.
  EXPECT_EQ(i.Buffer.ulBytes, 1440u * 486);
  EXPECT_EQ(i.Buffer.eBufferType, 2);
  EXPECT_EQ(i.Buffer.Region.ptOffset.x, 2);
  EXPECT_EQ(i.Buffer.Region.ptOffset.y, 4);
  EXPECT_EQ(i.Buffer.Region.ulWidth, 700u);
  EXPECT_EQ(i.Buffer.Region.ulHeight, 480u);
  EXPECT_EQ(i.ulReserved, 0u);
  EXPECT_EQ(i.ulWidth, 720u);
  EXPECT_EQ(i.ulHeight, 486u);
  EXPECT_EQ(i.ePixelFormat, imaging::kUYVY16I);
  EXPECT_EQ(i.eInterlace, imaging::kProgressive);
  EXPECT_EQ(i.eImageOrientation, imaging::kBottomUp);
  EXPECT_EQ(i.eColorSpace, imaging::kColorSpaceBt601);
  EXPECT_EQ(i.ulPrimaryStrideBytes, 1440u);
  EXPECT_EQ(i.ulSecondaryStrideBytes, 0u);
  EXPECT_EQ(i.ulFlags, 0u);
  const imaging::DspImage& o = s.Buffer.Out;
  EXPECT_EQ(o.ePixelFormat, imaging::kUYVY16I);
  EXPECT_EQ(o.eImageOrientation, imaging::kTopDown);
  EXPECT_EQ(o.eColorSpace, imaging::kColorSpaceBt709);
  EXPECT_EQ(o.Buffer.Region.ulWidth, 1900u);
  EXPECT_EQ(s.Buffer.ulBandCount, 3u);
  EXPECT_EQ(s.Buffer.ulBandNumber, 2u);
  // No process bits appear, since they are added only for an interlaced pair and both regions have
  // Field 0.
  EXPECT_EQ(s.Buffer.ulFlags,
            imaging::DSP_BUFFER_IN_FIELD2_DOMINANCE | imaging::DSP_BUFFER_DOMINANCE_BY_SHIFTING_UP);
  // The scaler's answer comes back as it stands.
  g_captured.answer = kEOutOfMemory;
  EXPECT_EQ(Scale(services, p), kEOutOfMemory);
}

// A case breaks one thing in a copy of a block that otherwise passes, so the refusal can be put
// down to that edit. The zero call count at the end shows that none of them reached the stub.
TEST_F(ScaleFixture, TheChecksRunInOrderBeforeAnyCall) {
  struct Case {
    const char* name;
    void (*edit)(MalvicScaleParams&);
  };
  // Format 6 is valid by itself; it is the mismatch with the source's 4 that is refused. The taps
  // case has no tap record, yet UseTaps = 2 still fails, because TapSelection tests the range
  // first.
  const Case cases[] = {
      {"no source", [](MalvicScaleParams& q) { q.In.Buffer = nullptr; }},
      {"definition flag 2", [](MalvicScaleParams& q) { q.Out.StandardDefinition = 2; }},
      {"formats differ", [](MalvicScaleParams& q) { q.Out.Format = 6; }},
      {"zero height", [](MalvicScaleParams& q) { q.In.Height = 0; }},
      {"one side interlaced", [](MalvicScaleParams& q) { q.InRegion.Field = 1; }},
      // UVYY16I passes the check and has no scaler format.
      {"UVYY16I", [](MalvicScaleParams& q) { q.In.Format = q.Out.Format = 8; }},
      {"no settings", [](MalvicScaleParams& q) { q.FilterSettings = nullptr; }},
      {"taps mode 2", [](MalvicScaleParams& q) { q.UseTaps = 2; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MalvicScaleParams q = p;
    c.edit(q);
    EXPECT_EQ(Scale(services, q), kEInvalidArg);
  }
  // Changed after the loop because p and its copies point at this one record; set earlier, it
  // would make all the cases fail for the same reason.
  settings.ScalerMode = 3;
  EXPECT_EQ(Scale(services, p), kEInvalidArg);
  EXPECT_EQ(g_captured.calls, 0);
}

TEST_F(ScaleFixture, FieldPathsAndFieldBits) {
  // A tap record without UseTaps: Scale stays on the frame path, the non-uniform scaler does not.
  p.Taps = &taps;
  p.UseTaps = 0;
  ASSERT_EQ(Scale(services, p), kSOk);
  EXPECT_EQ(+g_captured.scaler.ulMode, 0u);
  EXPECT_EQ(+g_captured.scaler.ulFilterKind, 0u);
  // Sized to the 700 by 480 input region, since a per-source table is read for that many entries.
  // The 700 widths of 1 cover only 700 of the 1900 output columns; StepTable fills the rest from
  // the last width, again with steps of 1.
  float widths[700], heights[480];
  std::fill(std::begin(widths), std::end(widths), 1.0f);
  std::fill(std::begin(heights), std::end(heights), 1.0f);
  MalvicNonUniformSettings nu{0, 1, widths, heights, 0, 0};
  MalvicScaleParams q = p;
  q.FilterSettings = &nu;
  ASSERT_EQ(NonUniformScale(services, q), kSOk);
  EXPECT_EQ(+g_captured.non_uniform.ulMode, 2u);
  // Both sides interlaced: the two process bits by the flags.
  struct Case {
    std::uint8_t a, b;
    std::uint32_t bits;
  };
  // 8 is the FIELDA bit and 16 the FIELDB bit. With neither flag set the result is 24, the same as
  // with both.
  for (const Case& c : {Case{0, 0, 24}, Case{1, 0, 8}, Case{0, 1, 16}, Case{1, 1, 24}}) {
    p.InRegion.Field = p.OutRegion.Field = 1;
    p.ProcessFieldA = c.a;
    p.ProcessFieldB = c.b;
    ASSERT_EQ(Scale(services, p), kSOk);
    EXPECT_EQ(+g_captured.scaler.Buffer.ulFlags, c.bits);
    EXPECT_EQ(+g_captured.scaler.Buffer.In.eInterlace, imaging::kInterlacedNeedsFieldSelection);
  }
}

TEST_F(ScaleFixture, ScaleUsesNoHeapOnItsPath) {
  Services counting = services;
  // Static, so the lambda can count without a capture. The allocator counts a request before
  // refusing it, so even a failed attempt would show.
  static int blocks = 0;
  counting.memory.alloc = [](std::uint32_t, std::int32_t, std::uint32_t, std::uint32_t,
                             std::uint32_t, std::uint32_t, std::uint32_t, std::int32_t) -> void* {
    ++blocks;
    return nullptr;
  };
  p.Taps = &taps;
  p.UseTaps = 1;
  g_heap_calls = 0;
  // The flag is up for the single call only: the test framework may use the heap itself, so the
  // expectations wait until it is down again.
  g_count_heap = true;
  const HResult r = Scale(counting, p);
  g_count_heap = false;
  EXPECT_EQ(r, kSOk);
  EXPECT_EQ(g_heap_calls, 0);
  EXPECT_EQ(blocks, 0);
}

TEST(StepTableTest, WidthsBecomePerDestinationSteps) {
  struct Case {
    std::vector<float> widths;
    std::uint32_t m;
    std::vector<float> steps;
  };
  // Holds 1 / 1.5, about 0.667, which is the step of a width of 1.5 and not one third.
  const float third = 1.0f / 1.5f;
  // Four widths of 0.5 with m = 2: the first opens a position with an advance of 1 and half of it
  // uncovered, the second closes it at 1 + 0.5 * 2 = 2, and the other two do the same for the
  // second step. A lone width of 1.5 never enters the loop, so the closing fill writes both steps.
  const Case cases[] = {
      {{2, 2}, 4, {0.5f, 0.5f, 0.5f, 0.5f}},    {{0.5f, 0.5f, 0.5f, 0.5f}, 2, {2, 2}},
      {{1.5f, 1.5f}, 3, {third, third, third}}, {{1.5f}, 2, {third, third}},
      {{3, 3}, 2, {1.0f / 3, 1.0f / 3}},  // the excess is lost, nothing past m is written
  };
  for (const Case& c : cases) {
    // One slot more than m holds a marker value, so a write past the end is caught by the last
    // expectation.
    std::vector<float> steps(c.m + 1, -7.0f);
    StepTable(c.widths.data(), static_cast<std::uint32_t>(c.widths.size()), steps.data(), c.m);
    for (std::uint32_t j = 0; j < c.m; ++j) EXPECT_FLOAT_EQ(steps[j], c.steps[j]) << j;
    EXPECT_EQ(steps[c.m], -7.0f);
  }
}

TEST_F(ScaleFixture, NonUniformTablesAndTheirRefusals) {
  float widths[4] = {2, 2, 2, 2};
  float per_output[16];
  std::fill(std::begin(per_output), std::end(per_output), 0.25f);
  // The width table is per source entry and the height table per output line. Four widths of 2
  // become 8 steps of 0.5, while the 16-line height table has an even count and goes through by
  // pointer.
  MalvicNonUniformSettings nu{0, 2, widths, per_output, 0, 1};
  p.FilterSettings = &nu;
  p.InRegion = {0, 0, 0, 4, 4};
  p.OutRegion = {0, 0, 0, 8, 16};
  ASSERT_EQ(NonUniformScale(services, p), kSOk);
  EXPECT_EQ(g_captured.width_steps, std::vector<float>(8, 0.5f));
  EXPECT_EQ(+g_captured.non_uniform.pVerticalSteps, per_output);  // passed as it stands
  EXPECT_EQ(+g_captured.non_uniform.ulKind, 2u);
  // From here one value is broken at a time and restored before the next, so a refusal has a
  // single cause.
  widths[2] = 0;
  EXPECT_EQ(NonUniformScale(services, p), kEInvalidArg);
  widths[2] = 2;
  p.OutRegion.Width = 0;
  EXPECT_EQ(NonUniformScale(services, p), kEInvalidArg);
  p.OutRegion.Width = 8;
  nu.ScalerMode = 1;
  EXPECT_EQ(NonUniformScale(services, p), kEInvalidArg);
  nu.ScalerMode = 0;
  services.memory.alloc = [](std::uint32_t, std::int32_t, std::uint32_t, std::uint32_t,
                             std::uint32_t, std::uint32_t, std::uint32_t,
                             std::int32_t) -> void* { return nullptr; };
  // The per-source width table still needs a step buffer, so the null allocator surfaces as
  // kEOutOfMemory. The count of 1 below belongs to the first, successful call.
  EXPECT_EQ(NonUniformScale(services, p), kEOutOfMemory);
  EXPECT_EQ(g_captured.calls, 1);
}

// The scaler ends a frame region of an odd height on a whole field pair and reads a step for the
// line it adds: the height table it gets holds that step (0) whether the caller's table was per
// destination line or per source line; an even height passes a per-line table as it stands.
TEST_F(ScaleFixture, HeightTablesHoldAStepForTheLineTheScalerAdds) {
  struct Case {
    const char* name;
    std::uint8_t per_output;
    std::uint32_t out_height;
    std::vector<float> steps;  // what the scaler reads
  };
  // Four source heights of 1.25 over 5 lines: the first puts 0.8 and opens a line with 0.2
  // gathered, the second closes it at 0.2 + 0.75 * 0.8 = 0.8, and so on, until the fill writes the
  // fifth as 1 / 1.25. The sixth step is the 0 for the added line.
  const Case cases[] = {
      {"per destination line, odd", 1, 5, {0.8f, 0.8f, 0.8f, 0.8f, 0.8f, 0.0f}},
      {"per source line, odd", 0, 5, {0.8f, 0.8f, 0.8f, 0.8f, 0.8f, 0.0f}},
      {"per source line, even", 0, 4, {1.0f, 1.0f, 1.0f, 1.0f}},
  };
  float widths[4] = {1, 1, 1, 1};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The caller's table ends after its last line; a read past it sees the marker.
    std::vector<float> heights(c.per_output ? c.out_height : 4, c.per_output ? 0.8f : 1.25f);
    // Four source lines on four output lines match one to one, so this case needs heights of 1
    // where the odd one stretches by 1.25.
    if (!c.per_output && c.out_height == 4) std::fill(heights.begin(), heights.end(), 1.0f);
    heights.push_back(-7.0f);
    // The widths are marked as per output in all cases, so only the height path varies.
    MalvicNonUniformSettings nu{0, 1, widths, heights.data(), 1, c.per_output};
    p.FilterSettings = &nu;
    p.InRegion = {0, 0, 0, 4, 4};
    p.OutRegion = {0, 0, 0, 4, c.out_height};
    g_captured.calls = 0;
    ASSERT_EQ(NonUniformScale(services, p), kSOk);
    ASSERT_EQ(g_captured.calls, 1);
    // The sizes must agree before the loop below indexes both vectors.
    ASSERT_EQ(g_captured.height_steps.size(), c.steps.size());
    for (std::size_t i = 0; i < c.steps.size(); ++i) {
      EXPECT_FLOAT_EQ(g_captured.height_steps[i], c.steps[i]) << i;
    }
  }
  // An even height passes a per-line table on as it stands.
  std::vector<float> heights(4, 1.0f);
  MalvicNonUniformSettings nu{0, 1, widths, heights.data(), 1, 1};
  p.FilterSettings = &nu;
  p.OutRegion = {0, 0, 0, 4, 4};
  ASSERT_EQ(NonUniformScale(services, p), kSOk);
  // Comparing pointers and not values shows that no copy was made.
  EXPECT_EQ(+g_captured.non_uniform.pVerticalSteps, heights.data());
}

TEST_F(ScaleFixture, FiltersAndTheSubPixelBlocks) {
  MalvicFilterKernel kernel{{11, 12, 13, 14, 15, 16, 17}};
  MalvicFilterParams f{};
  f.FilterKind = 2;
  f.Kernel = &kernel;
  f.In = p.In;
  f.Out = p.Out;
  f.InRegion = p.InRegion;
  f.OutRegion = p.OutRegion;
  // Count and index are both 4 on purpose or not, the call succeeds, since the dispatcher does not
  // compare them.
  f.BandCount = 4;
  f.BandIndex = 4;
  ASSERT_EQ(Filter(services, f), kSOk);
  // Kind 2 leaves out the fifth word, 15, and 16 moves up into its place.
  const std::uint32_t box[7] = {11, 12, 13, 14, 16, 0, 0};
  EXPECT_TRUE(std::equal(std::begin(box), std::end(box), g_captured.kernel));
  EXPECT_EQ(+g_captured.filter.Buffer.ulBandCount, 4u);
  EXPECT_EQ(+g_captured.filter.ulMode, 0u);
  g_captured.answer = kEInvalidArg;
  // The export's kEInvalidArg comes back as kEFail, whereas the unknown kind below is refused with
  // kEInvalidArg before the export is called.
  EXPECT_EQ(Filter(services, f), kEFail);
  f.FilterKind = 3;
  EXPECT_EQ(Filter(services, f), kEInvalidArg);
  g_captured.answer = kSOk;

  MalvicSubPixelScaleParams s{};
  // All-zero settings are valid here: ScalerMode has to be 0, and FilterType 0 is within range.
  MalvicFilterSettings zero{};
  s.FilterSettings = &zero;
  // Scale refuses tap mode 2, while the sub-pixel path takes it.
  s.UseTaps = 2;
  s.Taps = &taps;
  s.In = p.In;
  s.Out = p.Out;
  // The fractions used here are exact in binary, so the comparisons below can ask for equality
  // without a tolerance.
  s.InRegion = {1, 0.5, 1.25, 700.5, 240.0};
  s.OutRegion = {1, 0, 0, 1920, 540};
  s.Phase1 = 0.125;
  s.Phase2 = 0.75;
  ASSERT_EQ(SubPixelScale(services, s), kSOk);
  EXPECT_EQ(+g_captured.sub_pixel.ulFilterKind, 2u);
  EXPECT_EQ(+g_captured.sub_pixel.ulMode, 2u);
  EXPECT_EQ(+g_captured.sub_pixel.Buffer.In.Buffer.Region.ptOffset.x, 0.5);
  EXPECT_EQ(+g_captured.sub_pixel.Buffer.In.Buffer.Region.ulWidth, 700.5);
  EXPECT_EQ(+g_captured.sub_pixel.EdgeFractions.dEdgeA[0], 0.125);
  EXPECT_EQ(+g_captured.sub_pixel.EdgeFractions.dEdgeA[1], 0.125);
  EXPECT_EQ(+g_captured.sub_pixel.EdgeFractions.dEdgeA[2], 0.75);
  EXPECT_EQ(+g_captured.sub_pixel.EdgeFractions.dEdgeA[3], 0.75);
  // Both regions are fields and neither process flag is set, so the bits 8 and 16 are both
  // present.
  EXPECT_EQ(+g_captured.sub_pixel.Buffer.ulFlags, 24u);
  zero.ScalerMode = 1;
  EXPECT_EQ(SubPixelScale(services, s), kEInvalidArg);
}

TEST_F(ScaleFixture, CoefficientQueriesPassTheWordsAndTheAnswer) {
  // The two values of 99 sit in words the translation does not read; the helper's reserved words
  // staying 0 shows that they are dropped.
  MalvicScalerQuery q{4, 3, 720, 480, 720, 480, 99, 16, 9, 1920, 1080, 1920, 1080, 99, 1, 1};
  MalvicScalerAnswer a{};
  ASSERT_EQ(ScalerCoefficients(services, q, &a), kSOk);
  EXPECT_EQ(+g_captured.helper.ulInAspectX, 4u);
  EXPECT_EQ(+g_captured.helper.ulReserved1, 0u);
  EXPECT_EQ(+g_captured.helper.ulReserved2, 0u);
  EXPECT_EQ(+g_captured.helper.ulOutRegionHeight, 1080u);
  EXPECT_EQ(+g_captured.helper.ulFlags, 3u);
  EXPECT_EQ(a.Width, 640u);
  EXPECT_EQ(a.ScaleY, 0.25f);
  g_captured.answer = kEInvalidArg;
  // The stub fills its result even while failing, so a Width still at 1 shows that the dispatcher
  // returned before copying.
  MalvicScalerAnswer untouched{1, 2, 3, 4};
  EXPECT_EQ(ScalerCoefficients(services, q, &untouched), kEInvalidArg);
  EXPECT_EQ(untouched.Width, 1u);
  g_captured.answer = kSOk;
  MalvicSubPixelScalerQuery sq{};
  sq.SrcWidth = 720;
  sq.SrcRegionWidth = 700.5;
  sq.Skipped1[0] = 9;
  sq.DstRegionHeight = 540.25;
  sq.Crop = 1;
  MalvicSubPixelScalerAnswer sa{};
  ASSERT_EQ(SubPixelScalerCoefficients(services, sq, &sa), kSOk);
  EXPECT_EQ(+g_captured.sub_pixel_helper.dInRegionWidth, 700.5);
  EXPECT_EQ(+g_captured.sub_pixel_helper.ulReserved1, 0u);
  EXPECT_EQ(+g_captured.sub_pixel_helper.dOutRegionHeight, 540.25);
  // Crop without Fit sets only the second bit, against 3 for both flags in the query above.
  EXPECT_EQ(+g_captured.sub_pixel_helper.ulFlags, 2u);
  EXPECT_EQ(sa.Width, 640.5);
}

TEST(ScaleEndToEndTest, TheRealScalerHalvesAPictureOfTwoByTwoBlocks) {
  TestLibrary t;
  // BGR32I 16 x 8 whose 2 x 2 blocks are one colour each; a 2:1 nearest scale keeps one pixel of
  // each block.
  Guarded src(16 * 8 * 4), dst(8 * 4 * 4);
  // A byte is 40 per block row plus 3 per block column plus the channel, at most 120 + 21 + 3 =
  // 144, so nothing wraps and no two blocks share a value in the same channel.
  for (std::uint32_t y = 0; y < 8; ++y) {
    for (std::uint32_t x = 0; x < 16; ++x) {
      for (int c = 0; c < 4; ++c)
        src[(y * 16 + x) * 4 + c] = static_cast<std::uint8_t>((y / 2) * 40 + (x / 2) * 3 + c);
    }
  }
  MalvicFilterSettings settings{1, 0, 0, 0, 0};
  MalvicScaleParams p{};
  p.FilterSettings = &settings;
  p.In = Image(src.data(), 16, 8, 64, 0);
  p.Out = Image(dst.data(), 8, 4, 32, 0);
  p.InRegion = Whole(p.In);
  p.OutRegion = Whole(p.Out);
  ASSERT_EQ(t.api().Scale(&p), kSOk);
  for (std::uint32_t y = 0; y < 4; ++y) {
    for (std::uint32_t x = 0; x < 8; ++x) {
      // Output pixel (x, y) comes from block (x, y), and whichever of its four pixels the scaler
      // keeps, the expected byte is the same. Channel 1 stands for the pixel.
      ASSERT_EQ(dst[(y * 8 + x) * 4 + 1], y * 40 + x * 3 + 1) << y << ":" << x;
    }
  }
  EXPECT_TRUE(dst.GuardsIntact());
}

}  // namespace
}  // namespace malvic
