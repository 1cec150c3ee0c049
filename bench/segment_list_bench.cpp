// The segment and digitise list files at a realistic size (1,000 rows) and at ten times that
// (10,000): reading a ".vsc" file into a window's sorted rows (biases that differ, so every start
// and end is moved), and writing a window's list to its file, plain and in Unicode mode. A
// 10,000-row list should read and sort well under 200 ms.

#include <benchmark/benchmark.h>

#include <QRandomGenerator>
#include <QTemporaryDir>
#include <string>

#include "console/windows/virtual_sub_clip_file.h"
#include "platform/atomic_file.h"

namespace {

windows::ListGrid Sample(windows::ListKind kind, int rows) {
  windows::ListGrid grid(kind);
  QRandomGenerator random(42);
  for (int k = 0; k < rows; ++k) {
    const int r = k == 0 ? 1 : grid.AppendRow();
    const int second = static_cast<int>(random.bounded(86000));
    const QString start = QStringLiteral("%1:%2:%3;00")
                              .arg(second / 3600, 2, 10, QChar(u'0'))
                              .arg(second / 60 % 60, 2, 10, QChar(u'0'))
                              .arg(second % 60, 2, 10, QChar(u'0'));
    grid.SetRowCells(
        r, {QStringLiteral("1"), QStringLiteral("NEWS%1").arg(random.bounded(1000000)),
            QStringLiteral("Story %1 of the evening news").arg(k), start, start,
            QStringLiteral("00:00:05;00"), QStringLiteral("2027-01-31"), QStringLiteral("LOCAL"),
            QStringLiteral("PKG"), QStringLiteral("0"), QStringLiteral("T%1").arg(k),
            QStringLiteral("ROOM"), QStringLiteral("BIN")});
  }
  return grid;
}

// range(0): rows; range(1): 0 segment, 1 digitise; range(2): 0 plain, 1 Unicode.
void BM_ReadAndSortList(benchmark::State& state) {
  const auto kind =
      state.range(1) != 0 ? windows::ListKind::kDigitise : windows::ListKind::kSegment;
  const QByteArray bytes =
      windows::WriteVscList(Sample(kind, static_cast<int>(state.range(0))), QStringLiteral("NEWS"),
                            QStringLiteral("Evening news"), 300, state.range(2) != 0);
  windows::VscReadOptions options;
  options.kind = kind;
  options.reader_bias = 360;
  for (auto _ : state) {
    windows::VscListRead read = windows::ReadVscList(bytes, options);
    if (!read.ok) state.SkipWithError("read failed");
    windows::ListGrid grid(kind);
    grid.ReplaceRows(std::move(read.rows));
    benchmark::DoNotOptimize(grid.Rows());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
  state.SetBytesProcessed(state.iterations() * bytes.size());
}
BENCHMARK(BM_ReadAndSortList)
    ->ArgsProduct({{1000, 10000}, {0, 1}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

// The window's list to its file: the text, then the atomic save.
void BM_WriteList(benchmark::State& state) {
  const auto kind =
      state.range(1) != 0 ? windows::ListKind::kDigitise : windows::ListKind::kSegment;
  const windows::ListGrid grid = Sample(kind, static_cast<int>(state.range(0)));
  QTemporaryDir dir;
  const std::string path = dir.filePath(QStringLiteral("LIST.vsc")).toStdString();
  for (auto _ : state) {
    const QByteArray bytes = windows::WriteVscList(
        grid, QStringLiteral("NEWS"), QStringLiteral("Evening news"), 300, state.range(2) != 0);
    if (!platform::WriteFileAtomically(path, bytes.toStdString())) {
      state.SkipWithError("save failed");
    }
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_WriteList)
    ->ArgsProduct({{1000, 10000}, {0, 1}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

// Sorting a window's rows alone, by ID (generic) and by start time code (text, case ignored).
void BM_SortRows(benchmark::State& state) {
  const windows::ListGrid sample =
      Sample(windows::ListKind::kDigitise, static_cast<int>(state.range(0)));
  const bool by_id = state.range(1) == 0;
  for (auto _ : state) {
    state.PauseTiming();
    windows::ListGrid grid = sample;
    state.ResumeTiming();
    grid.SortRows(by_id ? windows::list_col::kId : windows::list_col::kStart,
                  by_id ? windows::ListSort::kGeneric : windows::ListSort::kTextNoCase);
    benchmark::DoNotOptimize(grid.Rows());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_SortRows)->ArgsProduct({{1000, 10000}, {0, 1}})->Unit(benchmark::kMillisecond);

}  // namespace
