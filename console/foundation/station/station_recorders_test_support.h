#pragma once

// Fakes of the operator's warning box and of the main window for the logic tests of the windows
// that reach them: what was shown, opened or set is recorded for the test to read.

#include <QObject>
#include <QString>
#include <QStringList>

#include "console/foundation/operator_messages.h"
#include "console/foundation/station/main_window_control.h"

namespace station {

class RecordingMessages : public foundation::OperatorMessages {
 public:
  void ShowWarning(const QString& text, const QString& title) override {
    shown << title + u'|' + text;
  }
  QStringList shown;
};

class RecordingMainWindow : public MainWindowControl {
 public:
  QObject* OpenWindow(const QString& form, int) override {
    opened << form;
    return nullptr;
  }
  void UpdateFileMenu(int) override {}
  void SetFocusControlMenuVisible(bool visible) override { focus_menu = visible; }
  void LightRollMasterButton() override {}
  void SetKnobSettingsMenuEnabled(bool) override {}
  void SetSearchLabelVisible(bool visible) override { search_label = visible; }

  QStringList opened;
  bool focus_menu = false;
  bool search_label = false;
};

}  // namespace station
