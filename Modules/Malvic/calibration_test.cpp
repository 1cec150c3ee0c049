/*
 * Exercises calibration from end to end: judging whether a results file is current, parsing it
 * into tables of times per worker count, picking a count for a job, and starting the external
 * program that writes the file. ResultsFolder supplies a temporary host folder, and
 * CalibrationFixture points the library's CalibrationData at it with short waits. LookupFixture
 * goes further and loads a known results text, so that lookups can be compared with a small model
 * written out in the test. Options, paths and results have to be in place before Initialize,
 * because only its first call has an effect. Log lines, read by category, show which table cells a
 * lookup used.
 */
#include "Modules/Malvic/calibration.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <fstream>

#include "Modules/Malvic/malvic_test_support.h"
#include "Modules/Rirade/temp_folder.h"
#include "platform/ini.h"

namespace malvic {
namespace {

using MalvicDefinitions::DspTapRecord;
using MalvicDefinitions::MalvicFilterSettings;
using testing::TestLibrary;

// Carries just the marks of a current file: revision 5, the computer name that the tests set, and
// the closing status. It gives no worker total and no times, so loaded() can be true with nothing
// measured.
constexpr char kValidHead[] =
    "[DLL versions]\r\nImplementation revision=5\r\n"
    "[System Information]\r\nComputer name=HOST\r\n"
    "[End]\r\nStatus=Done\r\n";

// Stands in for the library's host folder. When a host path is passed in, Host() returns that path
// and the caller must keep its folder alive; the member folder is still created but goes unused.
struct ResultsFolder {
  explicit ResultsFolder(const std::filesystem::path& host = {}) : host_(host) {}
  std::filesystem::path Host() const { return host_.empty() ? folder.path() : host_; }
  std::filesystem::path File() const {
    return Host() / "CalibrateMalvic" / "CalibrateMalvicResults.ini";
  }
  // Creates the subfolder when needed and replaces any earlier text, so a test can write several
  // versions in turn. Binary mode keeps the CR LF pairs exactly as given.
  void Write(const std::string& text) const {
    std::filesystem::create_directories(File().parent_path());
    std::ofstream(File(), std::ios::binary) << text;
  }
  rirade::TempFolder folder;
  std::filesystem::path host_;
};

struct CalibrationFixture : ::testing::Test {
  void SetUp() override {
    t.rirade.SetBool(kOptionCalibrationOn, true);
    data().SetHostFolder(results.Host());
    data().SetComputerName("HOST");
    // The waits are cut to 300 ms with a 5 ms poll, so a test whose program stalls ends quickly. A
    // test that needs a program to finish sets longer ones.
    CalibrationLaunch quick;
    quick.timeout = std::chrono::milliseconds(300);
    quick.poll_interval = std::chrono::milliseconds(5);
    data().SetLaunch(quick);
  }
  CalibrationData& data() { return t.library.calibration(); }
  TestLibrary t;
  ResultsFolder results;
};

TEST_F(CalibrationFixture, WhenTheResultsAreStale) {
  // Needs the host folder from SetUp. Initialize is not called here, so staleness is checked
  // without any launch or loading.
  data().SetPaths();
  EXPECT_TRUE(data().IsCalibrationNeeded());  // no file
  struct Case {
    const char* name;
    const char* text;
    bool needed;
  };
  // The first three stale texts each change one value: the computer name, the case of the status,
  // or the revision. The last one breaks off after the revision, so a file cut short while being
  // written counts as stale.
  const Case cases[] = {
      {"valid", kValidHead, false},
      {"another computer",
       "[DLL versions]\r\nImplementation revision=5\r\n[System Information]\r\nComputer "
       "name=OTHER\r\n[End]\r\nStatus=Done\r\n",
       true},
      {"status in lower case",
       "[DLL versions]\r\nImplementation revision=5\r\n[System Information]\r\nComputer "
       "name=HOST\r\n[End]\r\nStatus=done\r\n",
       true},
      {"older revision",
       "[DLL versions]\r\nImplementation revision=4\r\n[System Information]\r\nComputer "
       "name=HOST\r\n[End]\r\nStatus=Done\r\n",
       true},
      {"no end", "[DLL versions]\r\nImplementation revision=5\r\n", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Overwriting the same file between calls also shows that the answer comes from the file as it
    // stands, not from an earlier read.
    results.Write(c.text);
    EXPECT_EQ(data().IsCalibrationNeeded(), c.needed);
  }
}

TEST(CalibrationPathTest, AHostFolderPastTwoHundredSixtyCharactersStillWorks) {
  rirade::TempFolder base;
  // Folder names are appended until the path has at least 300 characters; the results file then
  // lies deeper still, so both creating and reading it go past 260.
  std::filesystem::path deep = base.path();
  while (deep.string().size() < 300) deep /= "a-rather-long-folder-name";
  ResultsFolder results(deep);
  results.Write(kValidHead);
  TestLibrary t;
  t.rirade.SetBool(kOptionCalibrationOn, true);
  t.library.calibration().SetHostFolder(deep);
  t.library.calibration().SetComputerName("HOST");
  t.library.calibration().Initialize();
  EXPECT_TRUE(t.library.calibration().loaded());
}

TEST(CalibrationCommentTest, TheGrammarOfEntryComments) {
  // The sizes give the range of each index: format first, then picture sizes, and for the FIR
  // table the tap column last. ParseComment must return its indices in this same order.
  const CalibrationTable dissolve(kKindDissolve, {2, 4});
  const CalibrationTable fir(kKindGeneralFosFir, {2, 4, 4, 3});
  const CalibrationTable anamorphic(kKindAnamorphic, {2, 6});
  using Indices = std::optional<std::vector<int>>;
  struct Case {
    const CalibrationTable* table;
    const char* comment;
    Indices indices;
  };
  // Sizes index as 720x480 = 0, 720x576 = 1, 1280x720 = 2 and 1920x1080 = 3, and 15 taps is column
  // 2. The second case has a field of exactly 9 characters, the longest accepted. In the third,
  // "rgb32" has no closing "_", so the format stays at 0 instead of becoming 1. Seven taps has no
  // column of its own and is refused here, although a lookup can interpolate for it.
  const Case cases[] = {
      {&dissolve, "720_480_uyvy_", std::vector<int>{0, 0}},
      {&dissolve, "1280_720_rgb32bgra_", std::vector<int>{1, 2}},
      {&dissolve, "720_576_rgb32", std::vector<int>{0, 1}},   // text after the last "_" unread
      {&dissolve, "1024_768_uyvy_", std::nullopt},            // not a measured size
      {&dissolve, "720__480_", std::nullopt},                 // an empty field ends the list
      {&dissolve, "720_480_rgb32isverylong_", std::nullopt},  // a field over 9 characters
      {&fir, "1920_1080_720_480_rgb32_a_b_c_d_15_", std::vector<int>{1, 3, 0, 2}},
      {&fir, "1920_1080_720_480_uyvy_", std::vector<int>{0, 3, 0, 0}},  // taps default to 3
      {&fir, "1920_1080_720_480_uyvy_a_b_c_d_7_", std::nullopt},
      {&anamorphic, "1440_1080_1920_1080_uyvy_", std::vector<int>{0, 3}},
      {&anamorphic, "720_480_1920_1080_uyvy_", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.comment);
    EXPECT_EQ(c.table->ParseComment(c.comment), c.indices);
  }
}

TEST(CalibrationTableTest, LoadingStopsAtTheFirstBadEntry) {
  // Entries 1 and 2 name the same cell, entry 3 has an unknown size, and entry 4 would be valid if
  // loading got that far.
  const std::string text =
      "[Calibration setup]\r\nTotal worker threads=3\r\n[Results]\r\n"
      "Dissolve1_Comment=720_480_uyvy_\r\nDissolve1_Worker1=9\r\nDissolve1_Worker2=5\r\n"
      "Dissolve2_Comment=720_480_uyvy_\r\nDissolve2_Worker1=8\r\nDissolve2_Worker3=2.5\r\n"
      "Dissolve3_Comment=999_1_uyvy_\r\nDissolve3_Worker1=1\r\n"
      "Dissolve4_Comment=720_576_uyvy_\r\nDissolve4_Worker1=1\r\n";
  CalibrationTable table(kKindDissolve, {2, 4});
  table.Load(platform::IniDocument(text));
  EXPECT_EQ(table.total_workers(), 3u);
  // The second entry overwrote the first; a missing time reads 0.
  EXPECT_EQ(table.Row({0, 0})[0], 8);
  // The second entry has no Worker2, and the 5 from the first entry must not show through: an
  // entry replaces the whole row.
  EXPECT_EQ(table.Row({0, 0})[1], 0);
  EXPECT_EQ(table.Row({0, 0})[2], 2.5);
  // Loading ended at the third entry: the fourth never came in.
  EXPECT_EQ(table.Row({0, 1})[0], 0);
  // The comment that ended the loading is kept, which tells where a file went wrong.
  EXPECT_EQ(table.last_comment(), "999_1_uyvy_");
  // A total of 13 workers is refused outright: the total stays 0 and even the well-formed row
  // below it is not taken in.
  CalibrationTable too_many(kKindDissolve, {2, 4});
  too_many.Load(
      platform::IniDocument("[Calibration setup]\r\nTotal worker threads=13\r\n"
                            "[Results]\r\nDissolve1_Comment=720_480_uyvy_\r\n"
                            "Dissolve1_Worker1=9\r\n"));
  EXPECT_EQ(too_many.total_workers(), 0u);
  EXPECT_EQ(too_many.Row({0, 0})[0], 0);
}

TEST(ChooseWorkerCountTest, TheFewestWorkersWithinTheTarget) {
  // A time fits when it is at most the target plus 2.0. For target 2.0 the limit is 4.0, and 3.9
  // at four workers is the first to fit.
  const TimeRow row{9.0, 5.5, 4.1, 3.9};
  EXPECT_EQ(ChooseWorkerCount(row, 4, 2.0), 4u);
  // Zero is handled apart: a limit of 2.0 would fit nothing and lead to the fastest count, 4, yet
  // 2 is expected.
  EXPECT_EQ(ChooseWorkerCount(row, 4, 0.0), 2u);
  // Nothing is within 3.0, so the fastest time wins, and of the two equal times of 8.0 the smaller
  // count is taken.
  EXPECT_EQ(ChooseWorkerCount(TimeRow{9.0, 8.0, 8.0}, 3, 1.0), 2u);
  // An empty table still gives one worker, so a caller never gets a count of 0.
  EXPECT_EQ(ChooseWorkerCount(row, 0, 2.0), 1u);
  // No comparison with NaN holds, so this too ends at the fastest count.
  EXPECT_EQ(ChooseWorkerCount(row, 4, std::nan("")), 4u);
}

TEST(ClassifyScaleJobTest, TablesByModeFilterAndTaps) {
  struct Case {
    bool settings;
    std::uint32_t mode, filter, taps;
    CalibrationKind kind;
  };
  // Missing settings give no table. In mode 0 the filter picks Zos or Fos, and UseTaps picks the
  // FIR variant; filter 2 has a table only together with mode 2.
  const Case cases[] = {
      {false, 0, 0, 0, kKindNone},         {true, 0, 0, 0, kKindGeneralZos},
      {true, 0, 0, 1, kKindGeneralZosFir}, {true, 0, 1, 0, kKindGeneralFos},
      {true, 0, 1, 1, kKindGeneralFosFir}, {true, 2, 2, 1, kKindAnamorphic},
      {true, 1, 0, 0, kKindNone},          {true, 0, 2, 0, kKindNone},
  };
  for (const Case& c : cases) {
    MalvicFilterSettings settings{c.mode, c.filter, 0, 0, 0};
    MalvicScaleParams job{};
    job.FilterSettings = c.settings ? &settings : nullptr;
    job.UseTaps = c.taps;
    EXPECT_EQ(ClassifyScaleJob(job), c.kind);
  }
}

// Lookups against an independent model of the interpolation.
struct LookupFixture : CalibrationFixture {
  void SetUp() override {
    // The base has to run first, since it switches calibration on and sets the folder that the
    // text is written to.
    CalibrationFixture::SetUp();
    std::string text = kValidHead;
    text += "[Calibration setup]\r\nTotal worker threads=4\r\n[Results]\r\n";
    // Dissolve rows: UYVY 720x480 (10, 6, 4, 3) and 1280x720 (40, 20, 8, 7).
    text +=
        "Dissolve1_Comment=720_480_uyvy_\r\nDissolve1_Worker1=10\r\nDissolve1_Worker2=6\r\n"
        "Dissolve1_Worker3=4\r\nDissolve1_Worker4=3\r\n";
    text +=
        "Dissolve2_Comment=1280_720_uyvy_\r\nDissolve2_Worker1=40\r\nDissolve2_Worker2=20\r\n"
        "Dissolve2_Worker3=8\r\nDissolve2_Worker4=7\r\n";
    // Taps 3 and 11 of a 1920x1080 -> 720x480 scale.
    text +=
        "GeneralZosFir1_Comment=1920_1080_720_480_uyvy_x_x_x_x_3_\r\n"
        "GeneralZosFir1_Worker1=10\r\nGeneralZosFir1_Worker2=9\r\n"
        "GeneralZosFir1_Worker3=8\r\nGeneralZosFir1_Worker4=7\r\n";
    text +=
        "GeneralZosFir2_Comment=1920_1080_720_480_uyvy_x_x_x_x_11_\r\n"
        "GeneralZosFir2_Worker1=30\r\nGeneralZosFir2_Worker2=17\r\n"
        "GeneralZosFir2_Worker3=11\r\nGeneralZosFir2_Worker4=8\r\n";
    // Four workers are slower than three here, so the fastest count differs from the largest one,
    // which the fallback test relies on.
    text +=
        "AnarmophicScale1_Comment=1440_1080_1920_1080_rgb32_\r\n"
        "AnarmophicScale1_Worker1=3\r\nAnarmophicScale1_Worker2=2.8\r\n"
        "AnarmophicScale1_Worker3=2.6\r\nAnarmophicScale1_Worker4=2.7\r\n";
    results.Write(text);
    // Loads the file just written. A failed assertion below keeps the test body from running, and
    // clearing the lines leaves only those of the lookups.
    t.api().Initialize();
    ASSERT_TRUE(data().loaded());
    t.rirade.ClearLines();
  }
  DataDissolve Dissolve(std::uint32_t w, std::uint32_t h, double time) {
    DataDissolve job{};
    job.Params.A.Width = w;
    job.Params.A.Height = h;
    job.Params.A.Format = 4;
    job.Params.ARegion = {0, 0, 0, w, h};
    job.AtomicTime = time;
    return job;
  }
  // The model: the row between two rows at a point of a linear axis.
  static double Between(double left, double right, double at_left, double at_right, double x) {
    // Gives left at at_left and right at at_right. For tap count 7 between 3 and 11, the times 10
    // and 30 give 10 + 20 / 8 * 4 = 20.
    return left + (right - left) / (at_right - at_left) * (x - at_left);
  }
  // Restates the choice for nonzero times: the first count within time + 2.0, otherwise the first
  // of the fastest. It leaves out the special case for zero, so lookups compared with it must use
  // other times.
  static std::uint32_t Choose(std::vector<double> row, double time) {
    for (std::size_t w = 0; w < row.size(); ++w) {
      if (row[w] <= time + 2.0) return static_cast<std::uint32_t>(w + 1);
    }
    return static_cast<std::uint32_t>(std::min_element(row.begin(), row.end()) - row.begin() + 1);
  }
};

TEST_F(LookupFixture, DissolveRowsMeasuredAndInterpolated) {
  // The limit is 6 + 2 = 8 and the row is 40, 20, 8, 7, so three workers fit exactly; the bound is
  // inclusive.
  DataDissolve measured = Dissolve(1280, 720, 6.0);
  EXPECT_EQ(data().Lookup({kKindDissolve, &measured, nullptr}), 3u);
  EXPECT_EQ(t.rirade.CategoryLines(36).back(), "Dissolve: Interprete at [0][2]\n");
  // 700 x 500 counts as row 0, measured.
  DataDissolve small = Dissolve(700, 500, 2.0);
  EXPECT_EQ(data().Lookup({kKindDissolve, &small, nullptr}), 3u);
  EXPECT_EQ(t.rirade.CategoryLines(36).back(), "Dissolve: Interprete at [0][0]\n");
  // 1024 wide: between rows 0 and 2 over the region's pixel count.
  for (double time : {4.0, 9.0, 20.0}) {
    DataDissolve wide = Dissolve(1024, 700, time);
    const double p = 1024.0 * 700;
    std::vector<double> row;
    const double left[4] = {10, 6, 4, 3}, right[4] = {40, 20, 8, 7};
    // The axis runs from 720 x 480 = 345600 to 1280 x 720 = 921600 pixels. At 716800 the row is
    // about 29.3, 15.0, 6.6, 5.6, so the limits 6, 11 and 22 give 4, 3 and 2 workers.
    for (int w = 0; w < 4; ++w) row.push_back(Between(left[w], right[w], 345600, 921600, p));
    EXPECT_EQ(data().Lookup({kKindDissolve, &wide, nullptr}), Choose(row, time)) << time;
  }
  EXPECT_EQ(t.rirade.CategoryLines(36).back(),
            "Dissolve: Interpolation neighbors - Left[0][0], Right[0][2]\n");
  // Fewer pixels than the left neighbour's: held at the left row, not extrapolated below it.
  DataDissolve few = Dissolve(1024, 100, 8.0);
  // 102400 pixels lie below the left end, so the left row is used as it is; its first time, 10,
  // meets the limit of 10 and one worker is enough.
  EXPECT_EQ(data().Lookup({kKindDissolve, &few, nullptr}), Choose({10, 6, 4, 3}, 8.0));
  // Other formats have no row: one worker and no line.
  t.rirade.ClearLines();
  DataDissolve other = Dissolve(1280, 720, 6.0);
  other.Params.A.Format = 6;
  EXPECT_EQ(data().Lookup({kKindDissolve, &other, nullptr}), 1u);
  EXPECT_TRUE(t.rirade.CategoryLines(36).empty());
}

TEST_F(LookupFixture, TapCountsBetweenColumnsAndTheAnamorphicTable) {
  MalvicFilterSettings settings{0, 0, 0, 0, 0};
  DspTapRecord taps{7, 50, 0, 7, 50};
  DataScale job{};
  // The lookup is told its kind directly, but it still reads the tap count from this record.
  job.Params.FilterSettings = &settings;
  job.Params.UseTaps = 1;
  job.Params.Taps = &taps;
  job.Params.In = {nullptr, 1920, 1080, 3840, 0, 0, 0, 0, 4};
  job.Params.Out = {nullptr, 720, 480, 1440, 0, 1, 0, 0, 4};
  for (double time : {6.0, 12.0, 16.0}) {
    job.AtomicTime = time;
    // Seven taps lie halfway, so the row is 20, 13, 9.5, 7.5. The limits 8, 14 and 18 then give 4,
    // 2 and 2 workers.
    std::vector<double> row;
    const double left[4] = {10, 9, 8, 7}, right[4] = {30, 17, 11, 8};
    // Tap count 7 between columns 0 (3 taps) and 1 (11 taps): X = 4, D = 8.
    for (int w = 0; w < 4; ++w) row.push_back(Between(left[w], right[w], 3, 11, 7));
    EXPECT_EQ(data().Lookup({kKindGeneralZosFir, nullptr, &job}), Choose(row, time)) << time;
  }
  EXPECT_EQ(t.rirade.CategoryLines(36).back(),
            "ScaleWithFir: Interpolation neighbors - Left[0][3][0][0], Right[0][3][0][1]\n");
  // An RGB32 job whose size pair has its own row, hence the format index 1 and no interpolation.
  DataScale wide{};
  wide.Params.In = {nullptr, 1440, 1080, 5760, 0, 0, 0, 0, 0};
  wide.Params.Out = {nullptr, 1920, 1080, 7680, 0, 0, 0, 0, 0};
  wide.AtomicTime = 0.5;  // nothing within 2.5: the fastest count
  EXPECT_EQ(data().Lookup({kKindAnamorphic, nullptr, &wide}), 3u);
  EXPECT_EQ(t.rirade.CategoryLines(36).back(), "Anamorphic: Interprete at [1][3]\n");
}

TEST_F(CalibrationFixture, NothingLoadsWithCalibrationOff) {
  t.rirade.SetBool(kOptionCalibrationOn, false);
  // A current file is present, so the switched-off option is the only thing left that can keep it
  // from loading.
  results.Write(kValidHead);
  t.api().Initialize();
  t.rirade.SetBool(kOptionCalibrationOn, true);
  t.api().Initialize();  // only the first call acts
  EXPECT_FALSE(data().loaded());
}

// ---- starting the calibration program ----

void WriteProgram(const std::filesystem::path& host, const std::string& body, unsigned mode) {
  // A shell script takes the place of the real program under the name that the library looks for.
  const std::filesystem::path program = host / "CalibrateMalvic.exe";
  // The temporary stream closes at the end of this statement, so the script is complete before its
  // mode is set. Setting the mode by chmod gives exactly the bits asked for, whatever the umask.
  std::ofstream(program) << "#!/bin/sh\n" << body;
  ::chmod(program.c_str(), mode);
}

TEST_F(CalibrationFixture, TheProgramRunsWithItsOptionAndWritesTheResults) {
  // The script exits with 3 unless its first argument is "-s", so results appear only if that
  // option was passed. It finds its own folder from $0 and writes plain LF line ends, which the
  // reader must accept as well.
  WriteProgram(results.Host(),
               "[ \"$1\" = \"-s\" ] || exit 3\n"
               "mkdir -p \"$(dirname \"$0\")/CalibrateMalvic\"\n"
               "printf '[DLL versions]\\nImplementation revision=5\\n[System Information]\\n"
               "Computer name=HOST\\n[End]\\nStatus=Done\\n' > "
               "\"$(dirname \"$0\")/CalibrateMalvic/CalibrateMalvicResults.ini\"\n",
               0755);
  // Starting a shell can take longer than 300 ms on a busy machine, so this test replaces the
  // short waits of the fixture.
  CalibrationLaunch patient;
  patient.timeout = std::chrono::milliseconds(10000);
  patient.poll_interval = std::chrono::milliseconds(5);
  data().SetLaunch(patient);
  t.api().Initialize();
  EXPECT_TRUE(data().loaded());
  EXPECT_TRUE(t.rirade.ErrorLines().empty());
}

TEST_F(CalibrationFixture, AProgramThatStallsIsWaitedForToTheDeadline) {
  // exec makes the sleep take over the started process itself instead of running as its child.
  // Three seconds is well past the 300 ms deadline.
  WriteProgram(results.Host(), "exec sleep 3\n", 0755);
  t.api().Initialize();
  EXPECT_FALSE(data().loaded());
  EXPECT_EQ(t.rirade.CategoryLines(36),
            std::vector<std::string>{"Calibration process timed out.\n"});
}

TEST_F(CalibrationFixture, AMissingProgramIsReportedToTheErrorLog) {
  t.api().Initialize();
  EXPECT_FALSE(data().loaded());
  // Exactly one error is expected, and it gives the full path that was tried.
  const std::vector<std::string> errors = t.rirade.ErrorLines();
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0], "Can't find " + (results.Host() / "CalibrateMalvic.exe").string());
}

TEST(CalibrationLaunchTest, AProgramOthersMayReplaceIsNotStarted) {
  // Either condition alone must stop the launch: the program file writable by others, or the
  // folder that holds it.
  for (bool folder_writable : {false, true}) {
    SCOPED_TRACE(folder_writable ? "its folder" : "the program");
    // Each round needs its own library, because Initialize acts once per instance.
    TestLibrary t;
    ResultsFolder results;
    t.rirade.SetBool(kOptionCalibrationOn, true);
    t.library.calibration().SetHostFolder(results.Host());
    // If it ran, the script would leave a file named "ran" beside itself; the owner keeps write
    // access in both rounds, so a missing file means it was not started.
    WriteProgram(results.Host(), "touch \"$(dirname \"$0\")/ran\"\n",
                 folder_writable ? 0755 : 0757);
    if (folder_writable) ::chmod(results.Host().c_str(), 0757);
    t.api().Initialize();
    EXPECT_FALSE(t.library.calibration().loaded());
    EXPECT_FALSE(std::filesystem::exists(results.Host() / "ran"));
    EXPECT_EQ(t.rirade.CategoryLines(36).size(), 1u);
    EXPECT_EQ(t.rirade.ErrorLines().size(), 1u);
  }
}

}  // namespace
}  // namespace malvic
