// The control panel's reader and refresh on the console's side of the port: one tick of the panel
// reader with nothing waiting (which refreshes the display and lamps and finds nothing to write),
// one tick with a burst of frames waiting (keys, T-bar, wheel and short frames behind noise), one
// tick of the jog knob's reader, and one panel refresh that runs every lamp rule (every window
// part active, bank display, blinking panels, flashes). The budget of an idle tick is 50 us: the
// reader runs every 33 ms on the user-interface thread. Last, the panel's receive text on 256 KB
// of header look-alikes in 8-byte reads, a millisecond apart, and in one read, with the reader's
// takes after each read: it must be read in well under 100 ms.

#include <benchmark/benchmark.h>

#include <QByteArray>
#include <chrono>
#include <memory>

#include "bench/console_bench_stubs.h"
#include "console/devices/knob/knob_area.h"
#include "console/devices/panel_frames.h"
#include "console/devices/panel_receive.h"
#include "console/devices/vtr_status.h"
#include "console/devices/vtr_views.h"
#include "console/foundation/settings_store.h"
#include "console/foundation/station/program_tables.h"
#include "console/serverlink/channel_view_sink.h"
#include "console/serverlink/channel_views.h"
#include "console/serverlink/server_link.h"
#include "platform/clock.h"

namespace {

constexpr double kIdleTickBudgetUs = 50;

using NullTransport = bench_stubs::NullServerTransport;

class CountingCommands : public devices::KnobCommandSink {
 public:
  void SendChannelCommand(int, const QByteArray& c, int, bool) override { sent += c.size(); }
  void SendListChannelCommand(int, const QByteArray& c, int, bool, bool) override {
    sent += c.size();
  }
  void SendDeviceServerCommand(int, int, const QByteArray& p, int) override { sent += p.size(); }
  qsizetype sent = 0;
};

class BenchInput : public devices::KnobPortInput {
 public:
  qint64 BytesAvailable() override { return pending.size(); }
  QByteArray ReadAll() override {
    QByteArray all;
    all.swap(pending);
    return all;
  }
  QByteArray pending;
};

// Every window part active, so every lamp rule has something to do.
class ActiveWindows : public devices::KnobRundownWindows,
                      public devices::KnobReplayWindow,
                      public devices::KnobFastMarkTools,
                      public devices::KnobPackageBuilder,
                      public devices::KnobMediaList {
 public:
  bool RundownWindowActive(int) const override { return true; }
  bool ReplayWindowActive() const override { return replay; }
  bool ReplayAngleSelected(int angle) const override { return angle == 2; }
  bool FastMarkActive(int tool) const override { return tool == 1; }
  bool PackageWindowActive() const override { return true; }
  bool MediaListActive() const override { return true; }
  bool replay = true;
};

QByteArray Frame(char letter, QByteArray data) {
  QByteArray f;
  f += char(0x02);
  f += char(data.size() + 1);
  f += letter;
  f += data;
  f += char(0x03);
  return f;
}

struct Console {
  explicit Console(bool jlc) : link(settings, clock, transport, bindings) {
    settings.SearchKnobEnabled = true;
    settings.SearchKnobType = jlc;
    settings.SearchKnobAuto = false;
    settings.TBarEnabled = true;
    settings.ServerChannelSettings[1].Label = QStringLiteral("SRV1");
    station::SetChannelStartingValues(tables);
    station::ResetBankMarks(tables.ChannelCueBanks, tables.VtrCueBanks);
    for (int p = 1; p <= 4; ++p) {
      for (int i = 1; i <= 4; ++i)
        bindings.RundownPanelChannel[p][i] = static_cast<std::int16_t>(i);
    }
    for (int i = 1; i <= 8; ++i) bindings.MediaListPanelChannel[i] = 1;
    bindings.PackageProgramChannel[1] = 1;
    bindings.PackageProgramChannel[2] = 1;
    area = std::make_unique<devices::KnobArea>(devices::KnobArea::Parts{
        settings, clock, tables, link, bindings, vtrs, vtr_windows, views, commands, input,
        devices::KnobServices{
            [this](const QByteArray& f) { written += f.size(); }, {}, {}, {}, {}, {}}});
    devices::KnobWindows& w = area->windows();
    w.rundown = &windows;
    w.replay = &windows;
    w.fast_mark = &windows;
    w.package = &windows;
    w.media_list = &windows;
    area->SelectKnobDevice(devices::kKnobServerChannel, 1);
    // Let the selection's frames and the first full refresh go out.
    for (int i = 0; i < 8; ++i) area->QueueKnobOutput({});
  }

  foundation::SettingsStore settings;
  platform::ManualClock clock;
  station::ProgramTables tables;
  serverlink::WindowBindings bindings;
  NullTransport transport;
  serverlink::ServerLink link;
  devices::VtrStatusTable vtrs;
  devices::VtrWindowTables vtr_windows;
  serverlink::ChannelViewSink views;
  CountingCommands commands;
  BenchInput input;
  ActiveWindows windows;
  std::unique_ptr<devices::KnobArea> area;
  qsizetype written = 0;
};

// Runs `tick` for the benchmark and reports the mean tick as a share of the idle-tick budget.
template <typename Tick>
void RunAgainstBudget(benchmark::State& state, Tick tick) {
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) tick();
  const std::chrono::duration<double, std::micro> spent = std::chrono::steady_clock::now() - start;
  const double iterations = static_cast<double>(state.iterations());
  if (iterations > 0) state.counters["of_budget"] = spent.count() / iterations / kIdleTickBudgetUs;
}

void BM_PanelTickIdle(benchmark::State& state) {
  Console console(false);
  RunAgainstBudget(state, [&] {
    console.area->DnfTick();
    benchmark::DoNotOptimize(console.written);
  });
}
BENCHMARK(BM_PanelTickIdle);

void BM_PanelTickBurst(benchmark::State& state) {
  Console console(false);
  // Noise, a key frame, three T-bar frames, a wheel frame and the two short frames.
  const QByteArray burst =
      QByteArray("\xFF\x13\x02\x07", 4) + Frame('K', QByteArray("\x04\x02", 2)) +
      Frame('T', QByteArray(1, char(10))) + Frame('T', QByteArray(1, char(30))) +
      Frame('T', QByteArray(1, char(61))) + Frame('W', QByteArray(1, char(3))) +
      QByteArray("\x02\x01\x04\x03", 4) + QByteArray("\x02\x01\x05\x03", 4);
  for (auto _ : state) {
    console.input.pending = burst;
    // The ticks it takes to empty the text, as the 1 ms interval runs them.
    for (int i = 0; i < 4; ++i) console.area->DnfTick();
    console.clock.AdvanceMs(40);
    console.area->TickTimers();
    benchmark::DoNotOptimize(console.commands.sent);
  }
}
BENCHMARK(BM_PanelTickBurst);

void BM_KnobTickIdle(benchmark::State& state) {
  Console console(true);
  RunAgainstBudget(state, [&] {
    console.area->JlcTick();
    benchmark::DoNotOptimize(console.written);
  });
}
BENCHMARK(BM_KnobTickIdle);

void BM_PanelRefreshEveryLampRule(benchmark::State& state) {
  Console console(false);
  devices::KnobState& s = console.area->state();
  s.PanelDisplayMode = devices::kPanelBankMode;
  s.FastSearchOn = true;
  for (auto _ : state) {
    // Every flash requested, every line and lamp frame seen as new: the refresh writes the
    // lamps (and the lines on the next call) every time.
    s.PanelFlash.fill(true);
    s.LastSent = devices::KnobLastSent{};
    console.area->QueueKnobOutput({});
    console.area->QueueKnobOutput({});
    benchmark::DoNotOptimize(console.written);
  }
}
BENCHMARK(BM_PanelRefreshEveryLampRule);

// 256 KB of bytes that look like the panel's headers: cut headers, frames that end as a key
// frame begins, key letters behind them, whole frames among them, and key frames each standing
// from the last two bytes of the one before.
QByteArray HeaderLookAlikes(int pattern) {
  static const char* const kPieces[][4] = {
      {"\x02\x02T", "\x02\x03K\x01", "\x02\x02W\x02\x03", "\x02\x03K\x08\x02\x03K"},
      {"\x02\x02T\x02\x03", "\x02\x02T\x02\x03", "\x02\x02W\x02\x03", "\x02\x03K\x04\x02\x03"},
      {"\x02\x02T\x02\x03", "\x02\x02T\x02\x03", "\x02\x02T\x02\x03", "\x02\x02T\x02\x03"},
      {"\x02\x03K\x02", "\x02\x03K\x02", "\x02\x03K\x02", "\x02\x03K\x02"},
  };
  QByteArray bytes;
  for (int i = 0; bytes.size() < 256 * 1024; ++i) bytes += kPieces[pattern][i % 4];
  bytes.truncate(256 * 1024);
  return bytes;
}

void BM_PanelReceiveHeaderLookAlikes(benchmark::State& state) {
  const QByteArray bytes = HeaderLookAlikes(static_cast<int>(state.range(0)));
  std::int64_t frames = 0;
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    QByteArray text;
    devices::PanelReceiveBuffer buffer(text);
    std::int64_t now_ms = 0;
    const qsizetype read = state.range(1);
    for (qsizetype at = 0; at < bytes.size(); at += read) {
      buffer.Append(QByteArrayView(bytes).sliced(at, std::min<qsizetype>(read, bytes.size() - at)),
                    ++now_ms);
      while (buffer.Take()) ++frames;
    }
    benchmark::DoNotOptimize(frames);
  }
  const std::chrono::duration<double, std::milli> spent = std::chrono::steady_clock::now() - start;
  const double iterations = static_cast<double>(state.iterations());
  if (iterations > 0) state.counters["ms_per_256KB"] = spent.count() / iterations;
}
// 0: cut headers and frames ending as a key frame begins; 1: whole frames that all end so; 2: whole
// T-bar frames only; 3: one run of key frames, each from the last two bytes of the one before,
// that never ends. In 8-byte reads, and in one read of all 256 KB, as a console that has not read
// for a long time gets them.
BENCHMARK(BM_PanelReceiveHeaderLookAlikes)
    ->Args({0, 8})
    ->Args({1, 8})
    ->Args({2, 8})
    ->Args({3, 8})
    ->Args({1, 256 * 1024})
    ->Args({3, 256 * 1024})
    ->Unit(benchmark::kMillisecond);

}  // namespace
