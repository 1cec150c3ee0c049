// Commands through 32 server channels against simulated servers over loopback, and the link's
// own cost per datagram and per idle tick without sockets.

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDateTime>
#include <memory>
#include <vector>

#include "bench/console_bench_stubs.h"
#include "console/foundation/settings_store.h"
#include "console/serverlink/server_link.h"
#include "console/serverlink/udp_server_transport.h"
#include "platform/clock.h"
#include "testing/video_server_sim.h"

namespace {

using serverlink::ServerLink;

using NullTransport = bench_stubs::NullServerTransport;

void ConfigureChannels(foundation::SettingsStore& settings, int servers, quint16 port) {
  settings.ZyrkUdpAddress = QStringLiteral("1");
  for (int c = 1; c <= 32; ++c) {
    auto& s = settings.ServerChannelSettings[static_cast<size_t>(c)];
    s.IpAddress = QStringLiteral("127.0.0.%1").arg((c - 1) % servers + 1);
    s.Port = QString::number(port);
    s.ServerChannel = static_cast<std::int16_t>((c - 1) / servers + 1);
    s.NicCard = 1;
  }
}

// Every iteration queues one command on each of the 32 channels and runs the link until all 32
// are acknowledged. The channels share `servers` server addresses, so each address carries
// 32 / servers channels one message at a time.
void BM_CommandsThrough32Channels(benchmark::State& state) {
  const int servers = static_cast<int>(state.range(0));
  std::vector<std::unique_ptr<testing_peers::VideoServerSim>> sims;
  for (int k = 1; k <= servers; ++k) {
    sims.push_back(std::make_unique<testing_peers::VideoServerSim>(
        QHostAddress(QStringLiteral("127.0.0.%1").arg(k))));
  }
  // Each simulator has its own ephemeral port; each channel is pointed at its server's port.
  foundation::SettingsStore settings;
  ConfigureChannels(settings, servers, 0);
  for (int c = 1; c <= 32; ++c) {
    settings.ServerChannelSettings[static_cast<size_t>(c)].Port =
        QString::number(sims[static_cast<size_t>((c - 1) % servers)]->port());
  }
  platform::SystemClock clock;
  serverlink::UdpServerTransport transport(
      {QString(), QStringLiteral("0.0.0.0"), QString(), QString(), QString()});
  if (!transport.Bind()) {
    state.SkipWithError("cannot bind");
    return;
  }
  serverlink::WindowBindings bindings;
  ServerLink link(settings, clock, transport, bindings);
  transport.SetReceiver(
      [&](const QHostAddress& a, quint16 p, const QByteArray& d) { link.OnDatagram(a, p, d); });
  link.Start();
  const QByteArray play("\x20\x01", 2);
  std::int64_t commands = 0;
  for (auto _ : state) {
    const auto target = link.Counters().replies_accepted + 32;
    for (int c = 1; c <= 32; ++c) link.SendChannelCommand(c, play, 0);
    while (link.Counters().replies_accepted < target) {
      QCoreApplication::processEvents(QEventLoop::AllEvents);
      link.Tick();
      link.Pump();
    }
    commands += 32;
  }
  state.SetItemsProcessed(commands);
}
BENCHMARK(BM_CommandsThrough32Channels)->Arg(1)->Arg(4)->Arg(8)->UseRealTime();

// The link's own cost of one datagram: framing, queueing, sending and taking its reply.
void BM_CostPerDatagram(benchmark::State& state) {
  foundation::SettingsStore settings;
  ConfigureChannels(settings, 32, 331);
  platform::ManualClock clock;
  NullTransport transport;
  serverlink::WindowBindings bindings;
  ServerLink link(settings, clock, transport, bindings);
  link.Start();
  const QByteArray cue("\x24\x31\x00\x00\x00\x10", 6);
  int channel = 0;
  for (auto _ : state) {
    channel = channel % 32 + 1;
    link.SendChannelCommand(channel, cue, 0);
    QByteArray reply = link.Link(channel).LastSentCommand.left(5);
    reply.append("\x10\x01", 2);
    link.ParseServerReply(channel, reply);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CostPerDatagram);

// One 1 ms tick with nothing to send, at the normal size and with every channel in view (each
// then runs its poll clock).
void BM_IdleTick(benchmark::State& state) {
  foundation::SettingsStore settings;
  ConfigureChannels(settings, 32, 331);
  platform::ManualClock clock;
  NullTransport transport;
  serverlink::WindowBindings bindings;
  ServerLink link(settings, clock, transport, bindings);
  link.Start();
  if (state.range(0) != 0) {
    for (int c = 1; c <= 8; ++c)
      bindings.ServerWindowChannel[static_cast<size_t>(c)] = static_cast<std::int16_t>(c);
  }
  for (auto _ : state) {
    link.Tick();
    link.Pump();
    // Answer whatever went out so the next tick finds the addresses free.
    for (int c = 1; c <= 32; ++c) link.Link(c).PendingResends = 0;
  }
}
BENCHMARK(BM_IdleTick)->Arg(0)->Arg(1);

}  // namespace
