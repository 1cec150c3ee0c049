/*
 * Drives BuildStoryEvent and both MergeStoriesIntoPlaylist overloads on playlist 3 and checks the
 * rows they leave. A typical test writes rows straight into the store, loads stories with
 * SetStories, calls Merge, then reads the row order through Ids and single fields from the store.
 * Store, story list, settings and panel rows are shared by these steps, so a second merge in a
 * test starts from the rows the first one left. Rows marked for the clients arrive through the
 * store's status hook in `marked_`, which Merge empties before it runs.
 */
#include "console/newsroom/story_merge.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

#include "console/rundown/row_editing.h"

namespace newsroom {
namespace {

using rundown::RundownEvent;
constexpr int kPl = 3;
const QDate kToday(2024, 6, 10);

// Panel rows set by the test, keyed by playlist and panel. A panel without an entry reports -1, so
// the merge takes no copy for it.
class FixedPanels final : public RundownPanelView {
 public:
  int PanelCurrentRow(int playlist, int panel) const override {
    auto it = rows.find({playlist, panel});
    return it == rows.end() ? -1 : it->second;
  }
  int PanelChannel(int, int) const override { return 0; }
  std::map<std::pair<int, int>, int> rows;
};

// The default title starts with "Title of", while NewsRow writes "Row", so a row's title tells
// whether its record was kept or built fresh from the story. Both times are already 11 characters
// long, so BuildStoryEvent leaves them alone.
NewsStory Story(const QString& id, const QString& key = QString(), const QString& title = {}) {
  NewsStory s;
  s.InUse = -1;
  s.Id = id;
  s.Title = title.isEmpty() ? QStringLiteral("Title of ") + id : title;
  s.StoryKey = key;
  s.Duration = ZeroTime();
  s.AirTime = ZeroTime();
  return s;
}

// A row as an earlier merge could have left it. Device, ID and key are what the merge compares
// when it looks for a story's saved record, so a test must give row and story the same key for the
// record to be found.
RundownEvent NewsRow(const QString& id, const QString& key = QString()) {
  RundownEvent e = rundown::NewRundownEvent(QDate(2024, 1, 1));
  e.Id = rundown::FixedText(id, rundown::kIdWidth);
  e.Title = rundown::FixedText(QStringLiteral("Row ") + id, rundown::kTitleWidth);
  e.Device = rundown::kDeviceServer;
  e.NewsLink = rundown::kSet;
  e.StoryKey = key;
  return e;
}

// With News Link clear the merge does not count the row: inserts and deletions may shift it, but
// no story is written over it.
RundownEvent PlainRow(const QString& id) {
  RundownEvent e = NewsRow(id);
  e.NewsLink = rundown::kClear;
  return e;
}

// What an operator sees of a row: enough to tell whose record it is and where it plays.
std::string Summary(const RundownEvent& e) {
  // Compared as text because a failed EXPECT_EQ then prints both rows in readable form.
  return QStringLiteral("%1/%2 panel %3 run %4/%5 server %6")
      .arg(e.Id.trimmed(), e.StoryKey)
      .arg(e.Panel)
      .arg(e.RunState)
      .arg(e.RunState2)
      .arg(e.ServerId)
      .toStdString();
}

class StoryMergeTest : public ::testing::Test {
 protected:
  StoryMergeTest() {
    // AutoAdvance keeps its default, so the built event shows both outcomes of a flag: -1 for
    // these two and 0 for TallyCueNext.
    settings_.AutoRoll = true;
    settings_.ManualStart = true;
    store_.SetEventStatusHook([this](int playlist, int row) {
      if (playlist == kPl) marked_.insert(row);
    });
  }

  void SetStories(std::vector<NewsStory> stories) {
    ResetNewsStoryList(list_);
    int n = 0;
    // Each call returns the position to pass to the next one, starting from 0 on the list just
    // reset.
    for (NewsStory& s : stories) n = AppendNewsStory(list_, n, std::move(s));
  }
  bool Merge() {
    // Marks of an earlier merge must go first, or the sets compared below would mix two runs.
    marked_.clear();
    return MergeStoriesIntoPlaylist(list_, kPl, MergeTarget{store_, settings_, panels_, kToday});
  }
  QString IdAt(int row) const {
    const RundownEvent& e = store_.Event(kPl, row);
    return e.in_use() ? e.Id.trimmed() : QString();
  }
  // The IDs of rows 1.. up to the first empty row.
  QStringList Ids() const {
    // Stopping at a free row means a gap left by the merge shortens the list, so comparing it also
    // checks that the rows are contiguous.
    QStringList ids;
    for (int row = 1; row <= rundown::kLastRow && store_.Event(kPl, row).in_use(); ++row) {
      ids << IdAt(row);
    }
    return ids;
  }

  rundown::RundownStore store_;
  foundation::PlaylistSettings settings_;
  FixedPanels panels_;
  NewsStoryList list_;
  std::set<int> marked_;
};

TEST_F(StoryMergeTest, BuildsEachFieldOfTheEvent) {
  NewsStory s = Story(QStringLiteral("CLIP1"), QStringLiteral("KEY-0001"));
  s.AirTime = QStringLiteral("01:02:03;04");
  // Five characters instead of eleven, so the text is replaced by the zero time rather than read
  // as 1, 2 and 3.
  s.Duration = QStringLiteral("1:2:3");
  s.Type = kStoryTypeMemo;
  const RundownEvent e = BuildStoryEvent(s, settings_, kToday);
  EXPECT_EQ(s.Duration, ZeroTime());  // replaced in the story list too
  EXPECT_EQ(e.Id, rundown::FixedText("CLIP1", 32));
  EXPECT_EQ(e.Title.size(), 120);
  // TimeBytes runs from frames up to hours, so 01:02:03;04 becomes {4, 3, 2, 1}.
  EXPECT_EQ(e.AirTime, (rundown::TimeBytes{4, 3, 2, 1}));
  EXPECT_EQ(e.Duration, (rundown::TimeBytes{0, 0, 0, 0}));
  EXPECT_EQ(e.AirDate, kToday);
  EXPECT_EQ(e.Reserved1, 255);
  EXPECT_EQ(e.Reserved4, 1);
  EXPECT_EQ(e.ReconcileKey, QString(12, u' '));
  EXPECT_EQ(e.ReservedText8, QString(8, QChar(0xFF)));
  EXPECT_EQ(e.ReservedText6, QString(6, QChar(0xFF)));
  EXPECT_EQ(e.ReservedFlag1, 0);
  EXPECT_EQ(e.ReservedFlag2, 0);
  EXPECT_EQ(e.ReservedFlag3, -1);
  EXPECT_EQ(e.ReservedFlag4, -1);
  EXPECT_EQ(e.Device, 9);
  EXPECT_EQ(e.Device2, 9);
  EXPECT_EQ(e.Panel, 1);
  EXPECT_EQ(e.Panel2, 1);
  EXPECT_EQ(e.TransitionSpeed, 255);
  EXPECT_EQ(e.TallyRoll, -1);
  EXPECT_EQ(e.TallyCueNext, 0);
  EXPECT_EQ(e.ManualStart, -1);
  EXPECT_EQ(e.NewsLink, -1);
  EXPECT_EQ(e.StoryKey, "KEY-0001");
  EXPECT_EQ(e.InUse, 1);
  EXPECT_EQ(e.MediaState, rundown::kMediaValidUnchecked);
  EXPECT_EQ(e.MediaState2, rundown::kMediaValidUnchecked);
  EXPECT_EQ(e.RunState, 0);
}

TEST_F(StoryMergeTest, TimeFieldsThatAreNotNumbersReadAsZero) {
  NewsStory s = Story("A");
  // Eleven characters long, so the text is kept and read field by field: "xx" and "-1" give 0,
  // while minutes 5 and frames 7 survive.
  s.AirTime = QStringLiteral("xx:05:-1;07");
  const RundownEvent e = BuildStoryEvent(s, settings_, kToday);
  EXPECT_EQ(e.AirTime, (rundown::TimeBytes{7, 0, 5, 0}));
}

TEST_F(StoryMergeTest, EmptyPlaylistTakesStoriesInOrderAndSkipsEmptyIds) {
  store_.Event(kPl, 0) = PlainRow("ZERO");
  SetStories({Story("A"), Story(""), Story("B"), Story("C")});
  // Beyond the four stories above and not in use: having an ID alone must not bring it into the
  // rows.
  list_.Stories[5] = Story("FREE");
  list_.Stories[5].InUse = 0;
  EXPECT_TRUE(Merge());
  EXPECT_EQ(Ids(), (QStringList{"A", "B", "C"}));
  EXPECT_EQ(IdAt(0), "ZERO");
  EXPECT_EQ(store_.Event(kPl, 2).Title.trimmed(), "Title of B");
}

TEST_F(StoryMergeTest, SameMediaAtSamePlaceTakesOnlyKeyAndType) {
  store_.Event(kPl, 1) = NewsRow("A", "K1");
  store_.Event(kPl, 2) = NewsRow("B", "K2");
  store_.Event(kPl, 3) = NewsRow("C", "K3");
  store_.Event(kPl, 2).MediaState = rundown::kMediaValid;
  SetStories({Story("A", "K1", "New title"), Story("B", "K2"), Story("C", "K3")});
  // Row 2 has type 0, so the new type is taken and the media state is reset with it, from valid to
  // valid but unchecked.
  list_.Stories[1].Type = kStoryTypeMemo;
  EXPECT_TRUE(Merge());
  EXPECT_EQ(store_.Event(kPl, 1).Title.trimmed(), "Row A");  // title not taken
  EXPECT_EQ(store_.Event(kPl, 2).Type, kStoryTypeMemo);
  EXPECT_EQ(store_.Event(kPl, 2).MediaState, rundown::kMediaValidUnchecked);
  // Once a row changed, every later kept row is marked for the clients too.
  EXPECT_EQ(marked_, (std::set<int>{2, 3}));

  // B returns with the default type, which changes row 2 once more; a type other than memo sets
  // the media state to 0.
  SetStories({Story("A", "K1"), Story("B", "K2"), Story("C", "K3")});
  EXPECT_TRUE(Merge());
  EXPECT_EQ(store_.Event(kPl, 2).Type, 0);
  EXPECT_EQ(store_.Event(kPl, 2).MediaState, 0);

  SetStories({Story("A", "K1"), Story("B", "K2"), Story("C", "K3")});
  EXPECT_FALSE(Merge());
  EXPECT_TRUE(marked_.empty());
}

// Rows 3 to 5 are rewritten in turn. Row 3 already holds S4 when S3 is placed in row 5, so S3's
// done state can only come from the copy of the rows taken before the merge.
TEST_F(StoryMergeTest, MovedStoryCarriesItsStatesWhileRowsKeepTheirPanels) {
  for (int i = 1; i <= 5; ++i) {
    const QString id = QStringLiteral("S%1").arg(i);
    store_.Event(kPl, i) = NewsRow(id, QStringLiteral("KEY%1").arg(i));
    store_.Event(kPl, i).Panel = static_cast<std::uint8_t>(i);
  }
  store_.Event(kPl, 3).RunState = rundown::kRunDone;
  store_.Event(kPl, 3).MediaState = rundown::kMediaValid;
  store_.Event(kPl, 6) = PlainRow("OPERATOR");
  // Story 3 moves to the fifth place.
  SetStories({Story("S1", "KEY1"), Story("S2", "KEY2"), Story("S4", "KEY4"), Story("S5", "KEY5"),
              Story("S3", "KEY3")});
  EXPECT_TRUE(Merge());
  EXPECT_EQ(Ids(), (QStringList{"S1", "S2", "S4", "S5", "S3", "OPERATOR"}));
  EXPECT_EQ(store_.Event(kPl, 5).RunState, rundown::kRunDone);
  EXPECT_EQ(store_.Event(kPl, 5).MediaState, rundown::kMediaValid);
  // The panel belongs to the row: S3's record comes from panel 3 but takes the 5 of the row it
  // lands in.
  EXPECT_EQ(store_.Event(kPl, 5).Panel, 5);
  EXPECT_EQ(store_.Event(kPl, 3).Panel, 3);
  EXPECT_EQ(store_.Event(kPl, 3).RunState, 0);
  EXPECT_EQ(marked_, (std::set<int>{3, 4, 5}));
}

TEST_F(StoryMergeTest, PanelCopyIsTakenBeforeTheSavedRowAndAComesBeforeB) {
  store_.Event(kPl, 1) = NewsRow("OLD", "K");
  RundownEvent held = NewsRow("NEW", "PANEL-KEY");
  held.RunState = rundown::kRunCued;
  held.Title = rundown::FixedText("held by B", 120);
  store_.Event(kPl, 7) = PlainRow("OTHER");
  store_.Event(kPl, 8) = held;
  held.Title = rundown::FixedText("held by C", 120);
  store_.Event(kPl, 9) = held;
  // Panel 1 holds another ID and is passed over; panels 2 and 3 both hold NEW, and the lower panel
  // number wins.
  panels_.rows[{kPl, 2}] = 8;
  panels_.rows[{kPl, 3}] = 9;
  panels_.rows[{kPl, 1}] = 7;
  // The key differs from PANEL-KEY, so the search of the saved rows, which compares keys, finds
  // nothing. The cued state must come from the panel copy, which then takes the story's key.
  SetStories({Story("NEW", "STORY-KEY")});
  EXPECT_TRUE(Merge());
  const RundownEvent& e = store_.Event(kPl, 1);
  EXPECT_EQ(e.Title.trimmed(), "held by B");
  EXPECT_EQ(e.RunState, rundown::kRunCued);
  EXPECT_EQ(e.StoryKey, "STORY-KEY");
}

TEST_F(StoryMergeTest, RowOfAnotherDeviceIsReplacedByTheFreshEvent) {
  store_.Event(kPl, 1) = NewsRow("OLD");
  // The panel is carried over only between rows of the same device, so the fresh event keeps its
  // own panel 1 instead of this row's 4.
  store_.Event(kPl, 1).Device = 3;
  store_.Event(kPl, 1).Panel = 4;
  SetStories({Story("NEW")});
  EXPECT_TRUE(Merge());
  EXPECT_EQ(IdAt(1), "NEW");
  EXPECT_EQ(store_.Event(kPl, 1).Device, 9);
  EXPECT_EQ(store_.Event(kPl, 1).Panel, 1);
}

TEST_F(StoryMergeTest, SurplusNewsRowsGoFromTheEndButRollingRowsStay) {
  store_.Event(kPl, 1) = NewsRow("A");
  store_.Event(kPl, 2) = NewsRow("B");
  store_.Event(kPl, 3) = PlainRow("KEEP");
  store_.Event(kPl, 4) = NewsRow("C");
  store_.Event(kPl, 5) = NewsRow("D");
  store_.Event(kPl, 6) = NewsRow("E");
  store_.Event(kPl, 5).RunState = rundown::kRunOnAir;
  // D's story is not in the list, so its row does not split the playlist. A fills the one place
  // counted, and B, C and E go in three separate deletions because KEEP and D stand between them.
  SetStories({Story("A")});
  EXPECT_TRUE(Merge());
  EXPECT_EQ(Ids(), (QStringList{"A", "KEEP", "D"}));

  // With no stories at all every news row that is not rolling goes.
  SetStories({});
  EXPECT_TRUE(Merge());
  EXPECT_EQ(Ids(), (QStringList{"KEEP", "D"}));
}

// Rows A..E with C rolling on panel 3 and B already played. Whatever the newsroom does around C,
// C's row keeps its whole record, no other row takes its run state, and the other stories still
// carry their own records to where they now stand.
TEST_F(StoryMergeTest, RollingRowKeepsItsRecordWhileStoriesMoveAroundIt) {
  struct Case {
    const char* name;
    std::vector<const char*> stories;  // ID and story key are the same text
    QStringList ids;
  };
  // C ties its row to its story and splits the playlist. In the third case D is inserted above C
  // from its saved record, the old D row becomes E, and the old E row is surplus. In the last case
  // C has no story, so D and E still match rows 4 and 5.
  const Case cases[] = {
      {"story above dropped", {"A", "C", "D", "E"}, {"A", "C", "D", "E"}},
      {"story inserted above", {"A", "B", "X", "C", "D", "E"}, {"A", "B", "X", "C", "D", "E"}},
      {"story moved from below to above", {"A", "B", "D", "C", "E"}, {"A", "B", "D", "C", "E"}},
      {"story moved from above to below", {"A", "C", "B", "D", "E"}, {"A", "C", "B", "D", "E"}},
      {"rolling story dropped", {"A", "B", "D", "E"}, {"A", "B", "C", "D", "E"}},
  };
  const std::uint8_t rolling_states[] = {rundown::kRunPreRoll, rundown::kRunOnAir,
                                         rundown::kRunPostRoll};
  for (const Case& c : cases) {
    for (const std::uint8_t state : rolling_states) {
      SCOPED_TRACE(testing::Message() << c.name << ", run state " << int(state));
      // One store serves all 15 runs, five cases by three states, so each must start from an empty
      // playlist.
      rundown::ClearPlaylist(store_, kPl);
      const QString names = QStringLiteral("ABCDE");
      for (int i = 0; i < names.size(); ++i) {
        RundownEvent& e = store_.Event(kPl, i + 1) = NewsRow(names[i], names[i]);
        e.Panel = static_cast<std::uint8_t>(i % 4 + 1);
        e.MediaState = rundown::kMediaValid;
      }
      store_.Event(kPl, 2).RunState = rundown::kRunDone;
      RundownEvent& rolling = store_.Event(kPl, 3);
      rolling.RunState = state;
      rolling.RunState2 = state;
      rolling.ServerId = QStringLiteral("SRV-C   ");
      // A copy, because `rolling` refers to row 3 of the store, which may hold another story after
      // the merge.
      const RundownEvent rolling_before = rolling;
      panels_.rows = {{{kPl, 3}, 3}};

      std::vector<NewsStory> stories;
      for (const char* id : c.stories) stories.push_back(Story(id, id));
      SetStories(std::move(stories));
      // The result is not checked here: dropping only the rolling story changes no row and returns
      // false, while the other cases return true.
      Merge();

      EXPECT_EQ(Ids(), c.ids);
      int rolling_rows = 0;
      // Goes through to row 1000 instead of stopping at a free row, so a stray second copy of the
      // rolling record would be counted wherever it stood.
      for (int row = 1; row <= rundown::kLastRow; ++row) {
        const RundownEvent& e = store_.Event(kPl, row);
        if (!e.in_use()) continue;
        if (e.RunState == state) {
          ++rolling_rows;
          EXPECT_EQ(Summary(e), Summary(rolling_before)) << "row " << row;
          RundownEvent unchanged = rolling_before;
          unchanged.ClientChanged = e.ClientChanged;  // marking it for the clients is no change
          EXPECT_TRUE(e == unchanged) << "row " << row;
        }
        if (IdAt(row) == "B") {
          EXPECT_EQ(e.RunState, rundown::kRunDone);
        }
      }
      EXPECT_EQ(rolling_rows, 1);
    }
  }
}

// A second story with the rolling clip's media must not take the rolling record from the panel.
TEST_F(StoryMergeTest, RollingPanelEventIsNotCopiedToAnotherStory) {
  store_.Event(kPl, 1) = NewsRow("A", "KA");
  store_.Event(kPl, 2) = NewsRow("CLIP", "K1");
  store_.Event(kPl, 2).RunState = rundown::kRunOnAir;
  store_.Event(kPl, 3) = NewsRow("B", "KB");
  panels_.rows = {{{kPl, 1}, 2}};
  // The rolling row is tied to the story with key K1. K2 takes B's row as a fresh event, and B,
  // now beyond the last news row, is put back in row 4 from its saved record.
  SetStories({Story("A", "KA"), Story("CLIP", "K1"), Story("CLIP", "K2"), Story("B", "KB")});
  EXPECT_TRUE(Merge());
  EXPECT_EQ(Ids(), (QStringList{"A", "CLIP", "CLIP", "B"}));
  EXPECT_EQ(store_.Event(kPl, 2).RunState, rundown::kRunOnAir);
  EXPECT_EQ(store_.Event(kPl, 3).RunState, rundown::kRunIdle);
  EXPECT_EQ(store_.Event(kPl, 3).StoryKey, "K2");
}

TEST_F(StoryMergeTest, NewStoriesFollowTheLastNewsRowAndStopAtRowThousand) {
  store_.Event(kPl, 1) = PlainRow("TOP");
  store_.Event(kPl, 2) = NewsRow("A");
  store_.Event(kPl, 3) = PlainRow("BOTTOM");
  SetStories({Story("A"), Story("B"), Story("C")});
  EXPECT_TRUE(Merge());
  // B goes in at row 3, right after A, and C after B, so BOTTOM moves from row 3 to row 5.
  EXPECT_EQ(Ids(), (QStringList{"TOP", "A", "B", "C", "BOTTOM"}));

  rundown::RundownStore full;
  for (int row = 1; row <= rundown::kLastRow; ++row) {
    full.Event(kPl, row) = PlainRow(QStringLiteral("P%1").arg(row));
  }
  // The last news row is row 1000, so B would need row 1001. It is left out, no row shifts and the
  // merge reports no change.
  full.Event(kPl, 1000) = NewsRow("A");
  SetStories({Story("A"), Story("B")});
  EXPECT_FALSE(MergeStoriesIntoPlaylist(list_, kPl, MergeTarget{full, settings_, panels_, kToday}));
  EXPECT_EQ(full.Event(kPl, 999).Id.trimmed(), "P999");
}

TEST_F(StoryMergeTest, NewStorySeekingItsSavedRowKeepsItsStates) {
  store_.Event(kPl, 1) = NewsRow("A", "KA");
  store_.Event(kPl, 2) = NewsRow("B", "KB");
  store_.Event(kPl, 2).RunState = rundown::kRunDone;
  // B moves in front of A, and a new story C arrives after them.
  SetStories({Story("B", "KB"), Story("A", "KA"), Story("C", "KC")});
  EXPECT_TRUE(Merge());
  EXPECT_EQ(Ids(), (QStringList{"B", "A", "C"}));
  EXPECT_EQ(store_.Event(kPl, 1).RunState, rundown::kRunDone);
  // A's own saved record replaces B's here, so the done state leaves row 2 with B.
  EXPECT_EQ(store_.Event(kPl, 2).RunState, 0);
}

TEST_F(StoryMergeTest, RedrawFlagFollowsAChange) {
  NewsLinkState state;
  SetStories({Story("A")});
  MergeStoriesIntoPlaylist(list_, kPl, MergeTarget{store_, settings_, panels_, kToday}, state);
  EXPECT_TRUE(state.TakeRedrawPending(kPl));
  MergeStoriesIntoPlaylist(list_, kPl, MergeTarget{store_, settings_, panels_, kToday}, state);
  // The merge only ever sets the flag, so false here also needs the first TakeRedrawPending to
  // have cleared it.
  EXPECT_FALSE(state.TakeRedrawPending(kPl));
}

}  // namespace
}  // namespace newsroom
