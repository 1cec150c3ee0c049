// The VTR and digitise windows' timing: how late the digitise run's record command leaves
// against its due time while the event loop is kept busy with window work (counters p99_late_ms
// and max_late_ms; early counts a record that left before its time), and what eight VTR windows
// and the overall view add to a VTR command on its way to the device server: the command built
// through a window against the same command sent directly, and the cost of one timer pass of
// all nine windows, the most they can hold a command back.

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <algorithm>
#include <memory>
#include <vector>

#include "bench/console_bench_stubs.h"
#include "console/devices/device_server_link.h"
#include "console/devices/vtr_status.h"
#include "console/devices/vtr_views.h"
#include "console/foundation/operator_messages.h"
#include "console/foundation/privilege.h"
#include "console/foundation/settings_store.h"
#include "console/foundation/station/operator_dialogs.h"
#include "console/foundation/users.h"
#include "console/windows/digitise_run.h"
#include "console/windows/vtr_overview.h"
#include "console/windows/vtr_window.h"
#include "platform/clock.h"

namespace {

using NoMessages = bench_stubs::SilentMessages;

class YesDialogs : public station::OperatorDialogs {
 public:
  void ShowMessage(const station::MessageSpec&,
                   std::function<void(station::BoxAnswer)> continuation) override {
    if (continuation) continuation(station::BoxAnswer::kYes);
  }
};

class NullRunView : public windows::DigitiseRunView {
 public:
  void ShowRun() override {}
};

class NullVtrView : public windows::VtrWindowView {
 public:
  void ShowVtrWindow() override {}
};

class NullTransport : public devices::DeviceServerTransport {
 public:
  bool Send(int, const QString&, quint16, const QByteArray&) override { return true; }
};

// Busy work on the UI thread: `ms` of it every 10 ms, as a loaded console's windows would do.
void Busy(int ms) {
  QElapsedTimer t;
  t.start();
  while (t.elapsed() < ms) {
  }
}

// One record start per iteration, against the system clock: a run in state 14 sends the play,
// the play "leaves" at once, and the record command must go at play + pre-roll - 167 ms. The
// window's precise single shot and its ordinary timer driver run as in the console, with the
// event loop busy `range(0)` ms in every 10.
void BM_RecordStartLatenessUnderLoad(benchmark::State& state) {
  platform::SystemClock clock;
  YesDialogs dialogs;
  windows::AddIdGate gate;
  windows::DigitiseRunPorts ports(dialogs, gate);
  std::int64_t play_sent = -1;
  std::int64_t record_sent = -1;
  ports.now_ms = [&] { return clock.MonotonicMs(); };
  ports.pre_roll = [](int) { return QStringLiteral("00:00:00;15"); };  // 500 ms
  ports.record_id_ready = [](int) { return true; };
  ports.vtr_cue_complete = [](int) { return true; };
  ports.channel_cue_complete = [](int) { return true; };
  ports.vtr_servo_lock = [](int) { return true; };
  ports.send_vtr = [&](int, const QByteArray& payload, int tag) {
    if (tag >= 11 && payload.startsWith("\x20\x01")) play_sent = clock.MonotonicMs();
  };
  ports.send_channel = [&](int, const QByteArray& payload, int, bool head) {
    if (head && payload == QByteArray("\x20\x02", 2)) record_sent = clock.MonotonicMs();
  };
  ports.play_send_time = [&](int) { return play_sent; };
  ports.id_done = [] { return true; };
  ports.id_added = [] { return true; };
  std::vector<double> late;
  int early = 0;
  QTimer load;
  load.setInterval(10);
  QObject::connect(&load, &QTimer::timeout, [&] { Busy(static_cast<int>(state.range(0))); });
  load.start();
  for (auto _ : state) {
    windows::ListGrid grid(windows::ListKind::kDigitise);
    grid.SetUp(false, false);
    grid.SetRowCells(1, {"1", "BENCH", "", "00:00:10;00", "00:00:11;00", "00:00:01;00", "", "", "",
                         "14", "", "", ""});
    NullRunView view;
    windows::DigitiseRun run(1, ports, grid, view);
    run.vtr = [] { return 1; };
    run.channel = [] { return 1; };
    play_sent = record_sent = -1;
    run.PillOne();
    QTimer driver;
    driver.setSingleShot(true);
    QTimer precise;
    precise.setSingleShot(true);
    precise.setTimerType(Qt::PreciseTimer);
    std::function<void()> rearm = [&] {
      const std::int64_t now = clock.MonotonicMs();
      const std::int64_t due = run.NextDueMs();
      if (due >= 0) driver.start(static_cast<int>(std::max<std::int64_t>(0, due - now)));
      const std::int64_t record = run.RecordDueMs();
      if (record >= 0) precise.start(static_cast<int>(std::max<std::int64_t>(0, record - now)));
    };
    QObject::connect(&driver, &QTimer::timeout, [&] {
      run.Tick();
      rearm();
    });
    QObject::connect(&precise, &QTimer::timeout, [&] {
      run.Tick();
      rearm();
    });
    rearm();
    bool in_state_14 = false;
    while (record_sent < 0 && run.Running()) {
      QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
      // Once the add-ID pass has made the row ready, the row jumps to its play state.
      if (!in_state_14 && run.RowState(1) == 1) {
        grid.SetCell(1, windows::list_col::kStatus, QStringLiteral("14"));
        in_state_14 = true;
      }
    }
    run.Abandon();
    if (record_sent < 0 || play_sent < 0) continue;
    const double lateness = static_cast<double>(record_sent - (play_sent + 500 - 167));
    if (lateness < 0) ++early;
    late.push_back(lateness);
  }
  load.stop();
  std::sort(late.begin(), late.end());
  if (!late.empty()) {
    state.counters["p99_late_ms"] = late[std::min(late.size() - 1, late.size() * 99 / 100)];
    state.counters["max_late_ms"] = late.back();
  }
  state.counters["early"] = early;
  state.counters["starts"] = static_cast<double>(late.size());
}
BENCHMARK(BM_RecordStartLatenessUnderLoad)
    ->Arg(0)
    ->Arg(4)
    ->Iterations(12)
    ->Unit(benchmark::kMillisecond);

struct WindowsRig {
  WindowsRig() {
    users.slot[1] = {QStringLiteral("Olga"), {}, foundation::kPrivilegeOperator};
    users.logged_in_user = 1;
    for (size_t v = 1; v <= 16; ++v) {
      settings.VtrSettings[v].Label = QStringLiteral("VTR %1").arg(v);
      settings.VtrSettings[v].NicCard = 1;
      settings.VtrSettings[v].IpAddress = QStringLiteral("127.0.0.1");
      settings.VtrSettings[v].Port = QStringLiteral("890");
      settings.VtrSettings[v].Number = static_cast<std::int16_t>(v);
    }
    context.send = [this](int vtr, const QByteArray& payload) {
      link.SendDeviceServerCommand(devices::kDeviceTypeVtr, vtr, payload, 0);
    };
    for (int w = 1; w <= 8; ++w) {
      windows.push_back(std::make_unique<windows::VtrWindow>(w, context, view));
    }
    clock.AdvanceMs(1);
    for (auto& w : windows) w->Tick();
    for (int w = 1; w <= 8; ++w)
      tables.VtrWindowVtr[static_cast<size_t>(w)] = static_cast<std::int16_t>(w);
  }

  foundation::SettingsStore settings;
  foundation::UserTable users;
  NoMessages messages;
  platform::ManualClock clock;
  devices::VtrWindowTables tables;
  devices::VtrStatusTable vtrs;
  devices::NoVtrViews views;
  NullTransport transport;
  devices::DeviceServerLink link{settings, clock, transport, tables, vtrs, views};
  windows::VtrWindowsShared shared;
  windows::VtrWindowContext context{settings, users, messages, clock, tables, vtrs, shared, {},
                                    {},       {},    {},       {},    {},     {},   {},     {}};
  NullVtrView view;
  std::vector<std::unique_ptr<windows::VtrWindow>> windows;
};

// A Play command straight to the link, the reference for the next one.
void BM_VtrCommandDirect(benchmark::State& state) {
  WindowsRig rig;
  const QByteArray play("\x20\x01\x21", 3);
  for (auto _ : state) {
    rig.link.SendDeviceServerCommand(devices::kDeviceTypeVtr, 1, play, 0);
    rig.clock.AdvanceMs(1);
    rig.link.Tick();
    rig.link.Pump();
  }
}
BENCHMARK(BM_VtrCommandDirect);

// The same Play through a VTR window's button (guard, command, picture).
void BM_VtrCommandThroughWindow(benchmark::State& state) {
  WindowsRig rig;
  for (auto _ : state) {
    rig.windows[0]->Click(windows::VtrButton::kPlay);
    rig.clock.AdvanceMs(1);
    rig.link.Tick();
    rig.link.Pump();
  }
}
BENCHMARK(BM_VtrCommandThroughWindow);

// One pass of every timer of eight VTR windows and the overview, warnings blinking and the
// overview polling: the longest the windows can hold the event loop before a command goes.
void BM_NineWindowsTimerPass(benchmark::State& state) {
  WindowsRig rig;
  windows::VtrOverview overview(windows::VtrOverviewContext{
      rig.settings,
      rig.clock,
      rig.tables,
      rig.vtrs,
      [&rig](int vtr, const QByteArray& payload) {
        rig.link.SendDeviceServerCommand(devices::kDeviceTypeVtr, vtr, payload, 0);
      },
      {}});
  for (auto _ : state) {
    rig.clock.AdvanceMs(500);
    for (auto& w : rig.windows) w->Tick();
    overview.Tick();
    rig.link.Tick();
    rig.link.Pump();
  }
}
BENCHMARK(BM_NineWindowsTimerPass);

}  // namespace
