// The catalogue at realistic (80,000) and large (250,000) sizes: the first load through the
// normal add path, a refresh pass of 10,000 IDs, a filter re-test of every record and one page
// fill of a grid.

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "console/mediadb/catalogue_categories.h"
#include "console/mediadb/catalogue_grid.h"
#include "console/mediadb/catalogue_refresh.h"
#include "console/mediadb/catalogue_store.h"
#include "console/mediadb/catalogue_transfer_file.h"
#include "console/mediadb/catalogue_views.h"
#include "testing/catalogue_sender.h"

namespace {

using namespace mediadb;

// Synthetic clips decoded once from a generated transfer stream.
const std::vector<ClipInfoRecord>& Clips(int count) {
  static std::map<int, std::vector<ClipInfoRecord>> cache;
  auto& clips = cache[count];
  if (clips.empty()) {
    const QByteArray stream =
        testing_peers::BuildTransferStream(testing_peers::SyntheticTransferClips(count));
    TransferDecodeContext context;
    WalkTransferStream(stream, [&](const TransferRecordParts& p) {
      clips.push_back(DecodeTransferRecord(p, context));
    });
  }
  return clips;
}

struct Loaded {
  platform::SystemClock clock;
  CatalogueStore store{clock};
  explicit Loaded(int count) {
    store.Allocate(CatalogueStore::CapacityForSetting(15));
    store.set_first_load(true);
    for (const ClipInfoRecord& c : Clips(count)) store.AddOrRefreshCatalogueRecord(c);
    store.set_first_load(false);
    store.BuildFilteredRecordList(0, QString(), kSortCode, true);
  }
};

void BM_FirstLoadAddPath(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  const std::vector<ClipInfoRecord>& clips = Clips(count);
  platform::SystemClock clock;
  for (auto _ : state) {
    CatalogueStore store(clock);
    store.Allocate(CatalogueStore::CapacityForSetting(15));
    store.set_first_load(true);
    for (const ClipInfoRecord& c : clips) store.AddOrRefreshCatalogueRecord(c);
    store.set_first_load(false);
    // The first listing builds all nineteen indexes.
    benchmark::DoNotOptimize(store.BuildFilteredRecordList(0, QString(), kSortCode, true).size());
  }
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_FirstLoadAddPath)->Arg(80000)->Arg(250000)->Unit(benchmark::kMillisecond);

// The parts of the first load alone: sizing the store, storing the clips, building the indexes.
void BM_FirstLoadPhases(benchmark::State& state) {
  const std::vector<ClipInfoRecord>& clips = Clips(250000);
  platform::SystemClock clock;
  const int phase = static_cast<int>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    auto store = std::make_unique<CatalogueStore>(clock);
    if (phase != 0) store->Allocate(CatalogueStore::CapacityForSetting(15));
    store->set_first_load(true);
    if (phase == 0) state.ResumeTiming();
    if (phase == 0) store->Allocate(CatalogueStore::CapacityForSetting(15));
    if (phase == 1) state.ResumeTiming();
    if (phase >= 1) {
      for (const ClipInfoRecord& c : clips) store->AddOrRefreshCatalogueRecord(c);
    }
    if (phase == 1) state.PauseTiming();
    store->set_first_load(false);
    if (phase == 2) state.ResumeTiming();
    if (phase == 2) benchmark::DoNotOptimize(store->SortIndex(0).size());
    if (phase != 2) state.ResumeTiming();
    state.PauseTiming();
    store.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_FirstLoadPhases)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

class NullPort : public CatalogueChannelPort {
 public:
  void SendChannelCommand(int, const QByteArray&, int) override {}
  int CurrentChannel() const override { return 1; }
};

// A clip-information reply for a clip, as the refresh pass receives it.
QByteArray InfoReply(const ClipInfoRecord& c, int variant) {
  QByteArray r(94, '\0');
  r.replace(0, 8, c.RequestedId.toLatin1().leftJustified(8, '\0', true));
  r[8] = 3;
  r[16] = 100;
  r[44] = 2;
  r.replace(47, 25, c.Description.toLatin1().leftJustified(25, ' ', true));
  r.replace(73, 15, c.Agency.toLatin1().leftJustified(15, ' ', true));
  if (variant % 10 == 0) r.replace(47, 7, "CHANGED");
  return r;
}

// A refresh pass lists 10,000 IDs; each clip's information and flags come back, and one clip
// in ten has a changed description. The clips were stored through the same replies before.
void BM_RefreshPass10k(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  Loaded loaded(count);
  CatalogueCategories categories(loaded.store);
  NullPort port;
  CatalogueRefresh refresh(loaded.store, categories, port);
  const auto& clips = Clips(count);
  std::vector<std::pair<QString, QByteArray>> pass, changed;
  for (int i = 0; i < 10000; ++i) {
    const ClipInfoRecord& c = clips[static_cast<size_t>(i) * 7 % clips.size()];
    pass.emplace_back(c.RequestedId, InfoReply(c, 1));
    changed.emplace_back(c.RequestedId, InfoReply(c, i));
  }
  auto run = [&](const std::vector<std::pair<QString, QByteArray>>& replies) {
    refresh.OnRefreshTimerTick();  // a removal pass and then a refresh pass start
    refresh.OnRefreshTimerTick();
    for (const auto& [id, info] : replies) {
      refresh.OnIdListEntry(1, 2, id);
      refresh.OnClipInfo(1, info);
      refresh.OnIdFlags(1, 0, 0);
    }
    refresh.OnIdListEnd(1, 2);
    benchmark::DoNotOptimize(
        loaded.store.BuildFilteredRecordList(0, QString(), kSortDescription, true).size());
  };
  run(pass);
  int round = 0;
  for (auto _ : state) run(round++ % 2 ? pass : changed);
  state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_RefreshPass10k)->Arg(80000)->Arg(250000)->Unit(benchmark::kMillisecond);

void BM_FilterRetest(benchmark::State& state) {
  Loaded loaded(static_cast<int>(state.range(0)));
  const QString filters[] = {QStringLiteral("DESCRIPTION LIKE '*storm*'"),
                             QStringLiteral("AGENCY = 'NEWS' OR CODE LIKE 'C00*'")};
  int i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        loaded.store.BuildFilteredRecordList(0, filters[i++ % 2], kSortCode, true).size());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_FilterRetest)->Arg(80000)->Arg(250000)->Unit(benchmark::kMillisecond);

void BM_PageFill(benchmark::State& state) {
  Loaded loaded(static_cast<int>(state.range(0)));
  CatalogueViewState views;
  CatalogueGridState grid;
  CatalogueGridSettings settings;
  const CatalogueDate today = MakeCatalogueDate(2026, 12, 16);
  int step = 0;
  for (auto _ : state) {
    grid.bar.value = kCatalogueScrollMin + (step++ * 48) % 2000;  // scrolling down
    benchmark::DoNotOptimize(FillMediaGrid(loaded.store, views, grid, 0, false, settings, today));
  }
}
BENCHMARK(BM_PageFill)->Arg(80000)->Arg(250000)->Unit(benchmark::kMicrosecond);

void BM_PageFillAfterSort(benchmark::State& state) {
  Loaded loaded(static_cast<int>(state.range(0)));
  CatalogueViewState views;
  CatalogueGridState grid;
  CatalogueGridSettings settings;
  const CatalogueDate today = MakeCatalogueDate(2026, 12, 16);
  for (auto _ : state) {
    views.ascending = !views.ascending;  // a new walk of the index each time
    benchmark::DoNotOptimize(FillMediaGrid(loaded.store, views, grid, 0, false, settings, today));
  }
}
BENCHMARK(BM_PageFillAfterSort)->Arg(80000)->Arg(250000)->Unit(benchmark::kMicrosecond);

// The catalogue menu over the open views: the browser, the media list player's two grids and the
// package builder's grid each refill one page from their list.
struct MenuViews {
  Loaded loaded;
  SavedFilters saved{};
  foundation::UserSearchFlags ticked{};
  CatalogueViews views{[this] { return ticked; }, saved, [] { return QDate(2026, 12, 17); }};
  std::array<CatalogueGridState, 4> grids;
  CatalogueGridSettings settings;
  explicit MenuViews(int count) : loaded(count) {
    ticked[1] = ticked[2] = true;
    for (int slot = 0; slot < 4; ++slot) {
      views.seams().refresh_grid[static_cast<std::size_t>(slot)] = [this, slot](bool focus) {
        benchmark::DoNotOptimize(FillMediaGrid(loaded.store, views.state(),
                                               grids[static_cast<std::size_t>(slot)], slot, focus,
                                               settings, MakeCatalogueDate(2026, 12, 17)));
      };
    }
    views.seams().media_list_open = [] { return true; };
    views.seams().package_builder_open = [] { return true; };
  }
};

// A sort entry chosen: the sort changes and every open grid refills.
void BM_SortMenuChange(benchmark::State& state) {
  MenuViews m(static_cast<int>(state.range(0)));
  const int fields[] = {kSortDescription, kSortCode};
  int i = 0;
  for (auto _ : state) {
    m.views.state().sort_field = fields[i++ % 2];
    m.views.RefreshViews();
  }
}
BENCHMARK(BM_SortMenuChange)->Arg(250000)->Unit(benchmark::kMillisecond);

// A search option toggled with a search text typed: the search is applied to lists 0, 1 and 3,
// each of which refills the open grids.
void BM_SearchOptionToggle(benchmark::State& state) {
  MenuViews m(static_cast<int>(state.range(0)));
  m.views.search_text() = QStringLiteral("storm");
  int i = 0;
  for (auto _ : state) {
    m.ticked[3] = (i++ % 2) != 0;
    for (int slot : {0, 1, 3}) m.views.ApplyCatalogueSearch(m.views.search_text(), slot);
  }
}
BENCHMARK(BM_SearchOptionToggle)->Arg(250000)->Unit(benchmark::kMillisecond);

}  // namespace
