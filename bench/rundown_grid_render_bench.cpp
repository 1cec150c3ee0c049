// One redraw of a full playlist (1001 rows) into the rundown grid widget with ripple times on,
// at a window's usual height and at ten times as many lines shown, and the ripple recompute
// alone; the operator's stream of row-option keys and selection-drag moves over the grid, each
// with the redraw it costs, and a clip dropped into the full playlist (the insert and redraw). The
// target for a redraw is 10 ms; share_of_10ms is the wall time of one run divided by it (below 1
// meets the target).

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QHeaderView>
#include <chrono>

#include "bench/cpu_features.h"
#include "console/foundation/settings_store.h"
#include "console/rundown/row_editing.h"
#include "console/rundown/row_options.h"
#include "console/rundown/rundown_grid.h"
#include "console/rundown/ui/rundown_grid_view.h"

namespace {

using rundown::RundownEvent;

constexpr double kTargetMs = 10.0;

// Wall time of the runs so far, as the share of the target one run takes.
class ShareOfTarget {
 public:
  double Of(const benchmark::State& state) const {
    const std::chrono::duration<double, std::milli> spent =
        std::chrono::steady_clock::now() - start_;
    return state.iterations() == 0
               ? 0.0
               : spent.count() / static_cast<double>(state.iterations()) / kTargetMs;
  }

 private:
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

RundownEvent Row(int row) {
  RundownEvent e = rundown::NewRundownEvent(QDate(2024, 6, 3));
  e.Type = rundown::kTypeServer;
  e.Device = rundown::kDeviceServer;
  e.Panel = static_cast<std::uint8_t>(1 + row % 4);
  e.Id = rundown::FixedText(QStringLiteral("NEWS%1").arg(row, 4, 10, QChar(u'0')), 32);
  e.Title = rundown::FixedText(QStringLiteral("Story number %1 of the evening news").arg(row), 120);
  e.MediaState = static_cast<std::uint8_t>(row % 7 == 0 ? 2 : 3);
  e.MediaState2 = 3;
  e.RunState = static_cast<std::uint8_t>(row < 10 ? 10 : row == 10 ? 7 : 0);
  e.HardStart = row % 100 == 0 ? rundown::kSet : rundown::kClear;
  e.AirTime = {0, 0, 30, 18};
  e.Duration = {static_cast<std::uint8_t>(row % 25), static_cast<std::uint8_t>(row % 60), 1, 0};
  e.Udf[1] = QStringLiteral("desk");
  return e;
}

class OneWindow : public rundown::RundownWindowPort {
 public:
  explicit OneWindow(rundown::ui::RundownGridView& view) : view_(view) {}
  rundown::RundownGridSurface* GridOf(int playlist) override {
    return playlist == 1 ? &view_ : nullptr;
  }
  rundown::RundownPanelSurface* PanelsOf(int) override { return nullptr; }

 private:
  rundown::ui::RundownGridView& view_;
};

struct Rig {
  Rig() {
    for (int n = 1; n <= 32; ++n) {
      settings.ServerChannelSettings[static_cast<std::size_t>(n)].Label =
          QStringLiteral("Zyrk#%1").arg(n);
      settings.ServerChannelSettings[static_cast<std::size_t>(n)].BackgroundColor = 0x204080 * n;
    }
    settings.PlaylistSettings[1].RippleEnable = true;
    settings.IsPal = true;
    for (int row = 0; row <= rundown::kLastRow; ++row) store.Event(1, row) = Row(row);
    grid.InitStatusColourTypes();
    grid.InitSelectColourTypes();
    grid.LoadGridSettings(QStringLiteral("/nonexistent/KMQX_GRID.INI"));
    grid.SetWindows(&windows);
    view.ApplyGridLayout(grid.Layout());
  }

  void ShowLines(int lines) {
    view.resize(1400, view.horizontalHeader()->height() + lines * view.rowHeight(0) + 4);
    view.show();
    QApplication::processEvents();
  }

  rundown::RundownStore store;
  foundation::SettingsStore settings;
  rundown::RundownGrid grid{
      rundown::RundownGridParts{.rows = store,
                                .settings = settings,
                                .panel_channel = [](int, int panel) { return panel * 3; },
                                .playlist_online = [](int) { return true; },
                                .panel_current_row = [](int, int) { return -1; },
                                .send_router_take = {},
                                .messages = nullptr}};
  rundown::ui::RundownGridView view;
  OneWindow windows{view};
};

void BM_RedrawFullPlaylistWithRipple(benchmark::State& state) {
  Rig rig;
  rig.ShowLines(static_cast<int>(state.range(0)));
  const bool paint = state.range(1) != 0;
  int visible = 0;
  for (int line = rig.view.TopLine(); rig.view.LineIsVisible(line); ++line) ++visible;
  rig.view.SetSelection(12, 0, 20, 22);
  const ShareOfTarget share;
  for (auto _ : state) {
    rig.grid.RefreshPlaylistGrid(1, false, false);
    if (paint) rig.view.viewport()->repaint();
  }
  state.counters["lines_drawn"] = visible;
  state.counters["columns"] = rig.view.ColumnCount();
  state.counters["share_of_10ms"] = share.Of(state);
}
BENCHMARK(BM_RedrawFullPlaylistWithRipple)
    ->ArgNames({"lines", "paint"})
    ->Args({40, 0})
    ->Args({40, 1})
    ->Args({400, 0})
    ->Args({400, 1})
    ->Unit(benchmark::kMillisecond);

// One key or move of the stream: the tally key on the two selected rows, or the selection
// dragged one line further; each redraws the grid once, as the window does.
void BM_KeysAndGridMovesStream(benchmark::State& state) {
  Rig rig;
  rig.ShowLines(40);
  const std::array<int, 5> channels{0, 3, 6, 9, 12};
  const ShareOfTarget share;
  int step = 0;
  for (auto _ : state) {
    const int line = 20 + step % 15;
    if (step % 2 == 0) {
      rundown::ChangeRowOption(rig.store, 1, line, line + 1, rundown::RowOption::kTally, channels,
                               nullptr);
    } else {
      rig.view.SetSelection(12, 0, line, 22);
    }
    rig.grid.RefreshPlaylistGrid(1, false, false);
    ++step;
  }
  state.counters["rows"] = rundown::kRowCount;
  state.counters["share_of_10ms"] = share.Of(state);
}
BENCHMARK(BM_KeysAndGridMovesStream)->Unit(benchmark::kMillisecond);

// A clip dropped on the grid of a full playlist: the new event goes in at row 500 (row 1000
// falls off), then the redraw.
void BM_GridDropIntoFullPlaylist(benchmark::State& state) {
  Rig rig;
  rig.ShowLines(40);
  const RundownEvent dropped = Row(7);
  const ShareOfTarget share;
  for (auto _ : state) {
    rundown::InsertEventRow(rig.store, 1, 500, dropped);
    rig.grid.RefreshPlaylistGrid(1, true, false);
  }
  state.counters["rows"] = rundown::kRowCount;
  state.counters["share_of_10ms"] = share.Of(state);
}
BENCHMARK(BM_GridDropIntoFullPlaylist)->Unit(benchmark::kMillisecond);

void BM_RippleRecompute(benchmark::State& state) {
  Rig rig;
  const ShareOfTarget share;
  for (auto _ : state) {
    rundown::RecomputeRippleTimes(rig.store, 1, true);
    benchmark::DoNotOptimize(rig.store.Event(1, rundown::kLastRow).StartTime);
  }
  state.counters["rows"] = rundown::kRowCount;
  state.counters["share_of_10ms"] = share.Of(state);
}
BENCHMARK(BM_RippleRecompute)->Unit(benchmark::kMicrosecond);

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
