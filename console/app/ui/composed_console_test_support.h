#pragma once

// The fixture the composed console's window tests build on: the video-server simulator on the
// loopback address running the test's script, the console started in a fresh data folder with
// the test's settings text, its start-up seen through by an operator who logs in, and a window
// opened by its opener. Each test file adds only what is its own: its settings, its script, its
// windows and how their timers run.

#include <gtest/gtest.h>

#include <QFile>
#include <QMessageBox>
#include <QSize>
#include <QTemporaryDir>
#include <QTest>
#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>

#include "console/app/ui/console.h"
#include "console/app/ui/console_test_support.h"
#include "console/app/ui/held_window_test_support.h"
#include "console/devices/area/devices_area.h"
#include "console/devices/area/station_wiring.h"
#include "console/foundation/station/area_registry.h"
#include "console/foundation/ui/login_window.h"
#include "console/foundation/users.h"
#include "console/mainwindow/ui/main_window.h"
#include "console/serverlink/link_flush_test_support.h"
#include "console/serverlink/server_link.h"
#include "platform/clock.h"
#include "testing/sim_program/sim_settings.h"
#include "testing/video_server_sim.h"

namespace station {

class ComposedConsoleTest : public ::testing::Test {
 protected:
  enum class Clock { kManual, kSystem };

  // The console goes before the test's own peers, so it never talks to one already closed.
  void TearDown() override { console_.reset(); }

  // The settings text that points four channels at the simulator.
  QByteArray SimulatorSettings() const {
    return testing_peers::SimulatorSettingsText(QStringLiteral("127.0.0.1"), sim_.port(), 4);
  }

  // Runs `script` on the simulator, writes `settings` as the console's settings file and starts
  // the console with `listed` in its user file; its start-up is seen through as the operator
  // sees it through (FinishStartUp), the main window at `size` when one is given. The start-up
  // runs on the manual clock, every command answered before the clock moves on, so it takes the
  // same time of the clock on any machine; then the console stays on `clock`: the manual clock,
  // or the same clock let run free.
  void StartConsole(const QByteArray& settings, const QString& script, Clock clock = Clock::kManual,
                    const ListedOperator& listed = {}, QSize size = {}) {
    ASSERT_TRUE(sim_.bound());
    sim_.KeepResends(false);
    QString error;
    ASSERT_TRUE(sim_.RunScript(script, &error)) << error.toStdString();
    QFile file(dir_.filePath(QStringLiteral("Cadmere.INI")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(settings);
    file.close();
    clock_kind_ = Clock::kManual;
    console_ = std::make_unique<Console>(OffscreenConsoleOptions(dir_.path(), clock_));
    ASSERT_NO_FATAL_FAILURE(ListOperators(*console_, {listed}));
    ASSERT_TRUE(console_->Start());
    ASSERT_NO_FATAL_FAILURE(FinishStartUp(
        *console_, &listed, size, [this](const auto& done) { return RunUntil(done, 120000); }));
    if (clock == Clock::kSystem) {
      clock_.RunFree();
      clock_kind_ = Clock::kSystem;
    }
  }

  // Waits for a condition as the console's clock runs: the manual clock moved by RunUntil, or
  // the event loop on the system clock.
  WaitUntil Until() {
    if (clock_kind_ == Clock::kSystem) return OnTheSystemClock();
    return [this](const std::function<bool()>& done) { return RunUntil(done, 120000); };
  }

  // `listed` logged in as an operator does it: toolbar button 9, name and password, OK. The
  // name goes in lower case: the login takes a name whatever its case.
  void LogInByLoginWindow(const ListedOperator& listed) {
    mainwindow::MainWindow& w = main_window();
    ASSERT_TRUE(NothingStandsOver(w));
    w.ClickToolbar(9);
    HeldWindow<foundation::LoginWindow> login;
    ASSERT_TRUE(
        Until()([&] { return (login = FindVisible<foundation::LoginWindow>(&w)) != nullptr; }));
    ListedOperator typed = listed;
    typed.name = listed.name.toLower();
    ASSERT_NO_FATAL_FAILURE(AnswerLogin(*login, typed));
    ASSERT_EQ(console_->station().users().logged_in_user, listed.slot);
  }

  // The console on the system clock with `listed` in the user file, its main window shown at
  // `size` and `listed` logged in by the start-up's login window.
  void StartAndLogInByLoginWindow(const QString& script, const ListedOperator& listed, QSize size) {
    ASSERT_NO_FATAL_FAILURE(
        StartConsole(SimulatorSettings(), script, Clock::kSystem, listed, size));
  }

  // `channels` on line, the manual clock running the test's timers meanwhile. A channel comes on
  // line once a window shows it: the link polls only what the windows show.
  bool RunUntilChannelsOnline(std::initializer_list<int> channels = {1, 2, 3, 4}) {
    return RunUntil([&] {
      for (int c : channels) {
        if (link().Link(c).Online == 0) return false;
      }
      return true;
    });
  }

  // The manual clock moves in steps of 10 ms; at each the test's windows tick, the console's
  // timers run and the links send and are answered what they hold (LinksSettled, for at most a
  // tenth of a second of real time a step), so that what the steps bring about takes the same
  // time of the clock on any machine.
  void Run(int ms) {
    for (int t = 0; t < ms; t += 10) {
      clock_.AdvanceMs(10);
      Tick();
      serverlink::RunLoopUntil([this] { return LinksSettled(); });
    }
  }
  bool RunUntil(const std::function<bool()>& done, int max_ms = 30000) {
    for (int t = 0; t < max_ms; t += 10) {
      if (done()) return true;
      Run(10);
    }
    return done();
  }

  // The server link has settled (serverlink::LinkSettled), and the device server's queues have
  // sent all they hold.
  bool LinksSettled() {
    if (!serverlink::LinkSettled(link())) return false;
    devices::DevicesArea* devices = devices::FindDevicesArea(parts());
    if (devices == nullptr) return true;
    for (int row = 1; row < devices::kDeviceServerRowCount; ++row) {
      if (!devices->device_link().Queue(row)[0].Message.isEmpty()) return false;
    }
    return true;
  }

  // The links settle (LinksSettled) while the clock stands, within `limit_ms` of real time: what
  // one key press sends is then all in what the peers received, however slow the machine, and
  // may be counted.
  ::testing::AssertionResult LinkSettles(int limit_ms = 10000) {
    serverlink::RunLoopUntil([this] { return LinksSettled(); }, limit_ms);
    if (LinksSettled()) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the links still have commands waiting or unanswered";
  }
  // What runs at each step of the clock besides the console: the test's own peers' time.
  virtual void Tick() {}

  // The message box whose text holds `text`, once the console shows it within ten seconds of
  // the manual clock; nullptr when none came.
  HeldWindow<QMessageBox> MessageShowing(const QString& text) {
    HeldWindow<QMessageBox> box;
    const bool found = RunUntil(
        [&] {
          for (QMessageBox* b : main_window().findChildren<QMessageBox*>()) {
            if (b->isVisible() && b->text().contains(text)) box = b;
          }
          return box != nullptr;
        },
        10000);
    return found ? box : HeldWindow<QMessageBox>();
  }

  // The commands channel `channel` received from position `from`, as hex, without the link's
  // polls and the start-up's walk of the server's IDs (its list, next-ID and clip-information
  // requests on the walk's own tags) and disk space (C1 C7 with tag 0), which a channel coming
  // on line starts at a moment of its own; with `without_link_ids` also without the link's own
  // ID requests, which go with tag 0. A refresh, a removal pass or a disk-space request of any
  // other tag shows.
  QStringList CommandsBesidesPolls(int channel, size_t from = 0,
                                   bool without_link_ids = false) const {
    static const char* const kPolls[] = {"61 20 0B", "C0 03", "61 0C 03", "C1 51", "C0 C0",
                                         "60 2E",    "C0 C2", "C0 50",    "C0 C3", "C4 B1"};
    static const char* const kWalk[] = {"C1 4C", "C0 4D", "C8 4A"};
    QStringList out;
    const auto& received = sim_.received();
    for (size_t k = from; k < received.size(); ++k) {
      const QByteArray& d = received[k].data;
      if (d.size() < 6 || static_cast<std::uint8_t>(d[2]) != channel) continue;
      const QString hex = QString::fromLatin1(d.mid(5).toHex(' ').toUpper());
      const int tag = static_cast<std::uint8_t>(d[1]);
      bool poll = without_link_ids && tag == 0 && hex.startsWith(QLatin1String("C8"));
      for (const char* p : kPolls) poll = poll || hex.startsWith(QLatin1String(p));
      if (tag == 1 || tag == 11 || tag == 21) {
        for (const char* w : kWalk) poll = poll || hex.startsWith(QLatin1String(w));
      }
      poll = poll || (tag == 0 && hex.startsWith(QLatin1String("C1 C7")));
      if (!poll) out << hex;
    }
    return out;
  }

  // The window of `form` that `opener` (a toolbar button, a menu entry) opens: the one in the
  // lowest of slots 1..`Slots` that was empty before; none when none opened.
  template <typename Window, int Slots>
  HeldWindow<Window> OpenByOpener(const QString& form, const std::function<void()>& opener) {
    const auto at = [&](int slot) {
      return qobject_cast<Window*>(registry().Instance(form, slot));
    };
    std::array<bool, Slots + 1> before{};
    for (int slot = 1; slot <= Slots; ++slot) before[static_cast<size_t>(slot)] = at(slot);
    opener();
    for (int slot = 1; slot <= Slots; ++slot) {
      if (!before[static_cast<size_t>(slot)] && at(slot) != nullptr) return at(slot);
    }
    return nullptr;
  }

  mainwindow::MainWindow& main_window() { return console_->main_window(); }
  serverlink::ServerLink& link() { return console_->station().link(); }
  station::AreaRegistry& registry() { return console_->station().registry(); }
  station::StationParts& parts() { return console_->station().parts(); }

  QTemporaryDir dir_;
  Clock clock_kind_ = Clock::kManual;
  platform::ManualClock clock_{std::chrono::system_clock::now()};
  testing_peers::VideoServerSim sim_;
  std::unique_ptr<Console> console_;
};

}  // namespace station
