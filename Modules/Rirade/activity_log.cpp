/*
 * Writes timestamped UTF-16 lines to one file per local day and deletes old files whenever it
 * opens one. Open and Append take the mutex and then call OpenLocked, Prefix and WriteUnits, which
 * rely on the caller holding it. A non-negative fd_ means a file is open, and day_ records the
 * date it was opened for. Append compares that date with the clock and moves to a new file through
 * OpenLocked.
 */
#include "Modules/Rirade/activity_log.h"

#include <fcntl.h>
#include <unistd.h>

#include <system_error>

#include "Modules/Rirade/utf16.h"

namespace rirade {

namespace fs = std::filesystem;

std::tm LocalTime(std::chrono::system_clock::time_point when) {
  const std::time_t t = std::chrono::system_clock::to_time_t(when);
  std::tm local{};
  localtime_r(&t, &local);
  return local;
}

ActivityLog::ActivityLog(ActivityLogConfig config) : config_(std::move(config)) {}

ActivityLog::~ActivityLog() { Close(); }

std::u16string ActivityLog::FileName(std::u16string_view base_name, const std::tm& d) {
  std::u16string name = u"ActivityLog_";
  name += base_name;
  // tm_mon counts from 0 and tm_year from 1900, so 7 March 2011 (2, 7, 111) gives "_03_07_2011".
  name += u"_" + Utf16Number(static_cast<std::uint64_t>(d.tm_mon + 1), 2);
  name += u"_" + Utf16Number(static_cast<std::uint64_t>(d.tm_mday), 2);
  name += u"_" + Utf16Number(static_cast<std::uint64_t>(d.tm_year + 1900), 4);
  name += u".txt";
  return name;
}

void ActivityLog::Prune(const fs::path& folder, const std::tm& today) {
  std::error_code ec;
  fs::directory_iterator it(folder, ec);
  if (ec) return;
  for (const fs::directory_entry& entry : it) {
    const fs::path& p = entry.path();
    // "*.txt" matches in any letter case, as names do everywhere else on the host platform.
    if (!EqualsIgnoringCase(Utf16FromPath(p.extension()), u".txt") || !entry.is_regular_file(ec)) {
      continue;
    }
    const auto written = entry.last_write_time(ec);
    // A file whose time can't be read is kept.
    if (ec) continue;
    const auto system_time = std::chrono::file_clock::to_sys(written);
    const std::tm file = LocalTime(system_time);
    bool remove = false;
    if (file.tm_year < today.tm_year) {
      remove = true;
    } else if (file.tm_mon < today.tm_mon - 1) {
      // With today in March (2), this takes January (0). In January no month is this low, and
      // December falls to the year test above.
      remove = true;
    } else if (file.tm_mon >= today.tm_mon) {
      remove = false;
    } else {
      // For 10 March, a file of 10 February goes and one of 11 February stays.
      remove = file.tm_mday <= today.tm_mday;
    }
    if (remove) fs::remove(p, ec);
  }
}

std::tm ActivityLog::LocalNow() const { return LocalTime(config_.clock->WallClock()); }

std::u16string ActivityLog::Prefix(const std::tm& now) const {
  const std::uint64_t free_bytes =
      config_.free_physical_memory ? config_.free_physical_memory() : 0;
  std::u16string line = u"[";
  line += Utf16Number(static_cast<std::uint64_t>(now.tm_hour), 2) + u":";
  line += Utf16Number(static_cast<std::uint64_t>(now.tm_min), 2) + u":";
  line += Utf16Number(static_cast<std::uint64_t>(now.tm_sec), 2) + u"] [";
  // Millions of bytes, rounded down: 1234567890 gives "1234 M". The last bracket stays open for
  // the caller to close.
  line += Utf16Number(free_bytes / 1000000) + u" M] [";
  return line;
}

bool ActivityLog::WriteUnits(std::u16string_view units) {
  std::string bytes;
  bytes.reserve(units.size() * 2);
  for (char16_t u : units) {
    // Low byte first whatever the host's byte order: 0x0041 becomes 41 00.
    bytes += static_cast<char>(u & 0xFF);
    bytes += static_cast<char>(u >> 8);
  }
  std::size_t done = 0;
  while (done < bytes.size()) {
    // write may take only part of the bytes, so the loop goes on from what is done.
    const ssize_t n = ::write(fd_, bytes.data() + done, bytes.size() - done);
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

bool ActivityLog::Open() {
  std::lock_guard lock(mutex_);
  return OpenLocked();
}

bool ActivityLog::OpenLocked() {
  if (config_.enabled && !config_.enabled()) return true;
  if (fd_ >= 0) return true;
  if (config_.folder.empty() || config_.clock == nullptr) return false;
  std::error_code ec;
  if (!fs::is_directory(config_.folder, ec)) {
    fs::create_directories(config_.folder, ec);
    if (!fs::is_directory(config_.folder, ec)) return false;
  }
  const std::tm today = LocalNow();
  Prune(config_.folder, today);
  const fs::path file = config_.folder / PathFromUtf16(FileName(config_.program_base_name, today));
  // O_APPEND keeps what earlier launches wrote to the same day's file.
  const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  // Set before the opening line, because WriteUnits writes to fd_.
  fd_ = fd;
  day_ = today;
  path_ = file;
  std::u16string opening = u"\r\n\r\n" + Prefix(LocalNow()) + u"New Launch]\r\n\r\n\r\n";
  return WriteUnits(opening);
}

void ActivityLog::Append(std::u16string_view text, std::u16string_view item_name) {
  std::lock_guard lock(mutex_);
  if (fd_ < 0) return;
  const std::tm now = LocalNow();
  if (now.tm_mday != day_.tm_mday || now.tm_mon != day_.tm_mon || now.tm_year != day_.tm_year) {
    ::close(fd_);
    // Without this reset OpenLocked would take the log as open and return early.
    fd_ = -1;
    OpenLocked();
    // Still closed if opening failed or the log is now disabled; the line is dropped.
    if (fd_ < 0) return;
  }
  std::u16string line = Prefix(LocalNow());
  if (!item_name.empty()) {
    line += item_name;
    line += u": ";
  }
  line += text;
  // A line too long for the limit loses the end of its text, never its line end, so that the
  // next line still starts a line of its own.
  constexpr std::u16string_view kEnd = u"]\r\n";
  // Three units are kept for the line end, leaving 796 for prefix and text.
  std::u16string cut(CutUtf16(line, kLineLimit - kEnd.size()));
  cut += kEnd;
  WriteUnits(cut);
}

void ActivityLog::Close() {
  std::lock_guard lock(mutex_);
  if (fd_ >= 0) ::close(fd_);
  // Lets Close run again, as the destructor does after an explicit call.
  fd_ = -1;
}

bool ActivityLog::is_open() const {
  std::lock_guard lock(mutex_);
  return fd_ >= 0;
}

fs::path ActivityLog::path() const {
  std::lock_guard lock(mutex_);
  return path_;
}

}  // namespace rirade
