/*
 * Drives a SearchBox with a hand-advanced clock against a CatalogueViews and checks the filters
 * that result, the number of grid refreshes and the number of closes. Time moves through the clock
 * alone, so the 750 ms and 10 s limits are tested to the millisecond without waiting.
 */
#include "console/playout/search_box.h"

#include <gtest/gtest.h>

#include <QDate>

#include "console/mediadb/catalogue_views.h"
#include "platform/clock.h"

namespace playout {
namespace {

// box_ is declared last: members are built in declaration order, and its constructor is handed
// clock_ and views_.
class SearchBoxTest : public ::testing::Test {
 protected:
  SearchBoxTest()
      : views_([this] { return ticks_; }, filters_, [] { return QDate(2026, 12, 16); }),
        box_(
            clock_, views_, [this] { return unicode_; }, [this] { ++closed_; }) {
    ticks_[2] = true;  // DESCRIPTION
    views_.seams().refresh_grid[0] = [this](bool) { ++refills_; };
    box_.Opened();
  }
  void Wait(std::int64_t ms) {
    clock_.AdvanceMs(ms);
    box_.Tick();
  }
  const QString& Filter(int view) { return views_.state().filter_slots[static_cast<size_t>(view)]; }

  platform::ManualClock clock_;
  foundation::UserSearchFlags ticks_{};
  mediadb::SavedFilters filters_;
  mediadb::CatalogueViews views_;
  bool unicode_ = false;
  int closed_ = 0;
  int refills_ = 0;
  SearchBox box_;
};

TEST_F(SearchBoxTest, SearchesAfterAPauseAndClosesTenSecondsAfterTheLastKey) {
  box_.TextChanged(QStringLiteral("ne"));
  Wait(500);
  box_.TextChanged(QStringLiteral("new"));
  Wait(700);
  EXPECT_TRUE(Filter(1).isEmpty()) << "typing on within 750 ms delays the search";
  Wait(50);
  const QString filter = QStringLiteral("DESCRIPTION LIKE '*new*'");
  EXPECT_EQ(Filter(0), filter);
  EXPECT_EQ(Filter(1), filter);
  EXPECT_EQ(Filter(3), filter);
  EXPECT_TRUE(Filter(2).isEmpty()) << "the second browser is not searched";
  EXPECT_EQ(views_.search_text(), QStringLiteral("new"));
  EXPECT_EQ(refills_, 3);
  // 750 ms have passed since "new" was typed, so this wait ends at 9999 ms and the next one
  // reaches 10000.
  Wait(10000 - 750 - 1);
  EXPECT_EQ(closed_, 0);
  Wait(1);
  EXPECT_EQ(closed_, 1);
}

TEST_F(SearchBoxTest, EnterSearchesAtOnceAndAnIdleBoxCloses) {
  box_.TextChanged(QStringLiteral("x'y"));
  EXPECT_EQ(box_.KeyPress(kEnterKey), 0) << "Enter may not stand in an ID";
  EXPECT_EQ(Filter(1), QStringLiteral("DESCRIPTION LIKE '*x''y*'"));
  EXPECT_EQ(closed_, 1);
  // The key filter still answers after the close; '!' is refused until unicode_ is set.
  EXPECT_EQ(box_.KeyPress('!'), 0);
  EXPECT_EQ(box_.KeyPress('a'), 'a');
  unicode_ = true;
  EXPECT_EQ(box_.KeyPress('!'), '!');
  // An emptied text ends the search of the three views.
  SearchBox again(clock_, views_, {}, [this] { ++closed_; });
  again.Opened();
  again.TextChanged(QString());
  again.KeyPress(kEnterKey);
  EXPECT_TRUE(Filter(0).isEmpty() && Filter(1).isEmpty() && Filter(3).isEmpty());
  // Nothing is typed here, so the countdown begun by Opened closes the box; after box_ and again
  // this is the third close.
  SearchBox idle(clock_, views_, {}, [this] { ++closed_; });
  idle.Opened();
  clock_.AdvanceMs(10000);
  idle.Tick();
  EXPECT_EQ(closed_, 3);
}

}  // namespace
}  // namespace playout
