// The calibration: how long a job of a given kind, format and size takes with 1, 2 ... n workers
// on this machine, as the calibration program measured it, and the answer the worker pools need
// from it: the fewest workers that meet a job's time target. Times are milliseconds.
//
// The results file lies in the folder "CalibrateMalvic" beside the host program. It is read once
// per process; when it is missing, stale or from another computer, the calibration program
// (beside the host program) is started with "-s" and waited for.

#ifndef MODULES_MALVIC_CALIBRATION_H_
#define MODULES_MALVIC_CALIBRATION_H_

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "Modules/Malvic/malvic_interface.h"
#include "Modules/Malvic/services.h"

namespace platform {
class IniDocument;
}

namespace malvic {

inline constexpr std::uint32_t kMaxCalibratedWorkers = 12;
inline constexpr char kCalibrationFolder[] = "CalibrateMalvic";
// The program keeps its ".exe": the results folder beside it has the name without it.
inline constexpr char kCalibrationProgram[] = "CalibrateMalvic.exe";
inline constexpr char kResultsFileName[] = "CalibrateMalvicResults.ini";

// Kinds of calibration tables; 6 is a scale job without a table.
enum CalibrationKind : std::uint32_t {
  kKindDissolve = 0,
  kKindGeneralZos = 1,
  kKindGeneralFos = 2,
  kKindGeneralZosFir = 3,
  kKindGeneralFosFir = 4,
  kKindAnamorphic = 5,
  kKindNone = 6,
};

inline constexpr const char* kEntryPrefixes[6] = {
    "Dissolve", "GeneralZos", "GeneralFos", "GeneralZosFir", "GeneralFosFir", "AnarmophicScale"};

// The indices of the tables.
std::optional<int> FormatRow(std::uint32_t format);         // UYVY16I 0, BGR32I 1
int SizeIndex(std::uint32_t width, std::uint32_t height);   // 0..3, 4 not measured
int TapColumn(std::uint32_t taps);                          // 0..2, 3 not measured
int WidthConversion(std::uint32_t from, std::uint32_t to);  // 0..5, 6 not measured
std::uint32_t SizePixels(int size_index);

CalibrationKind ClassifyScaleJob(const MalvicDefinitions::MalvicScaleParams& job);

// The row a job is answered from: measured times by worker count (element w - 1 for w workers).
using TimeRow = std::array<double, kMaxCalibratedWorkers>;

// The fewest workers whose time is within 2 of the target (4 when the target is 0); when none
// is, the count with the smallest time.
std::uint32_t ChooseWorkerCount(const TimeRow& row, std::uint32_t total_workers,
                                double atomic_time);

// One table of the results file.
class CalibrationTable {
 public:
  CalibrationTable(CalibrationKind kind, std::vector<int> dimensions);

  CalibrationKind kind() const { return kind_; }
  const std::string& prefix() const { return prefix_; }
  std::uint32_t total_workers() const { return total_workers_; }
  const std::string& last_comment() const { return last_comment_; }

  // Reads the table's entries from a loaded results file; stops at the first missing, empty or
  // unparsable comment. A worker count above 12 leaves the table empty.
  void Load(const platform::IniDocument& file);

  // The row at the given indices (format row first); rows no entry filled are all zero.
  const TimeRow& Row(std::initializer_list<int> indices) const;
  TimeRow& Row(std::initializer_list<int> indices);

  // The indices an entry comment names, or nothing when it does not parse or names a size,
  // tap count or conversion that is not measured.
  std::optional<std::vector<int>> ParseComment(const std::string& comment) const;

 private:
  std::size_t Offset(std::initializer_list<int> indices) const;

  CalibrationKind kind_;
  std::string prefix_;
  std::vector<int> dimensions_;
  std::uint32_t total_workers_ = 0;
  std::string last_comment_;
  std::vector<TimeRow> rows_;
};

// What a pool hands to Lookup: the table kind and the job.
struct CalibrationRequest {
  CalibrationKind kind;
  const MalvicDefinitions::DataDissolve* dissolve = nullptr;
  const MalvicDefinitions::DataScale* scale = nullptr;
};

// How the calibration program is started and waited for.
struct CalibrationLaunch {
  std::chrono::milliseconds timeout{500000};
  std::chrono::milliseconds poll_interval{20};
};

// Starts `program` with the one argument "-s" (no shell) and waits for it; the outcomes the
// caller reports.
enum class LaunchOutcome { kFinished, kMissing, kRefused, kNotStarted, kTimedOut };
struct LaunchResult {
  LaunchOutcome outcome;
  int error = 0;  // errno of a start that failed
};
LaunchResult RunCalibrationProgram(const std::filesystem::path& program,
                                   const CalibrationLaunch& launch);

class CalibrationData {
 public:
  explicit CalibrationData(const Services& services);

  // Seams for tests: the host program's folder (default: the folder of /proc/self/exe), the
  // computer name and the launch settings.
  void SetHostFolder(std::filesystem::path folder) { host_folder_ = std::move(folder); }
  void SetComputerName(std::string name) { computer_name_ = std::move(name); }
  void SetLaunch(CalibrationLaunch launch) { launch_ = launch; }

  // Once per process (any thread): reads the option "CalibrationOn" and, when it is on, makes
  // sure there are results and loads them.
  void Initialize();

  std::uint32_t Lookup(const CalibrationRequest& request) const;

  bool loaded() const { return loaded_.load(std::memory_order_acquire); }
  const std::filesystem::path& results_path() const { return results_path_; }
  const CalibrationTable& table(CalibrationKind kind) const { return tables_[kind]; }

  // Parts of Initialize, reachable for tests.
  bool IsCalibrationNeeded() const;
  bool EnsureResults();
  void LoadTables();
  void SetPaths();

 private:
  std::uint32_t DissolveLookup(int format, const MalvicDefinitions::DataDissolve& job) const;
  std::uint32_t ScaleLookup(const CalibrationTable& table, int format,
                            const MalvicDefinitions::DataScale& job) const;
  std::uint32_t FirLookup(const CalibrationTable& table, int format,
                          const MalvicDefinitions::DataScale& job) const;
  std::uint32_t AnamorphicLookup(int format, const MalvicDefinitions::DataScale& job) const;
  std::string ComputerName() const;

  const Services& services_;
  std::once_flag once_;
  std::atomic<bool> loaded_{false};
  std::optional<std::filesystem::path> host_folder_;
  std::optional<std::string> computer_name_;
  CalibrationLaunch launch_;
  std::filesystem::path results_path_;
  std::filesystem::path program_path_;
  std::vector<CalibrationTable> tables_;
};

// The folder of the running program.
std::filesystem::path HostProgramFolder();

}  // namespace malvic

#endif  // MODULES_MALVIC_CALIBRATION_H_
