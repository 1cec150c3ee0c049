// The merge of a newsroom story list into a playlist, as the rundown window's half-second tick
// runs it for a KTRX rundown with status return: per-merge cost for a realistic rundown (100
// stories) and a full one (1000 stories into 1000 news rows). Target: a full merge under 50 ms.

#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include "bench/console_bench_stubs.h"
#include "console/foundation/privilege.h"
#include "console/newsroom/newsroom_links.h"
#include "console/newsroom/story_merge.h"
#include "console/rundown/row_editing.h"
#include "platform/clock.h"
#include "platform/paths.h"

namespace {

using newsroom::NewsroomLinks;

using NoMessages = bench_stubs::SilentMessages;

QString Key(int n) { return QStringLiteral("STORY%1").arg(n, 11, 10, QChar(u'0')); }

struct Bench {
  explicit Bench(int stories) : count(stories) {
    users.slot[1].privilege = foundation::kPrivilegeOperator;
    users.logged_in_user = 1;
    settings.PlaylistSettings[1].NewsSystem = newsroom::BraskOlympics;
    settings.PlaylistSettings[1].StatusReturn = true;
    links = std::make_unique<NewsroomLinks>(
        newsroom::NewsroomServices{store, settings, users, messages, panels, clock, data, {}},
        newsroom::NewsroomOptions{});
    newsroom::KtrxStore& k = links->KtrxSide().Store();
    k.ResetRundown(5);
    newsroom::KtrxRundown& r = *k.Rundown(5);
    r.Name = QStringLiteral("Evening");
    r.Stories.clear();
    for (int n = 0; n < count; ++n) {
      newsroom::KtrxStory s;
      s.StoryId = Key(n);
      s.MediaId = QStringLiteral("CLIP%1").arg(n);
      s.Title = QStringLiteral("Story number %1 of the evening").arg(n);
      s.Duration = QStringLiteral("00:01:30;00");
      r.Stories.push_back(s);
      r.StoryOrder += Key(n);
    }
    links->BindNewsLinkRundown(1, 5);
    for (int row = 0; row <= rundown::kLastRow; ++row) bound_rows.push_back(store.Event(1, row));
  }

  // The story list of the rundown with its order rotated by `shift` stories.
  void FillStories(int shift) {
    newsroom::NewsStoryList& list = links->StoryList();
    newsroom::ResetNewsStoryList(list);
    int written = 0;
    for (int i = 0; i < count; ++i) {
      const int n = (i + shift) % count;
      newsroom::NewsStory s;
      s.InUse = -1;
      s.Id = QStringLiteral("CLIP%1").arg(n);
      s.Title = QStringLiteral("Story number %1 of the evening").arg(n);
      s.Duration = QStringLiteral("00:01:30;00");
      s.AirTime = newsroom::ZeroTime();
      s.StoryKey = Key(n);
      written = newsroom::AppendNewsStory(list, written, s);
    }
  }
  void RestoreRows() {
    for (int row = 0; row <= rundown::kLastRow; ++row) {
      store.Event(1, row) = bound_rows[static_cast<std::size_t>(row)];
    }
  }

  int count;
  QTemporaryDir dir;
  platform::DataRoot data{dir.path()};
  platform::ManualClock clock;
  rundown::RundownStore store;
  foundation::SettingsStore settings;
  foundation::UserTable users;
  NoMessages messages;
  newsroom::NoRundownPanels panels;
  std::unique_ptr<NewsroomLinks> links;
  std::vector<rundown::RundownEvent> bound_rows;
};

// Nothing changed since the last merge: every row keeps its story.
void BM_MergeUnchanged(benchmark::State& state) {
  Bench b(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    state.PauseTiming();
    b.FillStories(0);
    state.ResumeTiming();
    b.links->MergeStoriesIntoPlaylist(1);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_MergeUnchanged)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

// The first story moved to the end: every news row takes another story's saved record.
void BM_MergeEveryStoryMoved(benchmark::State& state) {
  Bench b(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    state.PauseTiming();
    b.RestoreRows();
    b.FillStories(1);
    state.ResumeTiming();
    b.links->MergeStoriesIntoPlaylist(1);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_MergeEveryStoryMoved)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

// Binding: the cleared playlist takes every story as a new row.
void BM_MergeIntoEmptyPlaylist(benchmark::State& state) {
  Bench b(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    state.PauseTiming();
    rundown::ClearPlaylist(b.store, 1);
    b.FillStories(0);
    state.ResumeTiming();
    b.links->MergeStoriesIntoPlaylist(1);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_MergeIntoEmptyPlaylist)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

// Half the stories left the rundown: the surplus news rows are deleted.
void BM_MergeHalfTheStoriesGone(benchmark::State& state) {
  Bench b(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    state.PauseTiming();
    b.RestoreRows();
    b.FillStories(0);
    for (int i = b.count / 2; i < b.count; ++i) {
      b.links->StoryList().Stories[static_cast<std::size_t>(i)].InUse = 0;
    }
    state.ResumeTiming();
    b.links->MergeStoriesIntoPlaylist(1);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_MergeHalfTheStoriesGone)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace
