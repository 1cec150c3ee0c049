// Applying one ID-validation answer: every row of the four full playlists (1001 rows each) and
// every entry of the shot box's five lists is compared with the answer's ID. The cycle sends at
// most one request every 20 ms, so one apply must cost well under a millisecond.

#include <benchmark/benchmark.h>

#include <QDate>

#include "console/foundation/settings_store.h"
#include "console/rundown/id_validation.h"
#include "console/rundown/rundown_store.h"
#include "console/serverlink/server_link.h"
#include "platform/clock.h"

namespace {

class NoTransport : public serverlink::ServerTransport {
 public:
  bool Send(int, const QString&, quint16, const QByteArray&) override { return true; }
};

class ShotBox : public rundown::ShotBoxIdLists {
 public:
  rundown::ShotBoxIdEntry* Entry(int list, int entry) override {
    return &lists[static_cast<size_t>(list)][static_cast<size_t>(entry)];
  }
  std::array<std::array<rundown::ShotBoxIdEntry, rundown::kShotBoxEntryCount>,
             rundown::kShotBoxListCount + 1>
      lists{};
};

QString RowId(int playlist, int row) {
  return rundown::FixedText(QStringLiteral("NEWS%1-%2").arg(playlist).arg(row, 4, 10, QChar(u'0')),
                            rundown::kIdWidth);
}

struct Console {
  // `same_id`: every row and entry names the answered clip (the worst case); otherwise each row
  // has its own ID and one row per playlist matches.
  explicit Console(bool same_id) {
    for (int pl = rundown::kFirstPlaylist; pl <= rundown::kLastPlaylist; ++pl) {
      for (int row = rundown::kFirstRow; row <= rundown::kLastRow; ++row) {
        rundown::RundownEvent& e = rows.Event(pl, row);
        e = rundown::NewRundownEvent(QDate(2026, 12, 16));
        e.Id = same_id ? RowId(1, 500) : RowId(pl, row);
        e.Title = rundown::FixedText(QStringLiteral("Story %1").arg(row), rundown::kTitleWidth);
        e.ServerId = QStringLiteral("CLIP%1").arg(row % 10000, 4, 10, QChar(u'0'));
        e.MediaState = rundown::kMediaValid;
      }
      if (!same_id) rows.Event(pl, 500).Id = RowId(1, 500);
    }
    for (int list = 1; list <= rundown::kShotBoxListCount; ++list) {
      for (int n = 0; n < rundown::kShotBoxEntryCount; ++n) {
        rundown::ShotBoxIdEntry& entry =
            shot_box.lists[static_cast<size_t>(list)][static_cast<size_t>(n)];
        entry.InUse = rundown::kSet;
        entry.ExtendedId = same_id ? RowId(1, 500) : RowId(9, list * 100 + n);
        entry.Id = QStringLiteral("SB%1").arg(n);
        entry.MediaState = rundown::kMediaValid;
      }
    }
    validation.SetShotBoxLists(&shot_box);
    answer.Id = RowId(1, 500);
    answer.ShortId = QStringLiteral("CLIP0500");
    answer.Status = rundown::kMediaValid;
    answer.Description = QStringLiteral("Fire downtown");
    answer.Agency = QStringLiteral("NEWS");
    answer.Duration = {0, 30, 1, 0};
  }

  foundation::SettingsStore settings;
  platform::ManualClock clock;
  NoTransport transport;
  serverlink::WindowBindings bindings;
  serverlink::ServerLink link{settings, clock, transport, bindings};
  rundown::RundownStore rows;
  station::ListRedrawFlags redraw{};
  ShotBox shot_box;
  rundown::IdValidation validation{rows, settings, link, redraw, clock};
  rundown::IdStatusRecord answer;
};

// range(0): 0 one matching row per playlist, 1 every row and entry matches.
void BM_ApplyIdStatus(benchmark::State& state) {
  Console console(state.range(0) != 0);
  for (auto _ : state) {
    console.validation.ApplyIdStatus(console.answer, rundown::kClear);
    benchmark::DoNotOptimize(console.rows.Event(1, 500).MediaState);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ApplyIdStatus)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// A channel's loaded clip: the answer also goes to second devices.
void BM_ApplyIdStatusLoadedClip(benchmark::State& state) {
  Console console(false);
  for (auto _ : state) {
    console.validation.ApplyIdStatus(console.answer, rundown::kSet);
    benchmark::DoNotOptimize(console.rows.Event(1, 500).MediaState);
  }
}
BENCHMARK(BM_ApplyIdStatusLoadedClip)->Unit(benchmark::kMicrosecond);

void BM_MarkIdStatusByName(benchmark::State& state) {
  Console console(false);
  rundown::IdStatusRecord record;
  record.ShortId = QStringLiteral("CLIP0500");
  record.Status = rundown::kMediaValid;
  for (auto _ : state) {
    console.validation.MarkIdStatusByName(record);
    benchmark::DoNotOptimize(console.rows.Event(1, 500).MediaState);
  }
}
BENCHMARK(BM_MarkIdStatusByName)->Unit(benchmark::kMicrosecond);

// Finding the next row to ask for when every row is validated: the idle cycle's full walk.
void BM_ValidateNextListIdIdle(benchmark::State& state) {
  Console console(false);
  for (auto _ : state) {
    for (int list = 1; list <= 5; ++list) console.validation.ValidateNextListId(list);
  }
}
BENCHMARK(BM_ValidateNextListIdIdle)->Unit(benchmark::kMicrosecond);

}  // namespace
