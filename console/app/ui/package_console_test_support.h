#pragma once

// What the composed console's package builder tests share: the window opened as toolbar button
// 16 opens it, the replay tab it carries, and the commands the simulated server received from the
// package lists.

#include <QStringList>
#include <QTest>
#include <cstdint>

#include "console/app/ui/console_test_support.h"
#include "console/app/ui/held_window_test_support.h"
#include "console/app/wiring/ui/package_replay_tab_ui.h"
#include "console/app/wiring/ui/package_window_station.h"
#include "console/mainwindow/ui/main_window.h"
#include "console/parts/station_parts.h"
#include "console/playout/ui/package_builder_window.h"
#include "console/replay/replay_banks.h"
#include "testing/video_server_sim.h"

namespace station {

// Toolbar button 16 pressed; the window once it has started and is the active one, as `until`
// waits for it, or none.
inline HeldWindow<playout::PackageBuilderWindow> OpenPackageWindowFromToolbar(
    mainwindow::MainWindow& main_window, StationParts& parts,
    const WaitUntil& until = OnTheSystemClock(3000)) {
  main_window.ClickToolbar(16);
  const HeldWindow<playout::PackageBuilderWindow> window = playout::FindPackageBuilderWindow(parts);
  if (window == nullptr) return {};
  if (!until([&window] { return !window->starting() && window->active(); })) return {};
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

// The commands console channel `channel` received with their tags ("18: C8 4A ..."), without
// what the link asks by itself whatever the list does: its polls (status, time, loaded ID,
// audio, speed, codec, ID length, audio mode), the upkeep's requests, the catalogue's ID walk
// and the information it asks of a newly loaded clip.
inline QStringList PackageListCommands(const testing_peers::VideoServerSim& sim, int channel) {
  static const char* const kLinkOwn[] = {"C0 C0", "C1 51", "C0 03", "60 2E", "61",
                                         "C0 A4", "A0 1C", "C4 B1", "C8 C3", "C1 C7",
                                         "C0 C2", "C0 C3", "C0 50", "C1 4C", "C0 4D"};
  QStringList out;
  for (const auto& d : sim.received()) {
    if (d.data.size() <= 5 || d.data[2] != channel) continue;
    const QString command = QString::fromLatin1(d.data.mid(5).toHex(' ').toUpper());
    const int tag = static_cast<std::uint8_t>(d.data[1]);
    bool own = false;
    for (const char* prefix : kLinkOwn) own = own || command.startsWith(QLatin1String(prefix));
    // The list's loads carry tag 15 or 18; the link's own look at a clip another.
    if (tag != 15 && tag != 18 &&
        (command.startsWith(QLatin1String("C8 4A")) ||
         command.startsWith(QLatin1String("C8 84")))) {
      own = true;
    }
    if (!own) out << QStringLiteral("%1: %2").arg(tag).arg(command);
  }
  return out;
}

}  // namespace station
