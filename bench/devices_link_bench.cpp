// The device-server client: the cost of the 1 ms pump with 16 VTRs shown on four network cards,
// exchanges without sockets, and exchanges per second against scripted device servers over
// loopback, side by side with a bare UDP ping-pong over the same sockets' paths (the ratio
// "vs_bare_udp" is our rate over the bare one, with as many exchanges in flight).

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QNetworkDatagram>
#include <QUdpSocket>
#include <map>
#include <memory>
#include <vector>

#include "console/devices/device_server_link.h"
#include "console/devices/udp_device_transport.h"
#include "console/devices/vtr_status.h"
#include "console/devices/vtr_views.h"
#include "console/foundation/settings_store.h"
#include "platform/clock.h"
#include "testing/device_server_peer.h"
#include "testing/loopback_peer.h"

namespace {

using devices::DeviceServerLink;

class NullTransport : public devices::DeviceServerTransport {
 public:
  bool Send(int, const QString&, quint16, const QByteArray& d) override {
    last = d;
    return true;
  }
  QByteArray last;
};

// 16 VTRs, four on each card 1..4, each shown in a VTR or digitise window; card n's device
// server at 127.0.0.(10 + n).
void ConfigureVtrs(foundation::SettingsStore& settings, devices::VtrWindowTables& windows,
                   int cards, const std::vector<quint16>& server_ports) {
  for (int v = 1; v <= 16; ++v) {
    auto& s = settings.VtrSettings[static_cast<size_t>(v)];
    const int card = (v - 1) % cards + 1;
    s.NicCard = static_cast<std::int16_t>(card);
    s.IpAddress = QStringLiteral("127.0.0.%1").arg(10 + card);
    s.Port = QString::number(server_ports[static_cast<size_t>(card - 1)]);
    s.Number = static_cast<std::int16_t>((v - 1) / cards + 1);
  }
  for (int w = 1; w <= 8; ++w) {
    windows.VtrWindowVtr[static_cast<size_t>(w)] = static_cast<std::int16_t>(w);
    windows.DigitiseWindowVtr[static_cast<size_t>(w)] = static_cast<std::int16_t>(w + 8);
  }
}

// The answer a device server gives to a poll, built from the request.
QByteArray ReplyTo(const QByteArray& request) {
  if (request.mid(6, 2) == QByteArray("\x61\x0C", 2)) {
    return request.left(6) + QByteArray("\x74\x04\x10\x20\x30\x01", 6);
  }
  return request.left(6) + QByteArray("\x7B\x20", 2) +
         QByteArray("\x00\x21\x01\x00\x00\x00\x00\x00\x00\x00\x00", 11);
}

// Every row waits for its answer: the tick only looks at the four rows.
void BM_PumpTickRowsAwaitingReplies(benchmark::State& state) {
  foundation::SettingsStore settings;
  devices::VtrWindowTables windows;
  ConfigureVtrs(settings, windows, 4, {890, 890, 890, 890});
  platform::ManualClock clock;
  NullTransport transport;
  devices::VtrStatusTable vtrs;
  devices::NoVtrViews views;
  DeviceServerLink link(settings, clock, transport, windows, vtrs, views);
  link.Pump();
  for (auto _ : state) {
    link.Tick();
    link.Pump();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PumpTickRowsAwaitingReplies);

// Each tick polls a VTR on every card and the four answers are applied, without sockets: four
// exchanges an iteration (half of them status with window redraws, half time codes).
void BM_PumpTickWithFourExchanges(benchmark::State& state) {
  foundation::SettingsStore settings;
  devices::VtrWindowTables windows;
  ConfigureVtrs(settings, windows, 4, {890, 890, 890, 890});
  platform::ManualClock clock;
  class Recording : public devices::DeviceServerTransport {
   public:
    bool Send(int card, const QString&, quint16, const QByteArray& d) override {
      sent[static_cast<size_t>(card)] = d;
      return true;
    }
    std::array<QByteArray, 5> sent;
  } transport;
  devices::VtrStatusTable vtrs;
  devices::NoVtrViews views;
  DeviceServerLink link(settings, clock, transport, windows, vtrs, views);
  std::array<QHostAddress, 5> servers;
  for (int card = 1; card <= 4; ++card) {
    servers[static_cast<size_t>(card)] = QHostAddress(QStringLiteral("127.0.0.%1").arg(10 + card));
  }
  for (auto _ : state) {
    link.Tick();
    link.Pump();
    for (int card = 1; card <= 4; ++card) {
      link.OnDatagram(card, servers[static_cast<size_t>(card)], 890,
                      ReplyTo(transport.sent[static_cast<size_t>(card)]));
    }
  }
  state.SetItemsProcessed(state.iterations() * 4);
}
BENCHMARK(BM_PumpTickWithFourExchanges);

// Bare UDP ping-pong with `pairs` exchanges in flight, driven by the same kind of loop; the
// peers echo whatever arrives. Exchanges per second over `ms` milliseconds.
double BareUdpExchangesPerSecond(int pairs, int ms) {
  std::vector<std::unique_ptr<testing_peers::UdpPeer>> peers;
  std::vector<std::unique_ptr<QUdpSocket>> clients;
  for (int k = 0; k < pairs; ++k) {
    peers.push_back(std::make_unique<testing_peers::UdpPeer>());
    peers.back()->SetResponder([](const testing_peers::Datagram& d) {
      return d.data.left(6) + QByteArray("\x10\x01", 2);
    });
    clients.push_back(std::make_unique<QUdpSocket>());
    clients.back()->bind(QHostAddress::LocalHost, 0);
  }
  const QByteArray request(
      "1\x00\x01"
      "1\x01\x01\x61\x20\x06\x87",
      10);
  std::int64_t exchanges = 0;
  for (int k = 0; k < pairs; ++k) {
    clients[static_cast<size_t>(k)]->writeDatagram(request, QHostAddress::LocalHost,
                                                   peers[static_cast<size_t>(k)]->port());
  }
  QElapsedTimer timer;
  timer.start();
  while (timer.elapsed() < ms) {
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    for (int k = 0; k < pairs; ++k) {
      QUdpSocket& c = *clients[static_cast<size_t>(k)];
      while (c.hasPendingDatagrams()) {
        c.receiveDatagram();
        ++exchanges;
        c.writeDatagram(request, QHostAddress::LocalHost, peers[static_cast<size_t>(k)]->port());
      }
    }
  }
  return static_cast<double>(exchanges) * 1000.0 / static_cast<double>(timer.elapsed());
}

// Polls and answers over loopback: `cards` network cards (127.0.0.1..), each with its own
// scripted device server, 16 VTRs shown. Items are acknowledged exchanges.
void BM_ExchangesOverLoopback(benchmark::State& state) {
  const int cards = static_cast<int>(state.range(0));
  std::vector<std::unique_ptr<testing_peers::DeviceServerPeer>> servers;
  std::vector<quint16> ports;
  for (int card = 1; card <= cards; ++card) {
    servers.push_back(std::make_unique<testing_peers::DeviceServerPeer>(
        QHostAddress(QStringLiteral("127.0.0.%1").arg(10 + card))));
    for (int unit = 1; unit <= 16; ++unit) {
      servers.back()->SetVtrStatus(unit,
                                   QByteArray("\x00\x21\x01\x00\x00\x00\x00\x00\x00\x00\x00", 11));
      servers.back()->SetVtrTime(unit, QByteArray("\x10\x20\x30\x01", 4));
    }
    ports.push_back(servers.back()->port());
  }
  foundation::SettingsStore settings;
  devices::VtrWindowTables windows;
  ConfigureVtrs(settings, windows, cards, ports);
  std::array<QString, 5> card_addresses;
  for (int card = 1; card <= cards; ++card) {
    card_addresses[static_cast<size_t>(card)] = QStringLiteral("127.0.0.%1").arg(card);
  }
  platform::SystemClock clock;
  devices::UdpDeviceTransport transport(card_addresses, 0);
  if (!transport.Bind()) {
    state.SkipWithError("cannot bind the loopback addresses");
    return;
  }
  devices::VtrStatusTable vtrs;
  devices::NoVtrViews views;
  DeviceServerLink link(settings, clock, transport, windows, vtrs, views);
  transport.SetReceiver([&](int card, const QHostAddress& a, quint16 p, const QByteArray& d) {
    link.OnDatagram(card, a, p, d);
  });

  static std::map<int, double> bare;
  if (!bare.count(cards)) bare[cards] = BareUdpExchangesPerSecond(cards, 300);

  QElapsedTimer elapsed;
  elapsed.start();
  const std::int64_t start = link.Counters().acknowledged;
  for (auto _ : state) {
    const auto target = link.Counters().acknowledged + 64;
    while (link.Counters().acknowledged < target) {
      QCoreApplication::processEvents(QEventLoop::AllEvents);
      link.Tick();
      link.Pump();
    }
  }
  const std::int64_t done = link.Counters().acknowledged - start;
  const double rate = static_cast<double>(done) * 1000.0 / static_cast<double>(elapsed.elapsed());
  state.SetItemsProcessed(done);
  state.counters["exchanges_per_s"] = rate;
  state.counters["bare_udp_per_s"] = bare[cards];
  state.counters["vs_bare_udp"] = rate / bare[cards];
  state.counters["resends"] = static_cast<double>(link.Counters().resends);
}
BENCHMARK(BM_ExchangesOverLoopback)->Arg(1)->Arg(4)->UseRealTime();

}  // namespace
