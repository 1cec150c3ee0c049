// Four fast mark tools open on eight of 32 busy channels: the console's cost of one second of
// their life (every channel's status four times and its time code 25 times, each through the
// link's reply handling into the tools' views, and the tools' own progress, warning and button
// timers), against a budget of 5 % of one core (50 ms of work per second). A second benchmark
// times one mark taken and shared between two tools on the same play channel.

#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <memory>

#include "bench/console_bench_stubs.h"
#include "console/foundation/operator_messages.h"
#include "console/foundation/settings_store.h"
#include "console/foundation/station/operator_dialogs.h"
#include "console/foundation/station/program_tables.h"
#include "console/foundation/users.h"
#include "console/serverlink/area/bank_marks.h"
#include "console/serverlink/area/channel_dialogs.h"
#include "console/serverlink/area/channel_shortcut_keys.h"
#include "console/serverlink/area/server_soft_keys.h"
#include "console/serverlink/audio_meter_reply.h"
#include "console/serverlink/channel_commands.h"
#include "console/serverlink/reply_handlers.h"
#include "console/serverlink/server_link.h"
#include "console/windows/fast_mark_tool.h"
#include "console/windows/fast_mark_tools_area.h"
#include "console/windows/server_windows_area.h"
#include "platform/clock.h"

namespace {

constexpr double kBudgetMsPerSecond = 50;  // 5 % of one core
constexpr double kMarkBudgetMs = 1;

class CountingTransport : public serverlink::ServerTransport {
 public:
  bool Send(int, const QString&, quint16, const QByteArray&) override {
    ++sent;
    return true;
  }
  std::size_t sent = 0;
};

using NoMessages = bench_stubs::SilentMessages;
using NoDialogs = bench_stubs::SilentDialogs;

class NullView : public windows::FastMarkToolView {
 public:
  void ShowState(unsigned) override { ++painted; }
  void PaintMeters(bool, const std::vector<serverlink::MeterDrawOp>& ops) override {
    painted += ops.empty() ? 0 : 1;
  }
  void FocusWindow() override {}
  void FocusKeyBox() override {}
  void ShowSpeedMenu(int) override {}
  void CloseWindow() override {}
  std::size_t painted = 0;
};

// The link writes into the tools' area once it exists.
class Forward : public serverlink::ChannelViewSink {
 public:
  void SetLabel(const serverlink::ViewRef& v, serverlink::ViewLabel l, const QString& t) override {
    if (area) area->SetLabel(v, l, t);
  }
  void SetTimecodeDisplay(const serverlink::ViewRef& v, const QString& t) override {
    if (area) area->SetTimecodeDisplay(v, t);
  }
  void SetFastMarkRecordStatus(int w, const serverlink::StatusLabel& l) override {
    if (area) area->SetFastMarkRecordStatus(w, l);
  }
  void PaintFastMarkButtons(int w, const serverlink::FastMarkButtons& b) override {
    if (area) area->PaintFastMarkButtons(w, b);
  }
  void PaintMeters(const serverlink::ViewRef& v,
                   const std::vector<serverlink::MeterDrawOp>& ops) override {
    if (area) area->PaintMeters(v, ops);
  }
  windows::FastMarkToolsArea* area = nullptr;
};

QByteArray Bcd(int value) {
  return QByteArray(1, static_cast<char>((value / 10) << 4 | (value % 10)));
}

struct Console {
  Console()
      : link(settings, clock, transport, bindings),
        replies(link, forward),
        audio(link, forward),
        commands(link, replies, tables.AudioChannelCount),
        soft_keys(link, replies, commands, tables, dialogs, openers),
        shortcut_keys(link, commands, tables, dialogs, openers, {}),
        bank_marks(link, tables.ChannelCueBanks, clock, [](const QString&) {}) {
    settings.ZyrkUdpAddress = QStringLiteral("1");
    settings.IsPal = true;
    settings.ReplaySettings.MarkOut = QStringLiteral("00:00:30;00");
    for (int c = 1; c <= 32; ++c) {
      auto& s = settings.ServerChannelSettings[static_cast<size_t>(c)];
      s.IpAddress = QStringLiteral("127.0.0.1");
      // A server of its own per channel, so no channel waits on another's answer.
      s.Port = QString::number(20300 + c);
      s.ServerChannel = static_cast<std::int16_t>(c);
      s.NicCard = 1;
      s.Label = QStringLiteral("SRV%1").arg(c);
      s.AudioChannel.fill(32767);
    }
    station::SetChannelStartingValues(tables);
    station::ResetBankMarks(tables.ChannelCueBanks, tables.VtrCueBanks);
    users.slot[1].name = QStringLiteral("op");
    users.slot[1].privilege = 1;
    users.logged_in_user = 1;
    servers = std::make_unique<windows::ServerWindowsArea>(
        settings, users, messages, dialogs, clock, tables, bindings, link, replies, soft_keys,
        shortcut_keys, audio.FaderValue(), openers, nullptr);
    area = std::make_unique<windows::FastMarkToolsArea>(
        servers->services(), windows::FastMarkJoins{nullptr, &bank_marks, {}});
    forward.area = area.get();
    replies.Register();
    audio.Register();
    link.Start();
    for (int c = 1; c <= 32; ++c) link.Link(c).Online = -1;
    for (size_t t = 1; t <= 4; ++t) {
      views[t] = std::make_unique<NullView>();
      tools[t] = std::make_unique<windows::FastMarkTool>(*area, static_cast<int>(t), *views[t]);
      tools[t]->Shown();
    }
    clock.AdvanceMs(1);
    for (size_t t = 1; t <= 4; ++t) {
      tools[t]->Tick();
      // Tool t records on channel 2t - 1 and plays on 2t.
      tools[t]->ChooseRecordChannel(static_cast<int>(2 * t - 2));
      tools[t]->ChoosePlayChannel(static_cast<int>(2 * t - 1));
    }
    AnswerAll();
  }

  // Answers every message out until no channel waits.
  void AnswerAll() {
    for (int round = 0; round < 256; ++round) {
      bool waiting = false;
      for (int c = 1; c <= 32; ++c) {
        serverlink::ChannelLinkState& s = link.Link(c);
        if (s.PendingResends > 0) {
          s.LastReplyHeader.clear();
          link.ParseServerReply(c, s.LastSentCommand.left(5) + QByteArray("\x10\x01", 2));
        }
        if (s.PendingResends > 0 || link.Queue(c).Count() > 0) waiting = true;
      }
      if (!waiting) return;
      link.Pump();
    }
  }

  // One reply of channel `c` to the message the link last sent it.
  void Reply(int c, const QByteArray& payload) {
    serverlink::ChannelLinkState& s = link.Link(c);
    s.LastReplyHeader.clear();
    link.ParseServerReply(c, s.LastSentCommand.left(5) + payload);
    ++replies_parsed;
  }

  // A poll sent and answered: the link is free again afterwards.
  void Exchange(int c, const QByteArray& command, const QByteArray& payload) {
    link.SendChannelCommand(c, command, 0);
    while (link.Queue(c).Count() > 0) {
      Reply(c, QByteArray("\x10\x01", 2));
      link.Pump();
    }
    Reply(c, payload);
  }

  // One second of the console: 32 channels recording or playing, replying as the idle polls ask.
  void RunOneSecond() {
    for (int frame = 0; frame < 25; ++frame) {
      ++frames;
      const int f = frames % 25;
      const int s = frames / 25 % 60;
      const QByteArray time =
          QByteArray("\x74\x04", 2) + Bcd(f) + Bcd(s) + Bcd(frames / 1500 % 60) + Bcd(10);
      for (int c = 1; c <= 32; ++c) {
        // Each reply answers the poll the link sent for it.
        Exchange(c, QByteArray("\x61\x0C\x03", 3), time);
        if (frame % 6 == 0) {
          QByteArray status("\x7B\x20", 2);
          status.append(QByteArray(11, '\0'));
          status[3] = static_cast<char>(c % 2 == 1 ? 0x02 : (frame % 12 == 0 ? 0x01 : 0x20));
          Exchange(c, QByteArray("\x61\x20\x0B", 3), status);
        }
      }
      clock.AdvanceMs(40);
      for (size_t t = 1; t <= 4; ++t) tools[t]->Tick();
    }
    AnswerAll();
  }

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
  serverlink::BankMarks bank_marks;
  std::unique_ptr<windows::ServerWindowsArea> servers;
  std::unique_ptr<windows::FastMarkToolsArea> area;
  std::array<std::unique_ptr<NullView>, 5> views;
  std::array<std::unique_ptr<windows::FastMarkTool>, 5> tools;
  int frames = 0;
  std::size_t replies_parsed = 0;
};

void Report(benchmark::State& state, double budget_ms) {
  state.counters["ratio_to_budget"] =
      benchmark::Counter(budget_ms * 1e-3, benchmark::Counter::kIsIterationInvariantRate |
                                               benchmark::Counter::kInvert);
}

// One second of four open tools on 32 busy channels.
void BM_FourToolsOneSecond(benchmark::State& state) {
  Console c;
  for (auto _ : state) c.RunOneSecond();
  std::size_t painted = 0;
  for (size_t t = 1; t <= 4; ++t) painted += c.views[t]->painted;
  state.counters["paints"] =
      benchmark::Counter(static_cast<double>(painted), benchmark::Counter::kAvgIterations);
  state.counters["datagrams"] =
      benchmark::Counter(static_cast<double>(c.transport.sent), benchmark::Counter::kAvgIterations);
  Report(state, kBudgetMsPerSecond);
}
BENCHMARK(BM_FourToolsOneSecond)->Unit(benchmark::kMillisecond);

// A mark taken in tool 1 and shown in tool 2 on the same play channel.
void BM_MarkSharedByTwoTools(benchmark::State& state) {
  Console c;
  c.tools[2]->ChoosePlayChannel(1);  // channel 2, as tool 1
  int n = 0;
  for (auto _ : state) {
    c.link.Link(1).CurrentTimecode = QStringLiteral("10:00:%1;00").arg(n % 60, 2, 10, QChar(u'0'));
    c.tools[1]->TakeMark(n % 10, 1);
    ++n;
  }
  Report(state, kMarkBudgetMs);
}
BENCHMARK(BM_MarkSharedByTwoTools);

}  // namespace
