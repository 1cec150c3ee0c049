#pragma once

// The library's windows, shown through its companion libRiradeWindows.so (see windows_entry.h).
// The companion is loaded on the first window asked for, from the folder given, and stays
// loaded: a toolkit library is not unloaded under a running application.

#include <filesystem>
#include <mutex>
#include <string_view>

#include "Modules/Rirade/windows_entry.h"

namespace rirade {

// Answers of a message box, as the callers of a box read them.
inline constexpr int kMessageBoxNotShown = 0;
inline constexpr int kMessageBoxOk = 1;
inline constexpr int kMessageBoxCancel = 2;
// A window that cannot be opened (no companion, or no place to open it).
inline constexpr int kWindowNotOpened = -1;

class WindowCompanion {
 public:
  explicit WindowCompanion(std::filesystem::path folder) : folder_(std::move(folder)) {}
  WindowCompanion(const WindowCompanion&) = delete;
  WindowCompanion& operator=(const WindowCompanion&) = delete;

  // Whether the companion and its entries are there; only the first call looks.
  bool Available();
  // The report window's answer, or kWindowNotOpened.
  int RunMemoryReport(const RiradeMemoryReportCalls& calls);
  // The box's answer, or kMessageBoxNotShown.
  int ShowMessageBox(void* owner, std::u16string_view text);

 private:
  const std::filesystem::path folder_;
  std::mutex mutex_;
  bool attempted_ = false;
  RiradeRunMemoryReportEntry run_memory_report_ = nullptr;
  RiradeShowMessageBoxEntry show_message_box_ = nullptr;
};

}  // namespace rirade
