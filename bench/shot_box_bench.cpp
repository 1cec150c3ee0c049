// The shot box over a catalogue of 250,000 clips with all 100 cells visible: a search typed in
// the search box (the filter, the filtered list and the page of 100 picons with their pictures
// from the picon folder), with the pictures already read and with a fresh picon store (cold);
// and one simulated second of an idle open shot box on a playing channel, whose "core_share"
// counter is the CPU time per simulated second as a share of one core (the target is under
// 0.02). The rebuild's target is under 50 ms.

#include <benchmark/benchmark.h>

#include <QDate>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <chrono>
#include <memory>

#include "bench/console_bench_stubs.h"
#include "console/devices/knob_state.h"
#include "console/foundation/operator_messages.h"
#include "console/foundation/settings_store.h"
#include "console/foundation/station/main_window_control.h"
#include "console/foundation/station/program_tables.h"
#include "console/foundation/users.h"
#include "console/mediadb/catalogue_store.h"
#include "console/mediadb/catalogue_views.h"
#include "console/serverlink/channel_view_sink.h"
#include "console/serverlink/id_flow_state.h"
#include "console/serverlink/server_link.h"
#include "console/shotbox/shot_box.h"
#include "platform/clock.h"

namespace {

constexpr int kClips = 250000;

using NullTransport = bench_stubs::NullServerTransport;
using NoMessages = bench_stubs::SilentMessages;

// Drops the question without calling the answer callback, so whatever waits for an answer does not
// go on.
class NoPrompt : public serverlink::OperatorPrompt {
 public:
  void Ask(const QString&, const QString&, bool, std::function<void(Answer)>) override {}
};

using NoMainWindow = bench_stubs::NoMainWindow;

// Stands in for the window and counts what it is asked to paint: one for each look, and one for
// each meter drawing operation. The benchmarks hand the total to DoNotOptimize.
class CountingView : public shotbox::ShotBoxView {
 public:
  void ShowLook() override { ++painted; }
  void FocusWindow() override {}
  void ShowSpeedMenu(int) override {}
  void PaintMeter(const std::vector<serverlink::MeterDrawOp>& ops) override {
    painted += ops.size();
  }
  void ShowInformation(const QString&, const QString&) override {}
  std::size_t painted = 0;
};

// A complete shot box with its catalogue, link and picon folder. Members are built in the order
// they are declared, so those that link, views, picons and services are built from must stay above
// them. The box comes last and is therefore destroyed first, while everything it uses still
// exists.
struct Rig {
  Rig()
      : link(settings, clock, transport, bindings),
        catalogue(clock),
        views(
            [] {
              foundation::UserSearchFlags items{};
              items[1] = true;
              return items;
            },
            settings.MediaFilter, [] { return QDate(2026, 12, 16); }),
        picons(dir.filePath(QStringLiteral("PICONS"))),
        services{
            {settings, users, messages, main_window, clock, tables, bindings, link, flows.loads},
            prompt,
            catalogue,
            views,
            knob,
            shot_box,
            picons,
            joins} {
    settings.ZyrkUdpAddress = QStringLiteral("1");
    for (int c = 1; c <= 32; ++c) {
      auto& s = settings.ServerChannelSettings[static_cast<size_t>(c)];
      s.IpAddress = QStringLiteral("127.0.0.1");
      s.Port = QStringLiteral("20331");
      s.ServerChannel = static_cast<std::int16_t>(c);
      s.Label = QStringLiteral("SRV%1").arg(c);
      link.Link(c).Online = -1;
    }
    users.slot[1].name = QStringLiteral("op");
    users.slot[1].privilege = 1;
    users.logged_in_user = 1;
    // Room for the records is made before the loop adds them, with ten to spare.
    catalogue.Allocate(kClips + 10);
    catalogue.set_long_id_mode(true);
    QDir().mkpath(picons.folder());
    for (int i = 1; i <= kClips; ++i) {
      mediadb::ClipInfoRecord clip;
      clip.RequestedId = clip.ReplyId = QStringLiteral("C%1").arg(i, 7, 10, QChar(u'0')).toLatin1();
      clip.IdMatches = -1;
      // Every seventh clip is a FIRE title, 35,714 of the 250,000. "FIR" and "FIRE" occur in the
      // same titles, so switching between the two texts changes the search but not the size of its
      // result.
      clip.LongId = QStringLiteral("NEWS %1 %2").arg(i % 7 == 0 ? "FIRE" : "ROAD").arg(i);
      clip.Duration = QStringLiteral("00:00:10;00");
      catalogue.AddOrRefreshCatalogueRecord(clip);
      // Clips 7, 14 and so on up to 1393 get a picture file, 199 in all, which is more than one
      // page of 100 cells.
      if (i % 7 == 0 && i < 7 * 200) {
        QFile f(picons.folder() + QStringLiteral("/C%1-A.BMP").arg(i, 7, 10, QChar(u'0')));
        if (f.open(QIODevice::WriteOnly)) f.write(QByteArray(3000, 'B'));
      }
    }
    views.seams().shot_box_open = [] { return true; };
    // The views ask for a rebuild through this callback, which holds the rig's address, so a rig
    // must not be copied or moved. A request that comes before the box exists only resets the
    // page.
    views.seams().rebuild_shot_box = [this](bool first_page) {
      if (first_page) shot_box.Page = 0;
      if (box) box->RebuildShotBox();
    };
    bindings.ShotBoxProgramChannel[1] = 1;
    box = std::make_unique<shotbox::ShotBox>(services, view);
    clock.AdvanceMs(1);
    box->Tick();
    box->Activate();
  }

  void Search(const QString& text) { box->SearchTextChanged(text); }

  QTemporaryDir dir;
  platform::ManualClock clock{
      std::chrono::system_clock::time_point(std::chrono::hours(24 * 20000))};
  foundation::SettingsStore settings;
  foundation::UserTable users;
  NoMessages messages;
  NoPrompt prompt;
  NoMainWindow main_window;
  station::ProgramTables tables;
  serverlink::WindowBindings bindings;
  NullTransport transport;
  serverlink::ServerLink link;
  mediadb::CatalogueStore catalogue;
  mediadb::CatalogueViews views;
  devices::KnobState knob;
  serverlink::IdFlowState flows;
  shotbox::ShotBoxTables shot_box;
  shotbox::PiconStore picons;
  shotbox::ShotBoxJoins joins;
  shotbox::ShotBoxServices services;
  CountingView view;
  std::unique_ptr<shotbox::ShotBox> box;
};

// Built once, on first use, because filling the catalogue is slow and the library may call a
// benchmark function several times. The rig keeps its state from one benchmark to the next.
Rig& SharedRig() {
  static Rig rig;
  return rig;
}

void BM_SearchRebuildPiconsCached(benchmark::State& state) {
  Rig& rig = SharedRig();
  // Reads the pictures before timing starts. The loop then begins with "FIR", so its first search
  // is already a change of text.
  rig.Search(QStringLiteral("FIRE"));
  int turn = 0;
  for (auto _ : state) {
    // A new text each time: the filter and its list are built again.
    rig.Search((turn++ % 2) == 0 ? QStringLiteral("FIR") : QStringLiteral("FIRE"));
  }
  benchmark::DoNotOptimize(rig.view.painted);
}
BENCHMARK(BM_SearchRebuildPiconsCached)->Unit(benchmark::kMillisecond);

void BM_SearchRebuildPiconsCold(benchmark::State& state) {
  Rig& rig = SharedRig();
  int turn = 0;
  for (auto _ : state) {
    state.PauseTiming();
    shotbox::PiconStore fresh(rig.picons.folder());
    // Swapping leaves rig.picons the same object, the one the services were built from, and
    // empties only what it remembers. The operating system may still hold the files in its own
    // cache, so cold refers to the store alone.
    std::swap(rig.picons, fresh);
    state.ResumeTiming();
    rig.Search((turn++ % 2) == 0 ? QStringLiteral("FIR") : QStringLiteral("FIRE"));
  }
  benchmark::DoNotOptimize(rig.view.painted);
}
BENCHMARK(BM_SearchRebuildPiconsCold)->Unit(benchmark::kMillisecond);

void BM_IdleOpenShotBoxOneSecond(benchmark::State& state) {
  Rig& rig = SharedRig();
  rig.Search(QStringLiteral("FIRE"));
  rig.link.Status()[1].Playing = -1;
  // Clip 7 is a FIRE title with a picture file, so the playing clip belongs to the list on show.
  rig.link.LoadedId(1) = "C0000007";
  rig.box->Hover(0);
  for (auto _ : state) {
    // 100 steps of 10 ms make the simulated second.
    for (int step = 0; step < 100; ++step) {
      rig.clock.AdvanceMs(10);
      const std::int64_t now = rig.clock.MonotonicMs();
      // A negative due time means that nothing is scheduled. Ticking only when the time has come
      // leaves the idle steps with just the cost of the check.
      if (rig.box->NextDueMs() >= 0 && rig.box->NextDueMs() <= now) rig.box->Tick();
    }
  }
  benchmark::DoNotOptimize(rig.view.painted);
  // The flags turn 1.0 into iterations per CPU second, and the inversion makes that CPU seconds
  // per iteration. As an iteration is one simulated second, this is the share of a core: 20 ms of
  // CPU time gives 0.02.
  state.counters["core_share"] = benchmark::Counter(
      1.0, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_IdleOpenShotBoxOneSecond)->Unit(benchmark::kMillisecond);

}  // namespace
