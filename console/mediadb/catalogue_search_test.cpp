/*
 * Tests the filter texts first as plain strings, then through CatalogueViews, and last against a
 * real CatalogueStore. The fixture replaces the windows with callbacks that write a line to a log,
 * so a test can check which views were touched and in what order. Its members ticks_,
 * media_list_open_ and shot_box_open_ are read at call time, which lets a test change them between
 * steps. Tests clear the log after their set-up when only the next step counts.
 */
#include "console/mediadb/catalogue_search.h"

#include <gtest/gtest.h>

#include "console/mediadb/catalogue_categories.h"
#include "console/mediadb/catalogue_filter.h"
#include "console/mediadb/catalogue_store.h"
#include "console/mediadb/catalogue_test_support.h"
#include "console/mediadb/catalogue_views.h"
#include "platform/clock.h"

namespace mediadb {
namespace {

// Flags are indexed by item number, so position 0 stays false and Ticks({1, 2}) ticks CODE and
// DESCRIPTION.
foundation::UserSearchFlags Ticks(std::initializer_list<int> items) {
  foundation::UserSearchFlags flags{};
  for (int i : items) flags[static_cast<size_t>(i)] = true;
  return flags;
}

TEST(CatalogueSearch, SearchFilterTexts) {
  struct Case {
    const char* text;
    foundation::UserSearchFlags ticks;
    const char* filter;
  };
  // Terms come in item order. The two cases with an apostrophe expect it doubled, which keeps the
  // text after it inside the same value, and an empty text gives no filter even with a field
  // ticked.
  const Case cases[] = {
      {"ABC", Ticks({1, 2}), "CODE LIKE '*ABC*' OR DESCRIPTION LIKE '*ABC*'"},
      {"NEWS", Ticks({4}), "AGENCY LIKE '*NEWS*'"},
      {"O'Neil", Ticks({2}), "DESCRIPTION LIKE '*O''Neil*'"},
      {"x' OR CODE LIKE '*", Ticks({1}), "CODE LIKE '*x'' OR CODE LIKE ''**'"},
      {"Q", Ticks({3, 5, 6, 9}),
       "FAMILY LIKE '*Q*' OR TYPE LIKE '*Q*' OR UF1 LIKE '*Q*' OR UF4 LIKE '*Q*'"},
      {"", Ticks({1}), ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(BuildSearchFilterText(QString::fromUtf8(c.text), c.ticks),
              QString::fromUtf8(c.filter))
        << c.text;
  }
}

TEST(CatalogueSearch, NodeFilterTexts) {
  // The first of March makes yesterday fall in another month: 2026 is no leap year, so the day
  // before is 28 February.
  const QDate today(2026, 3, 1);
  struct Case {
    int group;
    int item;
    const char* node_text;
    const char* filter;
  };
  // Item 0 and items outside a group's range expect an empty text. Item 39 is the apostrophe
  // itself, so the lead is doubled between its quotes and the text reads '''*'.
  const Case cases[] = {
      {kGroupAll, 0, "All", ""},
      {kGroupToday, 0, "", "RECDATE LIKE '2026-03-01*'"},
      {kGroupYesterday, 0, "", "RECDATE LIKE '2026-02-28*'"},
      {kGroupAgency, 3, "NEWS", "AGENCY = 'NEWS'"},
      {kGroupAgency, 4, "Rock 'n' roll", "AGENCY = 'Rock ''n'' roll'"},
      {kGroupAgency, 0, "By Agency", ""},
      {kGroupDuration, 1, "", "DUR LIKE '00:00:00*'"},
      {kGroupDuration, 3, "< 1 Minute", "DUR LIKE '00:00*'"},
      {kGroupDuration, 6, "", "DUR LIKE '0*'"},
      {kGroupDuration, 7, "", ""},
      {kGroupIdNames, 65, "A", "CODE LIKE 'A*'"},
      {kGroupIdNames, 10, "10", "CODE LIKE '10*'"},
      {kGroupIdNames, 39, "'", "CODE LIKE '''*'"},
      {kGroupType, 2, "SOT", "TYPE = 'SOT'"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CatalogueNodeFilterText(c.group, c.item, QString::fromUtf8(c.node_text), today),
              QString::fromUtf8(c.filter))
        << c.group << "/" << c.item;
  }
}

TEST(CatalogueSearch, SavedFilterTermsOfTheChosenFilters) {
  SavedFilters filters;
  // Filter 2 fills rows 1 and 3 and leaves row 2 empty, to show that the gap adds neither a term
  // nor a second " OR ".
  filters[2].Column[1] = 8;
  filters[2].Text[1] = QStringLiteral(" NEWS ");
  filters[2].Column[3] = 0;
  filters[2].Text[3] = QStringLiteral("A*");
  filters[3].Column[1] = -1;
  filters[3].Text[1] = QStringLiteral("X");
  filters[4].Column[1] = 1;  // every pattern empty: no term
  filters[5].Column[1] = 1;
  filters[5].Text[1] = QStringLiteral("it's");
  // Filters 3 to 5 are filled in but not chosen yet, so the first check must see the terms of
  // filter 2 alone.
  ChosenFilters chosen{};
  chosen[2] = true;
  EXPECT_EQ(BuildSavedFilterText(filters, chosen),
            QStringLiteral("AGENCY = 'NEWS' OR CODE LIKE 'A*'"));
  chosen[3] = chosen[4] = chosen[5] = true;
  EXPECT_EQ(BuildSavedFilterText(filters, chosen),
            QStringLiteral("AGENCY = 'NEWS' OR CODE LIKE 'A*' OR  = 'X' OR DESCRIPTION = 'it''s'"));
  // With nothing chosen the result is empty, however many patterns the filters hold.
  EXPECT_EQ(BuildSavedFilterText(filters, ChosenFilters{}), QString());
}

// What the open views saw, in order.
class CatalogueViewsTest : public ::testing::Test {
 protected:
  // The views get the ticks and the date through callbacks, and the date is fixed so that the
  // tests do not depend on the day they run. filters_ and ticks_ are declared ahead of views_, so
  // they exist before it and outlive it.
  CatalogueViewsTest()
      : views_([this] { return ticks_; }, filters_, [] { return QDate(2026, 3, 1); }) {
    CatalogueViewSeams& s = views_.seams();
    for (int slot = 0; slot < 4; ++slot) {
      // The slot is captured by value because the loop variable is gone when the callback runs.
      // The bool argument is ignored, so the log does not show it.
      s.refresh_grid[static_cast<size_t>(slot)] = [this, slot](bool) {
        Log("grid " + std::to_string(slot));
      };
    }
    s.browser_title = [this](const QString& t) { Log("browser " + t.toStdString()); };
    s.media_list_open = [this] { return media_list_open_; };
    s.media_list_title = [this](const QString& t) { Log("media list " + t.toStdString()); };
    // The package builder is always reported closed, which is why "grid 3" is missing from the
    // logs of searches and refreshes.
    s.package_builder_open = [] { return false; };
    s.shot_box_open = [this] { return shot_box_open_; };
    // The argument tells a rebuild from the first page from one that stays where it is, and the
    // log keeps the two apart.
    s.rebuild_shot_box = [this](bool first) { Log(first ? "shot box first page" : "shot box"); };
  }
  void Log(std::string line) { log_.push_back(std::move(line)); }

  SavedFilters filters_;
  foundation::UserSearchFlags ticks_ = Ticks({1, 2});
  bool media_list_open_ = false;
  bool shot_box_open_ = false;
  CatalogueViews views_;
  std::vector<std::string> log_;
};

TEST_F(CatalogueViewsTest, SearchWritesItsSlotAndTheCaptionOfEveryOpenView) {
  media_list_open_ = true;
  shot_box_open_ = true;
  QString& text = views_.search_text();
  text = QStringLiteral("  ABC ");
  views_.ApplyCatalogueSearch(text, 4);
  // The text handed in comes back trimmed, so the search field shows what was really searched for.
  EXPECT_EQ(text, QStringLiteral("ABC"));
  EXPECT_EQ(views_.state().filter_slots[4],
            QStringLiteral("CODE LIKE '*ABC*' OR DESCRIPTION LIKE '*ABC*'"));
  // The search was applied to slot 4, so the filter of slot 0 must stay untouched although its
  // grid is refilled.
  EXPECT_TRUE(views_.state().filter_slots[0].isEmpty());
  EXPECT_TRUE(views_.state().keep_focus);
  EXPECT_EQ(log_, (std::vector<std::string>{"browser Arkivo (Search = ABC)", "grid 0",
                                            "media list Shot Selector View (Search = ABC)",
                                            "grid 1", "grid 2", "shot box first page"}));

  log_.clear();
  // Spaces trim to an empty text, which empties the slot and takes the " (Search = ...)" part off
  // the title.
  text = QStringLiteral("   ");
  views_.ApplyCatalogueSearch(text, 0);
  EXPECT_TRUE(views_.state().filter_slots[0].isEmpty());
  EXPECT_EQ(log_.front(), "browser Arkivo");
}

TEST_F(CatalogueViewsTest, SavedFilterNodesChooseAndDropAndEmptyTheSearch) {
  filters_[1].Column[1] = 9;
  filters_[1].Text[1] = QStringLiteral("VO");
  filters_[2].Column[1] = 8;
  filters_[2].Text[1] = QStringLiteral("NEWS");
  views_.search_text() = QStringLiteral("ABC");
  // A search is put in place first, so that the first click has a text and a caption to empty. The
  // status callback is set after it and records the clicks alone.
  views_.ApplyCatalogueSearch(views_.search_text(), 0);
  std::vector<bool> status;
  views_.seams().filter_status = [&](bool on) { status.push_back(on); };
  // shown_chosen is what the tree shows for the node before the click: false asks to choose the
  // filter, true to drop it.
  auto click = [&](int item, bool shown_chosen) {
    return views_.ApplyCatalogueTreeNode(CatalogueTreeWindow::kBrowser, 0,
                                         CatalogueTreeKey(kGroupFilter, item), QString(),
                                         shown_chosen);
  };

  EXPECT_EQ(click(1, false).filter_chosen, std::optional<bool>(true));
  EXPECT_TRUE(views_.search_text().isEmpty());
  EXPECT_TRUE(views_.search_caption().isEmpty());
  EXPECT_EQ(views_.state().filter_slots[0], QStringLiteral("TYPE = 'VO'"));
  // The slot is written from all chosen filters and not just the clicked one, so the second click
  // joins both terms, in order of filter number.
  click(2, false);
  EXPECT_EQ(views_.state().filter_slots[0], QStringLiteral("TYPE = 'VO' OR AGENCY = 'NEWS'"));
  EXPECT_EQ(click(1, true).filter_chosen, std::optional<bool>(false));
  EXPECT_EQ(views_.state().filter_slots[0], QStringLiteral("AGENCY = 'NEWS'"));
  EXPECT_TRUE(views_.AnyFilterChosen());
  // Drops filter 2 without a tree click, so the slot still holds its old text until the group node
  // is clicked below.
  views_.ChooseSavedFilter(2, true);
  // The group node chooses nothing and writes what is chosen: nothing.
  EXPECT_FALSE(click(0, false).filter_chosen.has_value());
  EXPECT_TRUE(views_.state().filter_slots[0].isEmpty());
  // One entry for each of the four clicks. The third is still true because dropping filter 1 left
  // filter 2 chosen; ChooseSavedFilter adds no entry of its own.
  EXPECT_EQ(status, (std::vector<bool>{true, true, true, false}));
}

// Each window's share of a node click: what it empties of the search, its caption, the filter
// status and what it refills.
TEST_F(CatalogueViewsTest, TreeNodeClicksFollowTheirWindow) {
  media_list_open_ = true;
  shot_box_open_ = true;
  views_.seams().package_builder_title = [this](const QString& t) {
    Log("package " + t.toStdString());
  };
  views_.seams().shot_box_title = [this](const QString& t) {
    Log("shot label " + t.toStdString());
  };
  views_.seams().filter_status = [this](bool on) { Log(on ? "filter on" : "filter off"); };
  // The keys carry group and item: P01C08I2 is item 2 of group 8, a type, and P01C06I0 is the node
  // of the saved filters.
  const struct {
    CatalogueTreeWindow window;
    int view;
    QString key;
    bool text_kept;
    bool caption_kept;
    std::vector<std::string> log;
  } cases[] = {
      {CatalogueTreeWindow::kBrowser, 0, "P01C08I2", false, false, {"browser Arkivo", "grid 0"}},
      {CatalogueTreeWindow::kMediaList,
       1,
       "P01C08I2",
       true,
       false,
       {"media list Shot Selector View", "grid 1"}},
      {CatalogueTreeWindow::kMediaList,
       2,
       "P01C08I2",
       true,
       true,
       {"media list Shot Selector View (Search = ABC)", "grid 2"}},
      {CatalogueTreeWindow::kPackageBuilder,
       3,
       "P01C06I0",
       false,
       false,
       {"filter off", "package Arkivo", "grid 3"}},
      {CatalogueTreeWindow::kShotBox,
       4,
       "P01C06I0",
       false,
       false,
       {"shot label Arkivo", "shot box first page"}},
  };
  for (const auto& c : cases) {
    // Each case starts from the same search in slot 1, and its log is thrown away, so the expected
    // lines are those of the click.
    views_.search_text() = QStringLiteral("ABC");
    views_.ApplyCatalogueSearch(views_.search_text(), 1);
    log_.clear();
    const CatalogueTreeNodeClick click =
        views_.ApplyCatalogueTreeNode(c.window, c.view, c.key, QStringLiteral("P'KG"), false);
    EXPECT_EQ(views_.search_text().isEmpty(), !c.text_kept) << c.view;
    EXPECT_EQ(views_.search_caption().isEmpty(), !c.caption_kept) << c.view;
    EXPECT_EQ(log_, c.log) << c.view;
    // Only the type nodes take their value from the node text. The apostrophe in P'KG shows that
    // it is escaped on this path too.
    if (click.group == kGroupType) {
      EXPECT_EQ(views_.state().filter_slots[static_cast<size_t>(c.view)],
                QStringLiteral("TYPE = 'P''KG'"));
    }
  }
}

TEST(CatalogueTreeKeyTest, NumbersStopAtTheFirstOtherCharacter) {
  const struct {
    const char* key;
    int group;
    int item;
  } cases[] = {{"P01C05I3", 5, 3},    {"P01C08I0", 8, 0}, {"P01C07I65", 7, 65},
               {"P01CxxI12x", 0, 12}, {"P01", 0, 0},      {"", 0, 0}};
  for (const auto& c : cases) {
    // Starting at -1 shows that both numbers are written even when the key holds neither, as with
    // "P01" and the empty key.
    int group = -1, item = -1;
    ReadCatalogueTreeKey(QString::fromLatin1(c.key), &group, &item);
    EXPECT_EQ(group, c.group) << c.key;
    EXPECT_EQ(item, c.item) << c.key;
  }
  EXPECT_EQ(CatalogueNodePictureOnExpand(QStringLiteral("P01C04I0"), true), 3);
  EXPECT_EQ(CatalogueNodePictureOnExpand(QStringLiteral("P01C04I0"), false), 2);
  // The key is too short to name a node, so no picture is given.
  EXPECT_FALSE(CatalogueNodePictureOnExpand(QStringLiteral("P0"), true).has_value());
}

// The state starts ascending on field 0, so a first click on that column already turns the order
// round. A click on another column starts ascending again: the third click leaves field 0
// descending, and the click on column 2 brings ascending back.
TEST_F(CatalogueViewsTest, HeaderClicksToggleTheSort) {
  views_.SortByColumn(0);
  EXPECT_FALSE(views_.state().ascending);
  views_.SortByColumn(0);
  EXPECT_TRUE(views_.state().ascending);
  views_.SortByColumn(0);
  views_.SortByColumn(2);
  EXPECT_EQ(views_.state().sort_field, 2);
  EXPECT_TRUE(views_.state().ascending);
}

// A plain refresh keeps the shot box on its page, unlike a search, which logs "shot box first
// page".
TEST_F(CatalogueViewsTest, RefreshReachesOnlyTheOpenViews) {
  views_.RefreshViews();
  EXPECT_EQ(log_, (std::vector<std::string>{"grid 0"}));
  log_.clear();
  media_list_open_ = shot_box_open_ = true;
  views_.RefreshViews();
  EXPECT_EQ(log_, (std::vector<std::string>{"grid 0", "grid 1", "grid 2", "shot box"}));
}

// The texts the search builders write are read back by the catalogue's filter as meant: an
// apostrophe stays inside its value and the dates are read as dates.
TEST(CatalogueSearch, FilterTextsSelectTheRecordsMeant) {
  platform::ManualClock clock;
  CatalogueStore store(clock);
  // The store ignores clips while its capacity is zero, so room is made before the records are
  // added.
  store.Allocate(100);
  ClipInfoRecord a = test_support::Clip(QStringLiteral("A1"));
  a.Description = QStringLiteral("O'Neil speaks");
  // One record date has a time and the other has none, so the day filters are tested on both
  // forms.
  a.RecordDate = QStringLiteral("2026-03-01 10:00:00");
  ClipInfoRecord b = test_support::Clip(QStringLiteral("B1"));
  b.Description = QStringLiteral("x' OR CODE LIKE '");
  b.RecordDate = QStringLiteral("2026-02-28");
  store.AddOrRefreshCatalogueRecord(a);
  store.AddOrRefreshCatalogueRecord(b);
  // Runs a filter in view slot 0, sorted by CODE ascending, and turns the record numbers into
  // codes that can be compared.
  auto ids = [&](const QString& filter) {
    std::vector<QString> out;
    for (int32_t n : store.BuildFilteredRecordList(0, filter, 0, true)) {
      out.push_back(store.record(n).CODE);
    }
    return out;
  };
  EXPECT_EQ(ids(BuildSearchFilterText(QStringLiteral("O'Neil"), Ticks({2}))),
            (std::vector<QString>{QStringLiteral("A1")}));
  // Text made to add a condition of its own finds only what contains it.
  EXPECT_EQ(ids(BuildSearchFilterText(QStringLiteral("x' OR CODE LIKE '"), Ticks({2}))),
            (std::vector<QString>{QStringLiteral("B1")}));
  // The record of 10:00 is found by its day alone, because the filter text ends in a star after
  // the date.
  EXPECT_EQ(ids(CatalogueNodeFilterText(kGroupToday, 0, {}, QDate(2026, 3, 1))),
            (std::vector<QString>{QStringLiteral("A1")}));
  EXPECT_EQ(ids(CatalogueNodeFilterText(kGroupYesterday, 0, {}, QDate(2026, 3, 1))),
            (std::vector<QString>{QStringLiteral("B1")}));
}

}  // namespace
}  // namespace mediadb
