// Replies handled per second with 32 busy channels: every channel shown by windows, its status,
// time, loaded-ID and clip replies going through reception and the handlers, both straight into
// the link and over loopback from simulated servers.

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <memory>
#include <vector>

#include "bench/console_bench_stubs.h"
#include "console/foundation/settings_store.h"
#include "console/serverlink/channel_view_sink.h"
#include "console/serverlink/reply_handlers.h"
#include "console/serverlink/server_link.h"
#include "console/serverlink/udp_server_transport.h"
#include "platform/clock.h"
#include "testing/video_server_sim.h"

namespace {

using serverlink::ServerLink;

using NullTransport = bench_stubs::NullServerTransport;

// Every channel is on screen: server windows 1..8, the 16 rundown panels, media list panels 1..8.
void ShowAllChannels(serverlink::WindowBindings& b) {
  // The three loops together give each of the 32 channels exactly one place: the windows take 1 to
  // 8, the rundown panels 9 to 24 and the media list panels 25 to 32. Index 0 of the tables is
  // left alone.
  for (int c = 1; c <= 8; ++c)
    b.ServerWindowChannel[static_cast<size_t>(c)] = static_cast<std::int16_t>(c);
  for (int p = 1; p <= 4; ++p) {
    for (int n = 1; n <= 4; ++n) {
      // Panels are numbered page by page: p=1, n=1 gives channel 9, p=2, n=1 gives 13, and p=4,
      // n=4 gives 24.
      b.RundownPanelChannel[static_cast<size_t>(p)][static_cast<size_t>(n)] =
          static_cast<std::int16_t>(8 + (p - 1) * 4 + n);
    }
  }
  for (int c = 1; c <= 8; ++c)
    b.MediaListPanelChannel[static_cast<size_t>(c)] = static_cast<std::int16_t>(24 + c);
}

// Takes ints so that values above 0x7F, such as 0xD8, can be listed without a cast at each use.
// Appending byte by byte keeps the zeros, which a C string would end at.
QByteArray Bytes(std::initializer_list<int> values) {
  QByteArray out;
  for (int v : values) out.append(static_cast<char>(v));
  return out;
}

void BM_RepliesHandledDirect(benchmark::State& state) {
  foundation::SettingsStore settings;
  settings.ZyrkUdpAddress = QStringLiteral("1");
  settings.IsPal = true;
  // Each channel gets an address of its own, so all of them can use channel 1 of their server.
  for (int c = 1; c <= 32; ++c) {
    auto& s = settings.ServerChannelSettings[static_cast<size_t>(c)];
    s.IpAddress = QStringLiteral("10.0.0.%1").arg(c);
    s.Port = QStringLiteral("331");
    s.ServerChannel = 1;
  }
  platform::ManualClock clock;
  NullTransport transport;
  serverlink::WindowBindings bindings;
  ShowAllChannels(bindings);
  ServerLink link(settings, clock, transport, bindings);
  serverlink::ChannelViewSink views;
  serverlink::ReplyHandlers handlers(link, views);
  handlers.Register();
  link.Start();
  for (int c = 1; c <= 32; ++c) {
    // Set by hand, since this run feeds replies in directly and does not wait for servers to be
    // found online.
    link.Link(c).Online = -1;
    link.LoadedClipInfo(c).EndTc = QStringLiteral("10:01:00;00");
  }
  // The low four bits of the first byte count the data bytes after the second: 0x7B is followed by
  // 11, 0x74 by 4 and 0xD8 by the 8 characters of the ID. The two status replies differ, as do the
  // two times, so a channel keeps seeing changed values.
  const std::vector<QByteArray> payloads = {
      Bytes({0x7B, 0x20, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0}),
      Bytes({0x74, 0x04, 0x12, 0x30, 0x00, 0x10}),
      Bytes({0xD8, 0x03}) + "NEWS0001",
      Bytes({0x7B, 0x20, 0, 0x20, 1, 0, 0, 0, 0, 0, 0, 0, 0}),
      Bytes({0x74, 0x04, 0x13, 0x30, 0x00, 0x10}),
  };
  std::int64_t n = 0;
  for (auto _ : state) {
    // The channel moves on at every reply and the payload after each round of 32: n=31 is channel
    // 32 with the first payload, n=32 is channel 1 with the second. The whole pattern repeats
    // after 160 replies.
    const int channel = static_cast<int>(n % 32) + 1;
    const QByteArray& payload = payloads[static_cast<size_t>(n / 32 % payloads.size())];
    const QByteArray header =
        serverlink::ChannelHeaderKey("1", 0, channel, static_cast<int>(n % 10)) + Bytes({0});
    // The reply must look like the answer to the channel's latest request, so the same header is
    // stored as the last command sent before the reply is handed in.
    link.Link(channel).LastSentCommand = header;
    link.Link(channel).PendingResends = 0;
    link.ParseServerReply(channel, header + payload);
    ++n;
  }
  state.SetItemsProcessed(n);
}
BENCHMARK(BM_RepliesHandledDirect);

void BM_RepliesHandledOverLoopback(benchmark::State& state) {
  const int servers = 8;
  std::vector<std::unique_ptr<testing_peers::VideoServerSim>> sims;
  for (int k = 1; k <= servers; ++k) {
    sims.push_back(std::make_unique<testing_peers::VideoServerSim>(
        QHostAddress(QStringLiteral("127.0.0.%1").arg(k))));
    sims.back()->RunScript(QStringLiteral(
        "clip NEWS0001 750 10:00:00:00\n"
        "load 1 NEWS0001\nload 2 NEWS0001\nload 3 NEWS0001\nload 4 NEWS0001\n"
        "status 1 00 01 00 00 00 00 00 00 00 00 00\nstatus 2 00 01 00 00 00 00 00 00 00 00 00\n"
        "time 1 10:00:10:00\ntime 2 10:00:20:00\n"));
  }
  foundation::SettingsStore settings;
  settings.ZyrkUdpAddress = QStringLiteral("1");
  settings.IsPal = true;
  for (int c = 1; c <= 32; ++c) {
    auto& s = settings.ServerChannelSettings[static_cast<size_t>(c)];
    // Channels are dealt out to the servers in turn: channel 9 is server 0 with its channel 2, and
    // channel 32 is server 7 with its channel 4. That uses the four channels each script loads.
    const int server = (c - 1) % servers;
    s.IpAddress = QStringLiteral("127.0.0.%1").arg(server + 1);
    s.Port = QString::number(sims[static_cast<size_t>(server)]->port());
    s.ServerChannel = static_cast<std::int16_t>((c - 1) / servers + 1);
    s.NicCard = 1;
  }
  platform::SystemClock clock;
  // Only the entry at index 1 holds an address, matching the NicCard of 1 given to every channel.
  serverlink::UdpServerTransport transport(
      {QString(), QStringLiteral("0.0.0.0"), QString(), QString(), QString()});
  if (!transport.Bind()) {
    state.SkipWithError("cannot bind");
    return;
  }
  serverlink::WindowBindings bindings;
  ShowAllChannels(bindings);
  ServerLink link(settings, clock, transport, bindings);
  serverlink::ChannelViewSink views;
  serverlink::ReplyHandlers handlers(link, views);
  handlers.Register();
  // The receiver is in place before the link starts, so answers to its first commands have
  // somewhere to go.
  transport.SetReceiver(
      [&](const QHostAddress& a, quint16 p, const QByteArray& d) { link.OnDatagram(a, p, d); });
  link.Start();
  // Besides their idle polls, every channel is asked for its status and time as fast as its
  // server answers.
  const QByteArray status_request = Bytes({0x61, 0x20, 0x0B});
  const QByteArray time_request = Bytes({0x61, 0x0C, 0x03});
  std::int64_t handled = 0;
  for (auto _ : state) {
    const auto start = link.Counters().replies_accepted;
    for (int c = 1; c <= 32; ++c) {
      link.SendChannelCommand(c, status_request, 0);
      link.SendChannelCommand(c, time_request, 0);
    }
    // 32 channels with two commands each make 64 replies. The counter takes in answers to idle
    // polls too, so a pass ends at 64 accepted replies of whatever kind.
    const auto target = start + 64;
    while (link.Counters().replies_accepted < target) {
      QCoreApplication::processEvents(QEventLoop::AllEvents);
      link.Tick();
      link.Pump();
    }
    // The real difference is added, not 64, because one round of events can carry the counter past
    // the target.
    handled += link.Counters().replies_accepted - start;
  }
  state.SetItemsProcessed(handled);
}
// Part of each pass is spent waiting on sockets, so the rate is taken over wall time instead of
// CPU time.
BENCHMARK(BM_RepliesHandledOverLoopback)->UseRealTime();

}  // namespace
