#pragma once

// Fakes of the main window's side for the area's tests: message boxes answered by the test, the
// main window's controls, and dialog openers that record what they were asked to open.

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

#include "console/foundation/station/main_window_control.h"
#include "console/foundation/station/operator_dialogs.h"
#include "console/serverlink/area/channel_dialogs.h"

namespace serverlink {

// Keeps every box shown; the test answers the last one with Answer().
class RecordingDialogs : public station::OperatorDialogs {
 public:
  void ShowMessage(const station::MessageSpec& desc,
                   std::function<void(station::BoxAnswer)> continuation) override {
    shown.push_back(desc);
    continuations.push_back(std::move(continuation));
  }
  void Answer(station::BoxAnswer answer) {
    auto continuation = continuations.back();
    if (continuation) continuation(answer);
  }
  QString Last() const {
    return shown.empty() ? QString() : shown.back().title + u'|' + shown.back().text;
  }

  std::vector<station::MessageSpec> shown;
  std::vector<std::function<void(station::BoxAnswer)>> continuations;
};

class FakeMainWindowControl : public station::MainWindowControl {
 public:
  QObject* OpenWindow(const QString&, int) override { return nullptr; }
  void UpdateFileMenu(int) override {}
  void SetFocusControlMenuVisible(bool) override {}
  void LightRollMasterButton() override { ++roll_master_lit; }
  void SetKnobSettingsMenuEnabled(bool) override {}
  int roll_master_lit = 0;
};

// Every opener records "<dialog> <arguments>".
inline ChannelDialogOpeners RecordingOpeners(QStringList& opened) {
  ChannelDialogOpeners o;
  o.add_id = [&opened](int c) { opened << QStringLiteral("AddId %1").arg(c); };
  o.id_information = [&opened](const QString& id, const QString& long_id) {
    opened << QStringLiteral("Info %1 %2").arg(id, long_id);
  };
  o.load_id = [&opened](int c) { opened << QStringLiteral("LoadId %1").arg(c); };
  o.sub_clip = [&opened](const QString& in, const QString& out, int c, const QString& parent) {
    opened << QStringLiteral("SubClip %1 %2 %3 %4").arg(in, out).arg(c).arg(parent);
  };
  o.re_stripe = [&opened](int c) { opened << QStringLiteral("ReStripe %1").arg(c); };
  o.fast_cue = [&opened](int c, bool server) {
    opened << QStringLiteral("FastCue %1 %2").arg(c).arg(server ? 1 : 0);
  };
  o.segment_window = [&opened](int n, int c) {
    opened << QStringLiteral("Segment %1 %2").arg(n).arg(c);
  };
  o.preset_out = [&opened](int c) { opened << QStringLiteral("PresetOut %1").arg(c); };
  return o;
}

}  // namespace serverlink
