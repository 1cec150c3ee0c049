/*
 * Tests the scaler and dissolve pools through the library's API: how many threads and bands a job
 * gets, when its worker count is looked up anew, and whether banded output equals a single call's.
 * The band-count tests replace the scaler export with a recorder that runs on the pool's threads
 * and appends to one global list, which TakeBands empties between jobs. The pixel tests leave the
 * real calls in place and compare bytes. The calibrated fixture also writes a results file and
 * loads it before any pool is made.
 */
#include "Modules/Malvic/worker_pool.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <mutex>
#include <set>
#include <thread>

#include "Modules/Malvic/malvic_test_support.h"
#include "Modules/Malvic/mixing.h"
#include "Modules/Malvic/scale_dispatch.h"
#include "Modules/Rirade/temp_folder.h"

namespace malvic {
namespace {

using MalvicDefinitions::MalvicFilterSettings;
using testing::Guarded;
using testing::Image;
using testing::TestLibrary;
using testing::Whole;

// What one recorded scaler call saw: the total number of bands, its own number counted from 1, and
// the thread it ran on.
struct Band {
  std::uint32_t count, index;
  std::thread::id thread;
};
// The recorder runs on several pool threads at once, so g_bands is touched only under this lock.
std::mutex g_lock;
std::vector<Band> g_bands;

// The lambda captures nothing, as it must to convert to the plain function pointer in the record;
// that is why the bands go to a global and not to the fixture.
void UseRecordingScaler(Services& services) {
  services.scalvor.scaler = [](const scalvor::DspScalerParams* p) {
    std::lock_guard guard(g_lock);
    g_bands.push_back({p->Buffer.ulBandCount, p->Buffer.ulBandNumber, std::this_thread::get_id()});
    return kSOk;
  };
}

// Empties the list as it hands it over, so the next count covers only later jobs. The bands come
// in the order the threads arrived, not by index, so callers compare sets or sizes.
std::vector<Band> TakeBands() {
  std::lock_guard guard(g_lock);
  std::vector<Band> bands;
  bands.swap(g_bands);
  return bands;
}

// A scale job of the given sizes (contents never read by the recording scaler).
struct ScaleJob {
  ScaleJob(std::uint32_t in_w, std::uint32_t in_h, std::uint32_t out_w, std::uint32_t out_h,
           std::uint32_t format = 4) {
    // Points into this same object: a copied ScaleJob would still refer to the settings of the one
    // it was copied from.
    job.Params.FilterSettings = &settings;
    // The test owns no memory at these addresses, so such a job may run only while the recording
    // scaler is installed.
    job.Params.In = Image(reinterpret_cast<std::uint8_t*>(0x1000), in_w, in_h, in_w * 4, format);
    job.Params.Out =
        Image(reinterpret_cast<std::uint8_t*>(0x2000), out_w, out_h, out_w * 4, format);
    job.Params.InRegion = Whole(job.Params.In);
    job.Params.OutRegion = Whole(job.Params.Out);
  }
  MalvicFilterSettings settings{0, 1, 0, 0, 0};
  DataScale job{};
};

struct PoolFixture : ::testing::Test {
  void SetUp() override {
    // The global list outlives each fixture and may still hold bands of an earlier test.
    TakeBands();
    UseRecordingScaler(t.services());
    // A pool asks for this count in its constructor when its configured maximum is 0, so it has to
    // be set before Pool is called.
    t.services().processor_count = [] { return 8u; };
  }
  // With `max` 0 the pool takes one worker per processor; `all` 1 makes each job use every worker.
  // The caller must destroy the pool.
  CAnyObject* Pool(std::uint32_t max, std::uint32_t all) {
    const WorkerPoolConfig config{max, all};
    return t.api().CreateScalerWorkers(&config);
  }
  std::vector<std::string> Lines() { return t.rirade.CategoryLines(36); }
  TestLibrary t;
};

TEST_F(PoolFixture, ThreadsAndBandsByTheConfiguration) {
  // All processors: 7 threads beside the caller; with every worker, a job takes 8 bands.
  CAnyObject* pool = Pool(0, 1);
  ASSERT_NE(pool, nullptr);
  EXPECT_EQ(static_cast<CWorkerScaler*>(static_cast<MalvicObject*>(pool))->thread_count(), 7u);
  ScaleJob s(1920, 1080, 1280, 720);
  // With calibration off PrepareJob picks one worker; the use-all setting then makes Run raise
  // that to the pool's 8.
  ASSERT_EQ(t.api().ScaleOnWorkers(pool, &s.job), kSOk);
  // Run returns only after every thread it started has reported its band done, so the list is
  // complete without more waiting.
  std::vector<Band> bands = TakeBands();
  ASSERT_EQ(bands.size(), 8u);
  std::set<std::uint32_t> indices;
  std::set<std::thread::id> threads;
  for (const Band& b : bands) {
    EXPECT_EQ(b.count, 8u);
    indices.insert(b.index);
    threads.insert(b.thread);
  }
  EXPECT_EQ(indices, (std::set<std::uint32_t>{1, 2, 3, 4, 5, 6, 7, 8}));
  // A pool thread runs one band per job, so eight bands must come from eight different threads.
  EXPECT_EQ(threads.size(), 8u);
  EXPECT_EQ(threads.count(std::this_thread::get_id()), 1u);  // the caller works a band
  // Without "CalibrationOn" no lines are written.
  EXPECT_TRUE(Lines().empty());
  t.api().DestroyObject(pool);

  // One worker: no thread, and each job is band 1 of 1 on the caller.
  pool = Pool(1, 0);
  EXPECT_EQ(static_cast<CWorkerScaler*>(static_cast<MalvicObject*>(pool))->thread_count(), 0u);
  ASSERT_EQ(t.api().ScaleOnWorkers(pool, &s.job), kSOk);
  bands = TakeBands();
  ASSERT_EQ(bands.size(), 1u);
  EXPECT_EQ(bands[0].count, 1u);
  EXPECT_EQ(bands[0].index, 1u);
  EXPECT_EQ(bands[0].thread, std::this_thread::get_id());
  t.api().DestroyObject(pool);

  // Calibration off and not every worker: one band on the caller.
  pool = Pool(4, 0);
  ASSERT_EQ(t.api().ScaleOnWorkers(pool, &s.job), kSOk);
  bands = TakeBands();
  ASSERT_EQ(bands.size(), 1u);
  EXPECT_EQ(bands[0].count, 1u);
  t.api().DestroyObject(pool);
}

// A pool's key starts at zero and is replaced after each lookup. So 3.5 is looked up, the second
// 3.5 matches, and 4.0 is looked up again although the picture sizes did not change.
TEST_F(PoolFixture, ThePrepareLinesAndTheJobKey) {
  t.rirade.SetBool(kOptionCalibrationOn, true);
  CAnyObject* pool = Pool(4, 0);
  ScaleJob s(1920, 1080, 1280, 720);
  s.job.AtomicTime = 3.5;
  ASSERT_EQ(t.api().ScaleOnWorkers(pool, &s.job), kSOk);
  ASSERT_EQ(t.api().ScaleOnWorkers(pool, &s.job), kSOk);
  s.job.AtomicTime = 4.0;
  ASSERT_EQ(t.api().ScaleOnWorkers(pool, &s.job), kSOk);
  s.job.AtomicTime = std::nan("");
  ASSERT_EQ(t.api().ScaleOnWorkers(pool, &s.job), kSOk);
  ASSERT_EQ(t.api().ScaleOnWorkers(pool, &s.job), kSOk);  // a NaN never matches the key
  const std::vector<std::string> expected = {
      "Scaler: Need to calibrate. New Current workers: 1. Atomic time: 3.500000.\n",
      "Scaler: No need to recalibrate. Current workers: 1. Atomic time: 3.500000.\n",
      "Scaler: Need to calibrate. New Current workers: 1. Atomic time: 4.000000.\n",
      "Scaler: Need to calibrate. New Current workers: 1. Atomic time: nan.\n",
      "Scaler: Need to calibrate. New Current workers: 1. Atomic time: nan.\n",
  };
  EXPECT_EQ(Lines(), expected);
  t.api().DestroyObject(pool);

  // Both pools log to the same category, so the five scaler lines are dropped before the dissolve
  // lines are compared.
  t.rirade.ClearLines();
  const WorkerPoolConfig config{2, 0};
  CAnyObject* dissolver = t.api().CreateDissolveWorkers(&config);
  DataDissolve d{};
  // A time of 2.0 is enough to differ from the 0 in a fresh key, so the first job is looked up and
  // the identical second one is not.
  d.AtomicTime = 2.0;
  ASSERT_EQ(t.api().DissolveOnWorkers(dissolver, &d), kSOk);
  ASSERT_EQ(t.api().DissolveOnWorkers(dissolver, &d), kSOk);
  EXPECT_EQ(Lines(),
            (std::vector<std::string>{
                "Dissolve: Need to calibrate. New Current workers: 1. Atomic time: 2.000000.\n",
                "Dissolve: No need to recalibrate. Current workers: 1. Atomic time: 2.000000.\n"}));
  t.api().DestroyObject(dissolver);
}

// The mix's lines are shared out, the last band taking the remainder; every region moves to the
// band's first line, a field region two frame lines a line.
TEST(DissolveBandTest, BandsShareTheMixLines) {
  // `heights` and `tops` have one entry per band: its MixHeight, and how many frame lines
  // OutRegion moves down.
  struct Case {
    std::uint32_t n, mix, out_height;
    std::uint8_t field;
    std::vector<std::uint32_t> heights, tops;
  };
  // In the first case 10 / 3 gives 3 lines a band, starting at 0, 3 and 6, and the last band takes
  // 10 - 6 = 4. In the second 5 / 8 gives 0, so seven bands are empty and the eighth does all the
  // work. In the field case 11 / 2 gives 5 lines, one a band; the heights are 2, 2 and 11 - 2 * 2
  // = 7, whose odd frame line adds no field line.
  const Case cases[] = {
      {3, 10, 10, 0, {3, 3, 4}, {0, 3, 6}},
      {8, 5, 5, 0, {0, 0, 0, 0, 0, 0, 0, 5}, {0, 0, 0, 0, 0, 0, 0, 0}},
      {2, 9, 20, 0, {4, 5}, {0, 4}},         // a region taller than the mix follows the mix
      {3, 11, 11, 1, {2, 2, 7}, {0, 2, 4}},  // 5 field lines: 1, 1 and 3 of them
  };
  for (const Case& c : cases) {
    DataDissolve job{};
    job.Params.MixHeight = c.mix;
    // The region starts at Y 2, so the check also fails if a band overwrites the region's own top
    // instead of adding to it.
    job.Params.OutRegion = {c.field, 0, 2, 8, c.out_height};
    job.Params.ARegion = {0, 0, 0, 8, c.mix};
    for (std::uint32_t k = 1; k <= c.n; ++k) {
      const DataDissolve band = CWorkerDissolve::CutBand(job, k, c.n);
      EXPECT_EQ(band.Params.MixHeight, c.heights[k - 1]) << k;
      EXPECT_EQ(band.Params.OutRegion.Y, 2 + c.tops[k - 1]) << k;
      // ARegion is a frame region in every case and moves one line where a field output moves two:
      // for band 3 of the field case, 2 against 4.
      EXPECT_EQ(band.Params.ARegion.Y, c.tops[k - 1] / (c.field != 0 ? 2 : 1)) << k;
    }
  }
}

// A dissolve on a pool gives the single call's bytes for every worker count, also where the
// regions are fields or do not match the mix's height.
TEST(PoolBandsTest, ADissolveOnWorkersEqualsOneCall) {
  TestLibrary t;
  // 37 is prime, so for whole frames every count from 2 to 8 workers leaves a remainder for the
  // last band.
  const std::uint32_t w = 64, h = 37, stride = w * 2;
  struct Case {
    const char* name;
    MalvicRegion a, b, out;
    std::uint32_t mix_height;
  };
  // A field region is twice as tall as a frame region that supplies the same lines, hence 17
  // beside 34. The mix height of 35 gives 17 field lines: with 4 workers the first three bands get
  // a height of 8 (4 lines each) and the last 35 - 24 = 11, which halves to 5 lines.
  const Case cases[] = {
      {"whole frames", {0, 0, 0, w, h}, {0, 0, 0, w, h}, {0, 0, 0, w, h}, h},
      {"fields into the second field", {1, 0, 0, w, 36}, {1, 0, 1, w, 36}, {1, 0, 1, w, 36}, 35},
      {"a frame region into a field", {0, 0, 3, w, 17}, {0, 0, 2, w, 17}, {1, 0, 0, w, 34}, 34},
      {"a field into a frame region", {1, 0, 1, w, 30}, {1, 0, 0, w, 30}, {0, 0, 4, w, 15}, 15},
      {"an output region taller than the mix",
       {0, 0, 0, w, 20},
       {0, 0, 5, w, 20},
       {0, 0, 2, w, 35},
       20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Guarded a(h * stride), b(h * stride), whole(h * stride);
    a.Pattern(1);
    b.Pattern(2);
    whole.Fill(0);
    DataDissolve job{};
    MalvicDissolveParams& p = job.Params;
    p.A = Image(a.data(), w, h, stride, 4);
    p.B = Image(b.data(), w, h, stride, 4);
    p.Out = Image(whole.data(), w, h, stride, 4);
    p.ARegion = c.a;
    p.BRegion = c.b;
    p.OutRegion = c.out;
    p.MixWidth = w;
    p.MixHeight = c.mix_height;
    p.Level = 0.35;
    // The reference picture comes from one direct call, with no pool involved.
    ASSERT_EQ(t.api().Dissolve(&p), kSOk);
    for (std::uint32_t workers = 1; workers <= 8; ++workers) {
      Guarded banded(h * stride);
      // Starts from the same zeros as `whole`, so a write outside the output region by the bands
      // alone shows up as a difference too.
      banded.Fill(0);
      // `p` refers into `job`, so this also redirects the job given to the pool.
      p.Out.Buffer = banded.data();
      // The 1 is needed: with calibration off, every pool would otherwise run a single band and
      // the comparison would prove nothing about the cuts.
      const WorkerPoolConfig config{workers, 1};
      CAnyObject* pool = t.api().CreateDissolveWorkers(&config);
      ASSERT_EQ(t.api().DissolveOnWorkers(pool, &job), kSOk);
      t.api().DestroyObject(pool);
      EXPECT_EQ(banded.Bytes(), whole.Bytes()) << workers << " workers";
    }
  }
}

// The scaler's bands: every band of a picture writes its own lines, none twice, all of them
// together; through the pool the picture equals one whole call.
TEST(PoolBandsTest, ScaleBandsNeverWriteALineTwice) {
  TestLibrary t;
  struct Case {
    const char* name;
    std::uint32_t scaler_mode, in_w, in_h, out_w, out_h;
  };
  // 30 output lines do not divide evenly by the 4 bands, so the uneven share is tested too.
  const Case cases[] = {{"same size", 0, 64, 30, 64, 30}, {"exact 2:1", 1, 128, 60, 64, 30}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Guarded src(std::size_t{c.in_w} * 4 * c.in_h);
    // Source bytes stop at 199, which keeps 0xEE (238) out of the source and lets it mark output
    // bytes that no band wrote.
    for (std::size_t i = 0; i < src.size(); ++i) src[i] = static_cast<std::uint8_t>(i % 200);
    MalvicFilterSettings settings{c.scaler_mode, 0, 0, 0, 0};
    const std::size_t out_bytes = std::size_t{c.out_w} * 4 * c.out_h;
    // Counts the bands that wrote each output line; at the end a 0 is a gap and a 2 an overlap.
    std::vector<int> writer(c.out_h, 0);
    constexpr std::uint32_t kBands = 4;
    for (std::uint32_t k = 1; k <= kBands; ++k) {
      // Each band gets a freshly filled buffer. In a shared one, a line written by band 1 would be
      // counted again for bands 2 to 4.
      Guarded dst(out_bytes);
      dst.Fill(0xEE);
      MalvicScaleParams p{};
      p.FilterSettings = &settings;
      p.In = Image(src.data(), c.in_w, c.in_h, c.in_w * 4, 0);
      p.Out = Image(dst.data(), c.out_w, c.out_h, c.out_w * 4, 0);
      p.InRegion = Whole(p.In);
      p.OutRegion = Whole(p.Out);
      // Sets the band by hand, as ProcessBand does for a pool, so the bands run one after another
      // on this thread.
      p.BandCount = kBands;
      p.BandIndex = k;
      ASSERT_EQ(t.api().Scale(&p), kSOk);
      for (std::uint32_t y = 0; y < c.out_h; ++y) {
        bool written = false;
        for (std::uint32_t x = 0; x < c.out_w * 4; ++x) written |= dst[y * c.out_w * 4 + x] != 0xEE;
        if (written) writer[y] += 1;
      }
    }
    for (std::uint32_t y = 0; y < c.out_h; ++y) EXPECT_EQ(writer[y], 1) << "line " << y;

    Guarded banded(out_bytes), whole(out_bytes);
    DataScale job{};
    job.Params.FilterSettings = &settings;
    job.Params.In = Image(src.data(), c.in_w, c.in_h, c.in_w * 4, 0);
    job.Params.Out = Image(banded.data(), c.out_w, c.out_h, c.out_w * 4, 0);
    job.Params.InRegion = Whole(job.Params.In);
    job.Params.OutRegion = Whole(job.Params.Out);
    const WorkerPoolConfig config{kBands, 1};
    CAnyObject* pool = t.api().CreateScalerWorkers(&config);
    ASSERT_EQ(t.api().ScaleOnWorkers(pool, &job), kSOk);
    // The pool puts band numbers into its own copy of the parameters, so `job` still describes the
    // whole picture and can serve for the single call.
    job.Params.Out.Buffer = whole.data();
    ASSERT_EQ(t.api().Scale(&job.Params), kSOk);
    EXPECT_EQ(banded.Bytes(), whole.Bytes());
    t.api().DestroyObject(pool);
  }
}

TEST_F(PoolFixture, APoolMissingAThreadIsNotHandedOut) {
  // Six workers need threads 0 to 4. Refusing index 2 fails the pool while threads 0 and 1 already
  // run, so its destructor has to stop those two and skip the slots that have no thread.
  t.services().may_start_thread = [](unsigned index) { return index != 2; };
  EXPECT_EQ(Pool(6, 0), nullptr);
  const WorkerPoolConfig config{6, 0};
  EXPECT_EQ(t.api().CreateDissolveWorkers(&config), nullptr);
  // Pools that failed must not stay behind in the registry of live objects.
  EXPECT_EQ(t.library.registry().size(), 0u);
  t.services().may_start_thread = nullptr;
  CAnyObject* pool = Pool(6, 0);
  EXPECT_NE(pool, nullptr);
  t.api().DestroyObject(pool);
}

TEST_F(PoolFixture, IdlePoolsComeDownAtOnce) {
  // Many pools made and destroyed, some after work: each teardown joins every thread.
  ScaleJob s(64, 64, 32, 32);
  for (int i = 0; i < 20; ++i) {
    CAnyObject* pool = Pool(4, 1);
    ASSERT_NE(pool, nullptr);
    // Odd rounds destroy a pool that never had a job. Its threads still wake, because StopWorkers
    // raises the stop flag and then changes each start number from 0 to 1.
    if (i % 2 == 0) {
      ASSERT_EQ(t.api().ScaleOnWorkers(pool, &s.job), kSOk);
    }
    t.api().DestroyObject(pool);
  }
  // Ten pools ran one job of four bands each. A thread that took the stop for a job would push the
  // count above 40.
  EXPECT_EQ(TakeBands().size(), 40u);
}

// ---- with calibration results ----

struct CalibratedFixture : PoolFixture {
  void SetUp() override {
    PoolFixture::SetUp();
    t.rirade.SetBool(kOptionCalibrationOn, true);
    std::filesystem::create_directories(folder.path() / "CalibrateMalvic");
    // The entry's sizes are those of the 1920x1080 to 1280x720 job used below. Its values fall
    // from 20 for one worker to 5 for four; the test expects a target of 6 to pick three workers
    // and one of 50 to pick a single worker.
    std::ofstream file(folder.path() / "CalibrateMalvic" / "CalibrateMalvicResults.ini");
    file << "[DLL versions]\r\nImplementation revision=5\r\n"
         << "[System Information]\r\nComputer name=HOST\r\n"
         << "[Calibration setup]\r\nTotal worker threads=4\r\n"
         << "[Results]\r\n"
         << "GeneralFos1_Comment=1920_1080_1280_720_uyvy_\r\n"
         << "GeneralFos1_Worker1=20\r\nGeneralFos1_Worker2=11\r\nGeneralFos1_Worker3=7\r\n"
         << "GeneralFos1_Worker4=5\r\n"
         << "[End]\r\nStatus=Done\r\n";
    // Closed here and not at the end of the scope, so the whole text is on disk before the library
    // loads it.
    file.close();
    t.library.calibration().SetHostFolder(folder.path());
    // The same name as in the file's system section; it is set, like the folder, before
    // Initialize.
    t.library.calibration().SetComputerName("HOST");
    ASSERT_TRUE(t.api().Initialize());
    ASSERT_TRUE(t.library.calibration().loaded());
  }
  rirade::TempFolder folder;
};

TEST_F(CalibratedFixture, TheCalibrationPicksTheBandsAndTheCapHoldsThem) {
  ScaleJob s(1920, 1080, 1280, 720);
  s.job.AtomicTime = 6.0;  // within 8: three workers
  CAnyObject* pool = Pool(8, 0);
  ASSERT_EQ(t.api().ScaleOnWorkers(pool, &s.job), kSOk);
  EXPECT_EQ(TakeBands().size(), 3u);
  t.api().DestroyObject(pool);
  // A pool of two caps the three.
  pool = Pool(2, 0);
  // A new pool has a fresh key, so the same job is looked up again and gives 3, which Run then
  // cuts to the pool's maximum of 2.
  ASSERT_EQ(t.api().ScaleOnWorkers(pool, &s.job), kSOk);
  EXPECT_EQ(TakeBands().size(), 2u);
  t.api().DestroyObject(pool);
  // Every worker, whatever the calibration says; the line still shows the calibrated count.
  t.rirade.ClearLines();
  pool = Pool(4, 1);
  // One worker already meets a target of 50. PrepareJob logs that 1 before Run raises the count to
  // 4.
  s.job.AtomicTime = 50;
  ASSERT_EQ(t.api().ScaleOnWorkers(pool, &s.job), kSOk);
  EXPECT_EQ(TakeBands().size(), 4u);
  const std::vector<std::string> lines = Lines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], "Scale: Interprete at [0][3][2]\n");
  EXPECT_EQ(lines[1],
            "Scaler: Need to calibrate. New Current workers: 1. Atomic time: 50.000000.\n");
  // Exact-ratio jobs have no table: one band.
  s.settings.ScalerMode = 1;
  // A target of 1 is tighter than any time in the file, so the single band cannot come from an
  // easy target.
  s.job.AtomicTime = 1;
  // Needs a pool without the use-all setting, as `pool` would run four bands whatever the lookup
  // gave.
  CAnyObject* capped = Pool(4, 0);
  ASSERT_EQ(t.api().ScaleOnWorkers(capped, &s.job), kSOk);
  EXPECT_EQ(TakeBands().size(), 1u);
  t.api().DestroyObject(capped);
  t.api().DestroyObject(pool);
}

}  // namespace
}  // namespace malvic
