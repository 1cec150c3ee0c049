// The catalogue walk of 10,000 IDs against the simulated video server over loopback, as the
// console composes it (the catalogue's list handlers, the ID flows and the walk's row status),
// in short-ID mode (three exchanges an ID: information, flags, next ID) and in long-text mode
// (fourteen: information, flags, eleven text fields, next ID). Beside them, bare exchanges of
// the link with the same server, so the walk's rate can be read as a share of what the link
// carries at all.

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDate>

#include "bench/console_bench_stubs.h"
#include "console/app/wiring/id_status_records.h"
#include "console/foundation/operator_messages.h"
#include "console/foundation/settings_store.h"
#include "console/mediadb/catalogue_categories.h"
#include "console/mediadb/catalogue_link.h"
#include "console/mediadb/catalogue_refresh.h"
#include "console/mediadb/catalogue_store.h"
#include "console/rundown/id_validation.h"
#include "console/rundown/rundown_store.h"
#include "console/serverlink/id_flows.h"
#include "console/serverlink/reply_checks.h"
#include "console/serverlink/reply_handlers.h"
#include "console/serverlink/server_link.h"
#include "console/serverlink/udp_server_transport.h"
#include "platform/clock.h"
#include "testing/video_server_sim.h"

namespace {

constexpr int kIds = 10000;

class NoPrompt : public serverlink::OperatorPrompt {
 public:
  void Ask(const QString&, const QString&, bool, std::function<void(Answer)>) override {}
};
using NoMessages = bench_stubs::SilentMessages;

struct Walk {
  explicit Walk(bool long_text) {
    settings.ZyrkUdpAddress = QStringLiteral("1");
    settings.IsPal = true;
    settings.UnicodeMode = false;
    auto& s = settings.ServerChannelSettings[1];
    s.IpAddress = QStringLiteral("127.0.0.1");
    s.Port = QString::number(sim.port());
    s.ServerChannel = 1;
    s.NicCard = 1;
    QString script = QStringLiteral("idlength %1\n").arg(long_text ? 40 : 8);
    for (int k = 0; k < kIds; ++k) {
      const QString id = QStringLiteral("N%1").arg(k, 7, 10, QChar(u'0'));
      script += QStringLiteral("clip %1 750 10:00:00:00 2 3 Clip %2\n").arg(id).arg(k);
      if (long_text) {
        script += QStringLiteral("longid %1 The long name of clip number %2\n").arg(id).arg(k);
        script += QStringLiteral("field %1 12 A description of clip %2\n").arg(id).arg(k);
        script += QStringLiteral("field %1 13 AGENCY\nfield %1 7 Anna\n").arg(id);
      }
    }
    sim.RunScript(script);
    transport.Bind();
    transport.SetReceiver([this](const QHostAddress& a, quint16 p, const QByteArray& d) {
      link.OnDatagram(a, p, d);
    });
    handlers.Register();
    mediadb::WireCatalogueToLink(link, handlers, {refresh, store, categories, {}});
    flows.Register();
    mediadb::WireCatalogueIdText(link, handlers, {refresh, store, categories, {}},
                                 [this](int c, int t, const QByteArray& p, const QString& x) {
                                   flows.OnIdText(c, t, p, x);
                                 });
    flows.hooks().walk_id_missing = [this](int c) { refresh.OnClipInfoMissing(c); };
    refresh.set_walk_observer(&walk_status);
    link.Start();
    link.SetCurrentChannel(1);
    // The ID length reply sets the mode and starts a first walk; it is let run to its end.
    link.SendChannelCommand(1, QByteArray("\xC0\xC3", 2), 0);
    RunUntilListEnd();
    store.set_first_load(false);
  }

  void RunUntilListEnd() {
    list_ended = false;
    while (!list_ended) {
      QCoreApplication::processEvents(QEventLoop::AllEvents);
      link.Tick();
      link.Pump();
    }
  }

  foundation::SettingsStore settings;
  platform::SystemClock clock;
  testing_peers::VideoServerSim sim;
  serverlink::UdpServerTransport transport{
      {QString(), QStringLiteral("127.0.0.1"), QString(), QString(), QString()}};
  serverlink::WindowBindings bindings;
  serverlink::ServerLink link{settings, clock, transport, bindings};
  serverlink::ChannelViewSink views;
  serverlink::ReplyHandlers handlers{link, views};
  NoMessages messages;
  serverlink::ReplyChecks checks{link, handlers, messages};
  NoPrompt prompt;
  serverlink::IdFlows flows{link, handlers, views, bindings, prompt, checks};
  mediadb::CatalogueStore store{clock};
  mediadb::CatalogueCategories categories{store};
  mediadb::CatalogueLinkPort port{link};
  bool list_ended = false;
  mediadb::CatalogueRefreshHooks refresh_hooks() {
    mediadb::CatalogueRefreshHooks hooks;
    hooks.enable_refresh_timer = [this] { list_ended = true; };
    return hooks;
  }
  mediadb::CatalogueRefresh refresh{store, categories, port, refresh_hooks()};
  rundown::RundownStore rows;
  station::ListRedrawFlags redraw{};
  rundown::IdValidation validation{rows, settings, link, redraw, clock};
  serverlink::CatalogueWalkStatus walk_status{validation, settings, clock,
                                              [this] { return store.first_load(); },
                                              [this] { return handlers.LongTextMode(); }};
};

// One start-up walk of the whole list per iteration (the rows' status is not applied then).
void BM_CatalogueWalk(benchmark::State& state) {
  const bool long_text = state.range(0) != 0;
  Walk walk(long_text);
  for (auto _ : state) {
    walk.refresh.RequestClipCatalogue(1, 3);
    walk.RunUntilListEnd();
    walk.store.set_first_load(false);
  }
  const double exchanges_per_id = long_text ? 14 : 3;
  state.SetItemsProcessed(state.iterations() * kIds);
  state.counters["IDs/s"] = benchmark::Counter(static_cast<double>(state.iterations()) * kIds,
                                               benchmark::Counter::kIsRate);
  state.counters["exchanges/s"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * kIds * exchanges_per_id,
                         benchmark::Counter::kIsRate);
  state.SetLabel(long_text ? "long-text mode" : "short-ID mode");
}
BENCHMARK(BM_CatalogueWalk)
    ->Arg(0)
    ->Arg(1)
    ->Iterations(1)
    ->Repetitions(3)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// The same number of one-by-one exchanges as the short-ID walk, each a bare ID-flags request
// whose answer starts nothing: what the link and the server cost without any flow.
void BM_BareExchanges(benchmark::State& state) {
  Walk walk(false);
  const QByteArray request = QByteArray("\xC8\x84", 2) + QByteArray("N0000001", 8);
  for (auto _ : state) {
    const auto target = walk.link.Counters().replies_accepted + 3 * kIds;
    while (walk.link.Counters().replies_accepted < target) {
      if (walk.link.Queue(1).Count() == 0 && walk.link.Link(1).PendingResends == 0) {
        walk.link.SendChannelCommand(1, request, 4);  // tag 4: the flags answer does nothing
      }
      QCoreApplication::processEvents(QEventLoop::AllEvents);
      walk.link.Tick();
      walk.link.Pump();
    }
  }
  state.counters["exchanges/s"] = benchmark::Counter(
      static_cast<double>(state.iterations()) * 3 * kIds, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_BareExchanges)
    ->Iterations(1)
    ->Repetitions(3)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
