// The package builder's run engines. BM_PackageTickTwoFullLists: one 10 ms tick of both lists
// on line, each a full list of 251 items, the engines scanning the whole list for their state.
// BM_PackageMixStartLatency: the time from the tick that starts a mix to the play datagram
// leaving for the incoming channel, while the console's one user-interface thread also serves
// a catalogue refill of 100,000 records, eight metered media-list panels and a bank save. The
// engines share that thread, so a mix that falls due while another handler runs waits for it:
// each sample takes the worst case, the tick falling due just as one of those handlers starts.
// The counters give the 99th percentile in milliseconds against the 15 ms target
// ("p99_ms", "target_ms", "meets_target" 1 or 0).

#include <benchmark/benchmark.h>

#include <QDate>
#include <QTemporaryDir>
#include <algorithm>
#include <array>
#include <chrono>
#include <memory>
#include <vector>

#include "bench/console_bench_stubs.h"
#include "bench/media_list_counting_view.h"
#include "console/devices/knob_state.h"
#include "console/foundation/activity_log.h"
#include "console/foundation/operator_messages.h"
#include "console/foundation/settings_store.h"
#include "console/foundation/station/file_dialogs.h"
#include "console/foundation/station/main_window_control.h"
#include "console/foundation/station/operator_dialogs.h"
#include "console/foundation/station/program_tables.h"
#include "console/foundation/users.h"
#include "console/mediadb/catalogue_grid.h"
#include "console/mediadb/catalogue_store.h"
#include "console/mediadb/catalogue_transfer_file.h"
#include "console/mediadb/catalogue_views.h"
#include "console/playout/media_list_log.h"
#include "console/playout/media_list_player.h"
#include "console/playout/media_list_sink.h"
#include "console/playout/package_builder.h"
#include "console/playout/package_lists.h"
#include "console/playout/package_run_engines.h"
#include "console/rundown/grid_settings.h"
#include "console/serverlink/channel_commands.h"
#include "console/serverlink/channel_view_sink.h"
#include "console/serverlink/id_flow_state.h"
#include "console/serverlink/reply_handlers.h"
#include "console/serverlink/server_link.h"
#include "platform/clock.h"
#include "platform/paths.h"
#include "testing/catalogue_sender.h"

namespace {

using SteadyClock = std::chrono::steady_clock;

constexpr double kTargetMs = 15.0;
constexpr int kListChannel[3] = {0, 1, 2};

// Notes when the play command of a channel leaves.
class PlayWatchTransport : public serverlink::ServerTransport {
 public:
  bool Send(int, const QString& host, quint16, const QByteArray& wire) override {
    if (wire.size() >= 7 && static_cast<std::uint8_t>(wire[5]) == 0x20 &&
        static_cast<std::uint8_t>(wire[6]) == 0x01 && host == watched_host) {
      play_sent = SteadyClock::now();
      seen = true;
    }
    return true;
  }
  QString watched_host;
  SteadyClock::time_point play_sent;
  bool seen = false;
};

using NoMessages = bench_stubs::SilentMessages;
using NoDialogs = bench_stubs::SilentDialogs;

class NoFiles : public station::FileDialogs {
 public:
  void Choose(const station::FileDialogSpec&,
              std::function<void(std::optional<QString>)> done) override {
    done(std::nullopt);
  }
};

using NoMainWindow = bench_stubs::NoMainWindow;

class QuietViews : public serverlink::ChannelViewSink {};

using CountingMediaView = bench_stubs::CountingMediaListView;

QString HostOf(int channel) { return QStringLiteral("10.1.%1.1").arg(channel); }

struct Rig {
  Rig()
      : data_root(dir.path()),
        activity_log(data_root, clock),
        link(settings, clock, transport, bindings),
        handlers(link, quiet),
        commands(link, handlers, audio_counts),
        package_services{settings, clock,     link,  commands,
                         loads,    bindings,  dialogs, files,
                         grid,     dir.filePath(QStringLiteral("AutoSave.BAF")),
                         {}},
        engine(package_services),
        run(playout::PackageRunServices{engine, settings, link, commands, clock, {}}) {
    audio_counts.fill(2);
    for (int c = 1; c <= 32; ++c) {
      auto& s = settings.ServerChannelSettings[static_cast<std::size_t>(c)];
      s.IpAddress = HostOf(c);
      s.Port = QStringLiteral("20331");
      s.ServerChannel = static_cast<std::int16_t>(c);
      s.NicCard = 1;
      s.Label = QStringLiteral("SRV%1").arg(c);
      link.Link(c).Online = -1;
      link.Link(c).ActiveAddress = HostOf(c);
      link.Link(c).ActiveNicCard = 1;
      serverlink::ChannelStatusRecord& st = link.Status()[c];
      st.Valid = -1;
      st.CueComplete = -1;
      st.Status3Bit1 = -1;
    }
    engine.SetRunEngines(&run);
    bindings.PackageProgramChannel = {0, static_cast<std::int16_t>(kListChannel[1]),
                                      static_cast<std::int16_t>(kListChannel[2])};
    bindings.PackageProgramList = 1;
  }

  void FillList(int n) {
    for (int row = 0; row < playout::kPackageRowCount; ++row) {
      playout::PackageItem item = playout::NewPackageItem();
      item.Id = QStringLiteral("PK%1-%2").arg(n).arg(row, 4, 10, QLatin1Char('0'));
      item.ShortId = item.Id.left(8);
      item.Description = QStringLiteral("Package item %1").arg(row);
      item.OutPoint = {0, 10, 0, 0};
      item.Duration = item.OutPoint;
      item.Transition = 1;
      playout::PlaceItemInList(engine.list(n), item, -1);
    }
  }

  void OnLine(int n) {
    const auto k = static_cast<std::size_t>(n);
    engine.state().OnLine[k] = -1;
    engine.state().Starting[k] = 0;
    engine.state().CurrentRow[k] = 0;
    engine.state().ActiveChannel[k] = static_cast<std::int16_t>(kListChannel[k]);
  }

  // Nothing waits for a reply: the next command of every channel leaves at once.
  void ServerAnswered() {
    for (int c = 1; c <= 32; ++c) link.Link(c).PendingResends = 0;
  }

  QTemporaryDir dir;
  platform::DataRoot data_root;
  platform::ManualClock clock{
      std::chrono::system_clock::time_point(std::chrono::hours(24 * 20000))};
  foundation::ActivityLog activity_log;
  foundation::SettingsStore settings;
  serverlink::WindowBindings bindings;
  PlayWatchTransport transport;
  serverlink::ServerLink link;
  QuietViews quiet;
  serverlink::ReplyHandlers handlers;
  serverlink::AudioChannelCounts audio_counts{};
  serverlink::ChannelCommands commands;
  serverlink::ChannelLoadFlows loads;
  NoDialogs dialogs;
  NoFiles files;
  rundown::GridSettings grid;
  playout::PackageBuilderServices package_services;
  playout::PackageBuilder engine;
  playout::PackageRunEngine run;
};

void BM_PackageTickTwoFullLists(benchmark::State& state) {
  Rig rig;
  const bool mix = state.range(0) != 0;
  rig.engine.state().MixMode = mix ? -1 : 0;
  for (int n = 1; n <= 2; ++n) {
    rig.FillList(n);
    rig.OnLine(n);
    // Every row played but the last, which is on air: the scan walks the whole list.
    for (int row = 0; row < playout::kPackageLastRow; ++row) {
      rig.engine.list(n)[static_cast<std::size_t>(row)].State = playout::item_state::kPlayed;
    }
    rig.engine.list(n)[playout::kPackageLastRow].State = playout::item_state::kOnAir;
  }
  for (auto _ : state) {
    rig.clock.AdvanceMs(playout::kRunEngineIntervalMs);
    for (int n = 1; n <= 2; ++n) {
      if (mix) {
        rig.run.TickMix(n);
      } else {
        rig.run.TickStraight(n);
      }
    }
    rig.ServerAnswered();
  }
}
BENCHMARK(BM_PackageTickTwoFullLists)->ArgName("mix")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The load the mix competes with on the user-interface thread.
struct Load {
  Load()
      : catalogue(clock),
        views([] { return foundation::UserSearchFlags{}; }, settings.MediaFilter,
              [] { return QDate(2026, 12, 16); }),
        data_root(dir.path()),
        activity_log(data_root, clock),
        link(settings, clock, transport, bindings),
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
    catalogue.Allocate(mediadb::CatalogueStore::CapacityForSetting(10));
    catalogue.set_first_load(true);
    const QByteArray stream =
        testing_peers::BuildTransferStream(testing_peers::SyntheticTransferClips(100000));
    mediadb::TransferDecodeContext context;
    mediadb::WalkTransferStream(stream, [&](const mediadb::TransferRecordParts& p) {
      catalogue.AddOrRefreshCatalogueRecord(mediadb::DecodeTransferRecord(p, context));
    });
    catalogue.set_first_load(false);
    // The first listing after the load builds the sort indexes, as the browser's opening does.
    for (int sort : {0, 1}) {
      benchmark::DoNotOptimize(catalogue.BuildFilteredRecordList(0, QString(), sort, true).size());
    }
    settings.ZyrkUdpAddress = QStringLiteral("1");
    for (int c = 1; c <= 32; ++c) {
      auto& s = settings.ServerChannelSettings[static_cast<std::size_t>(c)];
      s.IpAddress = QStringLiteral("127.0.0.1");
      s.Port = QStringLiteral("20331");
      s.ServerChannel = static_cast<std::int16_t>(c);
      s.NicCard = 1;
      link.Link(c).Online = -1;
      link.Status()[c].Playing = -1;
    }
    for (int n = 1; n <= playout::kPanelCount; ++n) {
      settings.MediaListSettings.DefaultServer[static_cast<std::size_t>(n)] =
          static_cast<std::int16_t>(n);
    }
    station::SetChannelStartingValues(tables);
    player = std::make_unique<playout::MediaListPlayer>(services, view);
    sink.Attach(player.get());
    player->Shown();
  }

  // A catalogue refill: the filtered and sorted record list built anew.
  void Refill() {
    ++refills;
    benchmark::DoNotOptimize(
        catalogue.BuildFilteredRecordList(0, QString(), refills % 2 == 0 ? 0 : 1, true).size());
  }

  // One meter reply for each of the eight panels.
  void Meters() {
    ++frame;
    for (int n = 1; n <= playout::kPanelCount; ++n) {
      std::array<std::int16_t, 9> levels{};
      levels[1] = static_cast<std::int16_t>(-(frame * 7 + n) % 400);
      levels[2] = static_cast<std::int16_t>(-(frame * 11 + n) % 400);
      sink.SetMeterValues({serverlink::ViewKind::kMediaListPanel, n}, 2, levels);
    }
  }

  int refills = 0;
  int frame = 0;
  platform::ManualClock clock{
      std::chrono::system_clock::time_point(std::chrono::hours(24 * 20000))};
  foundation::SettingsStore settings;
  mediadb::CatalogueStore catalogue;
  mediadb::CatalogueViews views;
  QTemporaryDir dir;
  platform::DataRoot data_root;
  foundation::ActivityLog activity_log;
  foundation::UserTable users;
  NoMessages messages;
  NoDialogs dialogs;
  NoMainWindow main_window;
  station::ProgramTables tables;
  serverlink::WindowBindings bindings;
  PlayWatchTransport transport;
  serverlink::ServerLink link;
  playout::MediaListLog log;
  devices::KnobState knob;
  serverlink::IdFlowState flows;
  serverlink::MeterPeakHold meter_peaks;
  QString timecode = QStringLiteral("00:00:00;00");
  playout::MediaListJoins joins;
  playout::MediaListSink sink;
  playout::MediaListServices services;
  CountingMediaView view;
  std::unique_ptr<playout::MediaListPlayer> player;
};

void BM_PackageMixStartLatency(benchmark::State& state) {
  Rig rig;
  Load load;
  rig.engine.state().MixMode = -1;
  rig.FillList(1);
  rig.FillList(2);
  rig.OnLine(1);
  // A full bank table, as a console that has saved its lists all day holds.
  rig.engine.banks().resize(51);
  for (playout::PackageBank& bank : rig.engine.banks()) {
    bank.InUse = -1;
    bank.Name = QStringLiteral("Bank");
    bank.Items = rig.engine.list(2);
  }
  const int incoming = kListChannel[2];
  rig.transport.watched_host = HostOf(incoming);
  // Each handler once first: the bank file is created and the panels painted once.
  load.Refill();
  load.Meters();
  rig.engine.SaveBanks();
  std::vector<double> samples;
  int round = 0;
  for (auto _ : state) {
    // Row 0 on air on the list's channel, row 1 cued to mix now.
    auto& list = rig.engine.list(1);
    list[0].State = playout::item_state::kOnAir;
    list[1].State = playout::item_state::kCued;
    rig.engine.state().CurrentRow[1] = 0;
    rig.engine.state().ActiveChannel[1] = static_cast<std::int16_t>(kListChannel[1]);
    rig.engine.state().MixNowRow = 1;
    rig.ServerAnswered();
    rig.transport.seen = false;
    rig.clock.AdvanceMs(playout::kRunEngineIntervalMs);
    // The tick falls due as a handler of the load starts: it waits for that handler.
    const SteadyClock::time_point due = SteadyClock::now();
    switch (round++ % 3) {
      case 0:
        load.Refill();
        break;
      case 1:
        load.Meters();
        break;
      default:
        rig.engine.SaveBanks();
        break;
    }
    rig.run.TickMix(1);
    if (!rig.transport.seen) {
      state.SkipWithError("the mix tick sent no play");
      break;
    }
    samples.push_back(std::chrono::duration<double, std::milli>(rig.transport.play_sent - due)
                          .count());
  }
  if (samples.empty()) return;
  std::sort(samples.begin(), samples.end());
  const std::size_t at = std::min(samples.size() - 1, samples.size() * 99 / 100);
  state.counters["p99_ms"] = samples[at];
  state.counters["max_ms"] = samples.back();
  state.counters["target_ms"] = kTargetMs;
  state.counters["meets_target"] = samples[at] < kTargetMs ? 1 : 0;
}
BENCHMARK(BM_PackageMixStartLatency)->Iterations(300)->Unit(benchmark::kMillisecond);

}  // namespace
