#pragma once

// What the composed console's package builder tests share: the window opened as toolbar button
// 16 opens it, and the replay tab it carries.

#include <QTest>

#include "console/app/wiring/ui/package_replay_tab_ui.h"
#include "console/app/wiring/ui/package_window_station.h"
#include "console/foundation/station/station_parts.h"
#include "console/mainwindow/ui/main_window.h"
#include "console/playout/ui/package_builder_window.h"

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

}  // namespace station
