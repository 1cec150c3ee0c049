#pragma once

// The composed console with the video-server simulator on loopback and the manual clock, for the
// rundown windows' tests: channels 1..4 on line with their clips, an operator logged in, and
// helpers that open a playlist's window from its View menu entry, run its timers and collect the
// transport commands each channel received.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <map>

#include "console/app/ui/composed_console_test_support.h"
#include "console/app/ui/console.h"
#include "console/app/ui/console_test_support.h"
#include "console/app/wiring/ui/rundown_windows_area.h"
#include "console/devices/area/devices_area.h"
#include "console/devices/area/station_wiring.h"
#include "console/devices/knob/knob_area.h"
#include "console/devices/knob/station_knob.h"
#include "console/foundation/ui/click_label.h"
#include "console/foundation/ui/timecode_edit.h"
#include "console/rundown/ui/rundown_window.h"
#include "console/rundown/ui/up_down_buttons.h"
#include "console/serverlink/server_link.h"
#include "console/serverlink/speed_bytes.h"
#include "platform/clock.h"
#include "testing/sim_program/sim_settings.h"
#include "testing/text_printers.h"
#include "testing/video_server_sim.h"

namespace station {

using rundown::PanelButton;
using rundown::ui::RundownWindow;

// A double click as the system delivers it: press, release, press, double click, release, the
// second press within the double-click time.
inline void RealDoubleClick(QWidget* widget) {
  ASSERT_NE(widget, nullptr);
  ASSERT_TRUE(NothingStandsOver(*widget));
  static quint64 stamp = 1'000'000'000;
  stamp += 10'000;
  const QPointF at = QRectF(widget->rect()).center();
  const QPointF global = widget->mapToGlobal(at);
  const auto send = [&](QEvent::Type type, Qt::MouseButtons held, quint64 offset) {
    QMouseEvent event(type, at, global, Qt::LeftButton, held, Qt::NoModifier);
    event.setTimestamp(stamp + offset);
    QApplication::sendEvent(widget, &event);
  };
  send(QEvent::MouseButtonPress, Qt::LeftButton, 0);
  send(QEvent::MouseButtonRelease, Qt::NoButton, 60);
  send(QEvent::MouseButtonPress, Qt::LeftButton, 120);
  send(QEvent::MouseButtonDblClick, Qt::LeftButton, 120);
  send(QEvent::MouseButtonRelease, Qt::NoButton, 180);
}

// The transport commands among what a channel received: the codes the panels send, not the
// link's own polls.
inline bool IsTransport(const QByteArray& command) {
  if (command.size() < 2) return false;
  const auto c1 = static_cast<std::uint8_t>(command[0]);
  const auto c2 = static_cast<std::uint8_t>(command[1]);
  return c1 == 0x20 || c1 == 0x21 || c1 == 0x22 || (c1 == 0x24 && c2 == 0x31) || c1 == 0x40 ||
         (c1 == 0xA4 && c2 == 0x02) || (c1 == 0xA0 && c2 == 0x06) ||
         (c1 == 0xC0 && (c2 == 0x02 || c2 == 0xA4)) || (c1 == 0xC1 && (c2 == 0x01 || c2 == 0x02));
}

class RundownConsoleTest : public ComposedConsoleTest {
 protected:
  void SetUp() override {
    clock_.SetWallClock(std::chrono::system_clock::now());
    ASSERT_NO_FATAL_FAILURE(StartConsole(SimulatorSettings(),
                                         QStringLiteral("clip CLIPA 750 10:00:00:00\n"
                                                        "clip CLIPB 500 11:00:00:00\n"
                                                        "longid CLIPA Fire\n"
                                                        "longid CLIPB Vote\n"
                                                        "load 1 CLIPA\n"
                                                        "load 2 CLIPA\n"
                                                        "load 3 CLIPB\n"),
                                         Clock::kManual,
                                         {2, QStringLiteral("Olga"), QStringLiteral("pw"), 1}));
    foundation::SettingsStore& settings = station().settings();
    for (int p : {1, 2}) settings.PlaylistSettings[static_cast<size_t>(p)].ShowTcBanks = true;
    settings.PlaylistSettings[2].ThirdZyrk = 1;
    settings.CueBackTime = QStringLiteral("00:00:10;00");
    // The channels as their polls would leave them: on line, with their clips.
    serverlink::ServerLink& link = station().link();
    for (int c = 1; c <= 4; ++c) link.Link(c).Online = -1;
    link.LoadedLongId(1) = link.LoadedLongId(2) = QStringLiteral("Fire");
    link.LoadedLongId(3) = QStringLiteral("Vote");
    rundowns_ = rundown::ui::FindRundownWindowsArea(station().parts());
    ASSERT_NE(rundowns_, nullptr);
  }

  Station& station() { return console_->station(); }

  // The window of the playlist, opened from its View menu entry; its deferred start has run and
  // its warning tick has shown the panels.
  RundownWindow& Open(int playlist) {
    console_->main_window().Action(QStringLiteral("menuViewKMQXList"), playlist)->trigger();
    HeldWindow<RundownWindow> window = rundowns_->Window(playlist);
    EXPECT_NE(window, nullptr);
    Advance(500);
    Received();
    return *window;
  }

  void Advance(int ms) {
    for (int t = 0; t < ms; t += 50) {
      Run(50);
      for (int p = 1; p <= 4; ++p) {
        if (RundownWindow* window = rundowns_->Window(p)) window->Service();
      }
    }
  }

  // The transport commands each console channel received since the last call, "tag:bytes",
  // once at least 100 ms of the clock have passed and the links have settled (LinksSettleAfter):
  // a command sent twice, at once or a moment later, shows twice.
  std::map<int, QStringList> Received() {
    EXPECT_TRUE(LinksSettleAfter());
    std::map<int, QStringList> out;
    for (const testing_peers::Datagram& d : sim_.received()) {
      if (d.data.size() < 7 || !IsTransport(d.data.mid(5))) continue;
      out[d.data[2]] << QStringLiteral("%1:%2")
                            .arg(static_cast<int>(d.data[1]))
                            .arg(QString::fromLatin1(d.data.mid(5).toHex(' ').toUpper()));
    }
    sim_.ClearReceived();
    return out;
  }

  // The messages of playlist 1's rundown operator log since the last call.
  QStringList Log() {
    QFile file(station().parts().rundown_log.FilePath(1));
    QStringList lines;
    if (file.open(QIODevice::ReadOnly)) {
      for (const QByteArray& line : file.readAll().split('\n')) {
        if (!line.trimmed().isEmpty()) lines << QString::fromLatin1(line.trimmed());
      }
      file.close();
      file.remove();
    }
    return lines;
  }

  static void Click(QWidget* widget, Qt::KeyboardModifiers modifiers = {},
                    Qt::MouseButton button = Qt::LeftButton) {
    ASSERT_NE(widget, nullptr);
    ASSERT_TRUE(NothingStandsOver(*widget));
    QTest::mouseClick(widget, button, modifiers);
  }
  static QString Picture(RundownWindow& window, int panel, PanelButton button) {
    return window.Button(panel, button)->toolTip();
  }

  rundown::ui::RundownWindowsArea* rundowns_ = nullptr;
};

}  // namespace station
