#pragma once

// The daily activity log: UTF-16LE lines without a byte-order mark in "Log Files" of the
// program's folder, one file per local day named after the program, older files pruned by
// calendar month when a file is opened.

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>

#include "platform/clock.h"

namespace rirade {

struct ActivityLogConfig {
  std::filesystem::path folder;      // the "Log Files" folder itself
  std::u16string program_base_name;  // the executable's name without its extension
  const platform::Clock* clock = nullptr;
  std::function<std::uint64_t()> free_physical_memory;  // bytes
  // Whether the log is to be written at all (read again when a new day's file is opened).
  std::function<bool()> enabled;
};

class ActivityLog {
 public:
  // A line holds 799 units at most; a longer one loses the end of its text, not its line end.
  static constexpr std::size_t kLineLimit = 799;

  explicit ActivityLog(ActivityLogConfig config);
  ~ActivityLog();
  ActivityLog(const ActivityLog&) = delete;
  ActivityLog& operator=(const ActivityLog&) = delete;

  // Prunes old files, opens today's file and writes the opening line. True when the log is
  // disabled (nothing to open) or the file is open.
  bool Open();
  // Appends one line; `item_name` non-empty gives "[name: text]". Opens the next day's file
  // first when the local date has changed since the file was opened. Does nothing while closed.
  void Append(std::u16string_view text, std::u16string_view item_name);
  void Close();

  bool is_open() const;
  std::filesystem::path path() const;

  // "ActivityLog_<name>_MM_DD_YYYY.txt" for the given local date.
  static std::u16string FileName(std::u16string_view base_name, const std::tm& local_date);
  // Deletes the "*.txt" files of `folder` that are too old for `today` (local dates compared
  // by calendar fields): an earlier year, a month before last month, or last month on a day no
  // later than today's.
  static void Prune(const std::filesystem::path& folder, const std::tm& today);

 private:
  bool OpenLocked();
  bool WriteUnits(std::u16string_view units);
  std::tm LocalNow() const;
  std::u16string Prefix(const std::tm& now) const;

  ActivityLogConfig config_;
  mutable std::recursive_mutex mutex_;
  int fd_ = -1;
  std::tm day_{};
  std::filesystem::path path_;
};

// The local calendar date and time of a point of the wall clock.
std::tm LocalTime(std::chrono::system_clock::time_point when);

}  // namespace rirade
