#pragma once

// What the composed console's package builder tests share: the window opened as toolbar button
// 16 opens it, and the replay tab it carries.

#include <QTest>

#include "console/app/wiring/ui/package_replay_tab_ui.h"
#include "console/app/wiring/ui/package_window_station.h"
#include "console/foundation/station/station_parts.h"
#include "console/mainwindow/ui/main_window.h"
#include "console/playout/ui/package_builder_window.h"
#include "console/replay/replay_banks.h"

namespace station {

// Toolbar button 16 pressed; the window once it has started and is the active one, or nullptr.
inline playout::PackageBuilderWindow* OpenPackageWindowFromToolbar(
    mainwindow::MainWindow& main_window, StationParts& parts) {
  main_window.ClickToolbar(16);
  playout::PackageBuilderWindow* window = playout::FindPackageBuilderWindow(parts);
  if (window == nullptr) return nullptr;
  if (!QTest::qWaitFor([window] { return !window->starting() && window->active(); }, 3000)) {
    return nullptr;
  }
  return window;
}

// The window's "Replay Banks" tab, or nullptr.
inline playout::PackageReplayTabUi* PackageReplayTabOf(playout::PackageBuilderWindow* window) {
  return window->findChild<playout::PackageReplayTabUi*>(QString(), Qt::FindDirectChildrenOnly);
}

// A clip of this console's replay banks recorded on angle 1 (A) and marked.
struct PackageTestReplayClip {
  int bank = 1;
  int clip = 1;
  QString id;
  QString mark_in;
  QString mark_out;
  QString description;
};

inline void PutReplayClip(replay::ReplayBanks& banks, const PackageTestReplayClip& c) {
  replay::ReplayClip& clip = banks.Clip(0, c.bank, c.clip);
  clip.InUse = true;
  replay::ReplayClipAngle& angle = clip.Angle(1);
  angle.Id = c.id;
  angle.LongId = c.id;
  angle.MarkIn = c.mark_in;
  angle.MarkOut = c.mark_out;
  angle.Description = c.description;
}

}  // namespace station
