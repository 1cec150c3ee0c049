// The companion's two entries, as windows_entry.h describes them. Nothing may escape into the
// library that calls them: every failure is an answer.

#include <QApplication>
#include <QMessageBox>
#include <QThread>

#include "Modules/Rirade/windows_entry.h"
#include "Modules/RiradeWindows/memory_report_window.h"

#define RIRADE_WINDOWS_EXPORT __attribute__((visibility("default")))

namespace {

// Windows open only with the program's application object and on its thread.
bool WindowsCanOpenHere() {
  const auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
  return app != nullptr && QThread::currentThread() == app->thread();
}

}  // namespace

extern "C" {

RIRADE_WINDOWS_EXPORT int RiradeRunMemoryReport(const RiradeMemoryReportCalls* calls) {
  try {
    if (calls == nullptr || calls->text == nullptr || !WindowsCanOpenHere()) return -1;
    rirade_windows::MemoryReportWindow window(*calls);
    return window.exec() == QDialog::Accepted ? 1 : 2;
  } catch (...) {
    return -1;
  }
}

RIRADE_WINDOWS_EXPORT int RiradeShowMessageBox(void* owner, const char16_t* text) {
  try {
    if (text == nullptr || !WindowsCanOpenHere()) return 0;
    QMessageBox box(QMessageBox::NoIcon, QString(), QString::fromUtf16(text), QMessageBox::Ok,
                    static_cast<QWidget*>(owner));
    box.exec();
    return 1;
  } catch (...) {
    return 0;
  }
}

}  // extern "C"
