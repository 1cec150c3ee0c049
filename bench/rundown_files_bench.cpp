// Saving and loading the four playlists at their full size of 1001 rows, in both record forms,
// and the record text on its own.

#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include "console/rundown/event_record_text.h"
#include "console/rundown/playlist_file.h"

namespace {

// Builds the event from the row number alone, with a fixed date, so each run fills the store with
// the same data. Row 7 gets the id text NEWS0007, because the number is padded with zeros to four
// digits.
rundown::RundownEvent Sample(int row) {
  rundown::RundownEvent e = rundown::NewRundownEvent(QDate(2024, 3, 15));
  e.Id =
      rundown::FixedText(QStringLiteral("NEWS%1").arg(row, 4, 10, QChar(u'0')), rundown::kIdWidth);
  e.Title = rundown::FixedText(QStringLiteral("Story number %1 of the evening news").arg(row),
                               rundown::kTitleWidth);
  e.Agency = QStringLiteral("AGENCY");
  e.Udf[1] = QStringLiteral("user text");
  e.Duration = {12, 30, 1, 0};
  e.TrailingText = QStringLiteral("notes");
  return e;
}

// Both loops include their last index. A given row gets the same event in each playlist, so the
// four files carry the same rows.
void FillAll(rundown::RundownStore& store) {
  for (int pl = rundown::kFirstPlaylist; pl <= rundown::kLastPlaylist; ++pl) {
    for (int row = rundown::kFirstRow; row <= rundown::kLastRow; ++row) {
      store.Event(pl, row) = Sample(row);
    }
  }
}

// range(0): 0 ANSI, 1 Unicode.
void BM_SaveFourFullPlaylists(benchmark::State& state) {
  rundown::RundownStore store;
  FillAll(store);
  // Each iteration saves over the same four names, p1.PLF to p4.PLF, and the directory is deleted
  // when the function returns.
  QTemporaryDir dir;
  const bool wide = state.range(0) != 0;
  for (auto _ : state) {
    for (int pl = 1; pl <= 4; ++pl) {
      const auto result = rundown::SavePlaylistFile(
          store, dir.filePath(QStringLiteral("p%1.PLF").arg(pl)), pl, true, true, wide);
      if (!result.ok()) state.SkipWithError("save failed");
    }
  }
  // Counted in rows, four playlists per iteration, so the rate reads as rows saved per second.
  state.SetItemsProcessed(state.iterations() * 4 * rundown::kRowCount);
}
BENCHMARK(BM_SaveFourFullPlaylists)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_OpenFourFullPlaylists(benchmark::State& state) {
  rundown::RundownStore store;
  FillAll(store);
  QTemporaryDir dir;
  const bool wide = state.range(0) != 0;
  // The files are written before the timed loop, so only the opening is measured. The record form
  // is chosen here alone: OpenPlaylistFile gets no such argument.
  for (int pl = 1; pl <= 4; ++pl) {
    rundown::SavePlaylistFile(store, dir.filePath(QStringLiteral("p%1.PLF").arg(pl)), pl, true,
                              true, wide);
  }
  for (auto _ : state) {
    for (int pl = 1; pl <= 4; ++pl) {
      const auto result =
          rundown::OpenPlaylistFile(store, dir.filePath(QStringLiteral("p%1.PLF").arg(pl)), pl);
      if (!result.ok()) state.SkipWithError("open failed");
    }
  }
  state.SetItemsProcessed(state.iterations() * 4 * rundown::kLastRow);
}
BENCHMARK(BM_OpenFourFullPlaylists)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_RecordTextRoundTrip(benchmark::State& state) {
  // Built once outside the loop, so the time covers building the text and parsing it back, not
  // making the event.
  const rundown::RundownEvent e = Sample(7);
  for (auto _ : state) {
    benchmark::DoNotOptimize(rundown::ParseEventRecordText(*rundown::BuildEventRecordText(e)));
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RecordTextRoundTrip);

}  // namespace
