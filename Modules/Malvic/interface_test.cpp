/*
 * The record layouts are checked while compiling, and the interface is then tested from two sides.
 * Two tests look at the built shared library from outside, at its exported symbols and through its
 * entry point. The others use a TestLibrary inside the test process, whose fake host counts error
 * lines and whose registry can be inspected. They cover refused handles, failed allocation, null
 * blocks and repeated initialization.
 */
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstddef>

#include "Modules/Malvic/malvic_test_support.h"
#include "Modules/Shared/dynamic_symbols_test_support.h"

namespace malvic {
namespace {

using testing::TestLibrary;

// The host-facing records keep the native 64-bit layout: pointers of 8 bytes, doubles on 8-byte
// boundaries, members in the given order. A change here breaks every host built against them.
static_assert(sizeof(MalvicImage) == 40 && offsetof(MalvicImage, Width) == 8 &&
              offsetof(MalvicImage, Format) == 36);
// A size of 20 is no multiple of 8, so this also proves that the region has no member needing
// 8-byte alignment and can be packed in rows without gaps.
static_assert(sizeof(MalvicRegion) == 20 && offsetof(MalvicRegion, X) == 4);
static_assert(offsetof(MalvicDissolveParams, ARegion) == 120 &&
              offsetof(MalvicDissolveParams, MixWidth) == 180 &&
              offsetof(MalvicDissolveParams, NonTemporalStores) == 188 &&
              offsetof(MalvicDissolveParams, Level) == 192);
// The distances follow from the two sizes above: from 24 to 104 there is room for two images of 40
// bytes, and from 104 to 144 for two regions of 20.
static_assert(offsetof(MalvicScaleParams, UseTaps) == 8 &&
              offsetof(MalvicScaleParams, Taps) == 16 && offsetof(MalvicScaleParams, In) == 24 &&
              offsetof(MalvicScaleParams, InRegion) == 104 &&
              offsetof(MalvicScaleParams, InField2Dominant) == 144 &&
              offsetof(MalvicScaleParams, BandCount) == 152);
static_assert(offsetof(DataScale, AtomicTime) == 160 && offsetof(DataDissolve, AtomicTime) == 200);
static_assert(offsetof(MalvicResizeRequest, SrcBuffer) == 16 &&
              offsetof(MalvicResizeRequest, DstBuffer) == 40 &&
              offsetof(MalvicResizeRequest, AtomicTime) == 72);
static_assert(offsetof(FrameRateConverterConfig, Context1) == 16 &&
              offsetof(FrameRateConverterConfig, Image) == 32);
static_assert(offsetof(MalvicConvertParams, SourceOption) == 120 &&
              offsetof(MalvicConvertParams, ConstantAlpha) == 128);

// The sets must be equal, so one additional exported symbol fails the test just as a missing entry
// point does.
TEST(MalvicInterfaceTest, TheBuiltLibraryExportsOnlyItsInterface) {
  EXPECT_EQ(modules::testing::DefinedDynamicSymbols(MALVIC_LIBRARY_PATH),
            std::set<std::string>{"ApiGetInterface"});
}

TEST(MalvicInterfaceTest, TheLoadedLibraryHandsOutOneObject) {
  testing::ProcessRirade();
  // RTLD_NOW resolves every function at load time, so a missing one shows up here with its message
  // and not at some later call. RTLD_LOCAL keeps the library's symbols out of later lookups by
  // others.
  void* handle = ::dlopen(MALVIC_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(handle, nullptr) << ::dlerror();
  using Entry = MalvicDefinitions::CInterface* (*)();
  const auto entry = reinterpret_cast<Entry>(::dlsym(handle, "ApiGetInterface"));
  ASSERT_NE(entry, nullptr);
  MalvicDefinitions::CInterface* first = entry();
  ASSERT_NE(first, nullptr);
  // A second call has to give the same pointer: the entry point hands out one shared object, not a
  // new one for each caller.
  EXPECT_EQ(entry(), first);
  // The values are written as numbers, so a change to the library's constants can't slip through
  // by changing both sides.
  EXPECT_EQ(first->GetImplementationRevision(), 5u);
  EXPECT_EQ(first->NotSupported(1234), static_cast<HResult>(0x80004005u));
  // Uninitialize comes first on purpose of order: the object must survive it, accept Initialize
  // afterwards and still create objects.
  first->Uninitialize();
  EXPECT_TRUE(first->Initialize());
  // Objects made and destroyed through the loaded interface.
  MalvicDefinitions::CAnyObject* resizer = first->CreateDefaultResizer();
  ASSERT_NE(resizer, nullptr);
  first->DestroyObject(resizer);
  ::dlclose(handle);
}

TEST(MalvicInterfaceTest, HandlesAreCheckedAgainstTheLiveObjects) {
  TestLibrary t;
  CInterfaceEx& api = t.api();
  CAnyObject* resizer = api.CreateDefaultResizer();
  const WorkerPoolConfig one_worker{1, 0};
  CAnyObject* scaler = api.CreateScalerWorkers(&one_worker);
  CAnyObject* dissolver = api.CreateDissolveWorkers(&one_worker);
  ASSERT_NE(resizer, nullptr);
  ASSERT_NE(scaler, nullptr);
  ASSERT_NE(dissolver, nullptr);
  // These blocks are zeroed but not null, so the refusals below can only come from the handle.
  MalvicResizeRequest request{};
  DataScale scale_job{};
  DataDissolve dissolve_job{};
  FrameRequest frame{};
  FramePair pair{};

  // Each handle-taking slot refuses null, the other classes and an address it never made.
  alignas(16) std::uint8_t foreign[64] = {};
  // The second stranger is a readable, well-aligned buffer that was never registered, so it must
  // be refused by its address alone.
  CAnyObject* strangers[] = {nullptr, reinterpret_cast<CAnyObject*>(foreign)};
  for (CAnyObject* h : strangers) {
    EXPECT_EQ(api.Resize(h, &request), kEInvalidArg);
    EXPECT_EQ(api.ScaleOnWorkers(h, &scale_job), kEInvalidArg);
    EXPECT_EQ(api.DissolveOnWorkers(h, &dissolve_job), kEInvalidArg);
    EXPECT_EQ(api.FrameRateConvert(h, &frame), kEInvalidArg);
    EXPECT_EQ(api.FrameRateConvertKeep(h, &frame, &pair), kEInvalidArg);
    EXPECT_EQ(api.DestroyFrameRateConverter(h), kEInvalidArg);
  }
  // These handles are live and registered, but under another kind, which tests the second half of
  // the check.
  EXPECT_EQ(api.Resize(scaler, &request), kEInvalidArg);
  EXPECT_EQ(api.ScaleOnWorkers(resizer, &scale_job), kEInvalidArg);
  EXPECT_EQ(api.ScaleOnWorkers(dissolver, &scale_job), kEInvalidArg);
  EXPECT_EQ(api.DissolveOnWorkers(scaler, &dissolve_job), kEInvalidArg);
  EXPECT_EQ(api.DestroyFrameRateConverter(resizer), kEInvalidArg);
  // The resizer survived the refused destruction and still works.
  EXPECT_EQ(api.Resize(resizer, &request), kSOk);

  // Destroying an address the library does not hold does nothing but log.
  api.DestroyObject(nullptr);
  api.DestroyObject(reinterpret_cast<CAnyObject*>(foreign));
  // Two calls, one line: null is ignored in silence and only the unknown address is logged. The
  // registry still holds all three objects.
  EXPECT_EQ(t.rirade.ErrorLines().size(), 1u);
  EXPECT_EQ(t.library.registry().size(), 3u);

  api.DestroyObject(resizer);
  api.DestroyObject(scaler);
  api.DestroyObject(dissolver);
  EXPECT_EQ(t.library.registry().size(), 0u);
  // A stale handle is refused like a foreign one.
  EXPECT_EQ(api.Resize(resizer, &request), kEInvalidArg);
  // The pointer is used only as an address here, since its object is gone. The error lines add up
  // over the test, so this second one brings the count to two.
  api.DestroyObject(resizer);
  EXPECT_EQ(t.rirade.ErrorLines().size(), 2u);
}

TEST(MalvicInterfaceTest, CreatingSlotsAnswerNullWithoutMemory) {
  TestLibrary t;
  // From here on each request for memory through the services fails, while the configurations
  // passed below are not null.
  t.services().memory.alloc = [](std::uint32_t, std::int32_t, std::uint32_t, std::uint32_t,
                                 std::uint32_t, std::uint32_t, std::uint32_t,
                                 std::int32_t) -> void* { return nullptr; };
  const WorkerPoolConfig config{2, 0};
  const MalvicResizerConfig resizer_config{0, 0};
  FrameRateConverterConfig frc{};
  // The converter is allocated before it is configured, so the null answer comes before these
  // values are looked at.
  frc.GetFrame = [](MalvicDefinitions::GetFrameRecord*) { return 0; };
  frc.SourceRate = frc.DestinationRate = 25;
  EXPECT_EQ(t.api().CreateResizer(&resizer_config), nullptr);
  EXPECT_EQ(t.api().CreateDefaultResizer(), nullptr);
  EXPECT_EQ(t.api().CreateScalerWorkers(&config), nullptr);
  EXPECT_EQ(t.api().CreateDissolveWorkers(&config), nullptr);
  EXPECT_EQ(t.api().CreateFrameRateConverter(&frc), nullptr);
  // A failed creation must leave no entry behind.
  EXPECT_EQ(t.library.registry().size(), 0u);
}

TEST(MalvicInterfaceTest, NullBlocksAreBadParametersAndTheResizesStillAnswerZero) {
  TestLibrary t;
  CInterfaceEx& api = t.api();
  EXPECT_EQ(api.Dissolve(nullptr), kEInvalidArg);
  EXPECT_EQ(api.Scale(nullptr), kEInvalidArg);
  EXPECT_EQ(api.ConvertPixelFormat(nullptr), kEInvalidArg);
  EXPECT_EQ(api.AdjustColor(nullptr), kEInvalidArg);
  // The count is 4 and not 0, so there really is something to copy from null. This refusal comes
  // from the copy function, as the wrapper checks nothing.
  EXPECT_EQ(api.FastMemoryCopy(nullptr, nullptr, 4), kEInvalidArg);
  EXPECT_EQ(api.ResizeOnce(nullptr), kSOk);
  EXPECT_EQ(api.ResizeOnceOld(nullptr), kSOk);
}

TEST(MalvicInterfaceTest, InitializeRunsItsCalibrationStepOnce) {
  TestLibrary t;  // "CalibrationOn" is off in the fake
  EXPECT_TRUE(t.api().Initialize());
  // The option is switched on between the two calls. If the second Initialize ran the step again
  // it would see the new value; the empty path and the unloaded state show that it did not.
  t.rirade.SetBool(kOptionCalibrationOn, true);
  EXPECT_TRUE(t.api().Initialize());
  EXPECT_FALSE(t.library.calibration().loaded());
  EXPECT_TRUE(t.library.calibration().results_path().empty());
}

}  // namespace
}  // namespace malvic
