// The device windows' two costly moments, each against its budget: the server channel settings
// dialog from its opening until it is shown (500 ms; its 32 tabs are made as they are shown),
// and the router window filling its source and destination lists for a router whose name lists
// hold 1024 visible entries each (50 ms). Each benchmark reports its cost and the ratio to its
// budget, the second also the items filled per second.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QComboBox>
#include <QPainter>
#include <QPixmap>
#include <chrono>
#include <memory>

#include "bench/console_bench_stubs.h"
#include "bench/cpu_features.h"
#include "console/foundation/operator_messages.h"
#include "console/foundation/settings_store.h"
#include "console/foundation/station/operator_dialogs.h"
#include "console/foundation/users.h"
#include "console/serverlink/channel_view_sink.h"
#include "console/serverlink/channel_views.h"
#include "console/serverlink/server_link.h"
#include "console/windows/ui/router_window.h"
#include "console/windows/ui/server_settings_dialog.h"
#include "platform/clock.h"

namespace {

class NoTransport : public serverlink::ServerTransport {
 public:
  bool Send(int, const QString&, quint16, const QByteArray&) override { return true; }
};

using NoMessages = bench_stubs::SilentMessages;
using NoDialogs = bench_stubs::SilentDialogs;

class NoViews : public serverlink::ChannelViewSink {};

void Report(benchmark::State& state, double budget_ms) {
  state.counters["ratio_to_budget"] =
      benchmark::Counter(budget_ms * 1e-3, benchmark::Counter::kIsIterationInvariantRate |
                                               benchmark::Counter::kInvert);
}

struct Console {
  Console() : link(settings, clock, transport, bindings) {
    foundation::LoadSettings(settings, QStringLiteral("/nonexistent/Cadmere.INI"));
    users.slot[1].privilege = 3;
    users.logged_in_user = 1;
  }
  foundation::SettingsStore settings;
  platform::ManualClock clock;
  NoTransport transport;
  serverlink::WindowBindings bindings;
  serverlink::ServerLink link;
  foundation::UserTable users;
  NoMessages messages;
  NoDialogs dialogs;
  NoViews views;
  QString timecode_text = QStringLiteral("00:00:00;00");
};

// Opening: the dialog made from the store, shown and laid out, as the Settings entry does.
void BM_OpenServerSettingsDialog(benchmark::State& state) {
  Console c;
  for (auto _ : state) {
    auto dialog = std::make_unique<windows::ServerSettingsDialog>(
        windows::DeviceSettingsDeps{c.settings, QString(), c.users, c.messages, c.dialogs,
                                    c.timecode_text, c.clock},
        windows::ServerSettingsDeps{c.link, c.views, c.clock}, nullptr);
    dialog->show();
    QApplication::processEvents();
    benchmark::DoNotOptimize(dialog->width());
    dialog->setAttribute(Qt::WA_DeleteOnClose, false);
    dialog->hide();
  }
  Report(state, 500);
}
BENCHMARK(BM_OpenServerSettingsDialog)->Unit(benchmark::kMillisecond)->UseRealTime();

// Filling: routers 1 and 2 each have 1024 visible sources and destinations, with four icons
// between them; every iteration selects the other router, which fills both lists anew.
void BM_FillRouterLists(benchmark::State& state) {
  Console c;
  router_names::RouterNameLists lists;
  const QStringList icon_names = {"CAM.ICO", "VTR.ICO", "SRV.ICO", "MON.ICO"};
  for (int r = 1; r <= 2; ++r) {
    router_names::RouterNameList& list = lists[size_t(r)];
    for (int i = 1; i <= router_names::kRouterEntryCount; ++i) {
      auto& s = list.Sources[size_t(i)];
      s = {true,
           icon_names[i % 3].toLower(),
           QStringLiteral("Source %1").arg(i),
           static_cast<std::int16_t>(i),
           QStringLiteral("IN %1").arg(i),
           {}};
      s.Level[1] = true;
      auto& d = list.Destinations[size_t(i)];
      d = {true, QStringLiteral("mon.ico"), QStringLiteral("Destination %1").arg(i),
           static_cast<std::int16_t>(i), QStringLiteral("OUT %1").arg(i)};
    }
  }
  QPixmap picture(16, 16);
  picture.fill(Qt::darkCyan);
  windows::RouterIcons icons([&] { return icon_names; }, [&](const QString&) { return picture; });
  windows::RouterWindowDeps deps{c.settings, c.users, c.messages, c.dialogs, lists,  icons,
                                 {},         {},      {},         {},        nullptr};
  windows::RouterWindow window(deps);
  window.setAttribute(Qt::WA_DeleteOnClose, false);
  window.show();
  QApplication::processEvents();
  int position = 0;
  for (auto _ : state) {
    position = 1 - position;
    window.SetRouterPosition(position);
    benchmark::DoNotOptimize(window.sources()->count());
  }
  if (window.sources()->count() != router_names::kRouterEntryCount ||
      window.destinations()->count() != router_names::kRouterEntryCount) {
    state.SkipWithError("the lists were not filled");
  }
  state.SetItemsProcessed(state.iterations() * 2 * router_names::kRouterEntryCount);
  Report(state, 50);
}
BENCHMARK(BM_FillRouterLists)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  bench::PrintCpuVectorFeatures();
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
