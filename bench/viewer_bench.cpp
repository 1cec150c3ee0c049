// The rundown viewer: refreshing a full 1001-row playlist from the console's playlist server
// over loopback (target: under 2 s), and one redraw of the grid's 40 visible rows of 20 columns
// (target: under 16 ms), with and without painting the window.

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
