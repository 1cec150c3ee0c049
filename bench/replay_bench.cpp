// The replay banks at full size: 99 named banks of 99 clips with four described angles. A peer
// console's resync of the whole set over loopback (the client's link against the playlist
// server, change by change), the server's cost of one change request, and the bank file built,
// parsed and written. Also the peer link's reply framing of 256 KB of reply-head look-alikes in
// 32-byte reads (target: well under 100 ms), and of a long bank name's copies in small reads,
// whose time grows with the bytes, not with the bytes times the reads.

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <memory>

#include "console/foundation/settings_store.h"
#include "console/replay/qt_replay_peer_socket.h"
#include "console/replay/replay_bank_file.h"
#include "console/replay/replay_banks.h"
#include "console/replay/replay_peer_link.h"
#include "console/replay/replay_reply_framer.h"
#include "console/rundown/playlist_server.h"
#include "console/rundown/playlist_server_fakes.h"
#include "platform/clock.h"

namespace {

void FillFullSet(replay::ReplayBanks& banks) {
  for (int b = 1; b < replay::kBankCount; ++b) {
    replay::ReplayBank& bank = banks.Bank(0, b);
    bank.InUse = true;
    bank.Name = QStringLiteral("Bank %1 — Tore").arg(b);
    for (int i = 1; i < replay::kClipCount; ++i) {
      replay::ReplayClip& clip = bank.Clips[static_cast<std::size_t>(i)];
      clip.InUse = true;
      for (int a = 1; a <= replay::kAngleCount; ++a) {
        replay::ReplayClipAngle& angle = clip.Angle(a);
        angle.Id = QStringLiteral("C%1%2%3")
                       .arg(b, 2, 10, QLatin1Char('0'))
                       .arg(i, 2, 10, QLatin1Char('0'))
                       .arg(a);
        angle.LongId = QStringLiteral("Camera %1, game %2").arg(a).arg(b);
        angle.MarkIn = QStringLiteral("10:%1:00;00").arg(i % 60, 2, 10, QLatin1Char('0'));
        angle.MarkOut = QStringLiteral("10:%1:30;00").arg(i % 60, 2, 10, QLatin1Char('0'));
        angle.Description = QStringLiteral("Ελλάδα goal, minute %1").arg(i);
        angle.Agency = QStringLiteral("Agência");
        angle.SavedTime = QStringLiteral("12:00:00");
        angle.Rating = static_cast<std::uint8_t>(i % 4);
      }
    }
  }
}

struct ServerRig {
  QTemporaryDir dir;
  rundown::RundownStore store;
  rundown::FakeLiveView live;
  replay::ReplayBanks banks;
  rundown::ReplayChangeMarks marks{store, &banks};
  rundown::PlaylistServerProtocol protocol{store, marks, live, dir.filePath("CADMERE.INI"),
                                           dir.filePath("KMQX_GRID.INI")};
  ServerRig() {
    banks.set_marks(&marks);
    FillFullSet(banks);
  }
};

// A peer console fetches the whole set, from its connection to the last F0 C1.
void BM_FullSetResyncOverLoopback(benchmark::State& state) {
  ServerRig rig;
  rundown::PlaylistServerOptions options;
  options.port = 0;
  const platform::SystemClock server_clock;
  rundown::PlaylistServer server(rig.protocol, rig.store, rig.marks, server_clock, options, {});
  if (!server.Listen({QString(), QStringLiteral("127.0.0.1"), QString(), QString(), QString()})) {
    state.SkipWithError("cannot listen");
    return;
  }
  const quint16 port = server.ListeningPort(1);
  for (auto _ : state) {
    foundation::SettingsStore settings;
    settings.ReplaySettings.RemoteIp[1] = QStringLiteral("127.0.0.1");
    platform::SystemClock clock;
    replay::ReplayBanks copy;
    replay::ReplayPeerClient client(copy, settings, clock, [port] { return port; });
    replay::QtReplayPeerSocket socket(
        [&client](const QByteArray& bytes) { client.OnData(1, bytes); });
    client.SetSocket(1, &socket);
    client.Start();
    QElapsedTimer elapsed;
    elapsed.start();
    bool done = false;
    while (!done && elapsed.elapsed() < 60000) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
      client.Tick();
      done = copy.Clip(1, 99, 99).Angle(4).Rating == 99 % 4 &&
             copy.Clip(1, 99, 99).Angle(4).Description ==
                 rig.banks.Clip(0, 99, 99).Angle(4).Description;
    }
    if (!done) state.SkipWithError("the resync did not finish within a minute");
    state.counters["seconds"] = static_cast<double>(elapsed.elapsed()) / 1000.0;
  }
  state.counters["changes"] = 99 + 99 * 99 * 4;
}
BENCHMARK(BM_FullSetResyncOverLoopback)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// One change request of a peer: the first request of a fresh connection, and the worst case,
// the one change left being the set's last clip angle (the mark scan crosses every clip).
void BM_ServerChangeRequest(benchmark::State& state) {
  ServerRig rig;
  const bool last_only = state.range(0) == 1;
  const int client = 5;
  int tag = 10;
  auto request = [&](std::uint8_t command) {
    tag = tag >= 99 ? 10 : tag + 1;
    QByteArray frame = QByteArray("10") + QByteArray::number(tag);
    frame.append('\xE2');
    frame.append(static_cast<char>(command));
    return rig.protocol.HandlePlaylistServerRequest(client, frame);
  };
  for (auto _ : state) {
    state.PauseTiming();
    rig.store.ResetClient(client);
    rig.marks.ResetClientReplayFlags(client);
    if (last_only) {
      // Every bank and every angle but the last fetched already.
      for (int k = 0; k < 99 + 99 * 99 * 4 - 1; ++k) request(0xC1);
    }
    state.ResumeTiming();
    benchmark::DoNotOptimize(request(0xC1));
  }
}
BENCHMARK(BM_ServerChangeRequest)->Arg(0)->Arg(1)->Iterations(20)->Unit(benchmark::kMicrosecond);

void BM_BuildBankFile(benchmark::State& state) {
  replay::ReplayBanks banks;
  FillFullSet(banks);
  qint64 size = 0;
  for (auto _ : state) {
    const QByteArray file = replay::BuildReplayBankFile(banks.Set(0));
    size = file.size();
    benchmark::DoNotOptimize(file.constData());
  }
  state.counters["bytes"] = static_cast<double>(size);
}
BENCHMARK(BM_BuildBankFile)->Unit(benchmark::kMillisecond);

// The start-up's read: the file parsed into its scratch records, which then go into the banks.
void BM_ParseBankFile(benchmark::State& state) {
  replay::ReplayBanks banks;
  FillFullSet(banks);
  const QByteArray file = replay::BuildReplayBankFile(banks.Set(0));
  for (auto _ : state) {
    replay::ReplayBanks target;
    replay::ApplyReplayBankFile(replay::ParseReplayBankFile(file), target);
    benchmark::DoNotOptimize(target.Clip(0, 99, 99).InUse);
  }
}
BENCHMARK(BM_ParseBankFile)->Unit(benchmark::kMillisecond);

// The write that replaces "Replay.bnk": a temporary file flushed to the disk and renamed.
void BM_WriteBankFileAtomically(benchmark::State& state) {
  replay::ReplayBanks banks;
  FillFullSet(banks);
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("Replay.bnk"));
  for (auto _ : state) {
    if (!replay::WriteReplayBankFile(path, banks).ok) state.SkipWithError("write failed");
  }
}
BENCHMARK(BM_WriteBankFileAtomically)->Unit(benchmark::kMillisecond);

// Bytes that keep looking like the start of a reply without ever being one, each followed by
// the next: heads cut before or inside their code (set 0), whole tags and codes with echoed,
// bank or angle bytes that no reply to this console holds (set 1), or whole heads of clips and
// status replies, each cut short by the next (set 2). Behind a clip's head (lead 1)
// they also sit where that clip's end is looked for; behind a bank name's head (lead 2) where the
// name's end is.
QByteArray ReplyHeadLookAlikes(qsizetype size, int lead, int set) {
  static const std::vector<QByteArray> kCutHeads = {"10",       "1010",     "1011\xFF",
                                                    "1016\xF0", "1017\x11", "1019\xFF\x12"};
  static const std::vector<QByteArray> kWrongExtras = {
      QByteArray("1012\xFF\xA1", 6), QByteArray("1013\xFF\xA1\x00", 7),
      QByteArray("1014\xFF\xC1\x05", 7), QByteArray("1015\xFF\xC2\x01\x02", 8),
      QByteArray("1016\xF0\xC1\x00", 7)};
  static const std::vector<QByteArray> kHeadsCutShort = {QByteArray("1010\xFF\xC2\x01\x01\x01", 9),
                                                         QByteArray("1011\xFF\xA1\x00\x00", 8)};
  const std::vector<QByteArray>& pieces =
      set == 0 ? kCutHeads : (set == 1 ? kWrongExtras : kHeadsCutShort);
  QByteArray bytes;
  if (lead == 1) bytes = QByteArray("1020\xFF\xC2\x03\x02\x01", 9);
  if (lead == 2) bytes = QByteArray("1020\xFF\xC1\x03\x00", 8);
  for (std::size_t k = 0; bytes.size() < size; ++k) bytes += pieces[k % pieces.size()];
  bytes.truncate(size);
  return bytes;
}

// Followed by one status reply, which is read: at once, or, where the head of a clip whose end
// may still come stands in front of it, once the stream has been quiet for long.
void BM_FramerReadsHeadLookAlikesInSmallReads(benchmark::State& state) {
  const QByteArray noise = ReplyHeadLookAlikes(256 * 1024, static_cast<int>(state.range(0)),
                                               static_cast<int>(state.range(1)));
  const QByteArray status("1021\xFF\xA1\x00\x00\x01", 9);
  std::size_t replies = 0;
  bool status_read = false;
  for (auto _ : state) {
    replay::ReplayReplyFramer framer;
    replies = 0;
    for (qsizetype at = 0; at < noise.size(); at += 32) {
      replies +=
          framer
              .Append(QByteArrayView(noise).sliced(at, std::min<qsizetype>(32, noise.size() - at)))
              .size();
    }
    std::vector<QByteArray> last = framer.Append(status);
    if (last.empty()) last = framer.Flush();
    status_read = !last.empty() && last.back() == status;
    replies += last.size();
    benchmark::DoNotOptimize(replies);
  }
  if (!status_read) state.SkipWithError("the status reply behind the look-alikes was not read");
  state.counters["replies"] = static_cast<double>(replies);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * noise.size());
}
BENCHMARK(BM_FramerReadsHeadLookAlikesInSmallReads)
    ->ArgsProduct({{0, 1, 2}, {0, 1, 2}})
    ->Unit(benchmark::kMillisecond);

// A bank name of `size` bytes, a copy of it cut two bytes short and its whole repeat read 64
// bytes at a time, then the next reply, which ends the copies: they are compared once, when it
// comes, however many reads (and quiet moments between them) brought them.
void BM_FramerFollowsALongNamesCopiesInSmallReads(benchmark::State& state) {
  const qsizetype size = state.range(0);
  QByteArray name("1020\xFF\xC1\x03\x00", 8);
  while (name.size() < size) name += QByteArray("n\0", 2);
  const QByteArray status("1021\xFF\xA1\x00\x00\x00", 9);
  std::vector<QByteArray> read;
  for (auto _ : state) {
    replay::ReplayReplyFramer framer;
    read = framer.Append(name + name.first(name.size() - 2));
    for (qsizetype at = 0; at < name.size(); at += 64) {
      for (QByteArray& reply :
           framer.Append(QByteArrayView(name).sliced(at, std::min<qsizetype>(64, size - at)))) {
        read.push_back(std::move(reply));
      }
    }
    for (QByteArray& reply : framer.Append(status)) read.push_back(std::move(reply));
    benchmark::DoNotOptimize(read.data());
  }
  if (read != std::vector<QByteArray>{name, name, status}) {
    state.SkipWithError("the name and its repeat were not read whole");
  }
  state.SetComplexityN(size);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * size * 3);
}
BENCHMARK(BM_FramerFollowsALongNamesCopiesInSmallReads)
    ->RangeMultiplier(2)
    ->Range(8 << 10, 64 << 10)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
