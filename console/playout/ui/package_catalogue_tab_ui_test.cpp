/*
 * Drives the catalogue tab through simulated clicks, keys and mouse moves on the window's real
 * widgets, then checks what reaches the builder's list, the catalogue views and the tab's
 * callbacks. The shared test class fills a catalogue with three clips, opens the builder window
 * and puts the tab on it, so a test starts with a filled grid. Callbacks that would open a window
 * or delete a clip only write down the short id they were given.
 */
#include "console/playout/ui/package_catalogue_tab_ui.h"

#include <gtest/gtest.h>

#include <QHeaderView>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTableView>
#include <QTest>
#include <QTreeWidget>

#include "console/foundation/station/program_tables.h"
#include "console/mediadb/catalogue_categories.h"
#include "console/mediadb/catalogue_store.h"
#include "console/mediadb/catalogue_test_support.h"
#include "console/mediadb/catalogue_views.h"
#include "console/playout/package_sim_test_support.h"
#include "console/playout/ui/package_builder_window.h"
#include "testing/text_printers.h"

namespace playout {
namespace {

// The tab is held by a raw pointer because the window owns it as a child; the test never deletes
// it.
class PackageCatalogueTabUiTest : public PackageSimTest {
 protected:
  // The views get a fixed day instead of the real date, so results that depend on today cannot
  // change between runs.
  PackageCatalogueTabUiTest()
      : catalogue_(clock_),
        cat_views_([] { return foundation::UserSearchFlags{}; }, settings_.MediaFilter,
                   [] { return QDate(2026, 12, 16); }) {}

  // The order matters: the clips are in the catalogue and the window is on screen before the tab
  // is made and its grid filled for the first time.
  void SetUp() override {
    SimChannelTest::SetUp();
    builder_ = std::make_unique<PackageBuilder>(services_);
    // The largest test adds 80 clips to the three below, 83 in all, which stays under the 100
    // asked for here.
    catalogue_.Allocate(100);
    for (const char* id : {"ALPHA", "BRAVO", "CHARLIE"}) {
      mediadb::ClipInfoRecord clip = mediadb::test_support::Clip(QString::fromLatin1(id));
      clip.StartTimecode = QStringLiteral("01:00:00;00");
      clip.Duration = QStringLiteral("00:00:10;00");
      catalogue_.AddOrRefreshCatalogueRecord(clip);
    }
    // The services point at members of this test, so those members must outlive the window and the
    // tab that use them.
    window_services_ = std::make_unique<PackageWindowServices>(PackageWindowServices{*builder_,
                                                                                     settings_,
                                                                                     clock_,
                                                                                     bindings_,
                                                                                     builder_open_,
                                                                                     catalogue_,
                                                                                     cat_views_,
                                                                                     link_,
                                                                                     commands_,
                                                                                     tables_,
                                                                                     dialogs_,
                                                                                     {}});
    window_ = std::make_unique<PackageBuilderWindow>(*window_services_, first_opening_);
    window_->resize(1200, 900);
    window_->show();
    // The tests aim clicks at the rectangles of cells, headers and tree nodes, which are only
    // dependable once the window is exposed and laid out.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
    window_->FinishStarting();
    bindings_.PackageProgramList = 1;
    PackageCatalogueJoins joins;
    // The sort_by_column callback is left empty, so the header clicks below exercise the tab's own
    // sorting of the views.
    joins.categories = &categories_;
    joins.delete_clip = [this](const std::optional<mediadb::CatalogueGridModel::Clip>& clip) {
      // A call without a clip is written down as "none", so it still counts and can be told from a
      // real one.
      deleted_ << (clip ? clip->short_id : QStringLiteral("none"));
    };
    joins.open_id_information = [this](const QString& short_id, const QString&) {
      opened_ << short_id;
    };
    tab_ = new PackageCatalogueTabUi(*window_, *window_services_, joins);
    tab_->RefreshCatalogueGrid(false);
  }

  // Gives the ids of list 1 in list order, leaving out the rows that are not in use, so a test can
  // compare the list with just the clips it expects.
  QStringList Ids() const {
    QStringList ids;
    for (const PackageItem& item : builder_->list(1)) {
      if (item.InUseSet()) ids << item.Id;
    }
    return ids;
  }

  // Selects a row with the right button, because a left press would also start a drag. The row
  // counts from 0 here while CurrentRow counts from 1, so ClickRow(1) makes CurrentRow return 2.
  void ClickRow(int model_row) {
    QTableView* grid = window_->gridSB;
    const QRect cell = grid->visualRect(grid->model()->index(model_row, 0));
    QTest::mouseClick(grid->viewport(), Qt::RightButton, {}, cell.center());
  }

  // Members are destroyed in reverse order, so the window and its tab go first, then the services,
  // and the catalogue last. Keep anything the window uses declared above it.
  mediadb::CatalogueStore catalogue_;
  mediadb::CatalogueViews cat_views_;
  mediadb::CatalogueCategories categories_{catalogue_};
  station::ProgramTables tables_;
  std::int16_t builder_open_ = 0;
  bool first_opening_ = true;
  std::unique_ptr<PackageWindowServices> window_services_;
  std::unique_ptr<PackageBuilderWindow> window_;
  PackageCatalogueTabUi* tab_ = nullptr;
  QStringList deleted_;
  QStringList opened_;
};

TEST_F(PackageCatalogueTabUiTest, GridKeysTakeTheSelectedClipIntoTheCurrentList) {
  QTableView* grid = window_->gridSB;
  ASSERT_EQ(grid->model()->rowCount(), 3);
  ClickRow(1);
  EXPECT_EQ(tab_->CurrentRow(), 2);
  grid->setFocus();
  // Return appends the selected clip: the list was empty, so BRAVO becomes its first item and
  // shows in the first row of the list grid.
  QTest::keyClick(grid, Qt::Key_Return);
  ASSERT_EQ(Ids(), QStringList({"BRAVO"}));
  EXPECT_EQ(builder_->list(1)[0].OutPoint, (ItemTime{0, 10, 0, 1}));
  EXPECT_EQ(window_->gridPL->item(0, 3)->text(), QStringLiteral("BRAVO"));
  // The list grid's first row is where Insert puts the next one.
  ClickRow(2);
  builder_->SetListGridRow(1);
  QTest::keyClick(grid, Qt::Key_Insert);
  EXPECT_EQ(Ids(), QStringList({"CHARLIE", "BRAVO"}));

  // Delete hands the row's clip to the catalogue's delete; the double click opens its
  // information.
  QTest::keyClick(grid, Qt::Key_Delete);
  EXPECT_EQ(deleted_.size(), 1);
  // A left press on a row makes its clip the dragged one; a double click opens its
  // information.
  const QRect cell = grid->visualRect(grid->model()->index(0, 0));
  // The press and release come before the double click so that the dragged clip is checked on its
  // own. Row 0 is still ALPHA, since the delete callback above removed nothing from the catalogue.
  QTest::mousePress(grid->viewport(), Qt::LeftButton, {}, cell.center());
  QTest::mouseRelease(grid->viewport(), Qt::LeftButton, {}, cell.center());
  EXPECT_EQ(cat_views_.dragged_clip().Id, QStringLiteral("ALPHA"));
  QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
  EXPECT_EQ(opened_.size(), 1);
}

TEST_F(PackageCatalogueTabUiTest, HeaderClicksSortAndTheFocusMarksTheArea) {
  QHeaderView* header = window_->gridSB->horizontalHeader();
  auto click = [header](int column) {
    QTest::mouseClick(
        header->viewport(), Qt::LeftButton, {},
        QPoint(header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
               header->height() / 2));
  };
  // The first click on a column sorts it ascending and a second click on the same column turns the
  // order round. Moving to another column starts ascending again, even though the last order was
  // descending.
  click(2);
  EXPECT_EQ(cat_views_.state().sort_field, 2);
  EXPECT_TRUE(cat_views_.state().ascending);
  click(2);
  EXPECT_FALSE(cat_views_.state().ascending);
  click(0);
  EXPECT_EQ(cat_views_.state().sort_field, 0);
  EXPECT_TRUE(cat_views_.state().ascending);
  EXPECT_EQ(window_->gridSB->model()->index(0, 0).data().toString(), QStringLiteral("ALPHA"));

  window_->gridSB->setFocus();
  // Focus arrives through the event loop, so the test waits for it before it looks at the focus
  // area.
  ASSERT_TRUE(QTest::qWaitFor([&] { return window_->gridSB->hasFocus(); }, 1000));
  EXPECT_EQ(builder_->focus_area(), 3);
  EXPECT_EQ(window_->gridSB->property("Tag").toString(), QStringLiteral("1"));
}

TEST_F(PackageCatalogueTabUiTest, PageKeysMoveTheWindowOntoTheCatalogue) {
  // The ids X000 to X079 sort after ALPHA, BRAVO and CHARLIE, which gives the known order the
  // checks below count on.
  for (int n = 0; n < 80; ++n) {
    catalogue_.AddOrRefreshCatalogueRecord(
        mediadb::test_support::Clip(QStringLiteral("X%1").arg(n, 3, 10, QLatin1Char('0'))));
  }
  tab_->RefreshCatalogueGrid(false);
  QTableView* grid = window_->gridSB;
  const int shown = grid->model()->rowCount();
  // The grid must hold more than one row but fewer than all 83, otherwise there would be nothing
  // to scroll and the page keys would prove nothing.
  ASSERT_GT(shown, 1);
  ASSERT_LT(shown, 83);
  // Reads the id in the bottom row anew at each call, because a refill may change the number of
  // rows.
  auto last_id = [grid] { return grid->model()->index(grid->model()->rowCount() - 1, 0).data(); };
  grid->setFocus();
  QTest::keyClick(grid, Qt::Key_End);
  EXPECT_EQ(tab_->scroll_bar()->value(), tab_->scroll_bar()->maximum());
  EXPECT_EQ(last_id().toString(), QStringLiteral("X079"));
  QTest::keyClick(grid, Qt::Key_Home);
  EXPECT_EQ(grid->model()->index(0, 0).data().toString(), QStringLiteral("ALPHA"));
  // Dragging the bar's thumb to a value refills from there too.
  tab_->scroll_bar()->setValue(tab_->scroll_bar()->minimum() + 3);
  EXPECT_EQ(grid->model()->index(0, 0).data().toString(), QStringLiteral("X000"));
}

TEST_F(PackageCatalogueTabUiTest, ACategoryClickFiltersViewThree) {
  QString title;
  cat_views_.seams().package_builder_title = [&title](const QString& t) { title = t; };
  QTreeWidget* tree = window_->treeView;
  QTreeWidgetItem* node = nullptr;
  for (QTreeWidgetItem* item :
       tree->findItems(QStringLiteral("< 10 Minutes"), Qt::MatchExactly | Qt::MatchRecursive)) {
    node = item;
  }
  ASSERT_NE(node, nullptr);
  // An item under a collapsed parent has no rectangle to click, so the tree is opened before the
  // position of the node is asked for.
  tree->expandAll();
  QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(node).center());
  // Slot 3 belongs to view 3. The pattern matches on the text of the duration: 00:09:59 begins
  // with 00:0 and passes, 00:10:00 does not.
  EXPECT_EQ(cat_views_.state().filter_slots[3], QStringLiteral("DUR LIKE '00:0*'"));
  EXPECT_EQ(title, QStringLiteral("Arkivo"));
  // The other views keep their filters.
  EXPECT_TRUE(cat_views_.state().filter_slots[1].isEmpty());
}

}  // namespace
}  // namespace playout

namespace playout {
namespace {

TEST_F(PackageCatalogueTabUiTest, ALeftPressRunsTheDragIconUntilTheNextMove) {
  QList<bool> runs;
  // Keeps each call in order, so the checks see repeated starts or stops as well as the last
  // state.
  tab_->run_drag_timer = [&runs](bool run) { runs << run; };
  QTableView* grid = window_->gridSB;
  const QPoint on_row = grid->visualRect(grid->model()->index(1, 1)).center();
  auto move = [grid](const QPoint& at) {
    // The event goes straight to the viewport with no button held, so it arrives at once and does
    // not depend on where the real cursor is.
    QMouseEvent event(QEvent::MouseMove, QPointF(at), grid->viewport()->mapToGlobal(QPointF(at)),
                      Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(grid->viewport(), &event);
  };
  // A right press chooses the row and starts nothing; a move with nothing running stops nothing.
  QTest::mousePress(grid->viewport(), Qt::RightButton, {}, on_row);
  QTest::mouseRelease(grid->viewport(), Qt::RightButton, {}, on_row);
  move(on_row);
  EXPECT_TRUE(runs.isEmpty());
  QTest::mousePress(grid->viewport(), Qt::LeftButton, {}, on_row);
  QTest::mouseRelease(grid->viewport(), Qt::LeftButton, {}, on_row);
  // The release adds no entry: letting go of the button leaves the timer running, and only a move
  // stops it.
  EXPECT_EQ(runs, QList<bool>{true});
  EXPECT_EQ(cat_views_.dragged_clip().Id, QStringLiteral("BRAVO"));
  // Two moves give a single stop, because the first one already ended the pending drag.
  move(on_row);
  move(on_row);
  EXPECT_EQ(runs, (QList<bool>{true, false}));
}

}  // namespace
}  // namespace playout
