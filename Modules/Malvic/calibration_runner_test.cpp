/*
 * Checks that the measuring side and the reading side of the calibration agree. One test parses
 * the comment of each job spec with the library's own table class; the other measures a few small
 * jobs, writes the file to a temporary folder and loads it through a second library instance.
 */
#include "Modules/Malvic/calibration_runner.h"

#include <set>

#include <gtest/gtest.h>

#include "Modules/Malvic/malvic_test_support.h"
#include "Modules/Rirade/temp_folder.h"

namespace malvic {
namespace {

using testing::TestLibrary;

// The counts are products of the lists: 2 formats x 4 sizes = 8 dissolves, 2 x 4 x 4 = 32 plain
// scales, 32 x 3 taps = 96 filtered, 2 x 6 conversions = 12.
TEST(CalibrationJobsTest, TheSixTablesAreCoveredAndEveryCommentParses) {
  const std::vector<CalibrationJobSpec> specs = CalibrationJobSpecs();
  std::map<CalibrationKind, int> count;
  for (const CalibrationJobSpec& desc : specs) ++count[desc.kind];
  EXPECT_EQ(count[kKindDissolve], 8);
  EXPECT_EQ(count[kKindGeneralZos], 32);
  EXPECT_EQ(count[kKindGeneralFos], 32);
  EXPECT_EQ(count[kKindGeneralZosFir], 96);
  EXPECT_EQ(count[kKindGeneralFosFir], 96);
  EXPECT_EQ(count[kKindAnamorphic], 12);
  // Each comment names a measured row of its table, and no two jobs share one.
  std::set<std::pair<int, std::vector<int>>> rows;
  for (const CalibrationJobSpec& desc : specs) {
    const CalibrationTable table(desc.kind, {2, 6, 6, 3});
    const auto indices = table.ParseComment(desc.Comment());
    ASSERT_TRUE(indices.has_value()) << desc.Comment();
    // The kind is part of the key because GeneralZos and GeneralFos jobs of the same sizes have
    // the same comment.
    EXPECT_TRUE(rows.insert({desc.kind, *indices}).second) << desc.Comment();
  }
}

TEST(CalibrationRunTest, AShortRunWritesAFileTheLibraryLoads) {
  TestLibrary t;
  CalibrationRunOptions options;
  options.max_workers = 2;
  options.repetitions = 1;
  // Leaves six jobs: a dissolve in each format, and GeneralFosFir in each format with 3 and 11
  // taps. A dissolve has taps 0, so the taps condition lets it through.
  options.include = [](const CalibrationJobSpec& desc) {
    return desc.src_width == 720 && desc.src_height == 480 && desc.dst_width == 720 &&
           desc.dst_height == 480 && desc.taps != 15 &&
           (desc.kind == kKindDissolve || desc.kind == kKindGeneralFosFir);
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
  // The option, folder and computer name must be set before Initialize, which does its work once.
  // The name has to equal the "HOST" given to RunCalibration, since results from another computer
  // are not accepted.
  reader.rirade.SetBool(kOptionCalibrationOn, true);
  reader.library.calibration().SetHostFolder(folder.path());
  reader.library.calibration().SetComputerName("HOST");
  reader.api().Initialize();
  ASSERT_TRUE(reader.library.calibration().loaded());
  const CalibrationTable& dissolve = reader.library.calibration().table(kKindDissolve);
  EXPECT_EQ(dissolve.total_workers(), 2u);
  EXPECT_GT(dissolve.Row({0, 0})[0], 0.0);
  // Format row 1 is BGR32I, and element 1 is the time with two workers.
  EXPECT_GT(dissolve.Row({1, 0})[1], 0.0);
  const CalibrationTable& fir = reader.library.calibration().table(kKindGeneralFosFir);
  EXPECT_GT(fir.Row({0, 0, 0, 1})[0], 0.0);
  EXPECT_EQ(fir.Row({0, 0, 0, 2})[0], 0.0);  // 15 taps were not measured
}

}  // namespace
}  // namespace malvic
