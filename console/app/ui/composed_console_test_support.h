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
#include <set>
#include <utility>
#include <vector>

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
    polls_noted_ = {};
    polls_unplaced_.clear();
    ASSERT_NO_FATAL_FAILURE(ListOperators(*console_, {listed}));
    ASSERT_TRUE(console_->Start());
    ASSERT_NO_FATAL_FAILURE(FinishStartUp(
        *console_, &listed, size, [this](const auto& done) { return RunUntil(done, 120000); }));
    // The start-up's walk of the server's IDs is over with the splash: what the simulator has
    // received by now is the start-up's.
    startup_end_ = sim_.cleared() + sim_.received().size();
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

  // The console with `listed` in the user file, its main window shown at `size` and `listed`
  // logged in by the start-up's login window; then on `clock`.
  void StartAndLogInByLoginWindow(const QString& script, const ListedOperator& listed, QSize size,
                                  Clock clock = Clock::kSystem) {
    ASSERT_NO_FATAL_FAILURE(StartConsole(SimulatorSettings(), script, clock, listed, size));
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

  // `ms` of the manual clock, a millisecond at a time (serverlink::ClockSteps): each move runs
  // the console's timers that fall due in it at their times (the links' pumps pass once a
  // millisecond), and then the event loop runs until the peers have answered what the console
  // sent them (AnswerOwed), so that what the steps bring about takes the same time of the clock
  // on any machine; an answer that does not come fails the test. The test's own peers' time
  // (Tick) runs every 10 ms.
  void Run(int ms) { steps_.Run(ms); }
  bool RunUntil(const std::function<bool()>& done, int max_ms = 30000) {
    return steps_.Until(done, max_ms);
  }
  // The peers of the test that answer the console: the simulator and the device servers on
  // device_peer_ports_.
  TestPeers Peers() const { return {{&sim_}, device_peer_ports_}; }

  // What one key press or click sends is all in what the peers received, and a second sending
  // would be too (SettleAfter): at least `at_least_ms` of the clock pass, every step answered,
  // and then the links settle (LinksSettled) within `limit_ms` of the clock.
  ::testing::AssertionResult LinksSettleAfter(int at_least_ms = 100, int limit_ms = 10000) {
    return SettleAfter(steps_, console_->station(), at_least_ms, limit_ms);
  }
  // What the test's own peers do with the time, every 10 ms of the clock.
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
  // idle polls and what the start-up sent (the walk of the server's IDs, the disk space, the
  // requests of a channel coming on line); with `without_link_ids` also without the link's own ID
  // requests, which go with tag 0. Both are known by their place among what the simulator
  // received: a poll by the link having sent it as one (NotePolls), the start-up's as received
  // before the start-up ended. A window's command that starts like a poll or repeats a datagram
  // of the start-up shows.
  QStringList CommandsBesidesPolls(int channel, size_t from = 0,
                                   bool without_link_ids = false) const {
    QStringList out;
    const auto& received = sim_.received();
    for (size_t k = from; k < received.size(); ++k) {
      const QByteArray& d = received[k].data;
      if (d.size() < 6 || static_cast<std::uint8_t>(d[2]) != channel) continue;
      const size_t place = sim_.cleared() + k;
      if (place < startup_end_ || poll_places_.contains(place)) continue;
      const int tag = static_cast<std::uint8_t>(d[1]);
      if (without_link_ids && tag == 0 && static_cast<std::uint8_t>(d[5]) == 0xC8) continue;
      out << QString::fromLatin1(d.mid(5).toHex(' ').toUpper());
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

  // The polls the link has sent since the last look: each is the channel's last message then,
  // as nothing else goes to its server until the poll is answered.
  void NotePolls() {
    const serverlink::ServerLink& l = console_->station().link();
    for (int c = 1; c <= 32; ++c) {
      const std::int64_t sent = l.PollsSent(c);
      if (sent == polls_noted_[static_cast<size_t>(c)]) continue;
      polls_noted_[static_cast<size_t>(c)] = sent;
      polls_unplaced_.push_back(l.Link(c).LastSentCommand);
    }
  }
  // Where the simulator received each poll noted: the latest datagram of its bytes not yet
  // placed. One not received yet is looked for again after the next step.
  void PlacePolls() {
    const auto& received = sim_.received();
    std::vector<QByteArray> left;
    for (const QByteArray& poll : polls_unplaced_) {
      bool placed = false;
      for (size_t k = received.size(); k-- > 0 && !placed;) {
        const size_t place = sim_.cleared() + k;
        if (received[k].data == poll && !poll_places_.contains(place)) {
          poll_places_.insert(place);
          placed = true;
        }
      }
      if (!placed) left.push_back(poll);
    }
    polls_unplaced_ = std::move(left);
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
  // The link's polls: how many of each channel's have been noted, those not yet found among what
  // the simulator received, and the places (counted over every datagram it received) of those
  // found.
  std::array<std::int64_t, 33> polls_noted_{};
  std::vector<QByteArray> polls_unplaced_;
  std::set<size_t> poll_places_;
  // The ports of the test's device servers, which answer every message (Peers).
  std::set<quint16> device_peer_ports_;
  // The place among every datagram the simulator received where the start-up's ended.
  size_t startup_end_ = 0;
  // The one way the test moves the manual clock: after each millisecond's move the polls the link
  // sent in it are noted and the test's peers take their time; once the answers have come, the
  // polls are placed among what the simulator received.
  serverlink::ClockSteps steps_ = [this] {
    serverlink::ClockSteps steps(clock_,
                                 [this] { return AnswerOwed(console_->station(), Peers()); });
    steps.moved = [this] {
      NotePolls();
      if (clock_.MonotonicMs() % 10 == 0) Tick();
    };
    steps.answered = [this] {
      NotePolls();
      PlacePolls();
    };
    return steps;
  }();
};

}  // namespace station
