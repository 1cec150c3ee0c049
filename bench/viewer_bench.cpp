// The rundown viewer: refreshing a full 1001-row playlist from the console's playlist server
// over loopback (target: under 2 s), one redraw of the grid's 40 visible rows of 20 columns
// (target: under 16 ms), with and without painting the window, and the reply framing of 256 KB
// of header look-alikes in 32-byte reads (target: well under 100 ms), and of the longest row,
// its trailing text all header look-alikes, a byte at a time (target: well under 100 ms).

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QHeaderView>
#include <QTemporaryDir>
#include <QTimer>
#include <memory>

#include "bench/cpu_features.h"
#include "console/rundown/event_record_text.h"
#include "console/rundown/playlist_server.h"
#include "console/rundown/playlist_server_fakes.h"
#include "platform/clock.h"
#include "platform/paths.h"
#include "viewer/tcp_viewer_transport.h"
#include "viewer/ui/viewer_main_window.h"
#include "viewer/viewer_reply_framer.h"
#include "viewer/viewer_test_support.h"
#include "viewer/viewer_window_logic.h"

namespace {

void WriteFile(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  if (f.open(QIODevice::WriteOnly)) f.write(bytes);
}

rundown::RundownEvent Row(int row) {
  rundown::RundownEvent e = rundown::NewRundownEvent(QDate(2024, 6, 3));
  e.Title = QStringLiteral("Story number %1 of the evening news").arg(row);
  e.Id = QStringLiteral("CLIP%1").arg(row, 4, 10, QChar(u'0'));
  e.Duration = {12, 30, 1, 0};
  e.Device = rundown::kDeviceServer;
  e.Panel = 1 + row % 4;
  e.MediaState = 3;
  e.Agency = QStringLiteral("AP");
  return e;
}

void BM_RefreshFullPlaylistOverLoopback(benchmark::State& state) {
  QTemporaryDir console_dir;
  QTemporaryDir viewer_dir;
  rundown::RundownStore store;
  for (int row = 0; row <= rundown::kLastRow; ++row) store.Event(1, row) = Row(row);
  rundown::FakeLiveView live;
  rundown::FakeReplayBanks banks;
  rundown::ReplayChangeMarks marks{store, &banks};
  rundown::PlaylistServerProtocol protocol{store, marks, live, console_dir.filePath("CADMERE.INI"),
                                           console_dir.filePath("KMQX_GRID.INI")};
  rundown::PlaylistServerOptions server_options;
  server_options.port = 0;
  platform::SystemClock clock;
  rundown::PlaylistServer server(protocol, store, marks, clock, server_options, {});
  if (!server.Listen({QString(), QStringLiteral("127.0.0.1"), QString(), QString(), QString()})) {
    state.SkipWithError("cannot listen");
    return;
  }
  WriteFile(viewer_dir.filePath("REMOTE.INI"),
            "[General_Settings]\r\nVersion=3\r\n[Network_Settings]\r\nVortan_IP_1=127.0.0.1\r\n"
            "Vortan_Download_Config_1=0\r\n");
  platform::DataRoot root(viewer_dir.path());
  viewer::TcpViewerTransport transport;
  viewer::FakeWindowUi ui;
  viewer::ViewerWindowOptions options;
  options.client.port = server.ListeningPort(1);
  viewer::ViewerWindowLogic logic(clock, root, transport, ui, options);
  logic.Load();

  auto all_fetched = [&logic] {
    for (int row = 0; row <= rundown::kLastRow; ++row) {
      if (logic.rows().Find(1, row)->InUse != 1) return false;
    }
    return true;
  };
  auto run = [&](const std::function<bool()>& done) {
    QElapsedTimer limit;
    limit.start();
    while (!done() && limit.elapsed() < 10000) {
      QEventLoop loop;
      QTimer::singleShot(1, &loop, &QEventLoop::quit);
      loop.exec();
      logic.Tick();
    }
    return done();
  };
  run([&transport] { return transport.State() == viewer::LinkState::kConnected; });
  for (auto _ : state) {
    QElapsedTimer timer;
    timer.start();
    // The View menu empties the playlist and asks the console for all its rows.
    logic.ChoosePlaylist(1);
    if (!run(all_fetched)) {
      state.SkipWithError("rows did not arrive");
      return;
    }
    state.SetIterationTime(static_cast<double>(timer.nsecsElapsed()) / 1e9);
  }
  state.counters["rows"] = rundown::kRowCount;
}
BENCHMARK(BM_RefreshFullPlaylistOverLoopback)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_RedrawVisibleRows(benchmark::State& state) {
  const bool paint = state.range(0) != 0;
  QTemporaryDir dir;
  WriteFile(dir.filePath("REMOTE.INI"),
            "[General_Settings]\r\nVersion=3\r\n[Network_Settings]\r\nVortan_IP_1=127.0.0.1\r\n"
            "Vortan_Download_Config_1=0\r\n");
  // Kinds 0..19 shown: twenty columns.
  WriteFile(dir.filePath("KMQX_GRID.INI"),
            "[Grid_Settings]\r\nGrid_Column_20_Visible=0\r\nGrid_Column_21_Visible=0\r\n"
            "Grid_Column_22_Visible=0\r\n");
  platform::DataRoot root(dir.path());
  platform::ManualClock clock;
  viewer::FakeTransport transport;
  viewer::ViewerMainWindow::Options options;
  options.drive_timers = false;
  viewer::ViewerMainWindow window(clock, root, transport, options);
  window.Start();
  for (int row = 0; row <= rundown::kLastRow; ++row) {
    window.logic().StoreRequestedRow(1, row, *rundown::BuildEventRecordText(Row(row)));
  }
  viewer::ViewerGridView& grid = window.grid();
  grid.resize(grid.width(),
              grid.horizontalHeader()->height() + 40 * grid.rowHeight(0) + 2 * grid.frameWidth());
  QApplication::processEvents();
  int visible = 0;
  for (int r = grid.TopRow(); grid.RowIsVisible(r); ++r) ++visible;
  for (auto _ : state) {
    window.logic().Redraw();
    if (paint) grid.viewport()->repaint();
  }
  state.counters["rows"] = visible;
  state.counters["columns"] = grid.ColumnCount();
}
BENCHMARK(BM_RedrawVisibleRows)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Bytes that keep looking like the start of a reply without ever being one: the tags of the
// viewer's last requests, cut, or followed by what is no reply code. Behind the head of a
// console-information reply (arg 1) they also sit where its end is looked for. Arg 2: whole
// headers of the console information, a state reply and a row, each cut short by the next.
QByteArray HeaderLookAlikes(qsizetype size, int lead) {
  if (lead == 2) {
    const QByteArray heads = QByteArray(
                                 "10\x01"
                                 "1\xFF\xC1\x01\x00\x00"
                                 "f",
                                 10) +
                             QByteArray(
                                 "10\x01"
                                 "2\xFF\xA1\x01\x00\x00"
                                 "0",
                                 10) +
                             QByteArray(
                                 "10\x01"
                                 "3\xFF\x8C",
                                 6);
    QByteArray bytes;
    while (bytes.size() < size) bytes += heads;
    bytes.truncate(size);
    return bytes;
  }
  static const char* const kPieces[] = {
      "1",
      "10",
      "10\x01",
      "10\x01"
      "1",
      "10\x01"
      "2\xFF",
      "10\x01"
      "3\xF0",
      "10\x01"
      "1\x10",
      "10\x01"
      "2\x11",
      "10\x01"
      "3\xFF\x8D",
  };
  QByteArray bytes;
  if (lead == 1)
    bytes = QByteArray(
        "10\x01"
        "0\xFF\xC1\x01\x00\x00",
        9);
  for (std::size_t k = 0; bytes.size() < size; ++k) bytes += kPieces[k % std::size(kPieces)];
  bytes.truncate(size);
  return bytes;
}

void BM_FramerReadsHeaderLookAlikesInSmallReads(benchmark::State& state) {
  const QByteArray noise = HeaderLookAlikes(256 * 1024, static_cast<int>(state.range(0)));
  const QByteArray done = QByteArray(
      "10\x01"
      "1\x10\x01\x01\x00\x00",
      9);
  std::size_t replies = 0;
  for (auto _ : state) {
    viewer::ViewerReplyFramer framer;
    // The viewer remembers its last four tags.
    for (const char digit : {'1', '2', '3', '0'})
      framer.NoteSentTag(QByteArray("10\x01", 3) + digit);
    replies = 0;
    for (qsizetype at = 0; at < noise.size(); at += 32) {
      framer.Append(QByteArrayView(noise).sliced(at, std::min<qsizetype>(32, noise.size() - at)));
      while (framer.Next()) ++replies;
    }
    framer.Append(done);
    while (framer.Next()) ++replies;
    benchmark::DoNotOptimize(replies);
  }
  state.counters["replies"] = static_cast<double>(replies);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * noise.size());
}
BENCHMARK(BM_FramerReadsHeaderLookAlikesInSmallReads)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kMillisecond);

// A row with the longest trailing text there is, every byte of it a header look-alike (its own
// header, the next request's, a later chunk's), read a byte at a time and then again in 32-byte
// reads: the framer looks at each byte a bounded number of times however the bytes arrive.
QByteArray LongRowOfLookAlikes(int kind) {
  const QByteArray tag("10\x01\x31", 4);
  QByteArray row = tag + QByteArray("\xFF\x8C\x01\x00\x05", 5);
  QByteArray record(rundown::kRecordSizeAnsi, ' ');
  const int text = rundown::kMaxTrailingText;
  record[365] = static_cast<char>(text >> 8);
  record[366] = static_cast<char>(text & 0xFF);
  row += record;
  const QByteArray pieces[] = {tag + QByteArray("\xFF\x8C", 2), QByteArray("10\x01\x32\x10\x01", 6),
                               QByteArray("10\x00\x33\xFF\xF1", 6)};
  QByteArray trailing;
  while (trailing.size() < text) trailing += pieces[kind % 3];
  trailing.truncate(text);
  return row + trailing;
}

void BM_FramerReadsALongRowOfLookAlikes(benchmark::State& state) {
  const QByteArray row = LongRowOfLookAlikes(static_cast<int>(state.range(0)));
  const qsizetype read = state.range(1);
  std::size_t replies = 0;
  for (auto _ : state) {
    viewer::ViewerReplyFramer framer;
    for (const char digit : {'1', '2', '3'}) framer.NoteSentTag(QByteArray("10\x01", 3) + digit);
    framer.NoteSentTag(QByteArray("10\x00\x33", 4));
    replies = 0;
    for (qsizetype at = 0; at < row.size(); at += read) {
      framer.Append(QByteArrayView(row).sliced(at, std::min(read, row.size() - at)));
      while (framer.Next()) ++replies;
    }
    while (framer.Settle()) ++replies;
    benchmark::DoNotOptimize(replies);
  }
  state.counters["replies"] = static_cast<double>(replies);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * row.size());
}
BENCHMARK(BM_FramerReadsALongRowOfLookAlikes)
    ->ArgsProduct({{0, 1, 2}, {1, 32}})
    ->Unit(benchmark::kMillisecond);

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
