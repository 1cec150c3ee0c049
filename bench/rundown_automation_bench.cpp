// One automation tick (timeMain) of each of four on-line rundown windows whose playlists hold
// 1001 server events spread over the four panels, with a clip playing on every panel channel,
// the next one stacked and the as-run log written to a temporary folder. The target is 2 ms a
// window; the counter gives each window's share of it.
//
// The panels' transport besides: a Gang Play over four ticked panels whose channels all have a
// protect partner, and a cue time typed into one panel that every view of the channel (four
// windows, the server window and the knob) follows. Each is to stay under 1 ms.

#include <benchmark/benchmark.h>

#include <QTemporaryDir>
#include <array>
#include <functional>
#include <map>
#include <memory>

#include "bench/console_bench_stubs.h"
#include "console/foundation/settings_store.h"
#include "console/foundation/station/gpi_tables.h"
#include "console/foundation/station/operator_dialogs.h"
#include "console/rundown/as_run_log.h"
#include "console/rundown/automation_channels.h"
#include "console/rundown/rundown_automation.h"
#include "console/rundown/rundown_store.h"
#include "console/rundown/rundown_window_logic.h"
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
  int ProtectChannel(int c) const override {
    return partner_offset > 0 && c >= 1 && c + partner_offset <= 32 ? c + partner_offset : 0;
  }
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
  bool Stopped(int) const override { return false; }
  bool StatusByte3Bit0(int) const override { return false; }
  QString LoadedDuration(int) const override { return QStringLiteral("00:01:00;00"); }
  void MarkEjectPending(int) override {}
  void ArmLoop(int) override {}
  QByteArray SpeedPercentToSpeedBytes(int, int) override { return QByteArray(1, '\x40'); }
  void SendChannelCommand(int, QByteArrayView, int, bool) override { ++commands; }
  void SendListChannelCommand(int, QByteArrayView, int, bool, bool) override { ++commands; }

  std::array<QString, 33> loaded;
  std::array<QString, 33> stack_id;
  std::array<float, 33> stack_time{};
  long commands = 0;
  // Channel c's protect partner is c + partner_offset; 0: no partners.
  int partner_offset = 0;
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
  QString entry_text;
  RundownWindowTables tables{panel_channel, current_row, online,        window_open, window_active,
                             file_names,    trt,         file_playlist, active_kind, entry_text};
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

// The console around the rundown windows, doing nothing.
class QuietHost final : public RundownWindowHost {
 public:
  void RefreshGrid(bool, bool) override {}
  std::pair<int, int> SelectionRows() const override { return {1, 1}; }
  int CurrentEventRow() const override { return 0; }
  void ApplyGridLayout() override {}
  void SetGridTopAndCurrentRow(int) override {}
  void GiveGridFocus() override {}
  void Beep() override {}
  bool CueFocusEnabled() const override { return true; }
  bool PlayFocusEnabled() const override { return true; }
  void ClearKnobWindow() override {}
  void SelectKnobDevice(int) override {}
  void ShowKnobIdleBanner() override {}
  void UpdateFileMenu(int) override {}
  void SetFocusControlMenuVisible(bool) override {}
  void SavePlaylist(int, std::function<void(bool)> done) override { done(false); }
  bool OperatorPrivilege() override { return true; }
  void ResetNewsLinkStatuses(int) override {}
  void HandleGpiInputs() override {}
  void WriteActivityLog(const QString&) override {}
  void WriteRundownLog(int, int, const QString&) override { ++lines; }
  void TakeChannelRouterSource(int) override {}
  void ShowSpeedMenu(int) override {}
  long lines = 0;
};

using NoDialogs = bench_stubs::SilentDialogs;

// The server link's bank sharing: every listener hears of every change.
class FanOutBankLink final : public CueBankLink {
 public:
  void QueueBankMarksForId(int) override { ++queued; }
  void SyncChannelCueBank(int channel) override {
    const auto copy = listeners;
    for (const auto& [id, listener] : copy) listener(channel);
  }
  int AddCueBankListener(std::function<void(int)> listener) override {
    listeners[next_id] = std::move(listener);
    return next_id++;
  }
  void RemoveCueBankListener(int id) override { listeners.erase(id); }
  std::map<int, std::function<void(int)>> listeners;
  int next_id = 1;
  long queued = 0;
};

// Four open rundown windows on line, playlist p's panels showing the channels of `channel_of`.
class PanelBench {
 public:
  explicit PanelBench(const std::function<int(int playlist, int panel)>& channel_of)
      : root_(dir_.path()), as_run_(root_, clock_) {
    for (auto& channel : banks_) channel.fill(QStringLiteral("00:00:00;00"));
    speeds_.fill(50);
    for (int p = 1; p <= 4; ++p) {
      foundation::PlaylistSettings& s = settings_.PlaylistSettings[static_cast<std::size_t>(p)];
      s.ShowTcBanks = true;
      std::int16_t* zyrk[] = {&s.FirstZyrk, &s.SecondZyrk, &s.ThirdZyrk, &s.FourthZyrk};
      for (int panel = 1; panel <= 4; ++panel) {
        *zyrk[panel - 1] = static_cast<std::int16_t>(channel_of(p, panel));
      }
      online_[static_cast<std::size_t>(p)] = -1;
      window_open_[static_cast<std::size_t>(p)] = -1;
    }
    for (int c = 1; c <= 32; ++c) channels_.loaded[static_cast<std::size_t>(c)] = IdOf(1, c);
    for (int p = 1; p <= 4; ++p) {
      windows_[static_cast<std::size_t>(p)] =
          std::make_unique<RundownWindowLogic>(RundownWindowParts{
              p, rows_, settings_, tables_, channels_, channels_, automation_, gpi_, grid_changed_,
              lists_stale_, dialogs_, clock_, host_, nullptr, &store_});
      Window(p).Load();
    }
    // The deferred starts put the channels on the panels.
    clock_.AdvanceMs(50);
    for (int p = 1; p <= 4; ++p) {
      RundownWindowLogic& w = Window(p);
      while (w.NextDueMs() >= 0 && w.NextDueMs() <= clock_.MonotonicMs()) w.Service();
    }
  }
  RundownWindowLogic& Window(int p) { return *windows_[static_cast<std::size_t>(p)]; }

  QTemporaryDir dir_;
  platform::DataRoot root_;
  platform::ManualClock clock_;
  foundation::SettingsStore settings_;
  RundownStore rows_;
  PanelTable panel_channel_{};
  PanelTable current_row_{};
  PlaylistFlagTable online_{}, window_open_{}, window_active_{};
  PlaylistTextTable file_names_, trt_;
  std::int16_t file_playlist_ = 0, active_kind_ = 0;
  QString entry_text_;
  RundownWindowTables tables_{panel_channel_, current_row_, online_, window_open_,
                              window_active_, file_names_,  trt_,    file_playlist_,
                              active_kind_,   entry_text_};
  BenchChannels channels_;
  station::GpiTables gpi_{};
  AsRunLog as_run_;
  RundownAutomation automation_{
      AutomationParts{rows_, settings_, tables_, channels_, channels_, gpi_, as_run_, clock_}};
  std::array<std::int16_t, 5> grid_changed_{};
  std::array<std::int16_t, 5> lists_stale_{};
  NoDialogs dialogs_;
  QuietHost host_;
  station::CueBankTable banks_;
  ChannelValueTable selected_{};
  ChannelValueTable speeds_{};
  FanOutBankLink bank_link_;
  FastCueStore store_{banks_, selected_, speeds_, &bank_link_};
  std::array<std::unique_ptr<RundownWindowLogic>, 5> windows_;
};

// Gang Play on playlist 1, whose four ticked panels show channels 1..4, partnered with 5..8.
void BM_GangPlayFourPanelsWithPartners(benchmark::State& state) {
  PanelBench bench([](int p, int panel) { return 4 * (p - 1) + panel; });
  bench.channels_.partner_offset = 16;
  RundownWindowLogic& window = bench.Window(1);
  for (int panel = 1; panel <= 4; ++panel) window.transport().GangBoxClicked(panel, true);
  bench.channels_.commands = 0;
  for (auto _ : state) window.transport().GangPlayClicked();
  // Three commands to each channel and two to each partner.
  if (bench.channels_.commands != static_cast<long>(state.iterations()) * 4 * 5) {
    state.SkipWithError("the gang did not reach every panel and partner");
  }
}
BENCHMARK(BM_GangPlayFourPanelsWithPartners)->Unit(benchmark::kMicrosecond);

// A cue time typed into panel A of playlist 1: channel 1 is on panel A of every window, and the
// server window and the knob listen as well.
void BM_BankChangeFannedOutToEveryView(benchmark::State& state) {
  PanelBench bench([](int p, int panel) { return panel == 1 ? 1 : 4 * (p - 1) + panel; });
  long heard = 0;
  for (int other = 0; other < 2; ++other) {
    bench.bank_link_.AddCueBankListener([&heard](int) { ++heard; });
  }
  const QString times[] = {QStringLiteral("00:00:12;00"), QStringLiteral("00:00:13;00")};
  int turn = 0;
  for (auto _ : state) {
    const QString& t = times[turn];
    turn ^= 1;
    bench.entry_text_ = t;
    bench.Window(1).transport().CueTextChanged(1, t);
  }
  for (int p = 1; p <= 4; ++p) {
    if (bench.Window(p).look().panels[1].cue_text != times[turn ^ 1]) {
      state.SkipWithError("a window did not follow the bank change");
    }
  }
  benchmark::DoNotOptimize(heard);
}
BENCHMARK(BM_BankChangeFannedOutToEveryView)->Unit(benchmark::kMicrosecond);

}  // namespace
