/*
 * Runs the row operations on a real RundownStore and compares both the IDs left in the rows and
 * the set of rows reported as changed. Rows are filled with events named after their row number,
 * so a shift shows directly in the IDs. The fixture's store hook collects the marks, and filling
 * forgets them, so the set holds what was reported since.
 */
#include "console/rundown/row_editing.h"

#include <gtest/gtest.h>

#include <set>

namespace rundown {
namespace {

constexpr int kPl = 2;

// FixedText pads the ID to its fixed width; IdAt trims it again so that tests compare the bare
// name.
RundownEvent Named(const QString& id) {
  RundownEvent e = NewRundownEvent(QDate(2024, 5, 1));
  e.Id = FixedText(id, kIdWidth);
  return e;
}

QString IdAt(const RundownStore& store, int row) {
  const RundownEvent& e = store.Event(kPl, row);
  return e.in_use() ? e.Id.trimmed() : QString();
}

class RowEditingTest : public ::testing::Test {
 protected:
  RowEditingTest() {
    // A set keeps a row marked twice only once, so the sizes checked below are counts of distinct
    // rows; other playlists' marks are dropped.
    store_.SetEventStatusHook([this](int playlist, int row) {
      if (playlist == kPl) marked_.insert(row);
    });
  }
  // Events "E<first>".."E<last>" in rows first..last, marks forgotten.
  void Fill(int first, int last) {
    // Rows outside the range keep their events, so a second Fill in one test does not start from
    // an empty playlist.
    for (int r = first; r <= last; ++r) store_.Event(kPl, r) = Named(QStringLiteral("E%1").arg(r));
    marked_.clear();
  }

  RundownStore store_;
  std::set<int> marked_;
};

TEST_F(RowEditingTest, InsertMovesRowsDownAndLosesRowThousand) {
  Fill(1, 1000);
  ASSERT_TRUE(InsertEventRow(store_, kPl, 2, Named("NEW")));
  EXPECT_EQ(IdAt(store_, 1), "E1");
  EXPECT_EQ(IdAt(store_, 2), "NEW");
  EXPECT_EQ(IdAt(store_, 3), "E2");
  EXPECT_EQ(IdAt(store_, 1000), "E999");
  EXPECT_EQ(marked_.size(), 999u);  // rows 2..1000

  marked_.clear();
  ASSERT_TRUE(InsertEventRow(store_, kPl, 1000, Named("LAST")));
  EXPECT_EQ(IdAt(store_, 999), "E998");
  EXPECT_EQ(IdAt(store_, 1000), "LAST");
  // No row lies below 1000, so nothing shifts: E999 is overwritten and row 999 stays as it was.
  EXPECT_EQ(marked_, std::set<int>{1000});
}

TEST_F(RowEditingTest, InsertUncuesMovedServerEvents) {
  Fill(1, 3);
  store_.Event(kPl, 2).MediaState = kMediaValid;
  store_.Event(kPl, 2).RunState = kRunCuedLoaded;
  store_.Event(kPl, 3).MediaState = kMediaValid;
  store_.Event(kPl, 3).RunState = kRunOnAir;
  InsertEventRow(store_, kPl, 1, Named("NEW"));
  // The cued event came from row 2 and loses its cue on moving; the one on air came from row 3 and
  // keeps its state.
  EXPECT_EQ(store_.Event(kPl, 3).RunState, kRunIdle);
  EXPECT_EQ(store_.Event(kPl, 4).RunState, kRunOnAir);
}

TEST_F(RowEditingTest, DeleteMovesRowsUpAndMarksFromExhaustion) {
  Fill(1, 9);
  ASSERT_TRUE(DeleteEventRows(store_, kPl, 3, 5));
  // Row 7 takes the empty row 10, so the list ends with a gap.
  const QStringList expected = {"E1", "E2", "E6", "E7", "E8", "E9", ""};
  for (int r = 1; r <= 7; ++r) EXPECT_EQ(IdAt(store_, r), expected[r - 1]) << r;
  for (int r = 7; r <= 1000; ++r) EXPECT_FALSE(store_.Event(kPl, r).in_use()) << r;
  // Rows 3..9 took or lost an event; the empty rows that only moved are quiet until the
  // source runs out at row 1000 (destination 997), after which every row is emptied and marked.
  std::set<int> expected_marks = {3, 4, 5, 6, 7, 8, 9, 998, 999, 1000};
  EXPECT_EQ(marked_, expected_marks);
}

TEST_F(RowEditingTest, DeleteEdgeRanges) {
  Fill(0, 5);
  store_.Event(kPl, 1000) = Named("E1000");
  store_.Event(kPl, 0).RunState = kRunOnAir;
  ASSERT_TRUE(DeleteEventRows(store_, kPl, 0, 2));
  EXPECT_EQ(IdAt(store_, 0), "E0");  // nothing moved
  EXPECT_EQ(IdAt(store_, 1), "E1");
  // Row 1000 is emptied even when row 0 on air stops the shift.
  EXPECT_EQ(IdAt(store_, 1000), "");

  // A range ending at row 1000 takes its replacements from row 0 onward.
  Fill(0, 5);
  store_.Event(kPl, 0).RunState = kRunIdle;
  store_.Event(kPl, 999) = Named("E999");
  store_.Event(kPl, 1000) = Named("E1000");
  ASSERT_TRUE(DeleteEventRows(store_, kPl, 999, 1000));
  // Row 0 follows row 1000 in the ring, so its event is copied to row 999; the copy leaves row 0
  // itself as it was.
  EXPECT_EQ(IdAt(store_, 999), "E0");
  EXPECT_EQ(IdAt(store_, 1000), "");
}

TEST_F(RowEditingTest, CopyWrapsAndClearsRunningState) {
  Fill(998, 1000);
  Fill(0, 2);
  RundownEvent& cued = store_.Event(kPl, 999);
  cued.MediaState = kMediaValid;
  cued.RunState = kRunOnAir;
  cued.ServerId = FixedText("SRV", kServerIdWidth);
  cued.Agency = "AG";
  cued.ReconcileKey = FixedText("KEY", kReconcileKeyWidth);
  cued.NewsLink = kSet;
  cued.StartTime = {1, 2, 3, 4};
  store_.Event(kPl, 1).Type = kTypeMemo;
  store_.Event(kPl, 1).MediaState = kMediaValidUnchecked;

  ASSERT_TRUE(CopyEventRows(store_, kPl, 998, 2));
  const auto& clip = *store_.EventClipboard();
  // Rows 998, 999, 1000, 0, 1 and 2 in that order, so index 1 is row 999, index 3 is row 0 and
  // index 4 is row 1.
  ASSERT_EQ(clip.size(), 6u);
  EXPECT_EQ(clip[3].Id.trimmed(), "E0");
  const RundownEvent& copy = clip[1];
  EXPECT_EQ(copy.Id.trimmed(), "E999");
  EXPECT_EQ(copy.MediaState, kMediaUnknown);
  EXPECT_EQ(copy.RunState, kRunIdle);
  EXPECT_EQ(copy.ServerId, FixedText("", kServerIdWidth));
  EXPECT_TRUE(copy.Agency.isEmpty());
  EXPECT_EQ(copy.ReconcileKey, FixedText("", kReconcileKeyWidth));
  EXPECT_EQ(copy.NewsLink, kClear);
  EXPECT_EQ(copy.StartTime, TimeBytes{});
  EXPECT_EQ(clip[4].MediaState, kMediaValidUnchecked);  // the memo keeps state 5
  EXPECT_TRUE(marked_.empty());
}

TEST_F(RowEditingTest, PasteOverOneRowInsertsInClipboardOrder) {
  EXPECT_TRUE(PasteEventRows(store_, kPl, 4, 4));  // never-filled clipboard: nothing
  EXPECT_TRUE(marked_.empty());
  Fill(1, 9);
  CopyEventRows(store_, kPl, 1, 3);
  ASSERT_TRUE(PasteEventRows(store_, kPl, 4, 4));
  const QStringList expected = {"E1", "E2", "E3", "E1", "E2", "E3", "E4", "E5"};
  for (int r = 1; r <= 8; ++r) EXPECT_EQ(IdAt(store_, r), expected[r - 1]) << r;

  // Over a range the range is replaced.
  Fill(1, 9);
  CopyEventRows(store_, kPl, 8, 9);
  // Rows 2 to 4 go first, which brings E5 up to row 2; the two copies then push it down to row 4.
  ASSERT_TRUE(PasteEventRows(store_, kPl, 2, 4));
  const QStringList replaced = {"E1", "E8", "E9", "E5", "E6"};
  for (int r = 1; r <= 5; ++r) EXPECT_EQ(IdAt(store_, r), replaced[r - 1]) << r;

  CutEventRows(store_, kPl, 1, 1);
  EXPECT_EQ(IdAt(store_, 1), "E8");
  EXPECT_EQ(store_.EventClipboard()->front().Id.trimmed(), "E1");
}

TEST_F(RowEditingTest, ClearAndFreeRows) {
  Fill(1, 700);
  EXPECT_EQ(CountFreeRows(store_, kPl), 299);
  Fill(1, 999);
  EXPECT_EQ(CountFreeRows(store_, kPl), 0);
  ASSERT_TRUE(ClearPlaylist(store_, kPl));
  // Rows 0 to 1000 are each marked, used or not.
  EXPECT_EQ(marked_.size(), 1001u);
  EXPECT_EQ(CountFreeRows(store_, kPl), 999);
  EXPECT_FALSE(store_.Event(kPl, 5).in_use());
}

TEST_F(RowEditingTest, DurationTotalsCarryAtTheFrameRate) {
  Fill(1, 4);
  for (int r = 1; r <= 4; ++r) store_.Event(kPl, r).Duration = {20, 0, 0, 0};
  store_.Event(kPl, 3).Type = kTypeMemo;      // memos do not count
  store_.Event(kPl, 4).RunState = kRunOnAir;  // nor what is on air, in the remaining total
  // Rows 1 and 2 give 40 frames: 1 second 15 at 25 frames a second, and 1 second 10 at 30.
  EXPECT_EQ(SumRemainingDuration(store_, kPl, true)->text, "00:00:01;15");
  EXPECT_EQ(SumRemainingDuration(store_, kPl, false)->text, "00:00:01;10");
  // The rows are given in reverse, and the on-air row 4 counts here: 60 frames at 25 make 2
  // seconds 10.
  EXPECT_EQ(SumSelectedDuration(store_, kPl, 4, 1, true)->text, "00:00:02;10");

  // Hours do not wrap at 24; 256 hours overflow the total's hour byte.
  Fill(1, 3);
  for (int r = 1; r <= 3; ++r) store_.Event(kPl, r).Duration = {0, 0, 0, 50};
  const auto total = SumRemainingDuration(store_, kPl, true);
  EXPECT_EQ(total->hours, 150);
  EXPECT_EQ(total->text, "150:00:00;00");
  Fill(1, 6);
  for (int r = 1; r <= 6; ++r) store_.Event(kPl, r).Duration = {0, 0, 0, 50};
  // 6 * 50 = 300 hours, past the limit of 255.
  EXPECT_FALSE(SumRemainingDuration(store_, kPl, true).has_value());
}

TEST_F(RowEditingTest, OutOfRangeIndexesChangeNothing) {
  EXPECT_FALSE(InsertEventRow(store_, 5, 1, Named("X")));
  EXPECT_FALSE(InsertEventRow(store_, kPl, 1001, Named("X")));
  EXPECT_FALSE(DeleteEventRows(store_, 0, 1, 2));
  EXPECT_FALSE(CopyEventRows(store_, kPl, -1, 2));
  EXPECT_FALSE(ClearPlaylist(store_, 0));
  EXPECT_TRUE(marked_.empty());
}

}  // namespace
}  // namespace rundown
