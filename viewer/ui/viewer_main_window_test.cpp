/*
 * Runs a real viewer window over a fake transport, a hand-stepped clock and a temporary data
 * folder, and checks what a user would see: menus, cells, colours, dialogs, saved files and
 * prints. The fixture writes the settings files first; a test then opens its window, feeds states
 * or rows straight into the window's logic object and reads the result back from the widgets or
 * from the files on disk. The window's own timers are off, so timed effects need the clock and the
 * logic to be stepped together.
 */
#include "viewer/ui/viewer_main_window.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDateTime>
#include <QFile>
#include <QHeaderView>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

#include "console/rundown/event_record_text.h"
#include "platform/clock.h"
#include "platform/paths.h"
#include "viewer/ui/viewer_ui_units.h"
#include "viewer/viewer_test_support.h"

namespace viewer {
namespace {

// Gives 65 bytes for an 11-character time: a zero, the channel, three zeros, five times of 11
// characters with `remaining` first, then five zeros. The zeros are appended by count, because a C
// string append would stop at the first one.
QByteArray States(int channel, const char* remaining) {
  QByteArray data(1, '\0');
  data.append(static_cast<char>(channel));
  data.append(3, '\0');
  data.append(remaining);
  for (int i = 0; i < 3; ++i) data.append("00:00:00;00");
  data.append("00:10:00;00");
  data.append(5, '\0');
  return data;
}

// The window is made inside the test body, so it is destroyed before the clock, data root and
// transport that it was given.
class ViewerMainWindowTest : public ::testing::Test {
 protected:
  ViewerMainWindowTest() {
    // Local noon of the same day that Event gives its rows, so the tests do not depend on the real
    // date.
    clock_.SetWallClock(std::chrono::system_clock::time_point(
        std::chrono::milliseconds(QDateTime(QDate(2024, 6, 3), QTime(12, 0)).toMSecsSinceEpoch())));
    transport_.state_after_connect = LinkState::kConnected;
    // Only the first console is named here. The others take their defaults, which is why later
    // checks find names such as "Vortan_4".
    Write("REMOTE.INI",
          "[General_Settings]\r\nVersion=3\r\n[Network_Settings]\r\nVortan_Name_1=Studio A\r\n"
          "Vortan_IP_1=10.0.0.1\r\nVortan_Download_Config_1=0\r\n");
    // 65280 is 0x00FF00, plain green. The tests that send channel 2 expect this label and colour,
    // and End_Warning puts the warning limit at 10 seconds.
    Write("Cadmere.INI",
          "[Zyrk2]\r\nZyrk_Label=Server 2\r\nBackground_Color=65280\r\n"
          "[Cadmere_1]\r\nEnd_Warning=10\r\n");
  }
  // ASSERT_TRUE needs a void function and on failure returns from this one only. QFile's
  // destructor flushes and closes the file, so it is complete before a window reads it.
  void Write(const char* name, const QByteArray& text) {
    QFile f(dir_.filePath(name));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
  }
  // The exit handler only counts, so the Exit menu item can be triggered without ending the test
  // process. Waiting until the window is exposed matters for the checks of visibility and size.
  // EXPECT is used because an ASSERT cannot stand in a function that returns a value.
  std::unique_ptr<ViewerMainWindow> Open(bool command_line_empty = true) {
    ViewerMainWindow::Options options;
    options.logic.command_line_empty = command_line_empty;
    options.drive_timers = false;
    auto window = std::make_unique<ViewerMainWindow>(clock_, root_, transport_, options);
    window->SetExitHandler([this] { ++exits_; });
    window->Start();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    return window;
  }
  // One tick per millisecond lets a timer fire at its own moment and fire again within the span. A
  // single jump of 500 ms would give the logic just one tick.
  void Advance(ViewerMainWindow& w, int ms) {
    for (int i = 0; i < ms; ++i) {
      clock_.AdvanceMs(1);
      w.logic().Tick();
    }
  }
  // Puts the event into a row of playlist 1 without any traffic on the transport. The record text
  // is dereferenced at once, so the event must be one that can be encoded.
  void Store(ViewerMainWindow& w, int row, const rundown::RundownEvent& e) {
    w.logic().StoreRequestedRow(1, row, *rundown::BuildEventRecordText(e));
  }
  // These state values make a row that draws as "On-Air"; tests that need missing media overwrite
  // MediaState and RunState afterwards.
  static rundown::RundownEvent Event(const QString& title) {
    rundown::RundownEvent e = rundown::NewRundownEvent(QDate(2024, 6, 3));
    e.Title = title;
    e.Device = rundown::kDeviceServer;
    e.Panel = 1;
    e.MediaState = 3;
    e.RunState = 7;
    return e;
  }
  // The rotation is in eighths of a degree, so 120 is one notch, and a negative value turns the
  // wheel towards the user, which scrolls down. The pixel delta is left empty, and sendEvent
  // delivers before it returns.
  void Wheel(QWidget* target, QPoint local, int rotation) {
    QWheelEvent event(local, target->mapToGlobal(local), QPoint(), QPoint(0, rotation),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(target, &event);
  }

  // Must stay declared before root_, whose initialiser reads its path.
  QTemporaryDir dir_;
  platform::DataRoot root_{dir_.path()};
  platform::ManualClock clock_;
  FakeTransport transport_;
  int exits_ = 0;
};

TEST_F(ViewerMainWindowTest, StartsWithItsLayoutAndMenus) {
  auto w = Open();
  EXPECT_EQ(w->windowTitle(), "Quenby () Version 3.1");
  EXPECT_EQ(w->menuConnectItem(1)->text(), "Studio A");
  EXPECT_TRUE(w->menuConnectItem(1)->isChecked());
  EXPECT_FALSE(w->menuConnectItem(2)->isChecked());
  EXPECT_TRUE(w->menuViewPL(1)->isChecked());
  EXPECT_EQ(w->lblDurRem(1)->text(), "00:00:00;00");
  EXPECT_FALSE(w->lblCom()->isVisible());
  EXPECT_FALSE(w->lblEdit()->isVisible());
  // The count includes heading row 0, so the data rows run from 1 to 1001.
  EXPECT_EQ(w->grid().RowCount(), 1002);
  EXPECT_EQ(w->grid().ColumnCount(), 23);
  EXPECT_EQ(w->grid().CellText(0, 0), "EV #");
  EXPECT_EQ(w->grid().model()->headerData(1, Qt::Horizontal, Qt::ToolTipRole).toString(),
            "Start time / Secondary offset time");
  // Placed where REMOTE.INI (here its defaults) says, in twips.
  EXPECT_EQ(w->WindowPlacement().Width, 12315);

  // The playlist items exclude each other: checking 3 has to clear 1.
  w->menuViewPL(3)->trigger();
  EXPECT_TRUE(w->menuViewPL(3)->isChecked());
  EXPECT_FALSE(w->menuViewPL(1)->isChecked());
  EXPECT_EQ(w->logic().CurrentPlaylist(), 3);
  // Choosing another console also takes the view from playlist 3 back to playlist 1.
  w->menuConnectItem(2)->trigger();
  EXPECT_TRUE(w->menuConnectItem(2)->isChecked());
  EXPECT_EQ(w->logic().CurrentPlaylist(), 1);

  w->menuExit()->trigger();
  EXPECT_EQ(exits_, 1);
}

TEST_F(ViewerMainWindowTest, DrawsRowsWithTheirColoursAndSelection) {
  auto w = Open();
  // Channel 2 is reported for playlist 1, and the device cell of row 1 is then expected to show
  // that channel's label and colour.
  w->logic().ApplyViewerChannelStates(1, States(2, "00:01:00;00"));
  Store(*w, 1, Event("On air"));
  rundown::RundownEvent missing = Event("Gone");
  missing.MediaState = 2;
  missing.RunState = 0;
  Store(*w, 2, missing);
  ViewerGridView& grid = w->grid();
  // Only row 1 is selected, so row 2 can show the plain status colour of a missing event.
  grid.SetRowAndSelection(1, 1);
  w->logic().Redraw();
  // The model keeps its headings apart from its rows, so grid row 1 is model row 0, while column
  // numbers are the same in both.
  const auto colour = [&](int row, int column, int role) {
    return grid.model()->data(grid.model()->index(row - 1, column), role).value<QColor>();
  };
  EXPECT_EQ(grid.CellText(1, 7).trimmed(), "On air");
  EXPECT_EQ(grid.CellText(1, 2), "Server 2");
  EXPECT_EQ(grid.model()->data(grid.model()->index(0, 3)).toString(), "On-Air");
  const auto& tables = w->logic().tables();
  // Selected: the selection colours, with the status cell and the device cell in their own.
  EXPECT_EQ(colour(1, 0, Qt::BackgroundRole), ColourOf(tables.grid.SelectColours[0].Background));
  EXPECT_EQ(colour(1, 3, Qt::BackgroundRole), ColourOf(tables.grid.StatusColours[2].Background));
  EXPECT_EQ(colour(1, 2, Qt::BackgroundRole), ColourOf(65280));
  EXPECT_EQ(colour(2, 0, Qt::BackgroundRole), ColourOf(tables.grid.StatusColours[0].Background));
  EXPECT_EQ(grid.CellText(2, 9), "");  // no start of media for missing media

  // Grid row 1001 shows row 0.
  Store(*w, 0, Event("Row zero"));
  // End moves the current row to the top row of the last page, not to row 1001 itself, so the
  // checks ask for a top row beyond 900 with row 1001 in view.
  QTest::keyClick(&grid, Qt::Key_End);
  EXPECT_EQ(grid.RowData(1001), 0);
  EXPECT_EQ(grid.CellText(1001, 7).trimmed(), "Row zero");
  EXPECT_EQ(grid.Row(), grid.TopRow());
  EXPECT_GT(grid.TopRow(), 900);
  EXPECT_TRUE(grid.RowIsVisible(1001));
  QTest::keyClick(&grid, Qt::Key_Home);
  EXPECT_EQ(grid.TopRow(), 1);
  EXPECT_EQ(grid.Row(), 1);

  // A selection made upwards totals its rows.
  QTest::keyClick(&grid, Qt::Key_Down);
  // Row stays at the anchor, 2, while RowSel goes up to 1, so the range runs backwards. Neither
  // event was given a duration, hence the zero total.
  QTest::keyClick(&grid, Qt::Key_Up, Qt::ShiftModifier);
  EXPECT_EQ(grid.Row(), 2);
  EXPECT_EQ(grid.RowSel(), 1);
  EXPECT_EQ(w->lblTopSelTotal()->text(), "00:00:00;00");
}

TEST_F(ViewerMainWindowTest, HeadingClickScrollsBackToTheTop) {
  auto w = Open();
  ViewerGridView& grid = w->grid();
  grid.SetTopRow(400);
  // Without a grid that has really scrolled away, finding row 1 at the top later would prove
  // nothing.
  ASSERT_EQ(grid.TopRow(), 400);
  QTest::mouseClick(grid.horizontalHeader()->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
  // The effect of the click is looked for after one tick of the logic.
  Advance(*w, 1);
  EXPECT_EQ(grid.TopRow(), 1);
  EXPECT_EQ(grid.Row(), 1);
}

TEST_F(ViewerMainWindowTest, TheWheelScrollsTheGridOneRowAtATime) {
  auto w = Open();
  ViewerGridView& grid = w->grid();
  Wheel(grid.viewport(), QPoint(20, 20), -360);  // three notches: still one row
  EXPECT_EQ(grid.TopRow(), 2);
  // The scroll bar follows the same rule as the cells: one notch up takes the top row from 2 back
  // to 1.
  Wheel(grid.verticalScrollBar(), QPoint(2, 20), 120);
  EXPECT_EQ(grid.TopRow(), 1);
  // Over a label outside the grid the wheel changes the window title and leaves the grid where it
  // is.
  Wheel(w->lblZyrk(1), QPoint(2, 2), -120);
  EXPECT_EQ(w->windowTitle(), "Form Scroll Down");
  EXPECT_EQ(grid.TopRow(), 1);

  // Started with an argument, the window leaves the wheel alone.
  auto quiet = Open(false);
  Wheel(quiet->grid().viewport(), QPoint(20, 20), -120);
  EXPECT_EQ(quiet->grid().TopRow(), 1);
  EXPECT_EQ(quiet->windowTitle(), "Quenby () Version 3.1");
}

TEST_F(ViewerMainWindowTest, EndWarningTurnsTheTimeRedWithTwoBeeps) {
  auto w = Open();
  // 9 seconds and 12 frames is under the limit of 10, so the time turns red and the first beep
  // comes at once; the second follows within 500 ms.
  w->logic().ApplyViewerChannelStates(1, States(2, "00:00:09;12"));
  EXPECT_EQ(w->lblZyrk(1)->text(), "Server 2");
  EXPECT_EQ(w->lblDurRem(1)->text(), "00:00:09;12");
  EXPECT_EQ(w->lblDurRem(1)->palette().color(QPalette::WindowText), ColourOf(kEndWarningColour));
  EXPECT_EQ(w->beeps(), 1);
  Advance(*w, 500);
  EXPECT_EQ(w->beeps(), 2);
  // Exactly 10 seconds is no longer a warning, so the comparison is strictly less than the limit.
  w->logic().ApplyViewerChannelStates(1, States(2, "00:00:10;00"));
  EXPECT_EQ(w->lblDurRem(1)->palette().color(QPalette::WindowText), ColourOf(kPanelOnColour));
}

TEST_F(ViewerMainWindowTest, ErrorLabelResizeAndScreenPosition) {
  auto w = Open();
  w->logic().ShowCommunicationError();
  EXPECT_TRUE(w->lblCom()->isVisible());
  ASSERT_EQ(w->messages().size(), 1u);
  EXPECT_EQ(w->messages()[0].title, "Communication Error");

  w->resize(900, 700);
  // At 96 dpi, 900 pixels are 13500 twips; less 250 that is 13250 twips, or 883 pixels. The margin
  // is taken off in twips, so the expected value must go through both conversions to round alike.
  EXPECT_EQ(w->grid().width(), TwipsToPixels(PixelsToTwips(900, w.get()) - 250, w.get()));
  EXPECT_TRUE(w->logic().TimerEnabled("timeResize"));

  w->menuSaveScreenPosition()->trigger();
  EXPECT_EQ(w->messages().back().text, "The screen position has been saved.");
  // Read back from the file, so the check covers the saving and not just the window's own idea of
  // its size.
  EXPECT_EQ(LoadRemoteIni(dir_.filePath("REMOTE.INI")).Placement.Width,
            PixelsToTwips(900, w.get()));

  // Lets events that are already waiting run before the window closes.
  QTest::qWait(0);
  w->close();
  EXPECT_FALSE(w->wheel_hooked());
}

TEST_F(ViewerMainWindowTest, ServerSettingsDialogSavesTheTrimmedList) {
  auto w = Open();
  w->menuServerSettings()->trigger();
  SetIpDialog* dialog = w->consoleListDialog();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->windowTitle(), "Server Settings");
  // Tabs count from 0 while the field accessors count from 1, so tab 7 belongs to console 8.
  EXPECT_EQ(dialog->tabs()->count(), 8);
  EXPECT_EQ(dialog->tabs()->tabText(7), "Vortan 8");
  EXPECT_EQ(dialog->txtName(1)->text(), "Studio A");
  // The blanks around the name and the address are there to be trimmed on saving.
  dialog->txtName(4)->setText("  Studio D ");
  dialog->txtIP(4)->setText(" 10.0.0.4");
  dialog->chkBoot(4)->setChecked(true);
  dialog->findChild<QPushButton*>("cmdSave")->click();
  EXPECT_EQ(w->messages().back().title, "Restart Required");
  EXPECT_EQ(w->messages().back().text, "Program must be restarted for changes to take effect.");
  const RemoteSettings saved = LoadRemoteIni(dir_.filePath("REMOTE.INI"));
  EXPECT_EQ(saved.Console(4).Name, "Studio D");
  EXPECT_EQ(saved.Console(4).Address, "10.0.0.4");
  EXPECT_TRUE(saved.Console(4).DownloadConfig);
  EXPECT_EQ(w->menuConnectItem(4)->text(), "Vortan_4");  // captions change at the next start

  w->menuServerSettings()->trigger();
  // Console 5 has no entry in the file, so after Cancel loading must still give its default name.
  w->consoleListDialog()->txtName(5)->setText("Never");
  w->consoleListDialog()->findChild<QPushButton*>("cmdCancel")->click();
  EXPECT_EQ(LoadRemoteIni(dir_.filePath("REMOTE.INI")).Console(5).Name, "Vortan_5");
}

TEST_F(ViewerMainWindowTest, PrintsTheRowsTheGridShows) {
  auto w = Open();
  Store(*w, 1, Event("First"));
  rundown::RundownEvent missing = Event("Lost");
  missing.MediaState = 1;
  missing.RunState = 0;
  Store(*w, 2, missing);
  // The print takes its lines from the texts in the grid, so the stored rows have to be drawn
  // first.
  w->logic().Redraw();
  const QString pdf = dir_.filePath("print.pdf");
  // Sends the output to a PDF file, and the dialog below is replaced by an immediate acceptance,
  // so neither a printer nor a user is needed.
  w->SetPrinterSetup([&](QPrinter& printer) {
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
  });
  w->SetPrintDialog([](QPrinter&) { return PrintDialogResult::kAccepted; });
  w->menuPrintMissing()->trigger();
  QFile file(pdf);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_TRUE(file.readAll().startsWith("%PDF"));
  // The PDF is checked only for its signature, so the choice of rows is checked on the lines that
  // the print is built from. Row 1 has its media and drops out, which leaves the line that starts
  // with event number 2.
  const QStringList missing_lines = BuildPrintLines(w->grid(), true);
  ASSERT_EQ(missing_lines.size(), 1);
  EXPECT_TRUE(missing_lines[0].startsWith("2\t"));
  EXPECT_TRUE(w->messages().empty());
}

}  // namespace
}  // namespace viewer
