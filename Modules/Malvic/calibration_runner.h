// The measurements of the calibration program, shared with the pool benchmark: the jobs of the
// six tables (both formats, the four sizes, the three tap counts, the six width conversions),
// each timed on worker pools of 1 .. n workers that use all their workers, and the results file
// that the library reads back.

#ifndef MODULES_MALVIC_CALIBRATION_RUNNER_H_
#define MODULES_MALVIC_CALIBRATION_RUNNER_H_

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Modules/Malvic/calibration.h"
#include "Modules/Malvic/malvic_interface.h"
#include "platform/ini.h"

namespace malvic {

// One measured job: its table, the format, the sizes and (for the filtered kinds) the taps.
struct CalibrationJobSpec {
  CalibrationKind kind;
  std::uint32_t format;  // 4 UYVY16I or 0 BGR32I
  std::uint32_t src_width, src_height, dst_width, dst_height;
  std::uint32_t taps;  // 3, 11 or 15 for the kinds with taps, else 0

  // The entry comment the results file carries for it.
  std::string Comment() const;
};

// Every job of the six tables.
std::vector<CalibrationJobSpec> CalibrationJobSpecs();

// A job with its pictures, ready to run on a pool through the interface. Pictures of one format
// and size are shared between jobs.
class CalibrationJob {
 public:
  CalibrationJob(const CalibrationJobSpec& desc,
                 std::map<std::uint64_t, std::vector<std::uint8_t>>& pictures);

  const CalibrationJobSpec& desc() const { return spec_; }
  bool is_dissolve() const { return spec_.kind == kKindDissolve; }
  const MalvicDefinitions::DataScale& scale() const { return scale_; }
  const MalvicDefinitions::DataDissolve& dissolve() const { return dissolve_; }

  // Runs the job once on a pool of the matching kind.
  void Run(MalvicDefinitions::CInterface& api, MalvicDefinitions::CAnyObject* pool) const;

 private:
  CalibrationJobSpec spec_;
  MalvicDefinitions::MalvicFilterSettings settings_{};
  MalvicDefinitions::DspTapRecord taps_{};
  MalvicDefinitions::DataScale scale_{};
  MalvicDefinitions::DataDissolve dissolve_{};
};

struct CalibrationRunOptions {
  std::uint32_t max_workers = 0;  // 0: the processors, at most 12
  int repetitions = 5;            // the median of this many timed runs
  // Which jobs to measure (all when empty); the results file names only those.
  std::function<bool(const CalibrationJobSpec&)> include;
};

// Measures the jobs and returns the results file's contents, [End] "Status" "Done" last.
platform::IniDocument RunCalibration(MalvicDefinitions::CInterface& api,
                                     const CalibrationRunOptions& options,
                                     const std::string& computer_name);

// The results file of a calibration program at `program`: the folder "CalibrateMalvic" beside
// it. Written atomically; the folder is made when missing.
std::filesystem::path ResultsFileBeside(const std::filesystem::path& program);
bool WriteCalibrationResults(const std::filesystem::path& file,
                             const platform::IniDocument& results, std::string* error);

}  // namespace malvic

#endif  // MODULES_MALVIC_CALIBRATION_RUNNER_H_
