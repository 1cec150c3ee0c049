// The media list player with its eight panels bound to channels 1..8 while 32 channels play: one
// simulated second of what the link writes at its usual rates (a status reply with the time
// code and remaining time every 40 ms per channel, a meter reply every 100 ms, a tally refresh
// every 100 ms) through the window's view sink, with the player's own timers running on the
// clock. The "core_share" counter is the CPU time per simulated second as a share of one core
// (the target is under 0.05).

#include <benchmark/benchmark.h>

#include <QDate>
#include <QTemporaryDir>
#include <array>
#include <chrono>
#include <memory>

#include "bench/console_bench_stubs.h"
#include "bench/media_list_counting_view.h"
#include "console/devices/knob_state.h"
#include "console/foundation/activity_log.h"
#include "console/foundation/operator_messages.h"
#include "console/foundation/settings_store.h"
#include "console/foundation/station/main_window_control.h"
#include "console/foundation/station/operator_dialogs.h"
#include "console/foundation/station/program_tables.h"
#include "console/foundation/users.h"
#include "console/mediadb/catalogue_store.h"
#include "console/mediadb/catalogue_views.h"
#include "console/playout/media_list_log.h"
#include "console/playout/media_list_player.h"
#include "console/playout/media_list_sink.h"
#include "console/serverlink/id_flow_state.h"
#include "console/serverlink/server_link.h"
#include "platform/clock.h"
#include "platform/paths.h"

namespace {

using playout::kPanelCount;

using NullTransport = bench_stubs::NullServerTransport;
using NoMessages = bench_stubs::SilentMessages;
using NoDialogs = bench_stubs::SilentDialogs;
using NoMainWindow = bench_stubs::NoMainWindow;

using CountingView = bench_stubs::CountingMediaListView;

struct Rig {
  Rig()
      : data_root(dir.path()),
        activity_log(data_root, clock),
        link(settings, clock, transport, bindings),
        catalogue(clock),
        views([] { return foundation::UserSearchFlags{}; }, settings.MediaFilter,
              [] { return QDate(2026, 12, 16); }),
        log(data_root, clock, settings, bindings, link, activity_log),
        sink(meter_peaks),
        services{
            {settings, users, messages, main_window, clock, tables, bindings, link, flows.loads},
            dialogs,
            catalogue,
            views,
            log,
            knob,
            meter_peaks,
            timecode,
            joins} {
    settings.ZyrkUdpAddress = QStringLiteral("1");
    for (int c = 1; c <= 32; ++c) {
      auto& s = settings.ServerChannelSettings[static_cast<size_t>(c)];
      s.IpAddress = QStringLiteral("127.0.0.1");
      s.Port = QStringLiteral("20331");
      s.ServerChannel = static_cast<std::int16_t>(c);
      s.NicCard = 1;
      s.Label = QStringLiteral("SRV%1").arg(c);
    }
    for (int n = 1; n <= kPanelCount; ++n) {
      settings.MediaListSettings.DefaultServer[static_cast<size_t>(n)] =
          static_cast<std::int16_t>(n);
    }
    station::SetChannelStartingValues(tables);
    users.slot[1].name = QStringLiteral("op");
    users.slot[1].privilege = 1;
    users.logged_in_user = 1;
    joins.channel_on_air = [](int channel) { return channel % 2 == 1; };
    for (int c = 1; c <= 32; ++c) {
      link.Link(c).Online = -1;
      link.Status()[c].Playing = -1;
      link.LoadedClipInfo(c).StartTc = QStringLiteral("10:00:00;00");
      link.LoadedClipInfo(c).Duration = QStringLiteral("00:30:00;00");
    }
    player = std::make_unique<playout::MediaListPlayer>(services, view);
    sink.Attach(player.get());
    player->Shown();
    clock.AdvanceMs(1);
    player->Tick();
    player->Activate();
  }

  // One simulated second in 10 ms steps.
  void OneSecond() {
    for (int step = 0; step < 100; ++step) {
      clock.AdvanceMs(10);
      const std::int64_t now = clock.MonotonicMs();
      if (player->NextDueMs() >= 0 && player->NextDueMs() <= now) player->Tick();
      ++frame;
      const bool status = step % 4 == 0;
      const bool meters = step % 10 == 0;
      if (!status && !meters) continue;
      const QString tc = QStringLiteral("10:%1:%2;%3")
                             .arg(frame / 1500 % 60, 2, 10, QLatin1Char('0'))
                             .arg(frame / 25 % 60, 2, 10, QLatin1Char('0'))
                             .arg(frame % 25, 2, 10, QLatin1Char('0'));
      for (int c = 1; c <= 32; ++c) {
        // Only the views bound to the channel are written; the link finds them by channel.
        if (c > kPanelCount) continue;
        const serverlink::ViewRef ref{serverlink::ViewKind::kMediaListPanel, c};
        if (status) {
          sink.SetTimecodeDisplay(ref, tc);
          sink.SetLabel(ref, serverlink::ViewLabel::kDurRem, tc);
        }
        if (meters) {
          std::array<std::int16_t, 9> levels{};
          levels[1] = static_cast<std::int16_t>(-(frame * 7 + c) % 400);
          levels[2] = static_cast<std::int16_t>(-(frame * 11 + c) % 400);
          sink.SetMeterValues(ref, 2, levels);
          sink.RefreshTally(ref, c);
        }
      }
    }
  }

  QTemporaryDir dir;
  platform::DataRoot data_root;
  platform::ManualClock clock{
      std::chrono::system_clock::time_point(std::chrono::hours(24 * 20000))};
  foundation::ActivityLog activity_log;
  foundation::SettingsStore settings;
  foundation::UserTable users;
  NoMessages messages;
  NoDialogs dialogs;
  NoMainWindow main_window;
  station::ProgramTables tables;
  serverlink::WindowBindings bindings;
  NullTransport transport;
  serverlink::ServerLink link;
  mediadb::CatalogueStore catalogue;
  mediadb::CatalogueViews views;
  playout::MediaListLog log;
  devices::KnobState knob;
  serverlink::IdFlowState flows;
  serverlink::MeterPeakHold meter_peaks;
  QString timecode = QStringLiteral("00:00:00;00");
  playout::MediaListJoins joins;
  playout::MediaListSink sink;
  playout::MediaListServices services;
  CountingView view;
  std::unique_ptr<playout::MediaListPlayer> player;
  int frame = 0;
};

void BM_EightPanelsOneSecondOfReplies(benchmark::State& state) {
  Rig rig;
  for (auto _ : state) {
    rig.OneSecond();
  }
  benchmark::DoNotOptimize(rig.view.painted);
  // Seconds of CPU per simulated second: the share of one core.
  state.counters["core_share"] = benchmark::Counter(
      1.0, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_EightPanelsOneSecondOfReplies)->Unit(benchmark::kMillisecond);

}  // namespace
