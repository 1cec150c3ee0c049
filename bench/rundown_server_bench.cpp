// The playlist server under load: 36 viewers (the most the client table holds) polling the
// state of a playlist and fetching changed rows over loopback TCP, and the request handling
// without sockets.

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <memory>
#include <vector>

#include "console/rundown/playlist_server.h"
#include "console/rundown/playlist_server_fakes.h"
#include "platform/clock.h"

namespace {

// Makes one nine-byte request. Viewer(12, 0xA1, 1) gives the characters 1 and 0, byte 0x01, the
// character 2, then 0xE1, 0xA1, 0x01, 0, 0. The counter is cut to its last digit so that it stays
// one character.
QByteArray Viewer(int counter, int command, int playlist) {
  QByteArray r("10");
  r.append(static_cast<char>(playlist));
  r.append(static_cast<char>('0' + counter % 10));
  for (int b : {0xE1, command, playlist, 0, 0}) r.append(static_cast<char>(b));
  return r;
}

// Members are built in the order they are declared: marks needs store and banks, and protocol
// needs store, marks, live and dir. Moving protocol up would hand it objects not yet constructed.
struct Rig {
  QTemporaryDir dir;
  rundown::RundownStore store;
  rundown::FakeLiveView live;
  rundown::FakeReplayBanks banks;
  rundown::ReplayChangeMarks marks{store, &banks};
  rundown::PlaylistServerProtocol protocol{store, marks, live, dir.filePath("CADMERE.INI"),
                                           dir.filePath("KMQX_GRID.INI")};

  Rig() {
    for (int row = 1; row <= 300; ++row) {
      store.Event(1, row) = rundown::NewRundownEvent(QDate(2024, 3, 15));
    }
  }
};

// Each round every client sends a state poll and a changed-row fetch, and one row changes.
void BM_ServerPollingClients(benchmark::State& state) {
  const int client_count = static_cast<int>(state.range(0));
  Rig rig;
  rundown::PlaylistServerOptions options;
  // Port 0 lets the system pick a free port; the clients ask ListeningPort for the real one.
  options.port = 0;
  const platform::SystemClock clock;
  rundown::PlaylistServer server(rig.protocol, rig.store, rig.marks, clock, options, {});
  if (!server.Listen({QString(), QStringLiteral("127.0.0.1"), QString(), QString(), QString()})) {
    state.SkipWithError("cannot listen");
    return;
  }
  std::vector<std::unique_ptr<QTcpSocket>> clients;
  // Sized once and not resized afterwards, because the readyRead handlers hold a reference to it
  // and write by index.
  std::vector<qint64> received(static_cast<std::size_t>(client_count), 0);
  for (int i = 0; i < client_count; ++i) {
    auto socket = std::make_unique<QTcpSocket>();
    QTcpSocket* raw = socket.get();
    QObject::connect(raw, &QTcpSocket::readyRead, [raw, &received, i] {
      received[static_cast<std::size_t>(i)] += raw->readAll().size();
    });
    raw->connectToHost(QHostAddress::LocalHost, server.ListeningPort(1));
    clients.push_back(std::move(socket));
  }
  QElapsedTimer wait;
  wait.start();
  // Server and clients share this thread, so connections progress only while events are processed.
  // The wait is bounded at 5 seconds.
  while (server.ConnectionCount() < client_count && wait.elapsed() < 5000) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  }
  int counter = 0;
  int changed_row = 1;
  for (auto _ : state) {
    rig.store.MarkEventChanged(1, changed_row);
    // Walks rows 1 to 300, the ones Rig fills, and wraps: 300 % 300 + 1 is 1.
    changed_row = changed_row % 300 + 1;
    for (int step = 0; step < 2; ++step) {
      ++counter;
      // Taken before the writes, so growth in a client's count can only come from bytes received
      // after this point.
      std::vector<qint64> before = received;
      for (auto& socket : clients) socket->write(Viewer(counter, step == 0 ? 0xA1 : 0x8C, 1));
      // The step ends once each client's byte count has grown, which keeps the second request from
      // overlapping the first.
      for (bool done = false; !done;) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        done = true;
        for (int i = 0; i < client_count; ++i) {
          if (received[static_cast<std::size_t>(i)] == before[static_cast<std::size_t>(i)]) {
            done = false;
          }
        }
      }
    }
  }
  // With 36 clients this is 72 requests per iteration.
  state.SetItemsProcessed(state.iterations() * client_count * 2);
}
BENCHMARK(BM_ServerPollingClients)->Arg(36)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The request handling alone, for a full playlist drained by one viewer.
void BM_ProtocolDrainPlaylist(benchmark::State& state) {
  Rig rig;
  const int client = rundown::kFirstConnectionClient;
  int counter = 0;
  for (auto _ : state) {
    // One 0xB1 request opens each drain, then 0x8C is repeated for as long as byte 4 of the reply
    // is 0xFF.
    rig.protocol.HandlePlaylistServerRequest(client, Viewer(++counter, 0xB1, 1));
    for (;;) {
      const QByteArray reply =
          rig.protocol.HandlePlaylistServerRequest(client, Viewer(++counter, 0x8C, 1));
      // The cast matters where char is signed: 0xFF would otherwise compare as -1 and the loop
      // would end after one reply.
      if (static_cast<unsigned char>(reply[4]) != 0xFF) break;
    }
  }
  state.SetItemsProcessed(state.iterations() * 301);
}
BENCHMARK(BM_ProtocolDrainPlaylist)->Unit(benchmark::kMicrosecond);

}  // namespace
