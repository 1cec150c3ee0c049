#include "Modules/Malvic/calibration_runner.h"

#include <set>

#include <gtest/gtest.h>

#include "Modules/Malvic/malvic_test_support.h"
#include "Modules/Rirade/temp_folder.h"

namespace malvic {
namespace {

using testing::TestLibrary;

TEST(CalibrationJobsTest, TheSixTablesAreCoveredAndEveryCommentParses) {
  const std::vector<CalibrationJobSpec> specs = CalibrationJobSpecs();
  std::map<CalibrationKind, int> count;
  for (const CalibrationJobSpec& spec : specs) ++count[spec.kind];
  EXPECT_EQ(count[kKindDissolve], 8);
  EXPECT_EQ(count[kKindGeneralZos], 32);
  EXPECT_EQ(count[kKindGeneralFos], 32);
  EXPECT_EQ(count[kKindGeneralZosFir], 96);
  EXPECT_EQ(count[kKindGeneralFosFir], 96);
  EXPECT_EQ(count[kKindAnamorphic], 12);
  // Each comment names a measured row of its table, and no two jobs share one.
  std::set<std::pair<int, std::vector<int>>> rows;
  for (const CalibrationJobSpec& spec : specs) {
    const CalibrationTable table(spec.kind, {2, 6, 6, 3});
    const auto indices = table.ParseComment(spec.Comment());
    ASSERT_TRUE(indices.has_value()) << spec.Comment();
    EXPECT_TRUE(rows.insert({spec.kind, *indices}).second) << spec.Comment();
  }
}

TEST(CalibrationRunTest, AShortRunWritesAFileTheLibraryLoads) {
  TestLibrary t;
  CalibrationRunOptions options;
  options.max_workers = 2;
  options.repetitions = 1;
  options.include = [](const CalibrationJobSpec& spec) {
    return spec.src_width == 720 && spec.src_height == 480 && spec.dst_width == 720 &&
           spec.dst_height == 480 && spec.taps != 15 &&
           (spec.kind == kKindDissolve || spec.kind == kKindGeneralFosFir);
  };
  const platform::IniDocument results = RunCalibration(t.api(), options, "HOST");
  const std::vector<std::string> sections = results.SectionNames();
  ASSERT_FALSE(sections.empty());
  EXPECT_EQ(sections.back(), "End");
  EXPECT_EQ(results.Read("End", "Status", ""), "Done");
  EXPECT_EQ(results.Read("Calibration setup", "Total worker threads", ""), "2");

  rirade::TempFolder folder;
  const std::filesystem::path program = folder.path() / "CalibrateMalvic.exe";
  const std::filesystem::path file = ResultsFileBeside(program);
  EXPECT_EQ(file, folder.path() / "CalibrateMalvic" / "CalibrateMalvicResults.ini");
  std::string error;
  ASSERT_TRUE(WriteCalibrationResults(file, results, &error)) << error;

  TestLibrary reader;
  reader.rirade.SetBool(kOptionCalibrationOn, true);
  reader.library.calibration().SetHostFolder(folder.path());
  reader.library.calibration().SetComputerName("HOST");
  reader.api().Initialize();
  ASSERT_TRUE(reader.library.calibration().loaded());
  const CalibrationTable& dissolve = reader.library.calibration().table(kKindDissolve);
  EXPECT_EQ(dissolve.total_workers(), 2u);
  EXPECT_GT(dissolve.Row({0, 0})[0], 0.0);
  EXPECT_GT(dissolve.Row({1, 0})[1], 0.0);
  const CalibrationTable& fir = reader.library.calibration().table(kKindGeneralFosFir);
  EXPECT_GT(fir.Row({0, 0, 0, 1})[0], 0.0);
  EXPECT_EQ(fir.Row({0, 0, 0, 2})[0], 0.0);  // 15 taps were not measured
}

}  // namespace
}  // namespace malvic
