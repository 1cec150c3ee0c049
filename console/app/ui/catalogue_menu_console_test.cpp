// The main window's catalogue menu through the composed console: the sort entries refill the
// open catalogue grids in order and keep one sort state with the menu's checks; the search
// options never end all unchecked, are applied to the lists and are read back from the users
// file for the logged-in user.

#include <gtest/gtest.h>

#include <QAction>
#include <QTemporaryDir>
#include <QTest>

#include "console/app/ui/console.h"
#include "console/app/ui/console_test_support.h"
#include "console/foundation/users.h"
#include "console/mediadb/catalogue_views.h"
#include "platform/clock.h"
#include "testing/text_printers.h"

namespace station {
namespace {

class CatalogueMenuConsoleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    clock_.SetWallClock(std::chrono::system_clock::now());
    console_ = std::make_unique<Console>(OffscreenConsoleOptions(dir_.path(), clock_));
    ASSERT_TRUE(console_->Start());
    views_ = console_->catalogue().views;
    ASSERT_NE(views_, nullptr);
    // Each open view records its refill.
    mediadb::CatalogueViewSeams& s = views_->seams();
    for (int slot = 0; slot < 4; ++slot) {
      s.refresh_grid[static_cast<std::size_t>(slot)] =
          [this, slot, next = s.refresh_grid[static_cast<std::size_t>(slot)]](bool focus) {
            order_ << QStringLiteral("grid %1").arg(slot);
            if (next) next(focus);
          };
    }
    s.rebuild_shot_box = [this](bool) { order_ << QStringLiteral("shot box"); };
  }

  QAction* Entry(const QString& name, int index = -1) {
    QAction* action = console_->main_window().Action(name, index);
    EXPECT_NE(action, nullptr);
    return action;
  }
  ProgramTables& tables() { return console_->station().tables(); }

  QTemporaryDir dir_;
  platform::ManualClock clock_;
  std::unique_ptr<Console> console_;
  mediadb::CatalogueViews* views_ = nullptr;
  QStringList order_;
};

TEST_F(CatalogueMenuConsoleTest, SortEntriesRefillTheOpenGridsInOrder) {
  Entry("menuSORTSB", 3)->trigger();
  EXPECT_EQ(order_, QStringList{"grid 0"});
  EXPECT_EQ(tables().CatalogueSortField, 3);
  EXPECT_EQ(views_->state().sort_field, 3);
  EXPECT_TRUE(Entry("menuSORTSB", 3)->isChecked());

  // With the media list player, the package builder and the shot box open.
  tables().MediaListOpen = tables().PackageBuilderOpen = tables().ShotBoxOpen = -1;
  order_.clear();
  Entry("menuSBDESC")->trigger();
  EXPECT_EQ(order_, QStringList({"grid 0", "grid 1", "grid 2", "grid 3", "shot box"}));
  EXPECT_FALSE(tables().CatalogueSortAscending);
  EXPECT_FALSE(views_->state().ascending);
  EXPECT_TRUE(Entry("menuSBDESC")->isChecked());
  EXPECT_FALSE(Entry("menuSBASC")->isChecked());

  // The same field again refills again and keeps the checks and the direction.
  order_.clear();
  tables().PackageBuilderOpen = 0;
  Entry("menuSORTSB", 3)->trigger();
  EXPECT_EQ(order_, QStringList({"grid 0", "grid 1", "grid 2", "shot box"}));
  EXPECT_TRUE(Entry("menuSORTSB", 3)->isChecked());
  EXPECT_FALSE(Entry("menuSORTSB", 0)->isChecked());
  EXPECT_FALSE(views_->state().ascending);
}

TEST_F(CatalogueMenuConsoleTest, SearchOptionsNeverEndAllOffAndAreSavedForTheUser) {
  foundation::UserTable& users = console_->station().users();
  users.slot[4] = {QStringLiteral("Ines"), QString(), 1};
  users.logged_in_user = 4;
  for (int n = 1; n <= 9; ++n) Entry("menuSBSearchItem", n)->setChecked(n == 1 || n == 7);

  Entry("menuSBSearchItem", 7)->trigger();  // off
  EXPECT_FALSE(tables().SearchItemChecked[7]);
  Entry("menuSBSearchItem", 1)->trigger();  // the last one off: ID checks itself again
  EXPECT_TRUE(Entry("menuSBSearchItem", 1)->isChecked());
  EXPECT_TRUE(tables().SearchItemChecked[1]);
  Entry("menuSBSearchItem", 2)->trigger();  // on
  // Each toggle applies the search to lists 0, 1 and 3, each of which redraws the browser.
  EXPECT_EQ(order_.count(QStringLiteral("grid 0")), 9);

  const foundation::UserSearchFlags saved =
      foundation::LoadUserSearchFlags(console_->station().parts().users_file_path, 4);
  for (int n = 1; n <= 9; ++n) {
    EXPECT_EQ(saved[static_cast<std::size_t>(n)], n == 1 || n == 2) << "item " << n;
  }
}

}  // namespace
}  // namespace station
