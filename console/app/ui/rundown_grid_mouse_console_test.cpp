// The rundown grid's own mouse and keys through the composed console: double clicks that open
// the event dialog, the navigation keys' log lines and moves, the redraws of a selection drag and
// of scrolling, and the tool tips.

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QHeaderView>
#include <QMenu>
#include <QScrollBar>
#include <QSignalSpy>

#include "console/app/ui/rundown_console_test_support.h"
#include "console/app/wiring/ui/grid_area.h"
#include "console/foundation/entry_filters.h"
#include "console/rundown/rundown_store.h"
#include "console/rundown/ui/event_dialog.h"
#include "console/rundown/ui/rundown_grid_view.h"

namespace station {
namespace {

// Exercises one open rundown window through events sent to its grid. Most tests write events
// straight into playlist 1 with Row(), which touches only the store, so RefreshGrid() must follow
// before the grid is clicked or read. LinePoint() then turns a grid line into a viewport position
// for the synthetic mouse events. Effects are read back from the operator log, the open dialogs
// and menus, the shared popup context, the clipboard or the grid itself. Log() hands over only the
// lines since its last call, so tests call it once before an action to drop older ones.
class RundownGridMouseTest : public RundownConsoleTest {
 protected:
  // Starts from an empty event so that nothing from an earlier use of the row survives, then fills
  // the few fields the tests need. The new event shows in the grid only after a refresh.
  void Row(int row, std::uint8_t type, std::uint8_t run_state = 0) {
    rundown::RundownEvent& e = station().parts().rundowns.Event(1, row);
    e = rundown::EmptyRundownEvent();
    e.InUse = 1;
    e.Type = type;
    e.Device = 9;
    e.Panel = 1;
    e.RunState = run_state;
    // Ids are held padded to 32 characters: "ID2" gets 29 trailing spaces, which the first double
    // click case expects to see in its log line.
    e.Id = QStringLiteral("ID%1").arg(row).leftJustified(32);
  }
  QPoint LinePoint(rundown::ui::RundownGridView& grid, int line, int column = 0) {
    return grid.visualRect(grid.model()->index(line - 1, column)).center();
  }
};

TEST_F(RundownGridMouseTest, DoubleClicksOpenTheEventDialogByTheRowsType) {
  RundownWindow& window = Open(1);
  Row(2, 0);
  Row(3, 0, rundown::kRunOnAir);
  Row(4, 52);
  Row(5, 2);
  rundowns_->RefreshGrid(1, false);
  rundown::grid::GridArea* area = rundown::grid::FindGridArea(station().parts());
  ASSERT_NE(area, nullptr);
  rundown::ui::RundownGridView& grid = window.grid();
  struct Case {
    int line;
    QString log;  // empty: none
    QString tag;  // empty: no dialog
    QString warning;
  };
  // An ordinary or type 52 row opens the dialog with tag "1", the blank line opens it with tag
  // "0", a type 2 row is logged but opens nothing, and the row on air gives a warning in place of
  // the dialog.
  const Case cases[] = {
      {2, "operator double clicked on event id ID2" + QString(29, u' '), "1", ""},
      {3, "", "", "Selection Problem!"},
      {6, "operator double clicked on blank line", "0", ""},
      {4, "operator double clicked on event id ID4", "1", ""},
      {5, "operator double clicked on event id ID5", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    if (area->event_dialog() != nullptr) area->event_dialog()->close();
    QApplication::processEvents();
    Log();
    // As the system delivers it: press, release, press, double click, release.
    static quint64 stamp = 2'000'000'000;
    // Timestamps are in milliseconds. Ten seconds between cases, against 180 ms within one, keep
    // the first press of a case from pairing with the last click of the case before.
    stamp += 10'000;
    const QPoint at = LinePoint(grid, c.line);
    // Each tuple holds the event type, the buttons still down after it and its offset in
    // milliseconds. A release therefore carries no held button, although the left button caused
    // it.
    for (const auto& [type, held, offset] :
         {std::tuple{QEvent::MouseButtonPress, Qt::LeftButton, 0},
          std::tuple{QEvent::MouseButtonRelease, Qt::NoButton, 60},
          std::tuple{QEvent::MouseButtonPress, Qt::LeftButton, 120},
          std::tuple{QEvent::MouseButtonDblClick, Qt::LeftButton, 120},
          std::tuple{QEvent::MouseButtonRelease, Qt::NoButton, 180}}) {
      QMouseEvent event(type, at, grid.viewport()->mapToGlobal(at), Qt::LeftButton, held,
                        Qt::NoModifier);
      event.setTimestamp(stamp + static_cast<quint64>(offset));
      QApplication::sendEvent(grid.viewport(), &event);
    }
    QApplication::processEvents();
    if (!c.warning.isEmpty()) {
      HeldWindow<QMessageBox> box = WaitForBox(c.warning);
      ASSERT_NE(box, nullptr);
      // A box left open would stand in the way of the next case's clicks.
      box->button(QMessageBox::Ok)->click();
    }
    const QStringList log = Log();
    bool logged = false;
    for (const QString& line : log) logged = logged || (!c.log.isEmpty() && line.contains(c.log));
    EXPECT_EQ(logged, !c.log.isEmpty()) << log.join('|').toStdString();
    HeldWindow<rundown::ui::EventDialog> dialog = area->event_dialog();
    // The area can hold a dialog that is closed, so a pointer alone does not show that one opened;
    // it must be visible as well.
    EXPECT_EQ(dialog != nullptr && dialog->isVisible(), !c.tag.isEmpty());
    if (dialog != nullptr && !c.tag.isEmpty()) {
      EXPECT_EQ(dialog->form().Tag(), c.tag);
    }
  }
}

TEST_F(RundownGridMouseTest, RightPressesShowTheMenusOnlyInsideTheSelection) {
  RundownWindow& window = Open(1);
  Row(2, 0);
  Row(3, 52);
  foundation::PlaylistSettings& p = station().settings().PlaylistSettings[1];
  p.CueKey = 34;         // K
  p.PauseKey = 0;        // "Disabled"
  p.RollKey = 52;        // F15: no name
  p.PreviewCueKey = 14;  // 0
  rundowns_->RefreshGrid(1, false);
  rundown::ui::RundownGridView& grid = window.grid();
  // Columns are found by kind, not by a fixed position. -1 marks a kind that the grid does not
  // show, and the asserts below stop the test before it is used as a column.
  int device = -1;
  int other = -1;
  for (int column = 0; column < grid.ColumnCount(); ++column) {
    if (grid.ColumnKind(column) == 2) device = column;
    if (grid.ColumnKind(column) == 3) other = column;
  }
  ASSERT_GE(device, 0);
  ASSERT_GE(other, 0);
  QMenu* grid_menu = console_->main_window().findChild<QMenu*>(QStringLiteral("menuPopGrid"));
  QMenu* device_menu = console_->main_window().findChild<QMenu*>(QStringLiteral("menuPopDevice"));
  ASSERT_NE(grid_menu, nullptr);
  ASSERT_NE(device_menu, nullptr);
  const auto action = [](QMenu* menu, const QString& name) {
    return menu->findChild<QAction*>(name);
  };
  grid.SetSelection(3, 0, 2, 0);
  const auto right = [&](int line, int column) {
    // Both menus are hidden before each press, so a visible menu can only come from that press.
    grid_menu->hide();
    device_menu->hide();
    QTest::mousePress(grid.viewport(), Qt::RightButton, {}, LinePoint(grid, line, column));
    QApplication::processEvents();
  };
  right(5, other);
  EXPECT_FALSE(grid_menu->isVisible());
  EXPECT_FALSE(device_menu->isVisible());
  EXPECT_EQ(grid.Row(), 3) << "the selection stays";
  EXPECT_EQ(grid.RowSel(), 2);

  right(2, device);
  EXPECT_TRUE(device_menu->isVisible());
  // Device menu item N repeats the text shown in channel list N, followed by a tab and the panel
  // letter: item 1 ends in (A), item 4 in (D).
  EXPECT_EQ(action(device_menu, QStringLiteral("menuPopUpDevice_1"))->text(),
            window.ChannelList(1)->currentText() + QStringLiteral("\t (A)"));
  EXPECT_EQ(action(device_menu, QStringLiteral("menuPopUpDevice_4"))->text(),
            window.ChannelList(4)->currentText() + QStringLiteral("\t (D)"));
  const GridPopupContext& context = station().tables().GridPopup;
  EXPECT_EQ(context.PopupPlaylist, 1);
  EXPECT_EQ(context.PopupFirstRow, 2);
  EXPECT_EQ(context.PopupLastRow, 3);
  EXPECT_EQ(context.PopupRow, 3);
  EXPECT_EQ(context.PopupRowType, 52);

  for (const bool on_line : {false, true}) {
    SCOPED_TRACE(on_line);
    // The flag is numeric: -1 stands for on line and 0 for off line.
    station().tables().PlaylistOnLine[1] = on_line ? -1 : 0;
    right(3, other);
    ASSERT_TRUE(grid_menu->isVisible());
    const struct {
      const char* name;
      QString text;
      // Only the cue, pause and roll items follow the on-line state; items 0 and 5 must stay
      // enabled in both passes. An empty text means that the caption is not checked. The runs of
      // spaces are part of the captions.
      bool enabled;
    } items[] = {
        {"menuPopGridItem_8", "Cue              " + foundation::ShortcutKeyName(34), on_line},
        {"menuPopGridItem_9", "Pause           " + foundation::ShortcutKeyName(0), on_line},
        {"menuPopGridItem_10", "Roll               " + foundation::ShortcutKeyName(52), on_line},
        {"menuPopGridItem_0", "", true},
        {"menuPopGridItem_5", "", true},
    };
    for (const auto& item : items) {
      QAction* a = action(grid_menu, QString::fromLatin1(item.name));
      ASSERT_NE(a, nullptr) << item.name;
      if (!item.text.isEmpty()) {
        EXPECT_EQ(a->text(), item.text) << item.name;
      }
      EXPECT_EQ(a->isEnabled(), item.enabled) << item.name;
    }
    // The preview items sit in a submenu of the grid menu. Their cue caption uses PreviewCueKey, a
    // different setting from the CueKey of item 8, and is the same on line and off.
    QMenu* preview = grid_menu->findChild<QMenu*>(QStringLiteral("menuPopGridPrev"));
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(action(preview, QStringLiteral("menuPopGridItemPrev_1"))->text(),
              "Cue              " + foundation::ShortcutKeyName(14));
  }
  station().tables().PlaylistOnLine[1] = 0;
  grid_menu->hide();
}

// Runs the real copy command from key press to clipboard, over a selection of two rows.
TEST_F(RundownGridMouseTest, CtrlCopyRunsTheMainWindowsCopyOnTheSelection) {
  RundownWindow& window = Open(1);
  Row(2, 0);
  Row(3, 0);
  rundowns_->RefreshGrid(1, false);
  window.grid().SetSelection(2, 0, 3, 0);
  QTest::keyClick(&window.grid(), Qt::Key_C, Qt::ControlModifier);
  const auto& clipboard = station().parts().rundowns.EventClipboard();
  // The clipboard is an optional that may hold nothing, so this must be asserted before its size
  // or contents are read.
  ASSERT_TRUE(clipboard.has_value());
  ASSERT_EQ(clipboard->size(), 2u);
  // Entry 0 is row 2 and entry 1 is row 3, so the copy keeps the row order. The id is trimmed
  // because it is stored padded.
  EXPECT_EQ(clipboard->at(1).Id.trimmed(), QStringLiteral("ID3"));
}

// Presses each key on the grid and checks its log line; End and Home must also move both the top
// line and the current row.
TEST_F(RundownGridMouseTest, NavigationKeysAreLoggedAndEndAndHomeMove) {
  RundownWindow& window = Open(1);
  rundown::ui::RundownGridView& grid = window.grid();
  // A null text means that the key must write no "pushed" line, as for Left. End comes before Home
  // so that Home has a long way to go back.
  const std::pair<Qt::Key, const char*> keys[] = {
      {Qt::Key_PageUp, "operator pushed Page Up on keyboard"},
      {Qt::Key_PageDown, "operator pushed Page Down on keyboard"},
      {Qt::Key_Up, "operator pushed Arrow Up on keyboard"},
      {Qt::Key_Down, "operator pushed Arrow Down on keyboard"},
      {Qt::Key_End, "operator pushed End on keyboard"},
      {Qt::Key_Home, "operator pushed Home on keyboard"},
      {Qt::Key_Left, nullptr},
  };
  for (const auto& [key, text] : keys) {
    SCOPED_TRACE(key);
    Log();
    QTest::keyClick(&grid, key);
    const QStringList log = Log();
    bool logged = false;
    for (const QString& line : log) logged = logged || line.contains(QStringLiteral("pushed"));
    EXPECT_EQ(logged, text != nullptr);
    if (text != nullptr) {
      // Exactly one matching line: a key logged twice would fail here, though the check above
      // would accept it.
      EXPECT_TRUE(log.filter(QString::fromLatin1(text)).size() == 1) << log.join('|').toStdString();
    }
    if (key == Qt::Key_End) {
      // End scrolls far down and puts the current row on the first line in view, not on the last
      // one.
      EXPECT_GT(grid.TopLine(), 900);
      EXPECT_EQ(grid.Row(), grid.TopLine());
    } else if (key == Qt::Key_Home) {
      EXPECT_EQ(grid.TopLine(), 1);
      EXPECT_EQ(grid.Row(), 1);
    }
  }
}

// Counts Redrawn signals, so it fails both when a redraw is missing and when one is superfluous.
TEST_F(RundownGridMouseTest, SelectionDragsRedrawOncePerLineAndScrollingRedraws) {
  RundownWindow& window = Open(1);
  rundown::ui::RundownGridView& grid = window.grid();
  QSignalSpy redraws(&grid, &rundown::ui::RundownGridView::Redrawn);
  QTest::mousePress(grid.viewport(), Qt::LeftButton, {}, LinePoint(grid, 2));
  // The press may redraw too; only redraws caused by the moves below are to be counted.
  redraws.clear();
  // A move has no button of its own but reports the left one as held, which makes it part of the
  // drag. dx shifts the point sideways within the same line.
  const auto move = [&](int line, int dx) {
    QMouseEvent event(QEvent::MouseMove, LinePoint(grid, line) + QPoint(dx, 0),
                      grid.viewport()->mapToGlobal(LinePoint(grid, line)), Qt::NoButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(grid.viewport(), &event);
  };
  move(3, 0);
  move(3, 2);
  move(3, 4);
  move(4, 0);
  move(4, 1);
  EXPECT_EQ(redraws.count(), 2) << "once for each line entered";
  QTest::mouseRelease(grid.viewport(), Qt::LeftButton, {}, LinePoint(grid, 4));
  // The release ends the drag, and clearing the count leaves only the scroll to be measured.
  redraws.clear();
  grid.verticalScrollBar()->setValue(grid.verticalScrollBar()->value() + 5);
  EXPECT_EQ(redraws.count(), 1);
}

// Hovers over a cell with tally letters, over a blank line and over the column header, and reads
// the grid's tool tip after each.
TEST_F(RundownGridMouseTest, ToolTipsFollowTheMouse) {
  RundownWindow& window = Open(1);
  Row(2, 0);
  // Row() must run first, as it resets the whole event and would wipe the two tally flags set
  // here.
  rundown::RundownEvent& e = station().parts().rundowns.Event(1, 2);
  e.TallyRoll = -1;
  e.TallyCueNext = -1;
  rundowns_->RefreshGrid(1, false);
  rundown::ui::RundownGridView& grid = window.grid();
  int letters = -1;
  for (int column = 0; column < grid.ColumnCount(); ++column) {
    if (grid.ColumnKind(column) == 10) letters = column;
  }
  ASSERT_GE(letters, 0);
  // Sends a move with no button held. The result is read from the grid even when the target is the
  // header, since the header's tips are set on the grid too.
  const auto hover = [&](QWidget* target, QPoint at) {
    QMouseEvent event(QEvent::MouseMove, at, target->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                      Qt::NoModifier);
    QApplication::sendEvent(target, &event);
    return grid.toolTip();
  };
  const QString cell = grid.CellText(2, letters);
  // The expected tip is built from the letters the cell really shows, in their order. A cell
  // reading "RC" would give "Tally Roll/Tally Cue Next".
  QStringList words;
  for (const QChar letter : cell) {
    if (letter == u'R') words << QStringLiteral("Tally Roll");
    if (letter == u'C') words << QStringLiteral("Tally Cue Next");
    if (letter == u'A') words << QStringLiteral("Auto Start");
    if (letter == u'M') words << QStringLiteral("Manual Start");
  }
  // With no known letter the expected tip would be empty, and the hover check would prove nothing.
  ASSERT_FALSE(words.isEmpty()) << cell.toStdString();
  EXPECT_EQ(hover(grid.viewport(), LinePoint(grid, 2, letters)), words.join(u'/'));
  EXPECT_EQ(hover(grid.viewport(), LinePoint(grid, 7, letters)), QString());
  // Two pixels past the section's left edge, which lies well within the column even when the grid
  // is scrolled sideways.
  const int header_x = grid.horizontalHeader()->sectionViewportPosition(letters) + 2;
  const QString column_tip = rundown::grid::FindGridArea(station().parts())
                                 ->grid()
                                 .grid_settings()
                                 .GridColumns[10]
                                 .ToolTip.trimmed();
  EXPECT_EQ(hover(grid.horizontalHeader(), {header_x, 5}), column_tip);
}

}  // namespace
}  // namespace station
