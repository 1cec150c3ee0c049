#pragma once

// Rirade's "Memory Report" window: the report text in a read-only field, Save and Close. Save
// asks for a file with the "Save Memory Report" dialog and hands the path to the library, which
// writes the text and raises its own message box when the file cannot be made.

#include <QDialog>

#include "Modules/Rirade/windows_entry.h"

class QKeyEvent;

namespace rirade_windows {

class MemoryReportWindow : public QDialog {
  Q_OBJECT

 public:
  explicit MemoryReportWindow(const RiradeMemoryReportCalls& calls, QWidget* parent = nullptr);

 protected:
  // Enter is the OK command, which ends the window as Close does.
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void Save();

  const RiradeMemoryReportCalls& calls_;
};

}  // namespace rirade_windows
