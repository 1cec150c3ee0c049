/*
 * Picks how many workers a job should get from times measured earlier on the same computer.
 * Initialize does the setup once: it finds the paths, runs the calibration program if the results
 * file is absent or unusable, and fills six tables from that file. Lookup then turns a job into
 * table indices, takes the matching row of times or blends neighbouring rows, and passes it to
 * ChooseWorkerCount. Until loaded_ is set, Lookup answers 1, so a failed setup costs speed and not
 * correctness. The index functions are shared by loading and lookup, so a change to one alters
 * both how rows are filled and how they are found.
 */
#include "Modules/Malvic/calibration.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <system_error>
#include <thread>

#include "Modules/Shared/computer_name.h"
#include "platform/ini.h"

// POSIX leaves this declaration to the program. posix_spawn gets it below so that the child
// inherits the host's environment.
extern char** environ;

namespace malvic {

using MalvicDefinitions::DataDissolve;
using MalvicDefinitions::DataScale;
using MalvicDefinitions::MalvicFilterSettings;
using MalvicDefinitions::MalvicScaleParams;

namespace {

// Same order as the indices of SizeIndex: 720x480 is 345600, 720x576 is 414720, 1280x720 is 921600
// and 1920x1080 is 2073600. The values serve as axis positions for interpolation, so both must
// change together.
constexpr std::uint32_t kSizePixels[4] = {345600, 414720, 921600, 2073600};
// Same order as the columns of TapColumn.
constexpr std::uint32_t kTapCounts[3] = {3, 11, 15};

// Profile values are read into 98-unit buffers, comments into 1000-unit ones.
constexpr std::size_t kValueUnits = 97;
constexpr std::size_t kCommentUnits = 997;
constexpr std::size_t kFieldUnits = 9;

// A missing key reads as an empty string, so callers can't tell it from an empty value. Longer
// values are cut, not rejected.
std::string ReadValue(const platform::IniDocument& file, const char* section,
                      const std::string& key, std::size_t units) {
  std::string value = file.Find(section, key).value_or(std::string());
  if (value.size() > units) value.resize(units);
  return value;
}

// Missing text or text that doesn't start with a number gives 0, because strtoul converts nothing.
// Digits before other text still count: "12abc" gives 12.
std::uint32_t ReadUnsigned(const platform::IniDocument& file, const char* section,
                           const char* key) {
  const std::string text = ReadValue(file, section, key, kValueUnits);
  return static_cast<std::uint32_t>(std::strtoul(text.c_str(), nullptr, 10));
}

// Two indices into one table axis. Equal sides mean that one row is used as it is.
struct Neighbours {
  int left;
  int right;
};

// Called for sizes that SizeIndex doesn't know. Height matters only up to width 720: 640x480 gives
// {0, 0} and 704x576 gives {1, 1}. Above that the width decides: 1024 gives {0, 2}, passing over
// row 1, and 1440 gives {2, 3}.
Neighbours SizeNeighbours(std::uint32_t w, std::uint32_t h) {
  if (w <= 720) return h >= 576 ? Neighbours{1, 1} : Neighbours{0, 0};
  if (w >= 1920) return {3, 3};
  if (w == 1280) return {2, 2};
  if (w < 1280) return {0, 2};
  return {2, 3};
}

// Columns of kTapCounts around an unlisted tap count: 7 lies between 3 and 11 and gives {0, 1}, 13
// gives {1, 2}, and 20 is past the end and gives {2, 2}.
Neighbours TapNeighbours(std::uint32_t t) {
  if (t < 4) return {0, 0};
  if (t <= 10) return {0, 1};
  if (t == 11) return {1, 1};
  if (t <= 14) return {1, 2};
  return {2, 2};
}

// The row between two rows at the point `x` of the axis from `at_left` to `at_right`; points
// outside the two neighbours count as the nearer one.
TimeRow Interpolate(const TimeRow& left, const TimeRow& right, double at_left, double at_right,
                    double x, std::uint32_t total) {
  double d = at_right - at_left;
  // Keeps the division below defined if both neighbours sit at the same point.
  if (d == 0) d = 1;
  double offset = x - at_left;
  // Taking the minimum and maximum with 0 keeps the bounds in order even when the axis runs
  // downwards, as std::clamp requires.
  offset = std::clamp(offset, std::min(0.0, d), std::max(0.0, d));
  TimeRow row{};
  for (std::uint32_t w = 0; w < total && w < kMaxCalibratedWorkers; ++w) {
    // Example: 1024x768 is 786432 pixels, between 345600 and 921600. The offset is 440832 of
    // 576000, about 0.765, so times of 10 and 20 give about 17.65. Entries from `total` on stay 0.
    row[w] = left[w] + (right[w] - left[w]) / d * offset;
  }
  return row;
}

// Must agree with FormatRow, which sends jobs to the same two rows. Any other text counts as row
// 0.
int FormatRowOfField(const std::string& field) { return field.compare(0, 5, "rgb32") == 0 ? 1 : 0; }

// `missing` stands in only for an absent field. A field that is present but not numeric gives 0.
std::uint32_t FieldNumber(const std::vector<std::string>& fields, std::size_t index,
                          std::uint32_t missing) {
  if (index >= fields.size()) return missing;
  return static_cast<std::uint32_t>(std::strtoul(fields[index].c_str(), nullptr, 10));
}

}  // namespace

// No value means that the format has no measurements, and Lookup then answers 1.
std::optional<int> FormatRow(std::uint32_t format) {
  if (format == 4) return 0;
  if (format == 0) return 1;
  return std::nullopt;
}

// Both sides must match exactly. The result 4 lies outside the four-entry size axis, so callers
// must test for it before using it as an index.
int SizeIndex(std::uint32_t width, std::uint32_t height) {
  if (width == 720 && height == 480) return 0;
  if (width == 720 && height == 576) return 1;
  if (width == 1280 && height == 720) return 2;
  if (width == 1920 && height == 1080) return 3;
  return 4;
}

// 3 means no column for this count. Loading rejects such an entry, while FirLookup turns to
// TapNeighbours.
int TapColumn(std::uint32_t taps) {
  if (taps == 3) return 0;
  if (taps == 11) return 1;
  if (taps == 15) return 2;
  return 3;
}

// Compares widths alone. 6 means no match and lies past the last row of the anamorphic table.
int WidthConversion(std::uint32_t from, std::uint32_t to) {
  if (from == 960 && to == 1280) return 0;
  if (from == 1280 && to == 960) return 1;
  if (from == 1280 && to == 1920) return 2;
  if (from == 1440 && to == 1920) return 3;
  if (from == 1920 && to == 1280) return 4;
  if (from == 1920 && to == 1440) return 5;
  return 6;
}

std::uint32_t SizePixels(int size_index) {
  return size_index >= 0 && size_index < 4 ? kSizePixels[size_index] : 0;
}

// The order of the tests matters: ScalerMode 2 wins whatever UseTaps and FilterType hold. After
// the second test UseTaps can only be 0 or 1. FilterSettings must point to a MalvicFilterSettings,
// since the cast can't check it.
CalibrationKind ClassifyScaleJob(const MalvicScaleParams& job) {
  const auto* settings = static_cast<const MalvicFilterSettings*>(job.FilterSettings);
  if (settings == nullptr) return kKindNone;
  if (settings->ScalerMode == 2) return kKindAnamorphic;
  if (settings->ScalerMode != 0 || job.UseTaps > 1) return kKindNone;
  if (settings->FilterType == 0) return job.UseTaps == 0 ? kKindGeneralZos : kKindGeneralZosFir;
  if (settings->FilterType == 1) return job.UseTaps == 0 ? kKindGeneralFos : kKindGeneralFosFir;
  return kKindNone;
}

std::uint32_t ChooseWorkerCount(const TimeRow& row, std::uint32_t total_workers,
                                double atomic_time) {
  // A job without a time of its own is measured against 4.0.
  const double target = atomic_time == 0 ? 4.0 : atomic_time;
  total_workers = std::min(total_workers, kMaxCalibratedWorkers);
  if (total_workers == 0) return 1;
  // Takes the fewest workers that come within 2.0 of the target, not the fastest count. With no
  // atomic time the limit is 6.0, so times 9, 7, 5.5, 4 give 3 workers. A row of zeros, as an
  // unfilled table entry holds, gives 1 for any target of -2.0 or more.
  for (std::uint32_t w = 1; w <= total_workers; ++w) {
    if (row[w - 1] <= target + 2.0) return w;
  }
  // No count reached the limit, so the fastest wins. The strict comparison keeps the smaller count
  // on a tie: 12, 9, 9 gives 2.
  std::uint32_t best = 1;
  for (std::uint32_t w = 2; w <= total_workers; ++w) {
    if (row[w - 1] < row[best - 1]) best = w;
  }
  return best;
}

// ---- tables ----

CalibrationTable::CalibrationTable(CalibrationKind kind, std::vector<int> dimensions)
    : kind_(kind), prefix_(kEntryPrefixes[kind]), dimensions_(std::move(dimensions)) {
  // One flat array holds all dimensions; {2, 4, 4, 3} makes 96 rows. They start at zero, so a
  // combination that the file lacks still has a row.
  std::size_t count = 1;
  for (int d : dimensions_) count *= static_cast<std::size_t>(d);
  rows_.assign(count, TimeRow{});
}

// Row-major order, last index fastest. In a {2, 4, 4, 3} table the indices {1, 2, 3, 1} go 1, 6,
// 27, 82. Nothing is checked here: the caller must pass one index per dimension, in order and in
// range.
std::size_t CalibrationTable::Offset(std::initializer_list<int> indices) const {
  std::size_t offset = 0;
  std::size_t k = 0;
  for (int index : indices) offset = offset * static_cast<std::size_t>(dimensions_[k++]) + index;
  return offset;
}

const TimeRow& CalibrationTable::Row(std::initializer_list<int> indices) const {
  return rows_[Offset(indices)];
}
TimeRow& CalibrationTable::Row(std::initializer_list<int> indices) {
  return rows_[Offset(indices)];
}

// Turns an entry's comment into the indices of its row. In a general scaling table without taps,
// "1280_720_1920_1080_rgb32_" gives {1, 2, 3}; without the final "_" the format field would be
// lost and the first index would be 0. Missing sizes read as 0, match no measured size and give no
// value.
std::optional<std::vector<int>> CalibrationTable::ParseComment(const std::string& comment) const {
  // Fields end at "_"; the text after the last "_" is not a field; an empty field ends the list.
  std::vector<std::string> fields;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = comment.find('_', start);
    if (end == std::string::npos) break;
    const std::string field = comment.substr(start, end - start);
    if (field.empty()) break;
    // One overlong field rejects the whole comment, which also ends Load.
    if (field.size() > kFieldUnits) return std::nullopt;
    fields.push_back(field);
    start = end + 1;
  }
  const auto format_at = [&](std::size_t i) {
    return i < fields.size() ? FormatRowOfField(fields[i]) : 0;
  };
  std::vector<int> indices;
  // Dissolve entries carry one size, so their format is field 2; the other kinds have source and
  // destination first and the format in field 4.
  if (kind_ == kKindDissolve) {
    const int size = SizeIndex(FieldNumber(fields, 0, 0), FieldNumber(fields, 1, 0));
    if (size > 3) return std::nullopt;
    indices = {format_at(2), size};
  } else {
    const std::uint32_t sw = FieldNumber(fields, 0, 0), sh = FieldNumber(fields, 1, 0);
    const std::uint32_t dw = FieldNumber(fields, 2, 0), dh = FieldNumber(fields, 3, 0);
    const int format = format_at(4);
    if (kind_ == kKindAnamorphic) {
      const int conversion = WidthConversion(sw, dw);
      if (conversion > 5) return std::nullopt;
      indices = {format, conversion};
    } else {
      const int source = SizeIndex(sw, sh);
      const int destination = SizeIndex(dw, dh);
      if (source > 3 || destination > 3) return std::nullopt;
      indices = {format, source, destination};
      if (kind_ == kKindGeneralZosFir || kind_ == kKindGeneralFosFir) {
        // The tap count is field 9. A shorter comment counts as 3 taps, column 0.
        const int tap = TapColumn(FieldNumber(fields, 9, 3));
        if (tap > 2) return std::nullopt;
        indices.push_back(tap);
      }
    }
  }
  return indices;
}

// Starts from zeros, so loading again leaves nothing of an earlier file. Entries are numbered from
// 1 without gaps: the first one with an empty or unusable comment ends the loop, and later ones
// aren't read.
void CalibrationTable::Load(const platform::IniDocument& file) {
  std::fill(rows_.begin(), rows_.end(), TimeRow{});
  total_workers_ = 0;
  const std::uint32_t total = ReadUnsigned(file, "Calibration setup", "Total worker threads");
  // Leaves total_workers_ at 0, for which ChooseWorkerCount answers 1. It also keeps the worker
  // loop below within the row.
  if (total > kMaxCalibratedWorkers) return;
  total_workers_ = total;
  for (std::uint32_t i = 1;; ++i) {
    const std::string entry = prefix_ + std::to_string(i);
    last_comment_ = ReadValue(file, "Results", entry + "_Comment", kCommentUnits);
    if (last_comment_.empty()) break;
    const auto indices = ParseComment(last_comment_);
    if (!indices) break;
    std::size_t offset = 0;
    // Repeats the arithmetic of Offset, which takes an initializer_list and so can't be given a
    // vector built at run time.
    for (std::size_t k = 0; k < indices->size(); ++k) {
      offset = offset * static_cast<std::size_t>(dimensions_[k]) + (*indices)[k];
    }
    TimeRow& row = rows_[offset];
    // If two entries name the same combination, the later one replaces the earlier.
    row = TimeRow{};
    for (std::uint32_t w = 1; w <= total; ++w) {
      const std::string text =
          ReadValue(file, "Results", entry + "_Worker" + std::to_string(w), kValueUnits);
      row[w - 1] = std::strtod(text.c_str(), nullptr);
    }
  }
}

// ---- the launch ----

LaunchResult RunCalibrationProgram(const std::filesystem::path& program,
                                   const CalibrationLaunch& launch) {
  struct stat file_status {};
  // stat follows symbolic links, so a link to a regular file passes and a folder counts as
  // missing.
  if (::stat(program.c_str(), &file_status) != 0 || !S_ISREG(file_status.st_mode)) {
    return {LaunchOutcome::kMissing, 0};
  }
  // A program that anyone may replace would run with the host's rights.
  struct stat folder_status {};
  if ((file_status.st_mode & S_IWOTH) != 0 ||
      ::stat(program.parent_path().c_str(), &folder_status) != 0 ||
      (folder_status.st_mode & S_IWOTH) != 0) {
    return {LaunchOutcome::kRefused, 0};
  }
  // posix_spawn takes non-const argument pointers, so the arguments live in local strings and not
  // in literals.
  std::string path = program.string();
  std::string option = "-s";
  char* argv[] = {path.data(), option.data(), nullptr};
  pid_t pid = 0;
  const int started = ::posix_spawn(&pid, path.c_str(), nullptr, nullptr, argv, environ);
  // posix_spawn returns the error number itself, so errno isn't consulted.
  if (started != 0) return {LaunchOutcome::kNotStarted, started};

  // A steady clock keeps the limit unaffected by changes to the system time.
  const auto deadline = std::chrono::steady_clock::now() + launch.timeout;
  for (;;) {
    int status = 0;
    const pid_t done = ::waitpid(pid, &status, WNOHANG);
    // The exit status isn't judged here; EnsureResults looks at the file instead. waitpid can also
    // fail with ECHILD when the host ignores SIGCHLD and the child is already gone, which counts
    // as finished. EINTR just leads to another round.
    if (done == pid || (done < 0 && errno != EINTR)) return {LaunchOutcome::kFinished, 0};
    // Tested after waitpid, so a child that ended during the last sleep still counts as finished,
    // even past the deadline.
    if (std::chrono::steady_clock::now() >= deadline) return {LaunchOutcome::kTimedOut, 0};
    std::this_thread::sleep_for(launch.poll_interval);
  }
}

// The folder of the running executable, not of this library or the working directory. An empty
// path reports failure.
std::filesystem::path HostProgramFolder() {
  std::error_code error;
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return {};
  return exe.parent_path();
}

// ---- the data ----

CalibrationData::CalibrationData(const Services& services) : services_(services) {
  // The order must follow the values of CalibrationKind, because lookups use the kind as the index
  // into tables_. The dimensions are 2 formats, then 4 sizes per side, 3 tap counts or 6 width
  // conversions.
  tables_.emplace_back(kKindDissolve, std::vector<int>{2, 4});
  tables_.emplace_back(kKindGeneralZos, std::vector<int>{2, 4, 4});
  tables_.emplace_back(kKindGeneralFos, std::vector<int>{2, 4, 4});
  tables_.emplace_back(kKindGeneralZosFir, std::vector<int>{2, 4, 4, 3});
  tables_.emplace_back(kKindGeneralFosFir, std::vector<int>{2, 4, 4, 3});
  tables_.emplace_back(kKindAnamorphic, std::vector<int>{2, 6});
}

std::string CalibrationData::ComputerName() const {
  return computer_name_ ? *computer_name_ : modules::ComputerName();
}

// If the folder is unknown both paths stay empty, and Initialize takes that as a reason to stop.
void CalibrationData::SetPaths() {
  const std::filesystem::path folder = host_folder_ ? *host_folder_ : HostProgramFolder();
  if (folder.empty()) return;
  results_path_ = folder / kCalibrationFolder / kResultsFileName;
  program_path_ = folder / kCalibrationProgram;
}

// EnsureResults asks this before and after the run, so the file is read afresh each time. A file
// is reused only if its revision matches, its status is "Done" and it names this computer; results
// copied from another computer lead to a new run.
bool CalibrationData::IsCalibrationNeeded() const {
  if (results_path_.empty()) return false;
  std::error_code error;
  if (!std::filesystem::exists(results_path_, error)) return true;
  const platform::IniDocument file = platform::LoadIniDocument(results_path_);
  if (ReadUnsigned(file, "DLL versions", "Implementation revision") !=
      MalvicDefinitions::kImplementationRevision) {
    return true;
  }
  if (ReadValue(file, "End", "Status", kValueUnits) != "Done") return true;
  return ReadValue(file, "System Information", "Computer name", kValueUnits) != ComputerName();
}

bool CalibrationData::EnsureResults() {
  if (!IsCalibrationNeeded()) return true;
  const std::string program = program_path_.string();
  const LaunchResult result = RunCalibrationProgram(program_path_, launch_);
  switch (result.outcome) {
    case LaunchOutcome::kMissing:
      LogError(services_, "Can't find %s", program.c_str());
      return false;
    case LaunchOutcome::kRefused:
      LogCategory(services_, kCalibrationLogCategory,
                  "Calibration program %s not started: it or its folder is writable by others.\n",
                  program.c_str());
      LogError(services_,
               "Calibration program %s not started: it or its folder is writable by others.",
               program.c_str());
      return false;
    case LaunchOutcome::kNotStarted:
      LogCategory(services_, kCalibrationLogCategory, "Failed to launch %s. <ErrorCode: %u>",
                  program.c_str(), static_cast<unsigned>(result.error));
      LogError(services_, "Failed to launch %s. <ErrorCode: %u>", program.c_str(),
               static_cast<unsigned>(result.error));
      // Goes on to the same check as a finished run, so the file has the last word.
      break;
    case LaunchOutcome::kTimedOut:
      LogCategory(services_, kCalibrationLogCategory, "Calibration process timed out.\n");
      return false;
    case LaunchOutcome::kFinished:
      break;
  }
  return !IsCalibrationNeeded();
}

void CalibrationData::LoadTables() {
  const platform::IniDocument file = platform::LoadIniDocument(results_path_);
  for (CalibrationTable& table : tables_) table.Load(file);
}

// Other threads calling this wait until the first call is through, including any calibration run.
// An early return still uses up once_, so a failed setup isn't tried again by this object.
void CalibrationData::Initialize() {
  std::call_once(once_, [this] {
    if (!BoolOption(services_, kOptionCalibrationOn)) return;
    SetPaths();
    if (results_path_.empty()) return;
    if (!EnsureResults()) return;
    LoadTables();
    // Must come last: the release store publishes the filled tables to a thread that sees the flag
    // through an acquire load.
    loaded_.store(true, std::memory_order_release);
  });
}

// Answers 1 whenever it has nothing to go by: tables not loaded, no job data, or a format or kind
// without a table.
std::uint32_t CalibrationData::Lookup(const CalibrationRequest& request) const {
  if (!loaded()) return 1;
  switch (request.kind) {
    case kKindDissolve: {
      if (request.dissolve == nullptr) return 1;
      const auto format = FormatRow(request.dissolve->Params.A.Format);
      return format ? DissolveLookup(*format, *request.dissolve) : 1;
    }
    case kKindGeneralZos:
    case kKindGeneralFos:
    case kKindGeneralZosFir:
    case kKindGeneralFosFir:
    case kKindAnamorphic: {
      if (request.scale == nullptr) return 1;
      const auto format = FormatRow(request.scale->Params.In.Format);
      if (!format) return 1;
      const CalibrationTable& t = tables_[request.kind];
      if (request.kind == kKindAnamorphic) return AnamorphicLookup(*format, *request.scale);
      if (request.kind == kKindGeneralZosFir || request.kind == kKindGeneralFosFir) {
        return FirLookup(t, *format, *request.scale);
      }
      return ScaleLookup(t, *format, *request.scale);
    }
    default:
      return 1;
  }
}

std::uint32_t CalibrationData::DissolveLookup(int f, const DataDissolve& job) const {
  const CalibrationTable& t = tables_[kKindDissolve];
  const std::uint32_t total = t.total_workers();
  const MalvicDefinitions::MalvicDissolveParams& p = job.Params;
  int size = SizeIndex(p.A.Width, p.A.Height);
  if (size > 3) {
    const Neighbours n = SizeNeighbours(p.A.Width, p.A.Height);
    if (n.left != n.right) {
      LogCategory(services_, kCalibrationLogCategory,
                  "Dissolve: Interpolation neighbors - Left[%d][%d], Right[%d][%d]\n", f, n.left, f,
                  n.right);
      // The neighbours come from the frame size but the position between them from the region. A
      // 512x384 region of a 1024x768 frame has 196608 pixels, below the 345600 of row 0, and so
      // gets row 0 unchanged.
      const double pixels = static_cast<double>(p.ARegion.Width) * p.ARegion.Height;
      const TimeRow row = Interpolate(t.Row({f, n.left}), t.Row({f, n.right}), SizePixels(n.left),
                                      SizePixels(n.right), pixels, total);
      return ChooseWorkerCount(row, total, job.AtomicTime);
    }
    // Both neighbours agree, so there is nothing to blend: 640x480 uses row 0.
    size = n.left;
  }
  LogCategory(services_, kCalibrationLogCategory, "Dissolve: Interprete at [%d][%d]\n", f, size);
  return ChooseWorkerCount(t.Row({f, size}), total, job.AtomicTime);
}

namespace {

// The size neighbours of both sides and the row between them over the right axis.
struct ScaleAxes {
  Neighbours source;
  Neighbours destination;
  // Also true for unlisted sizes whose neighbours coincide, such as 640x480.
  bool measured;  // both pairs have equal sides
};

ScaleAxes AxesOf(const DataScale& data) {
  const MalvicScaleParams& job = data.Params;
  ScaleAxes axes{};
  const int s = SizeIndex(job.In.Width, job.In.Height);
  const int d = SizeIndex(job.Out.Width, job.Out.Height);
  axes.source = s <= 3 ? Neighbours{s, s} : SizeNeighbours(job.In.Width, job.In.Height);
  axes.destination = d <= 3 ? Neighbours{d, d} : SizeNeighbours(job.Out.Width, job.Out.Height);
  axes.measured =
      axes.source.left == axes.source.right && axes.destination.left == axes.destination.right;
  return axes;
}

// Blends along one axis only. If the source neighbours differ, the source pixels set the position,
// even when the destination neighbours differ too; both then move together from left to right. For
// 1440x1080 to 1920x1080 the rows are [2][3] and [3][3], and 1555200 pixels lie 0.55 of the way.
// The caller must rule out `measured` first.
template <class RowAt>
TimeRow InterpolateSizes(const ScaleAxes& axes, const DataScale& data, std::uint32_t total,
                         RowAt row_at) {
  const MalvicScaleParams& job = data.Params;
  const TimeRow& left = row_at(axes.source.left, axes.destination.left);
  const TimeRow& right = row_at(axes.source.right, axes.destination.right);
  if (axes.source.left != axes.source.right) {
    return Interpolate(left, right, SizePixels(axes.source.left), SizePixels(axes.source.right),
                       static_cast<double>(job.In.Width) * job.In.Height, total);
  }
  return Interpolate(left, right, SizePixels(axes.destination.left),
                     SizePixels(axes.destination.right),
                     static_cast<double>(job.Out.Width) * job.Out.Height, total);
}

}  // namespace

std::uint32_t CalibrationData::ScaleLookup(const CalibrationTable& t, int f,
                                           const DataScale& job) const {
  const std::uint32_t total = t.total_workers();
  const ScaleAxes axes = AxesOf(job);
  if (axes.measured) {
    LogCategory(services_, kCalibrationLogCategory, "Scale: Interprete at [%d][%d][%d]\n", f,
                axes.source.left, axes.destination.left);
    return ChooseWorkerCount(t.Row({f, axes.source.left, axes.destination.left}), total,
                             job.AtomicTime);
  }
  LogCategory(services_, kCalibrationLogCategory,
              "Scale: Interpolation neighbors - Left[%d][%d][%d], Right[%d][%d][%d]\n", f,
              axes.source.left, axes.destination.left, f, axes.source.right,
              axes.destination.right);
  // The explicit return type matters: a deduced one would copy each row.
  const TimeRow row = InterpolateSizes(axes, job, total, [&](int s, int d) -> const TimeRow& {
    return t.Row({f, s, d});
  });
  return ChooseWorkerCount(row, total, job.AtomicTime);
}

std::uint32_t CalibrationData::FirLookup(const CalibrationTable& t, int f,
                                         const DataScale& job) const {
  const std::uint32_t total = t.total_workers();
  // A job without tap data counts as 3 taps. Only the horizontal count is looked at.
  const std::uint32_t taps = job.Params.Taps != nullptr ? job.Params.Taps->HorizontalTaps : 3;
  const int column = TapColumn(taps);
  const Neighbours tap = column <= 2 ? Neighbours{column, column} : TapNeighbours(taps);
  const ScaleAxes axes = AxesOf(job);
  if (axes.measured && tap.left == tap.right) {
    LogCategory(services_, kCalibrationLogCategory,
                "ScaleWithFir: Interprete at [%d][%d][%d][%d]\n", f, axes.source.left,
                axes.destination.left, tap.left);
    return ChooseWorkerCount(t.Row({f, axes.source.left, axes.destination.left, tap.left}), total,
                             job.AtomicTime);
  }
  LogCategory(services_, kCalibrationLogCategory,
              "ScaleWithFir: Interpolation neighbors - Left[%d][%d][%d][%d], "
              "Right[%d][%d][%d][%d]\n",
              f, axes.source.left, axes.destination.left, tap.left, f, axes.source.right,
              axes.destination.right, tap.right);
  // Settles the sizes for one tap column. It returns by value because the blended row is a
  // temporary.
  const auto at_tap = [&](int column_index) -> TimeRow {
    if (axes.measured) return t.Row({f, axes.source.left, axes.destination.left, column_index});
    return InterpolateSizes(axes, job, total, [&](int s, int d) -> const TimeRow& {
      return t.Row({f, s, d, column_index});
    });
  };
  if (tap.left == tap.right) return ChooseWorkerCount(at_tap(tap.left), total, job.AtomicTime);
  // Second blend, over the taps. With 7 taps the position is 4 of 8 between columns 0 and 1, so
  // times of 4 and 8 give 6.
  const TimeRow row = Interpolate(at_tap(tap.left), at_tap(tap.right), kTapCounts[tap.left],
                                  kTapCounts[tap.right], taps, total);
  return ChooseWorkerCount(row, total, job.AtomicTime);
}

// Conversions aren't interpolated: a pair of widths outside the six gets 1 worker.
std::uint32_t CalibrationData::AnamorphicLookup(int f, const DataScale& job) const {
  const int conversion = WidthConversion(job.Params.In.Width, job.Params.Out.Width);
  if (conversion > 5) return 1;
  const CalibrationTable& t = tables_[kKindAnamorphic];
  LogCategory(services_, kCalibrationLogCategory, "Anamorphic: Interprete at [%d][%d]\n", f,
              conversion);
  return ChooseWorkerCount(t.Row({f, conversion}), t.total_workers(), job.AtomicTime);
}

}  // namespace malvic
