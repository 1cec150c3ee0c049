// The list and bank areas on the package builder window: buttons that run their commands per
// click and put their pictures back, the list grid's Delete key, right click, drag start, tip
// and drops, the bank grid's keys and double click, and a bank file rewritten by another
// process appearing in the bank grid.

#include "console/playout/ui/package_list_area_ui.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QProcess>
#include <QScrollBar>
#include <QTest>

#include "console/foundation/station/program_tables.h"
#include "console/foundation/ui/click_label.h"
#include "console/mediadb/catalogue_store.h"
#include "console/mediadb/catalogue_views.h"
#include "console/playout/package_sim_test_support.h"
#include "console/playout/ui/package_builder_window.h"
#include "testing/mouse_clicks.h"

namespace playout {
namespace {

// The window, its services and the area under test are rebuilt for each test on the simulated
// clock. The operator's joins are replaced by lambdas that only record their calls, so a test
// reads menus_, editor_opened_ and drag_timer_ instead of opening real menus or forms.
class PackageListAreaUiTest : public PackageSimTest {
 protected:
  void SetUp() override {
    SimChannelTest::SetUp();
    builder_ = std::make_unique<PackageBuilder>(services_);
    catalogue_ = std::make_unique<mediadb::CatalogueStore>(clock_);
    views_ = std::make_unique<mediadb::CatalogueViews>([] { return foundation::UserSearchFlags{}; },
                                                       settings_.MediaFilter,
                                                       [] { return QDate(2026, 3, 10); });
    PackageWindowJoins joins;
    // The lambda reads privileged_ at each call, so a test can withdraw the privilege halfway
    // through, and the counter shows how often the question was asked.
    joins.check_privilege = [this] {
      ++privilege_asked_;
      return privileged_;
    };
    window_services_ = std::make_unique<PackageWindowServices>(
        PackageWindowServices{*builder_, settings_, clock_, bindings_, builder_open_, *catalogue_,
                              *views_, link_, commands_, tables_, dialogs_, joins});
    window_ = std::make_unique<PackageBuilderWindow>(*window_services_, first_opening_);
    window_->resize(1300, 900);
    window_->FinishStarting();
    window_->show();
    // Later tests aim the mouse at cell rectangles, which need the grids laid out on a shown
    // window.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
    // The area is a child of the window, so the window deletes it; area_ is a plain pointer that
    // is valid only until TearDown resets window_.
    area_ = new PackageListAreaUi(*window_, *window_services_);
    area_->show_popup_menu = [this](const QString& menu) { menus_ << menu; };
    area_->open_description_editor = [this] { ++editor_opened_; };
    area_->run_drag_timer = [this](bool run) { drag_timer_ << run; };
    // The first opening shows list 2.
    ASSERT_EQ(builder_->CurrentList(), 2);
  }
  // The window goes first, while the services and the builder that it and its child area refer to
  // still exist.
  void TearDown() override { window_.reset(); }

  // This returns a reference, so a write such as List()[0].Skip = -1 changes the builder's own
  // list. The grid shows it only after a refresh.
  PackageList& List() { return builder_->list(2); }
  // The items are appended in the order given. {0, 10, 0, 0} is ten seconds: the drag test reads
  // the same OutPoint back as 00:00:10:00.
  void Fill(std::initializer_list<const char*> ids) {
    for (const char* id : ids) {
      PackageItem item = NewPackageItem();
      item.Id = QLatin1String(id);
      item.ShortId = QLatin1String(id);
      item.OutPoint = {0, 10, 0, 0};
      item.Duration = {0, 10, 0, 0};
      PlaceItemInList(List(), item, -1);
    }
    builder_->RefreshPackageListGrid(2);
  }
  // Slots not in use are skipped, so comparisons see only the real items, in playing order.
  QStringList Ids() {
    QStringList ids;
    for (const PackageItem& item : List()) {
      if (item.InUseSet()) ids << item.ShortId;
    }
    return ids;
  }
  // The index is the bank's place in the table, not its grid row: bank 3 made alone appears in row
  // 0. InUse has to be -1 for the bank to count as present, and the refresh brings it into the
  // grid.
  void MakeBank(int index, const QString& name) {
    PackageBank& bank = builder_->banks()[static_cast<std::size_t>(index)];
    bank.InUse = -1;
    bank.Name = name;
    PackageItem item = NewPackageItem();
    item.ShortId = QStringLiteral("CL0000BK");
    bank.Items[0] = item;
    builder_->RefreshBankGrid();
  }
  // The point is in the viewport's coordinates, which is why mouse and drop events go to
  // grid->viewport(), while key events go to the grid itself.
  QPoint CellCentre(QTableWidget* grid, int row, int column) {
    return grid->visualRect(grid->model()->index(row, column)).center();
  }
  int Picture(foundation::ClickLabel* button) { return button->property("picture").toInt(); }
  // The button timers and the file watch follow the simulated clock, so the clock moves first and
  // Tick then runs whatever has become due.
  void Elapse(int ms) {
    clock_.AdvanceMs(ms);
    area_->Tick();
  }

  std::unique_ptr<mediadb::CatalogueStore> catalogue_;
  std::unique_ptr<mediadb::CatalogueViews> views_;
  station::ProgramTables tables_;
  std::int16_t builder_open_ = 0;
  bool first_opening_ = true;
  bool privileged_ = true;
  int privilege_asked_ = 0;
  std::unique_ptr<PackageWindowServices> window_services_;
  std::unique_ptr<PackageBuilderWindow> window_;
  PackageListAreaUi* area_ = nullptr;
  QStringList menus_;
  int editor_opened_ = 0;
  // One entry per run_drag_timer call, in order, so {true, false} reads as one start followed by
  // one stop.
  QList<bool> drag_timer_;
};

// With A B C D and row 0 current, two moves take A past B and then past C, giving B C A D. The
// privilege is asked once for each move, hence the count of two.
TEST_F(PackageListAreaUiTest, AListButtonRunsItsCommandOncePerClickAfterThePrivilege) {
  Fill({"CL00000A", "CL00000B", "CL00000C", "CL00000D"});
  window_->gridPL->setCurrentCell(0, 3);
  // A double click is a click and a double click: "Move Down" moves the item two rows.
  testing_peers::PlatformDoubleClick(window_->lblPLBut[6]);
  EXPECT_EQ(Ids(), (QStringList{"CL00000B", "CL00000C", "CL00000A", "CL00000D"}));
  EXPECT_EQ(privilege_asked_, 2);

  // No row is selected again here: the selection has followed the item to row 2, so a third move
  // puts A last.
  QTest::mouseClick(window_->lblPLBut[6], Qt::LeftButton);
  EXPECT_EQ(Ids(), (QStringList{"CL00000B", "CL00000C", "CL00000D", "CL00000A"}));

  // A refused privilege has to stop the command before it touches the list, so all four items
  // remain.
  privileged_ = false;
  QTest::mouseClick(window_->lblPLBut[8], Qt::LeftButton);
  EXPECT_EQ(Ids().size(), 4);
}

// The second flash at 100 ms restarts the shared 250 ms timer, so both buttons fall due at 350 ms.
// At 349 ms the first is still lit although its own quarter second has passed, and one millisecond
// later both go dark.
TEST_F(PackageListAreaUiTest, PressedButtonsGoDarkTogetherAfterAQuarterSecond) {
  area_->FlashListButton(12, 3);
  Elapse(100);
  area_->FlashListButton(11, 3);
  EXPECT_EQ(Picture(window_->lblPLBut[12]), 3);
  EXPECT_EQ(Picture(window_->lblPLBut[11]), 3);
  Elapse(249);
  EXPECT_EQ(Picture(window_->lblPLBut[12]), 3);
  Elapse(1);
  EXPECT_EQ(Picture(window_->lblPLBut[12]), 2);
  EXPECT_EQ(Picture(window_->lblPLBut[11]), 2);
  // The timer switches itself off after the release and stays off until another button is flashed.
  EXPECT_FALSE(area_->list_button_timer().Enabled());
}

TEST_F(PackageListAreaUiTest, DeleteKeyRemovesTheSelectedItemAndScrollingTakesTheFocus) {
  Fill({"CL00000A", "CL00000B", "CL00000C"});
  window_->gridPL->setCurrentCell(1, 3);
  QTest::keyClick(window_->gridPL, Qt::Key_Delete);
  EXPECT_EQ(Ids(), (QStringList{"CL00000A", "CL00000C"}));
  // Insert serves as a key with no action here: the two remaining items must survive it.
  QTest::keyClick(window_->gridPL, Qt::Key_Insert);
  EXPECT_EQ(Ids().size(), 2);

  // The focus is put on another area first, so that finding area 1 afterwards can only be the
  // scroll's doing.
  builder_->PaintPackageFocus(3);
  QScrollBar* bar = window_->gridPL->verticalScrollBar();
  // Three rows may not overflow the grid, and a scroll bar without a range would clamp the value
  // and report no change. The range is therefore forced before the value is moved.
  bar->setRange(0, 10);
  bar->setValue(4);
  EXPECT_EQ(builder_->focus_area(), 1);
}

// The clicked column chooses the menu, and columns without one must leave PackagePopupRow
// untouched. In every case the right click still selects the row.
TEST_F(PackageListAreaUiTest, RightClickSetsThePopupRowAndShowsTheColumnsMenu) {
  Fill({"CL00000A", "CL00000B", "CL00000C"});
  struct Case {
    int column;
    const char* menu;
  };
  const Case cases[] = {{0, "menuPopMulti"},
                        {1, "menuPopMultiSpeed"},
                        {2, "menuPopMultiAudio"},
                        {3, nullptr},
                        {8, nullptr}};
  for (const Case& c : cases) {
    menus_.clear();
    // 99 is no row of a three-item list, so it shows whether the click wrote the popup row or left
    // it alone.
    tables_.PackagePopupRow = 99;
    // The current cell returns to row 0 before each case, otherwise row 2 would still be current
    // from the previous one and the check would prove nothing.
    window_->gridPL->setCurrentCell(0, 0);
    QTest::mouseClick(window_->gridPL->viewport(), Qt::RightButton, {},
                      CellCentre(window_->gridPL, 2, c.column));
    EXPECT_EQ(window_->gridPL->currentRow(), 2) << c.column;
    EXPECT_EQ(window_->gridPL->currentColumn(), 0) << c.column;
    if (c.menu == nullptr) {
      EXPECT_TRUE(menus_.isEmpty()) << c.column;
      EXPECT_EQ(tables_.PackagePopupRow, 99);
    } else {
      EXPECT_EQ(menus_, QStringList{QLatin1String(c.menu)});
      EXPECT_EQ(tables_.PackagePopupRow, 2);
    }
  }
}

TEST_F(PackageListAreaUiTest, APressOnAPlayableRowStartsADragAndTheNextMoveEndsIt) {
  Fill({"CL00000A", "CL0000B"});
  // Skip and Transition supply the two halves of the tip checked at the end, "Auto/Skip" and
  // "Mix".
  List()[0].Skip = -1;
  List()[0].Transition = 1;
  builder_->RefreshPackageListGrid(2);
  QWidget* viewport = window_->gridPL->viewport();

  // Seven characters: the row is selected and no drag begins.
  QTest::mousePress(viewport, Qt::LeftButton, {}, CellCentre(window_->gridPL, 1, 3));
  QTest::mouseRelease(viewport, Qt::LeftButton, {}, CellCentre(window_->gridPL, 1, 3));
  EXPECT_EQ(window_->gridPL->currentRow(), 1);
  EXPECT_EQ(area_->drag().source_row, -1);
  EXPECT_TRUE(drag_timer_.isEmpty());

  QTest::mousePress(viewport, Qt::LeftButton, {}, CellCentre(window_->gridPL, 0, 5));
  // The drag's source row counts from one: grid row 0 gives 1, and -1 means that no drag is under
  // way.
  EXPECT_EQ(area_->drag().source_row, 1);
  EXPECT_EQ(area_->drag().out_text, QStringLiteral("00:00:10:00"));
  // The row's clip is also left in the catalogue views' dragged clip, the same place from which
  // the drop test's clip is taken.
  EXPECT_EQ(views_->dragged_clip().ShortId, QStringLiteral("CL00000A"));
  EXPECT_EQ(drag_timer_, QList<bool>{true});
  QTest::mouseRelease(viewport, Qt::LeftButton, {}, CellCentre(window_->gridPL, 0, 5));

  // The first move ends the animation and nothing else; the next one sets the tip.
  QTest::mouseMove(viewport, CellCentre(window_->gridPL, 0, 0));
  EXPECT_EQ(area_->drag().source_row, -1);
  EXPECT_EQ(drag_timer_, (QList<bool>{true, false}));
  EXPECT_EQ(window_->gridPL->property("drag_picture").toInt(), 9);
  EXPECT_TRUE(window_->gridPL->toolTip().isEmpty());
  // One pixel to the right is still the same cell, but it makes this a second, distinct move.
  QTest::mouseMove(viewport, CellCentre(window_->gridPL, 0, 0) + QPoint(1, 0));
  EXPECT_EQ(window_->gridPL->toolTip(), QStringLiteral("Auto/Skip | Mix"));
}

TEST_F(PackageListAreaUiTest, ACatalogueClipDroppedOnARowIsInsertedThereUnlessOnLine) {
  Fill({"CL00000A", "CL00000B", "CL00000C"});
  // A drag from the catalogue would have left its clip here. The test fills it by hand because it
  // sends the drop without a real drag.
  views_->dragged_clip() = {QStringLiteral("CL00000N"), QStringLiteral("CL00000N"),
                            QStringLiteral("00:00:05;00"), QStringLiteral("New"),
                            QStringLiteral("00:00:00;00")};
  QMimeData data;
  data.setData(QLatin1String(mediadb::kDraggedClipMimeType), QByteArray("CL00000N"));
  // As a real drag does: the grid takes the drag first, then the drop.
  auto drop = [&](int row) {
    const QPoint at = CellCentre(window_->gridPL, row, 3);
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window_->gridPL->viewport(), &enter);
    ASSERT_TRUE(enter.isAccepted());
    QDropEvent event(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window_->gridPL->viewport(), &event);
  };
  drop(2);
  // The new clip takes the index of the row it was dropped on, so N becomes row 2 and C moves down
  // to row 3.
  EXPECT_EQ(Ids(), (QStringList{"CL00000A", "CL00000B", "CL00000N", "CL00000C"}));
  ASSERT_EQ(window_->gridPL->rowCount(), 4);
  EXPECT_EQ(window_->gridPL->item(2, 3)->text(), QStringLiteral("CL00000N"));

  // Setting entry 2 puts the shown list on line. The drag is still accepted on entering the grid;
  // the refusal comes at the drop, as a warning, with the list left at four items.
  builder_->state().OnLine[2] = -1;
  drop(0);
  EXPECT_EQ(Ids().size(), 4);
  EXPECT_EQ(dialogs_.Last(),
            QStringLiteral("Warning|Dropping on the grid is not supported while on-line."));
}

// Bank 3 is the only bank, so it sits in grid row 0. The command has to map the row back to table
// index 3 for the bank's item to reach the empty list.
TEST_F(PackageListAreaUiTest, BankButtonsRunTheirCommandOnTheSelectedBankAndLightUp) {
  MakeBank(3, QStringLiteral("Evening"));
  ASSERT_EQ(window_->gridBK->rowCount(), 1);
  window_->gridBK->setCurrentCell(0, 1);
  QTest::mouseClick(window_->lblBKBut[1], Qt::LeftButton);
  EXPECT_EQ(Ids(), QStringList{"CL0000BK"});
  EXPECT_EQ(window_->frameCaption[1]->text(),
            QStringLiteral("Playlist ( Program Server 2 ) Evening"));
  EXPECT_EQ(Picture(window_->lblBKBut[1]), 3);
  // The bank buttons have a timer of their own with the same quarter second as the list buttons.
  Elapse(250);
  EXPECT_EQ(Picture(window_->lblBKBut[1]), 2);

  // Delete, from the key as from the button, asks first.
  QTest::keyClick(window_->gridBK, Qt::Key_Delete);
  EXPECT_EQ(dialogs_.Last(),
            QStringLiteral("Are You Sure?|Are you sure you would like to delete this bank?"));
  // The deletion depends on the answer to the box, so the table is checked only after Yes is
  // given. The grid then keeps one blank row instead of becoming empty.
  dialogs_.Answer(station::BoxAnswer::kYes);
  EXPECT_NE(builder_->banks()[3].InUse, -1);
  ASSERT_EQ(window_->gridBK->rowCount(), 1);
  EXPECT_TRUE(window_->gridBK->item(0, 0)->text().isEmpty());

  // The blank row names no bank.
  const std::size_t shown = dialogs_.shown.size();
  QTest::mouseClick(window_->lblBKBut[4], Qt::LeftButton);
  EXPECT_EQ(dialogs_.shown.size(), shown);
}

TEST_F(PackageListAreaUiTest, DoubleClicksEditTheCurrentItemOrTheBanksName) {
  Fill({"CL00000A", "CL00000B"});
  // The grid is not refreshed after this change, so the editor's text must come from the item
  // itself and not from the cell.
  List()[1].Description = QStringLiteral("Second");
  window_->gridPL->setCurrentCell(1, 3);
  // Wherever it falls, the double click edits the current row's item.
  QMouseEvent list_double(QEvent::MouseButtonDblClick, QPointF(CellCentre(window_->gridPL, 0, 8)),
                          QPointF(), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  // The double-click event is sent alone. QTest's mouseDClick would also send presses, which would
  // make row 0 current and hide that row 1's item is the one edited.
  QApplication::sendEvent(window_->gridPL->viewport(), &list_double);
  EXPECT_EQ(editor_opened_, 1);
  EXPECT_EQ(builder_->DescriptionText(), QStringLiteral("Second"));

  MakeBank(1, QStringLiteral("Lunch"));
  // Here the full click sequence is wanted, since its press makes the bank's row current before
  // the double click asks for the name.
  QTest::mouseDClick(window_->gridBK->viewport(), Qt::LeftButton, {},
                     CellCentre(window_->gridBK, 0, 1));
  EXPECT_EQ(editor_opened_, 2);
  EXPECT_EQ(builder_->DescriptionText(), QStringLiteral("Lunch"));
}

TEST_F(PackageListAreaUiTest, ABankFileRewrittenByAnotherProcessReachesTheGrid) {
  const QString path = dir_.filePath(QStringLiteral("Shared.BAF"));
  const QString theirs = dir_.filePath(QStringLiteral("Theirs.BAF"));
  PackageBankTable table;
  SizePackageBank(table);
  table[4].InUse = -1;
  table[4].Name = QStringLiteral("From the other console");
  foundation::FileTime unused = 0;
  // The table is written to a second file first, so that the copy puts a valid bank file at the
  // watched path without this process writing there.
  ASSERT_TRUE(WriteBankFile(theirs, table, unused).ok);
  builder_->bank_file_path() = path;
  window_->chkAuto->setChecked(true);
  // Nothing exists at the watched path yet, and the watch must take that quietly and leave the
  // grid blank.
  Elapse(1000);
  EXPECT_TRUE(window_->gridBK->item(0, 0)->text().isEmpty());

  QProcess copy;
  // A separate process makes the change, so the area can learn of it only from the file.
  copy.start(QStringLiteral("cp"), {theirs, path});
  ASSERT_TRUE(copy.waitForFinished(10000));
  ASSERT_EQ(copy.exitCode(), 0);
  Elapse(1000);
  ASSERT_EQ(window_->gridBK->rowCount(), 1);
  EXPECT_EQ(window_->gridBK->item(0, 1)->text(), QStringLiteral("From the other console"));
  EXPECT_EQ(window_->lblTopFileName->text(), path);

  // Unchecked, the file is left alone.
  window_->chkAuto->setChecked(false);
  table[4].Name = QStringLiteral("Changed again");
  ASSERT_TRUE(WriteBankFile(path, table, unused).ok);
  Elapse(1000);
  EXPECT_EQ(window_->gridBK->item(0, 1)->text(), QStringLiteral("From the other console"));
}

}  // namespace
}  // namespace playout
