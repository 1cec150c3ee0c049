/*
 * Checks how catalogue records turn into grid pages, cell texts, colours and column headers. The
 * fixture puts clips into a real store, and the tests either hand record numbers to
 * FillCataloguePage or let FillMediaGrid choose them from the store. Scroll bar, view state and
 * grid state are changed by the fills, so consecutive calls within a test build on each other.
 */
#include "console/mediadb/catalogue_grid.h"

#include <gtest/gtest.h>

#include "console/mediadb/catalogue_store.h"

namespace mediadb {
namespace {

// Scroll positions are written relative to the bar's minimum, so kMin + 5 means five steps down
// the list.
constexpr int kMin = kCatalogueScrollMin;

class GridTest : public ::testing::Test {
 protected:
  GridTest() : store_(clock_) {
    store_.Allocate(100);
    // Noon rather than midnight: a clip whose kill date is this same day has a date value below
    // today_, yet must still count as on line.
    today_ = MakeCatalogueDate(2026, 12, 16, 12, 0, 0);
  }
  // Returns the record number the store gave the clip, which the page functions take instead of an
  // ID. The defaults describe an unexpired parent clip of one minute with no flags, so a test
  // spells out only what it varies.
  int Add(const char* id, const char* kill = "2030-01-01", double attributes = 0,
          const char* duration = "00:01:00;00", const char* codec = "", bool parent = true) {
    ClipInfoRecord c;
    c.RequestedId = id;
    c.ReplyId = id;
    // The store input marks a clip that is its own parent with -1; 0 makes it a subclip.
    c.IdMatches = parent ? -1 : 0;
    c.KillDate = kill;
    c.IdFlags = attributes;
    c.Duration = duration;
    c.CodecRecorded = codec;
    store_.AddOrRefreshCatalogueRecord(c);
    return store_.FindRecord(id);
  }
  CatalogueGridRow RowOf(int record, const CatalogueGridSettings& s = {}) {
    CatalogueScrollBar bar;
    return FillCataloguePage({record}, store_, 49, bar, {}, 0, s, today_).rows.at(0);
  }

  // Must stay above store_: members are built in declaration order and the store's constructor
  // receives the clock.
  platform::ManualClock clock_;
  CatalogueStore store_;
  CatalogueDate today_;
};

TEST_F(GridTest, EmptyListGivesOneEmptyRowThatNamesNoClip) {
  CatalogueGridModel model;
  CatalogueScrollBar bar;
  // A stale maximum from a longer list; the last check shows that an empty fill pulls it back to
  // the minimum.
  bar.maximum = kMin + 40;
  const int n = Add("CLIP0001");
  // The model first shows a real clip, so the empty page that follows has to remove it rather than
  // merely start without one.
  model.SetPage(FillCataloguePage({n}, store_, 49, bar, {}, 0, {}, today_));
  ASSERT_TRUE(model.ClipAt(0).has_value());
  EXPECT_EQ(model.ClipAt(0)->short_id, "CLIP0001");

  model.SetPage(FillCataloguePage({}, store_, 49, bar, "CLIP0001", 1, {}, today_));
  EXPECT_EQ(model.page().total_text, "Total Entries: 0");
  EXPECT_EQ(model.rowCount(), 1);
  EXPECT_EQ(model.page().current_row, 1);
  for (int c = 0; c < kCatalogueGridColumns; ++c) {
    EXPECT_TRUE(model.data(model.index(0, c), Qt::DisplayRole).toString().isEmpty()) << c;
  }
  EXPECT_FALSE(model.ClipAt(0).has_value());
  EXPECT_FALSE(model.ClipAt(5).has_value());
  EXPECT_EQ(bar.maximum, bar.minimum);
}

TEST_F(GridTest, ScrollBarMapsPagesOntoTheList) {
  // A single record stands in for every list entry, because paging depends only on the list
  // length; this allows 64000 entries in a store allocated for 100.
  const int record = Add("CLIP0001");
  struct Case {
    int n, v, value;
    int rows, top, maximum, large_step;
  } cases[] = {
      {10, 20, kMin, 10, 1, kMin, 1},      // shorter than the page
      {20, 20, kMin, 19, 1, kMin + 1, 1},  // exactly v: two positions
      {20, 20, kMin + 1, 19, 2, kMin + 1, 1},
      {100, 20, kMin + 5, 19, 6, kMin + 81, 19},
      {100, 20, kMin + 500, 19, 82, kMin + 81, 19},  // left beyond a shrunk list
      {63999, 49, kMin, 48, 1, kMin + 63951, 48},
      {63999, 49, kMin + 63951, 48, 63952, kMin + 63951, 48},
      {64000, 49, kMin + 1, 48, 3, kMin + 31976, 48},  // two records a step
      {64000, 49, kMin + 31976, 48, 63953, kMin + 31976, 48},
  };
  // For lists of at least v entries a page shows v - 1 rows. With n = 100 and v = 20 the maximum
  // offset is 100 - 20 + 1 = 81, so top is 82 and the 19 rows end at entry 100. At n = 64000 each
  // step moves two records: offset 31976 gives top 2 * 31976 + 1 = 63953, and 48 rows end exactly
  // at 64000.
  for (const Case& c : cases) {
    std::vector<int32_t> list(c.n, record);
    CatalogueScrollBar bar;
    bar.value = c.value;
    const CataloguePage page = FillCataloguePage(list, store_, c.v, bar, {}, 0, {}, today_);
    EXPECT_EQ(static_cast<int>(page.rows.size()), c.rows) << c.n << "/" << c.value;
    EXPECT_EQ(page.top, c.top) << c.n << "/" << c.value;
    EXPECT_EQ(bar.maximum, c.maximum) << c.n << "/" << c.value;
    EXPECT_EQ(bar.large_step, c.large_step) << c.n;
    EXPECT_LE(page.top + c.rows - 1, c.n);
  }
}

// Status, kind and colour are decided separately: YESTER keeps the kind NLE while expiry sets its
// colour to 3 instead of 7. Flag 1024 with a short or empty duration gives NOT READY, even over
// the NLE flags of SHORT. Three seconds is too short under PAL but enough under NTSC, and the
// smbcifs codec counts only in extended ID mode.
TEST_F(GridTest, StatusTextsAndColours) {
  CatalogueGridSettings pal, ntsc, extended, slow;
  ntsc.is_pal = false;
  extended.extended_id_mode = true;
  slow.id_not_ready_seconds = 121;  // acts as 5
  struct Case {
    int record;
    const CatalogueGridSettings* s;
    const char* status;
    const char* kind;
    int colour;
  } cases[] = {
      {Add("TODAY", "2026-12-16"), &pal, "ON LINE", "PARENT", 1},
      {Add("SUB", "2030-01-01", 0, "00:01:00;00", "", false), &pal, "ON LINE", "SUBCLIP", 2},
      {Add("YESTER", "2026-12-15", 2 | 128), &pal, "EXPIRED", "NLE", 3},
      {Add("NLE", "2030-01-01", 2 | 128), &pal, "ON LINE", "NLE", 7},
      {Add("LOOP", "2030-01-01", 2), &pal, "ON LINE", "LOOP", 4},
      {Add("PROJ", "2030-01-01", 4 | 16), &pal, "ON LINE", "PROJECT", 6},
      {Add("SHORT", "2030-01-01", 2 | 128 | 1024, "00:00:01;00"), &pal, "ON LINE", "NOT READY", 8},
      {Add("THREE", "2030-01-01", 1024, "00:00:03;00"), &ntsc, "ON LINE", "PARENT", 1},
      {Add("THREE", "2030-01-01", 1024, "00:00:03;00"), &pal, "ON LINE", "NOT READY", 8},
      {Add("CIFS", "2030-01-01", 1024, "00:01:00;00", "smbcifs"), &extended, "ON LINE", "NOT READY",
       8},
      {Add("CIFS", "2030-01-01", 1024, "00:01:00;00", "smbcifs"), &pal, "ON LINE", "PARENT", 1},
      {Add("FOUR", "2030-01-01", 1024, "00:00:04;00"), &slow, "ON LINE", "NOT READY", 8},
      {Add("NODUR", "2030-01-01", 1024, ""), &pal, "ON LINE", "NOT READY", 8},
  };
  // The Add calls in the table have all run by now, so the rows that repeat an ID must describe
  // the same clip and differ only in their settings.
  for (const Case& c : cases) {
    const CatalogueGridRow row = RowOf(c.record, *c.s);
    EXPECT_EQ(row.cells[5], c.status) << row.cells[0].toStdString();
    EXPECT_EQ(row.cells[7], c.kind) << row.cells[0].toStdString();
    EXPECT_EQ(row.colour, c.colour) << row.cells[0].toStdString();
  }
  const CatalogueGridRow row = RowOf(store_.FindRecord("CIFS"), extended);
  EXPECT_EQ(row.cells[15], "smbcifs");
  EXPECT_EQ(row.cells[21], "CIFS");
  EXPECT_EQ(row.cells[23], "CIFS");
  EXPECT_EQ(row.cells[3], "2030-01-01");
  // The codec column stays blank outside extended ID mode, although the record holds a codec.
  EXPECT_TRUE(RowOf(store_.FindRecord("CIFS")).cells[15].isEmpty());
}

TEST_F(GridTest, SelectionFollowsTheIdOrKeepsTheRowNumber) {
  std::vector<int32_t> list;
  // The IDs run from C000 to C029, which makes C005 entry 6 of the list.
  for (int i = 0; i < 30; ++i)
    list.push_back(Add(qPrintable(QStringLiteral("C%1").arg(i, 3, 10, QChar('0')))));
  CatalogueScrollBar bar;
  // Offset 2 puts entry 3 at the top, so entry 6 lands on row 6 - 3 + 1 = 4.
  bar.value = kMin + 2;
  CataloguePage page = FillCataloguePage(list, store_, 11, bar, "C005", 6, {}, today_);
  EXPECT_EQ(page.current_row, 4);  // C005 moved up two rows
  // The page now starts at entry 11, past C005, so there is no row left to follow.
  bar.value = kMin + 10;
  page = FillCataloguePage(list, store_, 11, bar, "C005", 4, {}, today_);
  EXPECT_EQ(page.current_row, 4);  // scrolled off: the same row number
}

TEST_F(GridTest, FillFollowsTheViewStateAndFocusRules) {
  // Added in reverse order, so seeing A first proves that the fill sorts.
  Add("B");
  Add("A");
  CatalogueViewState views;
  CatalogueGridState grid;
  grid.visible_rows = 10;
  EXPECT_TRUE(FillMediaGrid(store_, views, grid, 0, true, {}, today_));
  EXPECT_EQ(grid.status_total, "Total Entries: 2");
  EXPECT_EQ(grid.model.page().rows[0].cells[0], "A");
  views.ascending = false;
  // Works for one fill: the call returns false where it returned true before, and clears the flag.
  views.keep_focus = true;
  EXPECT_FALSE(FillMediaGrid(store_, views, grid, 0, true, {}, today_));
  EXPECT_FALSE(views.keep_focus);
  EXPECT_EQ(grid.model.page().rows[0].cells[0], "B");
  grid.focus_marker = true;
  EXPECT_TRUE(FillMediaGrid(store_, views, grid, 0, false, {}, today_));
  views.filter_slots[0] = "CODE LIKE 'Z*'";
  FillMediaGrid(store_, views, grid, 0, false, {}, today_);
  EXPECT_EQ(grid.status_total, "Total Entries: 0");

  CatalogueGridState second;
  // A hidden second browser is skipped altogether: its total stays empty instead of reading zero
  // entries.
  views.second_browser_shown = false;
  EXPECT_FALSE(FillMediaGrid(store_, views, second, 2, true, {}, today_));
  EXPECT_EQ(second.model.rowCount(), 0);
  EXPECT_TRUE(second.status_total.isEmpty());
}

TEST(GridHeaderTest, HeadersFollowTheSettings) {
  CatalogueGridSettings s;
  EXPECT_EQ(CatalogueColumnHeader(8, s), "Agency");
  s.folder_option = true;
  // Titles count from 0 while the user field columns start at 17, so index 1 belongs to column 18.
  s.user_field_titles[1] = "Reporter";
  EXPECT_EQ(CatalogueColumnHeader(8, s), "Folder");
  EXPECT_EQ(CatalogueColumnHeader(18, s), "Reporter");
  EXPECT_EQ(CatalogueColumnHeader(21, s), "8 BYTE ID");
}

}  // namespace
}  // namespace mediadb
