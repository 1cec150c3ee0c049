/*
 * Drives the catalogue browser window with synthetic mouse and key events and with direct calls,
 * then checks its labels, its grid model, the shared view state and what reached the
 * collaborators. The fixture owns the store, the categories, the views and the deletion helper. A
 * test normally adds its clips, calls Make to build the window and hook it into slot 0 of the
 * views, and then acts. From there a change made through the views comes back to the window as a
 * refresh, so slot and grid can be checked together. Dates are fixed at 10 March 2026 and timers
 * follow the rig's clock.
 */
#include "console/mediadb/ui/catalogue_browser_window.h"

#include <gtest/gtest.h>

#include <QHeaderView>
#include <QMimeData>
#include <QTest>
#include <algorithm>
#include <functional>

#include "console/mediadb/catalogue_store.h"
#include "console/mediadb/catalogue_test_support.h"
#include "console/mediadb/id_dialog_test_support.h"

namespace mediadb {
namespace {

using station::BoxAnswer;
using test_support::Hex8;
using test_support::IdDialogRig;

// Member order matters here: rig_ comes first because the store, the views and the deletion helper
// are constructed from parts of it, and browser_ comes after all of them so that it is destroyed
// before the objects its dependencies refer to.
class BrowserTest : public ::testing::Test {
 protected:
  // The views ask for the search ticks through a callback that copies ticks_ at that moment, so a
  // test may change them after construction. The deletion helper's last callback writes the
  // requested ID into clip slot 37 of the rig.
  BrowserTest()
      : store_(rig_.clock),
        categories_(store_),
        views_([this] { return ticks_; }, rig_.settings.MediaFilter,
               [] { return QDate(2026, 3, 10); }),
        deletion_(
            rig_.users, rig_.messages, rig_.dialogs, rig_.commands, [] { return 1; },
            [this](const QByteArray& id) { rig_.clip_slots[37].RequestedId = id; }) {
    store_.Allocate(1000);
    // One tick is enough for the searches below: CLIP002, 002 and Item all find clips with it.
    ticks_[1] = true;
  }

  // The browser as the main window's load makes it; `show` also shows it and fills the grid.
  void Make(bool show = true) {
    // The optional callbacks not set below, show_window and show_search_label among them, stay
    // empty, so the tests that call ShowFromToolbar and CloseBrowser also cover a window without
    // them.
    CatalogueBrowserDeps deps{store_, categories_, views_, rig_.settings, deletion_, rig_.clock};
    deps.grid_settings = [] { return CatalogueGridSettings(); };
    deps.today = [] { return MakeCatalogueDate(2026, 3, 10); };
    deps.extended_id_mode = [] { return false; };
    // Records each key before deciding, so declined keys are counted too. True means that a
    // channel took the key; the initial channel_key_ of -1 matches no Qt key, so by default
    // nothing is taken.
    deps.keys = [this](int key, Qt::KeyboardModifiers) {
      offered_keys_.push_back(key);
      return key == channel_key_;
    };
    deps.open_search_box = [this] { ++search_boxes_; };
    deps.open_id_information = [this](const QString& short_id, const QString& id) {
      opened_info_.push_back((short_id + u'|' + id).toStdString());
    };
    deps.apply_sort_menu = [this] { ++sort_menus_; };
    deps.sort_text = [] { return QStringLiteral("Sorted by ID"); };
    browser_ = std::make_unique<CatalogueBrowserWindow>(std::move(deps));
    // These hooks dereference browser_, so they are installed after the window exists. Without the
    // first, a search or filter applied through the views would change slot 0 but leave the grid
    // as it was.
    views_.seams().refresh_grid[0] = [this](bool focus) { browser_->Refresh(focus); };
    views_.seams().browser_title = [this](const QString& t) { browser_->SetTitle(t); };
    views_.seams().filter_status = [this](bool on) { browser_->SetFilterStatus(on); };
    // With `show` false the hooks are in place but the grid has not been filled, which is the
    // state the load text is checked in.
    if (!show) return;
    browser_->show();
    browser_->Refresh(false);
  }

  // Clip 1 becomes CLIP001, "Item 1", NEWS; clip 2 becomes CLIP002, "Item 2", Rock 'n' roll, and
  // so on by turns, so 4 clips give 2 of each agency. The zero padding makes text order equal
  // number order, which the sort and paging tests rely on, and the apostrophes exercise quoting in
  // filters. The agency is reported for each clip, repeats included; NEWS stays the first agency
  // and Rock 'n' roll the second.
  void AddClips(int count) {
    for (int i = 1; i <= count; ++i) {
      ClipInfoRecord c = test_support::Clip(QStringLiteral("CLIP%1").arg(i, 3, 10, QChar(u'0')));
      c.Description = QStringLiteral("Item %1").arg(i);
      c.Agency = i % 2 ? QStringLiteral("NEWS") : QStringLiteral("Rock 'n' roll");
      store_.AddOrRefreshCatalogueRecord(c);
      categories_.AddAgencyNode(c.Agency);
    }
  }

  // Searches all levels, children of collapsed groups included, and gives null for an unknown key.
  // The tree has to be built first.
  QTreeWidgetItem* Node(const QString& key) {
    for (QTreeWidgetItem* item : browser_->treeView->findItems(
             QStringLiteral("*"), Qt::MatchWildcard | Qt::MatchRecursive)) {
      if (item->data(0, Qt::UserRole).toString() == key) return item;
    }
    return nullptr;
  }

  // Gives viewport coordinates, so events must be sent to the grid's viewport. `row` counts from 0
  // within the page shown, not within the whole list.
  QPoint RowCentre(int row) {
    return browser_->gridSB->visualRect(browser_->grid_state().model.index(row, 0)).center();
  }

  IdDialogRig rig_;
  foundation::UserSearchFlags ticks_{};
  CatalogueStore store_;
  CatalogueCategories categories_;
  CatalogueViews views_;
  CatalogueDeletion deletion_;
  std::unique_ptr<CatalogueBrowserWindow> browser_;
  std::vector<int> offered_keys_;
  int channel_key_ = -1;
  int search_boxes_ = 0;
  int sort_menus_ = 0;
  std::vector<std::string> opened_info_;
};

TEST_F(BrowserTest, LoadShowsTitleStatusAndTheGrid) {
  AddClips(3);
  Make();
  EXPECT_EQ(browser_->picFORM->title(), QStringLiteral("Arkivo"));
  EXPECT_EQ(browser_->panels[1]->text(), QStringLiteral("Total Entries: 3"));
  EXPECT_EQ(browser_->panels[2]->text(), QStringLiteral("Sorted by ID"));
  EXPECT_EQ(browser_->panels[3]->text(), QStringLiteral("Filter Off"));
  EXPECT_EQ(browser_->grid_state().model.rowCount(), 3);
  // Columns count from 0: 12 is the last one with a designed width, and 21 lies among those of
  // width 0.
  EXPECT_TRUE(browser_->gridSB->isColumnHidden(21));
  EXPECT_FALSE(browser_->gridSB->isColumnHidden(12));
}

// The load writes the count as bare digits; every fill after it, whatever started it, writes the
// count with the blank of its sign.
TEST_F(BrowserTest, EveryFillShowsTheTotalWithTheBlankOfItsSign) {
  AddClips(4);
  Make(false);
  EXPECT_EQ(browser_->panels[1]->text(), QStringLiteral("Total Entries:4"));
  browser_->show();  // the first resize fills the grid
  EXPECT_EQ(browser_->panels[1]->text(), QStringLiteral("Total Entries: 4"));
  // The two tree cases below look their nodes up by key, so the tree must be there before they
  // run.
  browser_->BuildTree();

  struct Case {
    const char* path;
    std::function<void()> fill;
    const char* total;
  };
  // The cases run in order and each starts from the state the last one left. The extra clip makes
  // 5; the search leaves 1, and the header click sorts without ending it; the agency node replaces
  // the search and finds the 2 Rock 'n' roll clips; no clip has today's recording date, giving 0;
  // the toolbar drops that filter, so all 5 return and the resize keeps them. Moving a case
  // changes the expected totals.
  const Case cases[] = {
      {"refresh after a new clip",
       [&] {
         store_.AddOrRefreshCatalogueRecord(test_support::Clip(QStringLiteral("EXTRA")));
         browser_->Refresh(false);
       },
       "Total Entries: 5"},
      {"search",
       [&] {
         views_.search_text() = QStringLiteral("CLIP002");
         views_.ApplyCatalogueSearch(views_.search_text(), 0);
       },
       "Total Entries: 1"},
      {"header click", [&] { browser_->ClickHeader(1); }, "Total Entries: 1"},
      {"tree node", [&] { browser_->ClickTreeNode(Node(QStringLiteral("P01C04I2"))); },
       "Total Entries: 2"},
      {"empty filter result", [&] { browser_->ClickTreeNode(Node(QStringLiteral("P01C02I0"))); },
       "Total Entries: 0"},
      {"toolbar", [&] { browser_->ShowFromToolbar(); }, "Total Entries: 5"},
      {"resize", [&] { browser_->resize(browser_->width() + 40, browser_->height()); },
       "Total Entries: 5"},
  };
  for (const Case& c : cases) {
    // Cleared first because neighbouring cases expect the same text: a header click that wrote
    // nothing would otherwise pass on the search's leftover "Total Entries: 1".
    browser_->panels[1]->clear();
    c.fill();
    EXPECT_EQ(browser_->panels[1]->text(), QString::fromLatin1(c.total)) << c.path;
  }
}

TEST_F(BrowserTest, TreeClicksWriteSlotZero) {
  AddClips(4);
  // The saved filter is set before BuildTree so that node P01C06I2 carries its name. Column 8 with
  // the text NEWS turns into the slot text AGENCY = 'NEWS', checked at the end.
  rig_.settings.MediaFilter[2].Name = QStringLiteral("Wire");
  rig_.settings.MediaFilter[2].Column[1] = 8;
  rig_.settings.MediaFilter[2].Text[1] = QStringLiteral("NEWS");
  Make();
  browser_->BuildTree();
  struct Case {
    const char* key;
    const char* slot;
    int rows;
  };
  // Each click replaces the slot text of the one before, so the rows don't add up from case to
  // case. The agency's apostrophes are doubled inside the quoted value, and the group node
  // P01C04I0 clears the filter, bringing back all 4 clips. In P01C07I67 the number is the
  // character code of C, with which every CLIP code begins.
  const Case cases[] = {
      {"P01C01I0", "", 4},
      {"P01C02I0", "RECDATE LIKE '2026-03-10*'", 0},
      {"P01C04I2", "AGENCY = 'Rock ''n'' roll'", 2},
      {"P01C04I0", "", 4},
      {"P01C05I3", "DUR LIKE '00:00*'", 0},
      {"P01C07I67", "CODE LIKE 'C*'", 4},
  };
  for (const Case& c : cases) {
    QTreeWidgetItem* item = Node(QString::fromLatin1(c.key));
    ASSERT_NE(item, nullptr) << c.key;
    const QRect rect = browser_->treeView->visualItemRect(item);
    // A node in a collapsed group has no valid rectangle and can't be hit with the mouse, so it is
    // handed to the click method directly.
    if (rect.isValid()) {
      QTest::mouseClick(browser_->treeView->viewport(), Qt::LeftButton, {}, rect.center());
    } else {
      browser_->ClickTreeNode(item);
    }
    EXPECT_EQ(views_.state().filter_slots[0], QString::fromUtf8(c.slot)) << c.key;
    EXPECT_EQ(browser_->grid_state().model.page().list_count, c.rows) << c.key;
  }

  // A saved filter chosen and dropped again; the search ends for the whole program.
  views_.search_text() = QStringLiteral("Item");
  views_.ApplyCatalogueSearch(views_.search_text(), 0);
  EXPECT_EQ(browser_->picFORM->title(), QStringLiteral("Arkivo (Search = Item)"));
  QTreeWidgetItem* wire = Node(QStringLiteral("P01C06I2"));
  ASSERT_NE(wire, nullptr);
  EXPECT_EQ(wire->text(0), QStringLiteral("Wire"));
  // Choosing a saved filter does three things at once: it writes slot 0, turns the status panel on
  // and ends the running search, so both the search text and its part of the title go.
  browser_->ClickTreeNode(wire);
  EXPECT_EQ(views_.state().filter_slots[0], QStringLiteral("AGENCY = 'NEWS'"));
  EXPECT_EQ(browser_->panels[3]->text(), QStringLiteral("Filter On"));
  EXPECT_EQ(browser_->picFORM->title(), QStringLiteral("Arkivo"));
  EXPECT_TRUE(views_.search_text().isEmpty());
  // The second click on the same node drops the filter instead of applying it again.
  browser_->ClickTreeNode(wire);
  EXPECT_TRUE(views_.state().filter_slots[0].isEmpty());
  EXPECT_EQ(browser_->panels[3]->text(), QStringLiteral("Filter Off"));
}

TEST_F(BrowserTest, HeaderClicksToggleTheSort) {
  AddClips(3);
  Make();
  QHeaderView* header = browser_->gridSB->horizontalHeader();
  auto click = [&](int column) {
    // Aims 5 pixels inside the section, because a press right on a section border can start a
    // column resize instead of a click.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(column) + 5, header->height() / 2));
  };
  // The list starts in ascending order of column 0, so the first click on that column reverses it.
  // A click on a different column starts ascending, whatever the direction was before.
  click(0);
  EXPECT_FALSE(views_.state().ascending);
  EXPECT_EQ(browser_->grid_state().model.page().rows[0].cells[0], QStringLiteral("CLIP003"));
  click(0);
  EXPECT_TRUE(views_.state().ascending);
  EXPECT_EQ(browser_->grid_state().model.page().rows[0].cells[0], QStringLiteral("CLIP001"));
  click(1);
  EXPECT_EQ(views_.state().sort_field, 1);
  EXPECT_TRUE(views_.state().ascending);
  EXPECT_EQ(sort_menus_, 3);
}

TEST_F(BrowserTest, DeleteAsksThenSendsTheRowsClipForAMasterOperator) {
  AddClips(3);
  Make();
  browser_->gridSB->setFocus();
  // The click makes the second row current, and Delete acts on the current row, hence CLIP002.
  QTest::mouseClick(browser_->gridSB->viewport(), Qt::LeftButton, {}, RowCentre(1));
  QTest::keyClick(browser_->gridSB, Qt::Key_Delete);
  ASSERT_EQ(rig_.dialogs.shown.size(), 1u);
  // The question is asked before the level counts: an Operator who answers yes gets a message and
  // no command is sent. With level 2 the same key and answer send it, and the row is still current
  // without another click.
  rig_.dialogs.Answer(BoxAnswer::kYes);  // an Operator
  EXPECT_EQ(rig_.messages.shown.size(), 1u);
  EXPECT_TRUE(rig_.commands.sent.empty());

  rig_.SetLevel(2);
  QTest::keyClick(browser_->gridSB, Qt::Key_Delete);
  rig_.dialogs.Answer(BoxAnswer::kYes);
  EXPECT_EQ(rig_.commands.TakeSent(), (std::vector<std::string>{"1 t7 C8 4A " + Hex8("CLIP002")}));
}

TEST_F(BrowserTest, TheEmptyRowNamesNoClip) {
  Make();
  // An empty list still has one row, so a row can be clicked and made current without there being
  // a clip behind it. Delete, double click and a plain press must each notice that for themselves.
  ASSERT_EQ(browser_->grid_state().model.rowCount(), 1);  // the empty row of an empty list
  browser_->gridSB->setFocus();
  QTest::mouseClick(browser_->gridSB->viewport(), Qt::LeftButton, {}, RowCentre(0));
  QTest::keyClick(browser_->gridSB, Qt::Key_Delete);
  QTest::mouseDClick(browser_->gridSB->viewport(), Qt::LeftButton, {}, RowCentre(0));
  QTest::mousePress(browser_->gridSB->viewport(), Qt::LeftButton, {}, RowCentre(0));
  QTest::mouseRelease(browser_->gridSB->viewport(), Qt::LeftButton, {}, RowCentre(0));
  EXPECT_TRUE(rig_.dialogs.shown.empty());
  EXPECT_TRUE(opened_info_.empty());
  EXPECT_EQ(views_.drag_pending, 0);
  EXPECT_TRUE(views_.dragged_clip().ShortId.isEmpty());
}

TEST_F(BrowserTest, DoubleClickAndDragTakeTheRowsClip) {
  AddClips(3);
  Make();
  QTest::mouseDClick(browser_->gridSB->viewport(), Qt::LeftButton, {}, RowCentre(2));
  EXPECT_EQ(opened_info_, (std::vector<std::string>{"CLIP003|CLIP003"}));
  // The press makes its row current, copies the row's clip into the views and sets drag_pending to
  // -1; the drag itself waits for a mouse move.
  QTest::mousePress(browser_->gridSB->viewport(), Qt::RightButton, {}, RowCentre(1));
  EXPECT_EQ(views_.drag_pending, -1);
  const DraggedClip& clip = views_.dragged_clip();
  EXPECT_EQ(clip.ShortId, QStringLiteral("CLIP002"));
  EXPECT_EQ(clip.Description, QStringLiteral("Item 2"));
  EXPECT_EQ(browser_->gridSB->currentIndex().row(), 1);
  // MakeClipMimeData hands over a new object that no drag owns here, so the test has to delete it.
  std::unique_ptr<QMimeData> data(CatalogueBrowserWindow::MakeClipMimeData(clip));
  EXPECT_TRUE(data->hasFormat(QLatin1String(kDraggedClipMimeType)));
  // timeDrag steps the drag picture every 100 ms of the clock until the first move.
  const QTableView* grid = browser_->gridSB;
  // The timer goes by the rig's clock: at 99 ms nothing has happened, and 1 ms more completes the
  // first step. The short waits let the event loop run so that the timer can see the new time.
  rig_.clock.AdvanceMs(99);
  QTest::qWait(5);
  EXPECT_FALSE(grid->property("drag_picture").isValid());
  rig_.clock.AdvanceMs(1);
  QTest::qWait(5);
  EXPECT_EQ(grid->property("drag_picture").toInt(), 1);
  // A move of a single pixel is enough to begin the drag. It resets drag_pending and sets picture
  // 9, and the later 100 ms prove that the timer no longer steps it.
  QTest::mouseMove(browser_->gridSB->viewport(), RowCentre(1) + QPoint(1, 0));
  EXPECT_EQ(views_.drag_pending, 0);
  EXPECT_EQ(grid->property("drag_picture").toInt(), 9);
  rig_.clock.AdvanceMs(100);
  QTest::qWait(5);
  EXPECT_EQ(grid->property("drag_picture").toInt(), 9);
}

TEST_F(BrowserTest, WindowKeys) {
  AddClips(3);
  Make();
  browser_->gridSB->setFocus();
  // Of these four presses two open the search box, yet all four are offered to the channels, as
  // the count further down checks.
  QTest::keyClick(browser_->gridSB, Qt::Key_Minus);
  QTest::keyClick(browser_->gridSB, Qt::Key_Minus, Qt::KeypadModifier);
  QTest::keyClick(browser_->gridSB, Qt::Key_Minus, Qt::ShiftModifier);
  QTest::keyClick(browser_->gridSB, Qt::Key_Minus, Qt::ControlModifier);
  EXPECT_EQ(search_boxes_, 2);
  // A channel's shortcut key acts first: Delete taken by a channel deletes nothing.
  channel_key_ = Qt::Key_Delete;
  QTest::keyClick(browser_->gridSB, Qt::Key_Delete);
  EXPECT_TRUE(rig_.dialogs.shown.empty());
  // Every key is offered (the modifier keys of a press included).
  EXPECT_EQ(std::count(offered_keys_.begin(), offered_keys_.end(), int(Qt::Key_Minus)), 4);
  EXPECT_EQ(offered_keys_.back(), int(Qt::Key_Delete));
}

TEST_F(BrowserTest, PageKeysScrollTheGrid) {
  AddClips(200);
  Make();
  browser_->resize(browser_->width(), Twips(4000));
  QScrollBar* bar = browser_->VScroll;
  // Without a scroll range minimum and maximum would be equal and the End and Home checks would
  // prove nothing.
  ASSERT_GT(bar->maximum(), bar->minimum());
  browser_->gridSB->setFocus();
  QTest::keyClick(browser_->gridSB, Qt::Key_End);
  EXPECT_EQ(bar->value(), bar->maximum());
  EXPECT_EQ(browser_->grid_state().model.page().rows.back().cells[0], QStringLiteral("CLIP200"));
  QTest::keyClick(browser_->gridSB, Qt::Key_Home);
  EXPECT_EQ(bar->value(), bar->minimum());
  // The scroll value moves by one whole page while `top` is a row number counted from 1: with 10
  // rows on a page, PageDown adds 10 to the value and row 11 comes to the top.
  const int rows = browser_->grid_state().model.rowCount();
  QTest::keyClick(browser_->gridSB, Qt::Key_PageDown);
  EXPECT_EQ(bar->value(), bar->minimum() + rows);
  EXPECT_EQ(browser_->grid_state().model.page().top, rows + 1);
}

TEST_F(BrowserTest, SizeAndSplitterLimits) {
  Make();
  // Both sizes lie below the window's minimum, so the resize ends at the minimum instead.
  browser_->resize(Twips(3000), Twips(1500));
  EXPECT_EQ(browser_->width(), Twips(kBrowserMinWidth));
  EXPECT_EQ(browser_->height(), Twips(kBrowserMinHeight));
  browser_->resize(Twips(7095), Twips(6705));

  QWidget* split = browser_->picSplit;
  auto drag = [&](int to_x) {
    QTest::mousePress(split, Qt::LeftButton, {}, QPoint(1, 5));
    EXPECT_NE(browser_->splitter_grab(), kNoSplitterDrag);
    // Built by hand so that the event reports the left button as held. `to_x` is in the browser's
    // coordinates and is converted to the splitter's own, which shift as the splitter moves.
    QMouseEvent move(QEvent::MouseMove, QPointF(to_x - split->x(), 5),
                     split->mapToGlobal(QPointF(to_x - split->x(), 5)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(split, &move);
    QTest::mouseRelease(split, Qt::LeftButton, {}, QPoint(0, 5));
    EXPECT_EQ(browser_->splitter_grab(), kNoSplitterDrag);
  };
  // A target of 40 twips is below the lower limit, so the tree stops at 60.
  drag(Twips(40));
  EXPECT_EQ(browser_->tree_width(), 60);
  drag(Twips(3000));
  // The margin absorbs the rounding between twips and whole pixels and the point at which the
  // splitter was grabbed.
  EXPECT_NEAR(browser_->tree_width(), 3000 - 30, 30);
  EXPECT_EQ(browser_->gridSB->x(), Twips(browser_->tree_width() + 60));
  drag(browser_->width() + 50);
  // The tree can take everything except the 60 twips of the splitter; the grid then has width 0
  // and not a negative one.
  EXPECT_EQ(browser_->tree_width(), ToTwips(browser_->width()) - 60);
  EXPECT_EQ(browser_->gridSB->width(), 0);
  // Another button during a drag ends it as a release would.
  QTest::mousePress(split, Qt::LeftButton, {}, QPoint(1, 5));
  QTest::mousePress(split, Qt::RightButton, {}, QPoint(1, 5));
  EXPECT_EQ(browser_->splitter_grab(), kNoSplitterDrag);
}

TEST_F(BrowserTest, CloseEndsTheSearchAndHides) {
  AddClips(2);
  Make();
  views_.search_text() = QStringLiteral("002");
  views_.ApplyCatalogueSearch(views_.search_text(), 0);
  EXPECT_EQ(browser_->grid_state().model.page().list_count, 1);
  // Closing must also refresh the grid: the search had left 1 of the 2 clips, and both are listed
  // again although the window is now hidden. The window object lives on, so its state can still be
  // read.
  QTest::mouseClick(browser_->picFORM->close_image(), Qt::LeftButton);
  EXPECT_FALSE(browser_->isVisible());
  EXPECT_TRUE(views_.state().filter_slots[0].isEmpty());
  EXPECT_EQ(browser_->picFORM->title(), QStringLiteral("Arkivo"));
  EXPECT_EQ(browser_->grid_state().model.page().list_count, 2);
}

}  // namespace
}  // namespace mediadb
