// One automation tick (timeMain) of each of four on-line rundown windows whose playlists hold
// 1001 server events spread over the four panels, with a clip playing on every panel channel,
// the next one stacked and the as-run log written to a temporary folder. The target is 2 ms a
// window; the counter gives each window's share of it.

#include <benchmark/benchmark.h>

#include <QTemporaryDir>
#include <array>

#include "console/foundation/settings_store.h"
#include "console/foundation/station/gpi_tables.h"
#include "console/rundown/as_run_log.h"
#include "console/rundown/automation_channels.h"
#include "console/rundown/rundown_automation.h"
#include "console/rundown/rundown_store.h"
#include "console/serverlink/pad_clip_id.h"
#include "platform/clock.h"
#include "platform/paths.h"

namespace {

using namespace rundown;

constexpr double kTargetMs = 2.0;

QString IdOf(int playlist, int row) {
  return serverlink::PadClipId(QStringLiteral("P%1R%2").arg(playlist).arg(row));
}

// Channels 1..16: playlist p's panels show channels 4 (p - 1) + 1..4.
class BenchChannels final : public AutomationChannels, public ChannelCommandSender {
 public:
  QString LoadedId(int c) const override { return loaded[static_cast<std::size_t>(c)]; }
  bool Playing(int c) const override { return c >= 1; }
  bool Recording(int) const override { return false; }
  bool Stacked(int c) const override { return c >= 1; }
  QString CurrentTimecode(int) const override { return QStringLiteral("10:00:10;00"); }
  QString LoadedEom(int) const override { return QStringLiteral("10:01:00;00"); }
  QString Remaining(int) const override { return QStringLiteral("00:00:50;00"); }
  QString LoadedSom(int) const override { return QStringLiteral("10:00:00;00"); }
  QString RecordDuration(int) const override { return {}; }
  bool Online(int c) const override { return c >= 1; }
  bool EjectPending(int) const override { return false; }
  bool KeyLocked(int) const override { return false; }
  int ProtectChannel(int) const override { return 0; }
  QString StackRequestId(int c) const override { return stack_id[static_cast<std::size_t>(c)]; }
  float StackRequestTime(int c) const override { return stack_time[static_cast<std::size_t>(c)]; }
  void SetStackRequest(int c, const QString& id) override {
    stack_id[static_cast<std::size_t>(c)] = id;
  }
  void SetStackRequestTime(int c, float s) override { stack_time[static_cast<std::size_t>(c)] = s; }
  bool LoopArmed(int) const override { return false; }
  void DisarmLoop(int) override {}
  void ArmEndPulse(int, int) override {}
  void DisarmEndPulse(int) override {}
  void SetCueId(int, const QByteArray&) override {}
  void ForgetClipInfoRequest(int) override {}
  void SendChannelCommand(int, QByteArrayView, int, bool) override { ++commands; }
  void SendListChannelCommand(int, QByteArrayView, int, bool, bool) override { ++commands; }

  std::array<QString, 33> loaded;
  std::array<QString, 33> stack_id;
  std::array<float, 33> stack_time{};
  long commands = 0;
};

class NoWindow final : public AutomationWindow {
 public:
  void StartTallyTimer(int) override {}
  std::pair<int, int> SelectionRows() const override { return {1, 1}; }
  void RefreshGrid(bool) override { ++redraws; }
  long redraws = 0;
};

void BM_AutomationTickFourWindows(benchmark::State& state) {
  QTemporaryDir dir;
  platform::DataRoot root(dir.path());
  platform::ManualClock clock;
  foundation::SettingsStore settings;
  RundownStore rows;
  PanelTable panel_channel{};
  PanelTable current_row{};
  PlaylistFlagTable online{}, window_open{}, window_active{};
  PlaylistTextTable file_names, trt;
  std::int16_t file_playlist = 0, active_kind = 0;
  RundownWindowTables tables{panel_channel, current_row, online,        window_open, window_active,
                             file_names,    trt,         file_playlist, active_kind};
  BenchChannels channels;
  station::GpiTables gpi{};
  AsRunLog as_run(root, clock);
  RundownAutomation automation(
      AutomationParts{rows, settings, tables, channels, channels, gpi, as_run, clock});
  for (int p = 1; p <= 4; ++p) {
    online[static_cast<std::size_t>(p)] = -1;
    for (int panel = 1; panel <= 4; ++panel) {
      const int ch = 4 * (p - 1) + panel;
      panel_channel[static_cast<std::size_t>(p)][static_cast<std::size_t>(panel)] =
          static_cast<std::int16_t>(ch);
      // The clip of row 400 + panel plays on the panel's channel.
      channels.loaded[static_cast<std::size_t>(ch)] = IdOf(p, 400 + panel);
    }
    for (int row = 0; row <= kLastRow; ++row) {
      RundownEvent& e = rows.Event(p, row);
      e = NewRundownEvent(QDate(2026, 12, 16));
      e.Type = kTypeServer;
      e.Device = kDeviceServer;
      e.Panel = static_cast<std::uint8_t>(1 + row % 4);
      e.Id = FixedText(QStringLiteral("P%1R%2").arg(p).arg(row), kIdWidth);
      e.ServerId = IdOf(p, row);
      e.MediaState = kMediaValid;
      e.RunState = row < 400 ? kRunDone : kRunIdle;
    }
  }
  NoWindow window;
  // Settle the rows into their steady state first.
  for (int i = 0; i < 5; ++i) {
    for (int p = 1; p <= 4; ++p) automation.Tick(p, &window);
  }
  for (auto _ : state) {
    clock.AdvanceMs(100);
    for (int p = 1; p <= 4; ++p) automation.Tick(p, &window);
  }
  // Inverted rates: the time of one window's tick in ms, and that time over the 2 ms target.
  state.counters["per_window_ms"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * 4 / 1000.0,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["ratio_to_2ms"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * 4 * kTargetMs / 1000.0,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_AutomationTickFourWindows)->Unit(benchmark::kMicrosecond);

}  // namespace
