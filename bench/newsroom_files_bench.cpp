// The newsroom files as the rundown window's half-second tick reads them.
// - A worst-case NewsStar line-up of about 1 MB: some 14,000 records, of which the order table
//   holds only every eleventh number, so each placed record first tries ten numbers that no
//   position holds, and every record after the table's last number is placed nowhere. Target:
//   under 20 ms per read.
// - A 1000-story export (Brask) read and merged into a playlist of 1000 news rows whose stories
//   all moved. Target: within 10 % of the 500 ms tick, 50 ms.

#include <benchmark/benchmark.h>

#include <QFile>
#include <QTemporaryDir>

#include "bench/console_bench_stubs.h"
#include "console/foundation/privilege.h"
#include "console/newsroom/newsroom_links.h"
#include "console/newsroom/newsstar_lineup.h"
#include "console/newsroom/newsstar_lineup_test_support.h"
#include "console/newsroom/story_merge.h"
#include "platform/clock.h"
#include "platform/paths.h"

namespace {

using newsroom::LineupLayout;

QByteArray WorstCaseLineup() {
  newsroom::test::LineupFileBuilder file;
  file.Header("EVENING", "Evening News");
  for (int i = 0; i < newsroom::kLineupOrderEntries; ++i) {
    file.SetOrder(i, static_cast<std::uint16_t>(11 * (i + 1)));
  }
  for (int r = 0; file.Bytes().size() < 1'000'000; ++r) {
    file.Record(LineupLayout::kDallow, {"E1", "Story " + QByteArray::number(r),
                                        "CL" + QByteArray::number(r) + "/B", "01:30", "17:05"});
  }
  return file.Bytes();
}

void BM_ReadWorstCaseLineup(benchmark::State& state) {
  const QByteArray bytes = WorstCaseLineup();
  newsroom::NewsStoryList list;
  for (auto _ : state) {
    benchmark::DoNotOptimize(newsroom::ReadNewsStarLineup(list, bytes, LineupLayout::kDallow));
    newsroom::SplitDoubleStoryIds(list, false);
  }
  state.SetBytesProcessed(state.iterations() * bytes.size());
}
BENCHMARK(BM_ReadWorstCaseLineup)->Unit(benchmark::kMillisecond);

// The same file from disk, through the dispatch of the Dallow line-up.
void BM_ImportWorstCaseLineupFile(benchmark::State& state) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("0"));
  QFile file(path);
  file.open(QIODevice::WriteOnly);
  file.write(WorstCaseLineup());
  file.close();
  newsroom::NewsStoryList list;
  for (auto _ : state) {
    benchmark::DoNotOptimize(newsroom::ImportNewsFile(list, newsroom::NewsStarDallow, path, {}));
  }
}
BENCHMARK(BM_ImportWorstCaseLineupFile)->Unit(benchmark::kMillisecond);

using NoMessages = bench_stubs::SilentMessages;

// Brask export of `count` stories, the order rotated by `shift`.
QByteArray BraskExport(int count, int shift) {
  QByteArray bytes;
  for (int i = 0; i < count; ++i) {
    const int n = (i + shift) % count;
    bytes += "CLIP" + QByteArray::number(n) + "\t\"Story number " + QByteArray::number(n) +
             " of the evening\"\r\n";
  }
  return bytes;
}

void BM_ReadAndMergeExport(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  QTemporaryDir dir;
  platform::DataRoot data{dir.path()};
  platform::ManualClock clock;
  rundown::RundownStore store;
  foundation::SettingsStore settings;
  foundation::UserTable users;
  NoMessages messages;
  newsroom::NoRundownPanels panels;
  settings.PlaylistSettings[1].NewsSystem = newsroom::BraskOlympics;
  newsroom::NewsroomLinks links(
      newsroom::NewsroomServices{store, settings, users, messages, panels, clock, data, {}},
      newsroom::NewsroomOptions{});
  const QString first = dir.filePath(QStringLiteral("first.txt"));
  const QString moved = dir.filePath(QStringLiteral("moved.txt"));
  for (const auto& [path, shift] : {std::pair{first, 0}, std::pair{moved, 1}}) {
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(BraskExport(count, shift));
  }
  links.ImportNewsFileIntoPlaylist(1, first);
  std::vector<rundown::RundownEvent> rows;
  for (int row = 0; row <= rundown::kLastRow; ++row) rows.push_back(store.Event(1, row));

  for (auto _ : state) {
    state.PauseTiming();
    for (int row = 0; row <= rundown::kLastRow; ++row) {
      store.Event(1, row) = rows[static_cast<std::size_t>(row)];
    }
    state.ResumeTiming();
    if (links.ImportNewsFile(newsroom::BraskOlympics, 1, moved)) {
      links.MergeStoriesIntoPlaylist(1);
    }
  }
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_ReadAndMergeExport)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace
