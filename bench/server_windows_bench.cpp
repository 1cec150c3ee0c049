// Eight server channel windows and the on-air overview bound to busy channels: the cost of a Play
// click until its datagram leaves, against the link's pacing (one resend interval, 70 ms); and
// the cost of a progress tick, a meter paint and an overview refresh, each against a budget of
// one millisecond. Each benchmark reports its cost and the ratio to its budget.

#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <memory>
#include <vector>

#include "bench/console_bench_stubs.h"
#include "console/foundation/operator_messages.h"
#include "console/foundation/settings_store.h"
#include "console/foundation/station/operator_dialogs.h"
#include "console/foundation/station/program_tables.h"
#include "console/foundation/users.h"
#include "console/serverlink/area/channel_dialogs.h"
#include "console/serverlink/area/channel_shortcut_keys.h"
#include "console/serverlink/area/server_soft_keys.h"
#include "console/serverlink/audio_meter_reply.h"
#include "console/serverlink/channel_commands.h"
#include "console/serverlink/reply_handlers.h"
#include "console/serverlink/server_link.h"
#include "console/windows/on_air_overview.h"
#include "console/windows/server_window.h"
#include "console/windows/server_windows_area.h"
#include "platform/clock.h"

namespace {

using windows::ServerWindow;

constexpr double kPacingMs = 70;
constexpr double kBudgetMs = 1;

class CountingTransport : public serverlink::ServerTransport {
 public:
  bool Send(int, const QString&, quint16, const QByteArray& datagram) override {
    ++sent;
    if (logging) log.push_back(datagram);
    return true;
  }
  std::size_t sent = 0;
  bool logging = false;
  std::vector<QByteArray> log;
};

using NoMessages = bench_stubs::SilentMessages;
using NoDialogs = bench_stubs::SilentDialogs;

class NullView : public windows::ServerWindowView {
 public:
  void ShowState(unsigned parts) override { painted += parts; }
  void PaintMeters(const std::vector<serverlink::MeterDrawOp>& ops) override {
    painted += ops.size();
  }
  void FocusWindow() override {}
  void FocusKeyBox() override {}
  void ShowSpeedMenu(int) override {}
  void CloseWindow() override {}
  std::size_t painted = 0;
};

struct Console {
  Console()
      : link(settings, clock, transport, bindings),
        replies(link, area_sink()),
        audio(link, area_sink()),
        commands(link, replies, tables.AudioChannelCount),
        soft_keys(link, replies, commands, tables, dialogs, openers),
        shortcut_keys(link, commands, tables, dialogs, openers, {}) {
    settings.ZyrkUdpAddress = QStringLiteral("1");
    for (int c = 1; c <= 32; ++c) {
      auto& s = settings.ServerChannelSettings[static_cast<size_t>(c)];
      s.IpAddress = QStringLiteral("127.0.0.1");
      s.Port = QStringLiteral("20331");
      s.ServerChannel = static_cast<std::int16_t>(c);
      s.NicCard = 1;
      s.Label = QStringLiteral("SRV%1").arg(c);
      s.AudioChannel.fill(32767);
    }
    station::SetChannelStartingValues(tables);
    users.slot[1].name = QStringLiteral("op");
    users.slot[1].privilege = 1;
    users.logged_in_user = 1;
    area = std::make_unique<windows::ServerWindowsArea>(
        settings, users, messages, dialogs, clock, tables, bindings, link, replies, soft_keys,
        shortcut_keys, audio.FaderValue(), openers, nullptr);
    forward.area = area.get();
    link.Start();
    for (int w = 1; w <= 8; ++w) {
      views[static_cast<size_t>(w)] = std::make_unique<NullView>();
      windows[static_cast<size_t>(w)] =
          std::make_unique<ServerWindow>(area->services(), w, *views[static_cast<size_t>(w)]);
      area->AttachWindow(w, windows[static_cast<size_t>(w)].get());
      windows[static_cast<size_t>(w)]->Shown();
    }
    clock.AdvanceMs(1);
    for (int w = 1; w <= 8; ++w) {
      windows[static_cast<size_t>(w)]->Tick();
      // Window w on channel w, each channel on line, playing a loaded clip.
      windows[static_cast<size_t>(w)]->OperatorSelectsChannel(w - 1);
      link.Link(w).Online = -1;
      link.Status()[w].Playing = -1;
      link.LoadedClipInfo(w).StartTc = QStringLiteral("10:00:00;00");
      link.LoadedClipInfo(w).Duration = QStringLiteral("00:30:00;00");
      link.Link(w).CurrentTimecode = QStringLiteral("10:12:34;15");
    }
    AnswerAll();
  }

  // The views the link writes to are the windows' area.
  serverlink::ChannelViewSink& area_sink() { return forward; }

  // Answers every message out, and lets the link send what waits, until no channel waits.
  void AnswerAll() {
    for (int round = 0; round < 256; ++round) {
      bool waiting = false;
      for (int c = 1; c <= 32; ++c) {
        serverlink::ChannelLinkState& s = link.Link(c);
        if (s.PendingResends > 0) {
          // Every answer counts as new, whatever header the last one had.
          s.LastReplyHeader.clear();
          link.ParseServerReply(c, s.LastSentCommand.left(4) + QByteArray("\x10\x01", 2));
        }
        if (s.PendingResends > 0 || link.Queue(c).Count() > 0) waiting = true;
      }
      if (!waiting) return;
      link.Pump();
    }
  }

  // Forwards the link's writes to the area once it exists.
  class Forward : public serverlink::ChannelViewSink {
   public:
    void PaintMeters(const serverlink::ViewRef& v,
                     const std::vector<serverlink::MeterDrawOp>& ops) override {
      if (area) area->PaintMeters(v, ops);
    }
    void SetFaderKnob(int w, int k, int top) override {
      if (area) area->SetFaderKnob(w, k, top);
    }
    windows::ServerWindowsArea* area = nullptr;
  };

  foundation::SettingsStore settings;
  platform::ManualClock clock{
      std::chrono::system_clock::time_point(std::chrono::hours(24 * 20000))};
  CountingTransport transport;
  serverlink::WindowBindings bindings;
  serverlink::ServerLink link;
  Forward forward;
  serverlink::ReplyHandlers replies;
  serverlink::AudioMeterReply audio;
  station::ProgramTables tables;
  foundation::UserTable users;
  NoMessages messages;
  NoDialogs dialogs;
  serverlink::ChannelDialogOpeners openers;
  serverlink::ChannelCommands commands;
  serverlink::ServerSoftKeys soft_keys;
  serverlink::ChannelShortcutKeys shortcut_keys;
  std::unique_ptr<windows::ServerWindowsArea> area;
  std::array<std::unique_ptr<NullView>, 9> views;
  std::array<std::unique_ptr<ServerWindow>, 9> windows;
};

void Report(benchmark::State& state, double budget_ms) {
  state.counters["ratio_to_budget"] =
      benchmark::Counter(budget_ms * 1e-3, benchmark::Counter::kIsIterationInvariantRate |
                                               benchmark::Counter::kInvert);
}

// A Play click on an idle channel: its first command leaves within the click. On a busy
// channel (a poll out, another waiting) it goes to the head of the queue and leaves on the link's
// first turn after the answer. "late" counts clicks whose first datagram out was not Play's.
void BM_PlayClickToDatagram(benchmark::State& state) {
  Console c;
  const bool busy = state.range(0) != 0;
  std::size_t late = 0;
  for (auto _ : state) {
    if (busy) {
      c.link.SendChannelCommand(1, QByteArray("\x61\x20\x0B", 3), 0);
      c.link.SendChannelCommand(1, QByteArray("\x61\x0C\x03", 3), 0);
    }
    c.transport.log.clear();
    c.transport.logging = true;
    c.windows[1]->PressPlay(1, 0);
    c.transport.logging = false;
    // Play's first command is out at once, or heads the queue for the link's next turn.
    const bool first = busy ? c.link.Queue(1).Head().bytes.endsWith(QByteArray("\x20\x01", 2))
                            : !c.transport.log.empty() &&
                                  c.transport.log.front().endsWith(QByteArray("\x20\x01", 2));
    if (!first) ++late;
    c.AnswerAll();
  }
  state.counters["late"] = static_cast<double>(late);
  Report(state, kPacingMs);
}
BENCHMARK(BM_PlayClickToDatagram)->Arg(0)->Arg(1);

// 250 ms of the clock in all eight windows: progress, warning, chase and button timers.
void BM_ProgressTickEightWindows(benchmark::State& state) {
  Console c;
  for (auto _ : state) {
    c.clock.AdvanceMs(250);
    for (int w = 1; w <= 8; ++w) c.windows[static_cast<size_t>(w)]->Tick();
    c.AnswerAll();
  }
  Report(state, kBudgetMs);
}
BENCHMARK(BM_ProgressTickEightWindows);

// One audio reply's meter paint in the window that shows the channel.
void BM_MeterPaint(benchmark::State& state) {
  Console c;
  QByteArray reply("\xD8\x51", 2);
  int level = 0;
  for (auto _ : state) {
    QByteArray r = reply;
    for (int k = 0; k < 4; ++k) {
      r.append(static_cast<char>((level >> 8) & 0x7F));
      r.append(static_cast<char>(level & 0xFF));
    }
    level = (level + 977) & 0x7FFF;
    c.audio.HandleAudioReply(4, 1 + (level & 7), 1, r);
  }
  Report(state, kBudgetMs);
}
BENCHMARK(BM_MeterPaint);

// The overview's refresh of its 32 rows and one poll.
void BM_OverviewRefresh(benchmark::State& state) {
  Console c;
  windows::OnAirOverview overview(c.area->services());
  for (auto _ : state) {
    c.clock.AdvanceMs(2000);
    benchmark::DoNotOptimize(overview.Tick());
    c.AnswerAll();
  }
  Report(state, kBudgetMs);
}
BENCHMARK(BM_OverviewRefresh);

}  // namespace
