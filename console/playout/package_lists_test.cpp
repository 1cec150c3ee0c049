/*
 * Checks numbering, moving, totals and state marks of a package list through its public functions.
 * The fixture owns a fresh set of lists for each test and works on list 1. Append fills it with
 * items named X0, X1 and so on, and Ids reads the used rows back as one text, so that an expected
 * order can be written as a string.
 */
#include "console/playout/package_lists.h"

#include <gtest/gtest.h>

#include <memory>

namespace playout {
namespace {

// The number stays 0 until PlaceItemInList gives one.
PackageItem Item(const char* id, ItemTime duration = {}) {
  PackageItem item = NewPackageItem();
  item.Id = QString::fromLatin1(id);
  item.Duration = duration;
  return item;
}

class PackageListsTest : public ::testing::Test {
 protected:
  // Names follow the loop counter, so on an empty list the name equals the row: X250 lands in row
  // 250. A failed ASSERT_EQ leaves only this helper, not the calling test.
  void Append(int count) {
    for (int i = 0; i < count; ++i) {
      PackageItem item = Item("X");
      item.Id = QStringLiteral("X%1").arg(i);
      ASSERT_EQ(PlaceItemInList(list(), item, -1), PlaceResult::kStored);
    }
  }
  PackageList& list() { return (*lists_)[1]; }
  QString Ids() {
    QString ids;
    for (const PackageItem& item : list()) {
      // Unused rows are left out, so a gap does not show in the text; tests that care about one
      // look at the row itself.
      if (item.InUseSet()) ids += item.Id + QLatin1Char(' ');
    }
    return ids.trimmed();
  }
  std::unique_ptr<PackageLists> lists_ = std::make_unique<PackageLists>();
};

TEST_F(PackageListsTest, NumbersTakeTheLowestFreeNumberAndSurviveDeletes) {
  Append(3);
  EXPECT_EQ(list()[2].Number, 3);
  // Removes the item numbered 2. X2 moves up to row 1 but keeps its 3, which leaves 2 as the
  // lowest free number for the next append.
  DeleteListRow(list(), 1);
  EXPECT_EQ(Ids(), QStringLiteral("X0 X2"));
  EXPECT_FALSE(list()[2].InUseSet());
  PackageItem item = Item("new");
  ASSERT_EQ(PlaceItemInList(list(), item, -1), PlaceResult::kStored);
  EXPECT_EQ(item.Number, 2);  // the caller's record keeps its number
  EXPECT_EQ(list()[2].Number, 2);
}

TEST_F(PackageListsTest, InsertMovesRowsDownAndDeleteMovesThemUp) {
  Append(3);
  PackageItem item = Item("in");
  // Inserting at row 1 pushes X1 and X2 down and leaves X0 in place.
  ASSERT_EQ(PlaceItemInList(list(), item, 1), PlaceResult::kStored);
  EXPECT_EQ(Ids(), QStringLiteral("X0 in X1 X2"));
  DeleteListRow(list(), 0);
  EXPECT_EQ(Ids(), QStringLiteral("in X1 X2"));
  EXPECT_EQ(list()[0].Id, QStringLiteral("in"));
  DeleteListRow(list(), -1);
  EXPECT_EQ(Ids(), QString());
  // Compares all fields, so a cleared row must equal a default one and not merely be marked
  // unused.
  EXPECT_EQ(list()[0], PackageItem{});
}

TEST_F(PackageListsTest, AFullListRefusesAppendAndInsertButTheLastRowCanBeDeleted) {
  Append(kPackageRowCount);
  PackageItem item = Item("more");
  EXPECT_EQ(PlaceItemInList(list(), item, -1), PlaceResult::kListFull);
  // An insert at the top needs row 250 free just as one further down does.
  EXPECT_EQ(PlaceItemInList(list(), item, 0), PlaceResult::kListFull);
  EXPECT_EQ(list()[0].Id, QStringLiteral("X0"));
  EXPECT_EQ(list()[kPackageLastRow].Id, QStringLiteral("X250"));
  DeleteListRow(list(), kPackageLastRow);
  EXPECT_FALSE(list()[kPackageLastRow].InUseSet());
  // With the last row free again the insert moves everything by one: X0 goes to row 1 and X249 to
  // row 250.
  EXPECT_EQ(PlaceItemInList(list(), item, 0), PlaceResult::kStored);
  EXPECT_EQ(list()[1].Id, QStringLiteral("X0"));
  EXPECT_EQ(list()[kPackageLastRow].Id, QStringLiteral("X249"));
}

TEST_F(PackageListsTest, TotalsCountEveryUsedRowAndWrapAtTheDay) {
  struct Case {
    bool is_pal;
    std::vector<ItemTime> durations;
    const char* total;
  };
  // Durations are written frames first. 20 and 10 frames make 30, which is 1 second and 5 frames
  // at 25 frames a second but exactly 1 second at 30; one frame after 23:59:59:29 comes back to
  // zero.
  const Case cases[] = {
      {true, {}, "00:00:00:00"},
      {true, {{20, 0, 0, 0}, {10, 0, 0, 0}}, "00:00:01:05"},
      {false, {{20, 0, 0, 0}, {10, 0, 0, 0}}, "00:00:01:00"},
      {true, {{0, 0, 0, 20}, {0, 0, 0, 5}}, "01:00:00:00"},
      {false, {{29, 59, 59, 23}, {1, 0, 0, 0}}, "00:00:00:00"},
  };
  for (const Case& c : cases) {
    // The cases share one fixture, so the rows of the case before must go first.
    DeleteListRow(list(), -1);
    for (const ItemTime& d : c.durations) {
      PackageItem item = Item("d", d);
      item.Skip = -1;  // skipped and paused rows count too
      item.AutoPlay = 0;
      ASSERT_EQ(PlaceItemInList(list(), item, -1), PlaceResult::kStored);
    }
    EXPECT_EQ(ListDuration(c.is_pal, list()), QLatin1String(c.total)) << c.total;
    EXPECT_EQ(RecalcListTotals(c.is_pal, list()), QLatin1String(c.total)) << c.total;
  }
  DeleteListRow(list(), -1);
  PackageItem a = Item("a", {10, 30, 1, 0});
  PackageItem b = Item("b", {20, 40, 0, 0});
  ASSERT_EQ(PlaceItemInList(list(), a, -1), PlaceResult::kStored);
  ASSERT_EQ(PlaceItemInList(list(), b, -1), PlaceResult::kStored);
  RecalcListTotals(true, list());
  EXPECT_EQ(list()[0].TotalTime, (std::array<std::uint8_t, 4>{0, 1, 30, 10}));
  // 1:30:10 and 0:40:20 add up to 2:10:30, and 30 PAL frames carry into 2:11:05; TotalTime holds
  // hours first.
  EXPECT_EQ(list()[1].TotalTime, (std::array<std::uint8_t, 4>{0, 2, 11, 5}));
}

TEST_F(PackageListsTest, MixToNextTakesTheLastCuedMixAndSkipTurnsArmedRowsSkipped) {
  Append(5);
  PackageBuilderState state;
  MarkMixToNext(list(), state);
  // Nothing is cued yet, so the default of the state has to survive the call.
  EXPECT_EQ(state.MixNowRow, kNoMixRow);
  list()[0].State = item_state::kCued;  // the top row can be named
  list()[0].Transition = 1;
  MarkMixToNext(list(), state);
  EXPECT_EQ(state.MixNowRow, 0);
  list()[1].State = item_state::kCued;
  list()[1].Transition = 1;
  list()[3].State = item_state::kCued;
  list()[3].Transition = 1;
  list()[4].State = item_state::kCued;  // a cut
  MarkMixToNext(list(), state);
  // Rows 0, 1 and 3 are cued mixes and the last one wins; row 4 is cued too but has transition 0.
  EXPECT_EQ(state.MixNowRow, 3);

  list()[2].State = item_state::kArmed;
  SkipArmedItems(list());
  EXPECT_EQ(list()[2].State, item_state::kSkipped);
  EXPECT_EQ(list()[1].State, item_state::kCued);
}

}  // namespace
}  // namespace playout
