/*
 * Puts a rundown window's logic under test without a real window, newsroom or clock. The fixture
 * hands the logic a host and a newsroom poll that answer from public fields and write down what
 * they are asked, so a test sets the fields, drives the logic and compares the records. Time moves
 * only through Advance, which steps the manual clock and then lets Settle run the timers that are
 * due. The records grow until a test clears them.
 */
#pragma once

// The rundown window's logic on the manual clock for tests: a host that records what the window
// asks of the console, a scripted newsroom poll, and the logic of playlist 1 over the automation
// fixture's fake channel link.

#include <gtest/gtest.h>

#include <utility>

#include "console/foundation/station/operator_dialogs.h"
#include "console/rundown/automation_test_support.h"
#include "console/rundown/rundown_window_logic.h"

namespace rundown {

// Calls to the console become short texts in events, in the order they came, so tests can compare
// both content and sequence. Beeps, knob channels and the two logs are kept apart and do not show
// up in events.
class RecordingHost final : public RundownWindowHost {
 public:
  void RefreshGrid(bool take_focus, bool go_to_top) override {
    // The flags are written as 1 and 0, so "refresh 1 0" means take the focus and do not go to the
    // top.
    events << QStringLiteral("refresh %1 %2").arg(take_focus).arg(go_to_top);
  }
  std::pair<int, int> SelectionRows() const override { return {1, 1}; }
  int CurrentEventRow() const override { return current_row; }
  void ApplyGridLayout() override { events << QStringLiteral("layout"); }
  void SetGridTopAndCurrentRow(int line) override { events << QStringLiteral("home %1").arg(line); }
  void GiveGridFocus() override { events << QStringLiteral("focus"); }
  void Beep() override { ++beeps; }
  bool CueFocusEnabled() const override { return cue_focus; }
  bool PlayFocusEnabled() const override { return play_focus; }
  void ClearKnobWindow() override { events << QStringLiteral("knob window 0"); }
  void SelectKnobDevice(int channel) override { knob << channel; }
  void ShowKnobIdleBanner() override { events << QStringLiteral("idle banner"); }
  void UpdateFileMenu(int kind) override { events << QStringLiteral("file menu %1").arg(kind); }
  void SetFocusControlMenuVisible(bool visible) override {
    events << QStringLiteral("menuFC %1").arg(visible);
  }
  void SavePlaylist(int playlist, std::function<void(bool)> done) override {
    events << QStringLiteral("save %1").arg(playlist);
    // The answer comes before this call returns, so a close that waits for the save is finished
    // within QueryClose.
    done(save_writes);
  }
  bool OperatorPrivilege() override {
    ++privilege_asks;
    return privilege;
  }
  void ResetNewsLinkStatuses(int playlist) override {
    events << QStringLiteral("reset news %1").arg(playlist);
  }
  void HandleGpiInputs() override { events << QStringLiteral("gpi"); }
  void WriteActivityLog(const QString& line) override { activity << line; }
  void WriteRundownLog(int playlist, int channel, const QString& message) override {
    rundown_log << QStringLiteral("%1 %2 %3").arg(playlist).arg(channel).arg(message);
  }
  void TakeChannelRouterSource(int channel) override {
    events << QStringLiteral("router take %1").arg(channel);
  }
  void ShowSpeedMenu(int channel) override {
    events << QStringLiteral("speed menu %1").arg(channel);
  }

  QStringList events, activity, rundown_log;
  QList<int> knob;
  int beeps = 0;
  int privilege_asks = 0;
  int current_row = 0;
  bool cue_focus = false;
  bool play_focus = false;
  bool privilege = true;
  bool save_writes = true;
};

// The calls that act or have a side effect are recorded; the const queries are not. An empty list
// therefore does not prove that nothing was looked at.
class FakeNewsPoll final : public NewsLinkPoll {
 public:
  int Connection(int) const override { return connection; }
  bool TakeKtrxLoadEnded(int) override {
    calls << QStringLiteral("take load ended");
    // Taking the flag clears it, so an ended load is reported once and a second poll finds false.
    return std::exchange(load_ended, false);
  }
  bool KtrxChanged(int) const override { return changed; }
  bool INewsChanged(int) const override { return changed; }
  bool MosChanged(int) const override { return changed; }
  void BuildStoriesFromKtrx(int) override { calls << QStringLiteral("build ktrx"); }
  void BuildStoriesFromINews(int) override { calls << QStringLiteral("build inews"); }
  void BuildStoriesFromMos(int) override { calls << QStringLiteral("build mos"); }
  void MergeStoriesIntoPlaylist(int p) override { calls << QStringLiteral("merge %1").arg(p); }
  QString NewsLinkFile(int) const override { return QStringLiteral("/news/rundown.txt"); }
  bool NewsFileChanged(int) override {
    calls << QStringLiteral("changed?");
    return file_changed;
  }
  bool ImportNewsFile(int system, int, const QString& file) override {
    calls << QStringLiteral("import %1 %2").arg(system).arg(file);
    return import_result;
  }
  int connection = 0;
  bool load_ended = false;
  bool changed = false;
  bool file_changed = false;
  bool import_result = true;
  QStringList calls;
};

class WindowLogic : public AutomationFixture {
 protected:
  WindowLogic() {
    settings_.PlaylistSettings[1].Label = QStringLiteral("Play List 1");
    for (int ch = 1; ch <= 32; ++ch) {
      settings_.ServerChannelSettings[static_cast<size_t>(ch)].Label =
          QStringLiteral("Zyrk %1").arg(ch);
    }
    online_[1] = 0;
  }

  // A negative due time means that no timer is waiting. Service may arm a timer again, so the due
  // time is read afresh each round, and the guard ends the loop after 100 rounds if one stays due.
  void Settle() {
    // Runs every timer due up to now, as the window's driver would.
    for (int guard = 0; guard < 100; ++guard) {
      const std::int64_t due = logic_.NextDueMs();
      if (due < 0 || due > clock_.MonotonicMs()) return;
      logic_.Service();
    }
  }
  // Time moves in steps of 50 ms so that timers fire in order and near their due times, not all at
  // the end. An amount that is not a multiple of 50 is rounded up: 70 moves the clock by 100.
  void Advance(int ms) {
    for (int t = 0; t < ms; t += 50) {
      clock_.AdvanceMs(50);
      Settle();
    }
  }
  const PanelLook& Panel(int panel) const {
    return logic_.look().panels[static_cast<size_t>(panel)];
  }

  // Members are built in the order they are declared, so these have to stand before logic_, which
  // is given them in its constructor; they also outlive it.
  ScriptedDialogs dialogs_;
  RecordingHost host_;
  FakeNewsPoll news_;
  std::array<std::int16_t, 5> grid_changed_{};
  std::array<std::int16_t, 5> lists_stale_{};
  RundownWindowLogic logic_{RundownWindowParts{1, rows_, settings_, tables_, link_, link_,
                                               automation_, gpi_, grid_changed_, lists_stale_,
                                               dialogs_, clock_, host_, &news_}};
};

}  // namespace rundown
