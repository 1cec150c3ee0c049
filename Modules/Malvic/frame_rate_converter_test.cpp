#include "Modules/Malvic/frame_rate_converter.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

#include "Modules/Malvic/malvic_test_support.h"

namespace malvic {
namespace {

using MalvicDefinitions::GetFrameRecord;
using testing::Guarded;
using testing::Image;
using testing::TestLibrary;
using testing::Whole;

constexpr std::uint32_t kW = 64, kH = 32;

// The host's input frames: UYVY16I pictures whose bytes tell the frame number.
struct Host {
  std::map<std::uint32_t, std::vector<std::uint8_t>> frames;
  std::map<std::uint32_t, int> fetched;
  std::set<std::uint32_t> failing;
  std::vector<GetFrameRecord> records;
  bool still = false;  // every frame the same picture

  std::vector<std::uint8_t>& Frame(std::uint32_t n) {
    auto& f = frames[still ? 0 : n];
    if (f.empty()) {
      f.resize(std::size_t{kW} * 2 * kH);
      for (std::size_t i = 0; i < f.size(); ++i) {
        const std::size_t y = i / (kW * 2);
        // Luma changes from line to line, chroma stays: across such pictures the engine's blend
        // at phase 0 is exact (within a line it is not, at block edges: the engine's matter).
        f[i] = static_cast<std::uint8_t>(i % 2 == 1 ? 40 + 3 * (still ? 0 : n) + y : 128);
      }
    }
    return f;
  }
  static std::int32_t GetFrame(GetFrameRecord* record) {
    auto* host = static_cast<Host*>(record->Context1);
    host->records.push_back(*record);
    ++host->fetched[record->InputFrame];
    if (host->failing.count(record->InputFrame) != 0) return 1;
    record->Image.Buffer = host->Frame(record->InputFrame).data();
    return 0;
  }
};

// A stand-in engine: the blend is A at phases below half, B above; every call is recorded.
struct Engine {
  int mip_maps = 0;
  int motion = 0;
  int converts = 0;
  HResult answer = kSOk;
  scalvor::DspFrameRateConverterConfig config{};
  scalvor::DspMotionVectorParams motion_params{};
  scalvor::DspFrameRateConvertParams call{};
};
Engine g;

Services FakeEngine(Services s) {
  s.scalvor.create_frame_rate_converter = [](const scalvor::DspFrameRateConverterConfig* c,
                                             scalvor::DspHandle* handle) {
    g.config = *c;
    *handle = &g;
    return kSOk;
  };
  s.scalvor.create_mip_maps = [](scalvor::DspHandle, const scalvor::DspMipMapParams*) {
    ++g.mip_maps;
    return kSOk;
  };
  s.scalvor.create_motion_vectors = [](scalvor::DspHandle,
                                       const scalvor::DspMotionVectorParams* p) {
    ++g.motion;
    g.motion_params = *p;
    return kSOk;
  };
  s.scalvor.frame_rate_convert = [](scalvor::DspHandle, const scalvor::DspFrameRateConvertParams* p,
                                    std::uint32_t) {
    ++g.converts;
    g.call = *p;
    const imaging::DspImage& from = p->lPhase < 8192 ? p->First : p->Second;
    std::memcpy(p->Output.Buffer.pBuffer, from.Buffer.pBuffer,
                2ull * from.ulPrimaryStrideBytes * from.ulHeight);
    return g.answer;
  };
  return s;
}

FrameRateConverterConfig Config(Host* host, std::uint32_t mode = 2) {
  FrameRateConverterConfig c{};
  c.GetFrame = &Host::GetFrame;
  c.Context1 = host;
  c.Context2 = reinterpret_cast<void*>(0x5678);
  c.Image = Image(nullptr, kW, kH, kW * 2, 4);
  c.Region = Whole(c.Image);
  c.WorkFormat = 10;
  c.FirstFrame = 100;
  c.SourceRate = 25;
  c.DestinationRate = 30;
  c.Mode = mode;
  return c;
}

// The caller's BGR32I destination.
struct Destination {
  Destination() : buffer(std::size_t{kW} * 4 * kH) { buffer.Fill(0); }
  FrameRequest Request(std::uint32_t frame) {
    FrameRequest r{};
    r.FrameNumber = frame;
    r.Out = Image(buffer.data(), kW, kH, kW * 4, 0);
    r.OutRegion = Whole(r.Out);
    return r;
  }
  Guarded buffer;
};

struct ConverterFixture : ::testing::Test {
  void SetUp() override {
    g = Engine{};
    t.services() = FakeEngine(t.services());
  }
  CAnyObject* Make(const FrameRateConverterConfig& c) {
    return t.api().CreateFrameRateConverter(&c);
  }
  FrameRateConverter* Of(CAnyObject* h) {
    return static_cast<FrameRateConverter*>(static_cast<MalvicObject*>(h));
  }
  TestLibrary t;
  Host host;
};

TEST(FrameRatePhaseTest, InputFramesAndPhases) {
  EXPECT_EQ(FrameRateConverter::InputFrameOf(6, 25.0 / 30), 5u);
  EXPECT_EQ(FrameRateConverter::PhaseOf(6, 25.0 / 30), 0u);
  EXPECT_EQ(FrameRateConverter::InputFrameOf(7, 25.0 / 30), 5u);
  EXPECT_EQ(FrameRateConverter::PhaseOf(7, 25.0 / 30), 13653u);
  EXPECT_EQ(FrameRateConverter::InputFrameOf(1, 30.0 / 25), 1u);
  EXPECT_EQ(FrameRateConverter::PhaseOf(1, 30.0 / 25), 3276u);
}

TEST_F(ConverterFixture, RefusedConfigurationsGiveNoConverter) {
  struct Case {
    const char* name;
    void (*edit)(FrameRateConverterConfig&);
  };
  const Case cases[] = {
      {"no callback", [](FrameRateConverterConfig& c) { c.GetFrame = nullptr; }},
      {"no source rate", [](FrameRateConverterConfig& c) { c.SourceRate = 0; }},
      {"six levels", [](FrameRateConverterConfig& c) { c.Levels = 6; }},
      {"block of 40 on a used level", [](FrameRateConverterConfig& c) { c.BlockWidth[1] = 40; }},
      {"limit past 16384", [](FrameRateConverterConfig& c) { c.EngineLimit = 16385; }},
      {"search range past a quarter", [](FrameRateConverterConfig& c) { c.SearchRangeX[0] = 17; }},
      {"step of 7", [](FrameRateConverterConfig& c) { c.BlockStep[1] = 7; }},
      {"a store the engine cannot blend",
       [](FrameRateConverterConfig& c) {
         c.Mode = 0;
         c.WorkFormat = 4;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FrameRateConverterConfig config = Config(&host);
    c.edit(config);
    EXPECT_EQ(Make(config), nullptr);
  }
  EXPECT_EQ(t.library.registry().size(), 0u);
  // Level 4's block of 40 is not checked with three levels; zero levels means three.
  FrameRateConverterConfig config = Config(&host);
  config.BlockWidth[4] = 40;
  CAnyObject* frc = Make(config);
  ASSERT_NE(frc, nullptr);
  EXPECT_EQ(Of(frc)->config().Levels, 3u);
  EXPECT_EQ(Of(frc)->config().BlockHeight[3], 16u);
  EXPECT_EQ(Of(frc)->config().OutputRate, 30u);
  EXPECT_EQ(t.api().DestroyFrameRateConverter(frc), kSOk);
}

TEST_F(ConverterFixture, TheEngineConfigurationFromTheConfig) {
  FrameRateConverterConfig c = Config(&host);
  c.EngineValue = 0.75f;
  c.EngineWord1 = 11;
  c.EngineByte = 12;
  c.EngineWord4 = 14;
  c.CostThreshold[2] = 200;
  c.SearchRangeY[1] = 3;
  c.EngineLimit = 900;
  c.Smooth[0] = 1;
  c.LevelBytes[2] = 9;
  c.LevelBytes[3] = 10;
  c.MipMapNearest = 1;
  c.EngineFlag = 1;
  CAnyObject* frc = Make(c);
  ASSERT_NE(frc, nullptr);
  const scalvor::DspFrameRateConverterConfig& e = g.config;
  EXPECT_EQ(+e.ulFirstWord, 25u);
  EXPECT_EQ(+e.ulSecondWord, 30u);
  EXPECT_EQ(+e.fValues[0], 0.75f);
  EXPECT_EQ(+e.ulWords[0], kW);
  EXPECT_EQ(+e.lWidth, static_cast<std::int32_t>(kW));
  EXPECT_EQ(+e.lHeight, static_cast<std::int32_t>(kH));
  EXPECT_EQ(+e.ulMode, 2u);
  EXPECT_EQ(+e.ulThreshold[2], 200u);
  EXPECT_EQ(+e.ulThreshold[0], 8u);
  EXPECT_EQ(+e.ulCarried2, 900u);
  EXPECT_EQ(+e.ulBlockWidth[0], 16u);
  EXPECT_EQ(+e.ulStepX, 16u);
  EXPECT_EQ(+e.ulRangeY[1], 3u);
  EXPECT_EQ(+e.ulRangeX[2], 1u);
  // Levels past the three in use are left to the engine's defaults.
  EXPECT_EQ(+e.ulRangeX[3], 0u);
  EXPECT_EQ(+e.ulBlockWidth[4], 0u);
  EXPECT_EQ(+e.bCarried1, 1);
  EXPECT_EQ(+e.bSmooth[0], 1);
  EXPECT_EQ(+e.bCarried2[2], 9);
  EXPECT_EQ(+e.bCarried2[3], 0);
  EXPECT_EQ(+e.ulCarried3[0], 11u);
  EXPECT_EQ(+e.bCarried3, 12);
  EXPECT_EQ(+e.ulCarried4[1], 14u);
  EXPECT_EQ(+e.bFlag, 1);
  t.api().DestroyObject(frc);
}

TEST_F(ConverterFixture, ThePairSlidesAndEachInputFrameIsFetchedOnce) {
  CAnyObject* frc = Make(Config(&host));
  Destination dst;
  for (std::uint32_t k = 0; k < 12; ++k) {
    FrameRequest r = dst.Request(k);
    ASSERT_EQ(t.api().FrameRateConvert(frc, &r), kSOk);
  }
  // Output 11 needs input 9 and 10: inputs 0 .. 10 each came once, numbered from FirstFrame.
  ASSERT_EQ(host.fetched.size(), 11u);
  for (const auto& [frame, count] : host.fetched) {
    EXPECT_GE(frame, 100u);
    EXPECT_EQ(count, 1) << frame;
  }
  // The records reached the host zeroed, with the contexts and the image description.
  for (const GetFrameRecord& record : host.records) {
    EXPECT_EQ(record.Context2, reinterpret_cast<void*>(0x5678));
    EXPECT_EQ(record.FieldSelect, 0);
    EXPECT_EQ(record.FieldFlag0, 0);
    EXPECT_EQ(record.FieldFlag1, 0);
    EXPECT_EQ(record.Image.Width, kW);
  }
  // Motion vectors once per new pair, the engine once per output frame at the right phase.
  EXPECT_EQ(g.motion, 10);
  EXPECT_EQ(g.converts, 12);
  EXPECT_EQ(+g.call.lPhase, static_cast<std::int32_t>(FrameRateConverter::PhaseOf(11, 25.0 / 30)));
  EXPECT_EQ(+g.call.pField, &Of(frc)->frame_b()->LumaForward[0]);
  EXPECT_EQ(g.mip_maps, 11);
  t.api().DestroyObject(frc);
}

TEST_F(ConverterFixture, TheCacheAnswersRepeatsAndKeepsEightFrames) {
  CAnyObject* frc = Make(Config(&host));
  Destination dst;
  FrameRequest r = dst.Request(3);
  ASSERT_EQ(t.api().FrameRateConvert(frc, &r), kSOk);
  const std::vector<std::uint8_t> first = dst.buffer.Bytes();
  dst.buffer.Fill(0);
  ASSERT_EQ(t.api().FrameRateConvert(frc, &r), kSOk);
  EXPECT_EQ(g.converts, 1);
  EXPECT_EQ(dst.buffer.Bytes(), first);  // the copy from the cache
  for (std::uint32_t k = 10; k < 20; ++k) {
    FrameRequest q = dst.Request(k);
    ASSERT_EQ(t.api().FrameRateConvert(frc, &q), kSOk);
  }
  EXPECT_EQ(Of(frc)->cached(), 8u);
  const int before = g.converts;
  FrameRequest recent = dst.Request(19);
  ASSERT_EQ(t.api().FrameRateConvert(frc, &recent), kSOk);
  EXPECT_EQ(g.converts, before);
  ASSERT_EQ(t.api().FrameRateConvert(frc, &r), kSOk);  // frame 3 left the cache
  EXPECT_EQ(g.converts, before + 1);
  t.api().DestroyObject(frc);

  FrameRateConverterConfig no_cache = Config(&host);
  no_cache.NoCache = 1;
  frc = Make(no_cache);
  ASSERT_EQ(t.api().FrameRateConvert(frc, &r), kSOk);
  ASSERT_EQ(t.api().FrameRateConvert(frc, &r), kSOk);
  EXPECT_EQ(Of(frc)->cached(), 0u);
  EXPECT_EQ(g.converts, before + 3);
  t.api().DestroyObject(frc);
}

TEST_F(ConverterFixture, FrameSetsTheHostHoldsAreParkedAndTakenBack) {
  FrameRateConverterConfig c = Config(&host);
  CAnyObject* frc = Make(c);
  Destination dst;
  FrameRequest r = dst.Request(0);
  FramePair pair{};
  ASSERT_EQ(t.api().FrameRateConvertKeep(frc, &r, &pair), kSOk);
  ASSERT_NE(pair.A, nullptr);
  EXPECT_EQ(pair.A->UseCount, 2u);
  EXPECT_EQ(pair.B->UseCount, 2u);
  const FrameSet* held_a = pair.A;
  // Sliding on: inputs 0 and 1 are still held by the host, so they are parked, not reused.
  for (std::uint32_t k = 1; k < 4; ++k) {
    FrameRequest q = dst.Request(k);
    ASSERT_EQ(t.api().FrameRateConvert(frc, &q), kSOk);
  }
  EXPECT_EQ(Of(frc)->parked(), 2u);
  EXPECT_EQ(held_a->UseCount, 1u);
  // A frame that needs inputs 0 and 1 again and misses the cache takes both back.
  const std::map<std::uint32_t, int> before = host.fetched;
  FrameRequest back = dst.Request(0);
  back.CacheTag = 1;  // a different tag misses the cache
  ASSERT_EQ(t.api().FrameRateConvert(frc, &back), kSOk);
  EXPECT_EQ(Of(frc)->frame_a(), held_a);
  EXPECT_EQ(held_a->ReuseCount, 1u);
  EXPECT_EQ(host.fetched, before);  // nothing fetched again
  t.api().DestroyObject(frc);       // the host's frame sets end with the converter
}

TEST_F(ConverterFixture, AFrameThatCannotBeHadLeavesTheCallersImage) {
  host.failing = {101};
  CAnyObject* frc = Make(Config(&host));
  Destination dst;
  FrameRequest r = dst.Request(0);
  const std::vector<std::uint8_t> before = dst.buffer.Bytes();
  EXPECT_EQ(t.api().FrameRateConvert(frc, &r), kSOk);  // the slot answers 0 regardless
  EXPECT_EQ(Of(frc)->Convert(r), kEUnexpected);
  EXPECT_EQ(dst.buffer.Bytes(), before);
  EXPECT_EQ(Of(frc)->cached(), 0u);
  EXPECT_EQ(host.fetched[101], 2);  // asked again by the second call
  host.failing.clear();
  EXPECT_EQ(Of(frc)->Convert(r), kSOk);
  EXPECT_NE(dst.buffer.Bytes(), before);
  g.answer = kEFail;
  FrameRequest other = dst.Request(1);
  EXPECT_EQ(Of(frc)->Convert(other), kEUnexpected);
  t.api().DestroyObject(frc);
}

TEST_F(ConverterFixture, FieldsInAndOut) {
  // One field of an interlaced, bottom-up host frame: the host's bytes pick the field.
  FrameRateConverterConfig c = Config(&host);
  c.Region.Field = 1;
  c.Image.Orientation = 1;
  c.GetFrame = [](GetFrameRecord* record) -> std::int32_t {
    auto* host = static_cast<Host*>(record->Context1);
    record->FieldSelect = 1;
    record->FieldFlag1 = 1;  // bottom-up with S set: F1 selects the lower field
    record->Image.Buffer = host->Frame(record->InputFrame).data();
    return 0;
  };
  CAnyObject* frc = Make(c);
  ASSERT_NE(frc, nullptr);
  Destination dst;
  FrameRequest r = dst.Request(0);
  r.Out.Height = kH;
  r.OutRegion = {1, 0, 0, kW, kH};  // an interlaced destination
  ASSERT_EQ(Of(frc)->Convert(r), kSOk);
  const FrameSet* a = Of(frc)->frame_a();
  EXPECT_EQ(a->Store.ulHeight, kH / 2);
  // Store line 0 is host line 1: its luma bytes are 40 + 3n + 1.
  EXPECT_EQ(a->Store.Buffer.pBuffer[0], static_cast<std::uint8_t>(40 + 3 * 100 + 1));
  // Frame 0 is even and the field order clear: the first field, lines 0, 2, 4 ...
  const auto painted = [&](std::uint32_t line) {
    for (std::uint32_t x = 0; x < kW * 4; ++x) {
      if (dst.buffer[line * kW * 4 + x] != 0) return true;
    }
    return false;
  };
  EXPECT_TRUE(painted(0));
  EXPECT_FALSE(painted(1));
  dst.buffer.Fill(0);
  r.FieldOrder = 1;
  r.CacheTag = 0;
  ASSERT_EQ(Of(frc)->Convert(r), kSOk);  // from the cache, now to the other field
  EXPECT_FALSE(painted(0));
  EXPECT_TRUE(painted(1));
  EXPECT_TRUE(dst.buffer.GuardsIntact());
  t.api().DestroyObject(frc);
}

// ---- with the real engine ----

std::vector<std::uint8_t> AsBgr32(CInterfaceEx& api, std::vector<std::uint8_t>& uyvy) {
  // UYVY16I -> Y8PUV8I -> BGR32I, the road the converter's frames take.
  Guarded planar(std::size_t{kW} * kH * 2), rgb(std::size_t{kW} * 4 * kH);
  MalvicConvertParams p{};
  p.In = Image(uyvy.data(), kW, kH, kW * 2, 4);
  p.Out = Image(planar.data(), kW, kH, kW, 10);
  p.InRegion = Whole(p.In);
  p.OutRegion = Whole(p.Out);
  p.OpWidth = kW;
  p.OpHeight = kH;
  p.ConstantAlpha = 255;
  EXPECT_EQ(api.ConvertPixelFormat(&p), kSOk);
  p.In = p.Out;
  p.InRegion = p.OutRegion;
  p.Out = Image(rgb.data(), kW, kH, kW * 4, 0);
  p.OutRegion = Whole(p.Out);
  EXPECT_EQ(api.ConvertPixelFormat(&p), kSOk);
  return rgb.Bytes();
}

TEST(ConverterEndToEndTest, AStillSceneConvertsToItselfAndPhaseZeroIsFrameA) {
  for (std::uint32_t mode : {2u, 0u}) {
    SCOPED_TRACE(mode);
    TestLibrary t;
    Host still;
    still.still = true;
    CAnyObject* frc = t.api().CreateFrameRateConverter(
        &static_cast<const FrameRateConverterConfig&>(Config(&still, mode)));
    ASSERT_NE(frc, nullptr);
    Destination dst;
    const std::vector<std::uint8_t> expected = AsBgr32(t.api(), still.Frame(0));
    for (std::uint32_t k : {0u, 1u, 7u}) {
      FrameRequest r = dst.Request(k);
      ASSERT_EQ(static_cast<FrameRateConverter*>(static_cast<MalvicObject*>(frc))->Convert(r),
                kSOk);
      const std::vector<std::uint8_t> got = dst.buffer.Bytes();
      const auto diff = std::mismatch(got.begin(), got.end(), expected.begin());
      EXPECT_EQ(diff.first, got.end())
          << k << " first difference at byte " << (diff.first - got.begin()) << ": "
          << (diff.first != got.end() ? int{*diff.first} : -1) << " vs "
          << (diff.first != got.end() ? int{*diff.second} : -1);
    }
    t.api().DestroyObject(frc);

    Host moving;
    frc = t.api().CreateFrameRateConverter(
        &static_cast<const FrameRateConverterConfig&>(Config(&moving, mode)));
    FrameRequest r = dst.Request(6);  // input 5 at phase 0
    ASSERT_EQ(static_cast<FrameRateConverter*>(static_cast<MalvicObject*>(frc))->Convert(r), kSOk);
    EXPECT_EQ(dst.buffer.Bytes(), AsBgr32(t.api(), moving.Frame(105)));
    t.api().DestroyObject(frc);
  }
}

// Settings of levels past `Levels` are checked by no one: the real engine takes the converter
// as the configuration check does, and it converts.
TEST(ConverterEndToEndTest, UnusedLevelsDoNotStopTheEngine) {
  TestLibrary t;
  Host still;
  still.still = true;
  FrameRateConverterConfig config = Config(&still);
  config.Levels = 2;
  config.BlockWidth[3] = 40;
  config.BlockHeight[4] = 7;
  config.SearchRangeX[2] = kW;
  config.CostThreshold[4] = 300;
  CAnyObject* frc = t.api().CreateFrameRateConverter(&config);
  ASSERT_NE(frc, nullptr);
  Destination dst;
  FrameRequest r = dst.Request(1);
  ASSERT_EQ(static_cast<FrameRateConverter*>(static_cast<MalvicObject*>(frc))->Convert(r), kSOk);
  EXPECT_EQ(dst.buffer.Bytes(), AsBgr32(t.api(), still.Frame(0)));
  t.api().DestroyObject(frc);
}

}  // namespace
}  // namespace malvic
