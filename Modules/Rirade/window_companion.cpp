#include "Modules/Rirade/window_companion.h"

#include <dlfcn.h>

#include <string>

namespace rirade {

bool WindowCompanion::Available() {
  std::lock_guard lock(mutex_);
  if (!attempted_) {
    attempted_ = true;
    const std::filesystem::path file = folder_ / RIRADE_WINDOWS_LIBRARY;
    // Never closed: the companion's classes are known to the running application.
    if (void* module = ::dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE)) {
      run_memory_report_ =
          reinterpret_cast<RiradeRunMemoryReportEntry>(::dlsym(module, RIRADE_RUN_MEMORY_REPORT));
      show_message_box_ =
          reinterpret_cast<RiradeShowMessageBoxEntry>(::dlsym(module, RIRADE_SHOW_MESSAGE_BOX));
    }
  }
  return run_memory_report_ != nullptr && show_message_box_ != nullptr;
}

int WindowCompanion::RunMemoryReport(const RiradeMemoryReportCalls& calls) {
  if (!Available()) return kWindowNotOpened;
  return run_memory_report_(&calls);
}

int WindowCompanion::ShowMessageBox(void* owner, std::u16string_view text) {
  if (!Available()) return kMessageBoxNotShown;
  const std::u16string terminated(text);
  return show_message_box_(owner, terminated.c_str());
}

}  // namespace rirade
