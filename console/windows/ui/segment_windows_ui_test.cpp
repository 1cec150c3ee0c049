// The segment window and the Fast Cue pad on screen (offscreen): their size, texts shown whole,
// and keys and clicks reaching their logic.

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>

#include "console/foundation/station/ui/picture_lists.h"
#include "console/windows/list_test_support.h"
#include "console/windows/ui/fast_cue_pad_widget.h"
#include "console/windows/ui/segment_window_widget.h"
#include "console/windows/ui/server_window_pictures.h"

namespace windows {
namespace {

// Every label and button of `window` shows its whole text.
void ExpectTextsWhole(QWidget* window) {
  for (QLabel* label : window->findChildren<QLabel*>()) {
    // Hidden controls are passed over, since a control that is not shown need not have its final
    // width, and an empty text has nothing to cut off.
    if (!label->isVisible() || label->text().isEmpty()) continue;
    // The text is measured in the label's own font, so a style or font change that makes it wider
    // than the control fails here.
    EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()), label->width())
        << label->objectName().toStdString() << " " << label->text().toStdString();
  }
  for (QAbstractButton* button : window->findChildren<QAbstractButton*>()) {
    if (!button->isVisible() || button->text().isEmpty()) continue;
    EXPECT_LE(button->fontMetrics().horizontalAdvance(button->text()), button->width())
        << button->objectName().toStdString() << " " << button->text().toStdString();
  }
}

// Adds the server window pictures to the list rig, so the widgets under test find a picture for
// the numbers their state names. Registration follows the rig's own SetUp.
class SegmentWindowsUiTest : public ListRig {
 protected:
  void SetUp() override {
    ListRig::SetUp();
    RegisterServerWindowPictures(pictures_);
  }
  std::unique_ptr<SegmentWindowWidget> OpenWidget() {
    tables_.SegmentWindowOpen[1] = -1;
    auto widget = std::make_unique<SegmentWindowWidget>(lists_, pictures_, 1);
    // The unique_ptr owns the widget. With delete-on-close left on, a close would delete it a
    // first time and the pointer a second time.
    widget->setAttribute(Qt::WA_DeleteOnClose, false);
    widget->show();
    widget->resize(widget->sizeHint());
    // The test drives time itself: the clock moves 1 ms, the logic ticks once by hand, and
    // processEvents then delivers the waiting layout and paint events before anything is measured.
    clock_.AdvanceMs(1);
    widget->logic().Tick();
    QCoreApplication::processEvents();
    return widget;
  }

  station::PictureLists pictures_;
};

TEST_F(SegmentWindowsUiTest, SegmentWindowShowsItsListWhole) {
  LoadParent("10:00:00;00", "10:01:00;00");
  auto w = OpenWidget();
  SegmentWindow& logic = w->logic();
  logic.SetLinkLabel(serverlink::ViewLabel::kId, QStringLiteral("NEWS0001"));
  logic.SetLinkLabel(serverlink::ViewLabel::kDescription, QStringLiteral("Evening news at six"));
  logic.SetTimecodeDisplay(QStringLiteral("10:00:01;02"));
  // The m and comma keys take their marks from the link's current time code, so it is set before
  // each key: in at 10:00:01;00, out at 10:00:04;00. Each space that follows adds one row, which
  // gives the fourteen rows checked below.
  link_.Link(1).CurrentTimecode = QStringLiteral("10:00:01;00");
  logic.KeyBoxCharacter(u'm');
  link_.Link(1).CurrentTimecode = QStringLiteral("10:00:04;00");
  logic.KeyBoxCharacter(u',');
  for (int k = 0; k < 14; ++k) logic.KeyBoxCharacter(u' ');
  QCoreApplication::processEvents();
  // The window is 10500 twips wide at 15 twips to a pixel, so at least 700 pixels.
  EXPECT_GE(w->width(), 10500 / 15);
  EXPECT_EQ(w->grid()->rowCount(), 14);
  EXPECT_EQ(w->grid()->horizontalHeaderItem(3)->text(), "Start TC");
  EXPECT_TRUE(w->grid()->isColumnHidden(list_col::kStatus));
  // The table on screen counts its rows from 0 and the logic's grid from 1, so row 0 here is row 1
  // there; columns have the same numbers in both.
  EXPECT_EQ(w->grid()->item(0, 1)->text(), w->logic().list().grid().Cell(1, list_col::kId));
  EXPECT_EQ(w->grid()->item(13, 3)->text(), "10:00:01;00");
  EXPECT_EQ(w->menu_button(2)->text(), "Zyrk");
  EXPECT_EQ(w->pill(1)->text(), "Sub Clip");
  // The fourth piece of the time code row holds the frames, here the 02 of 10:00:01;02.
  EXPECT_EQ(w->findChild<QLabel*>(QStringLiteral("lblTC4"))->text(), "02");
  ExpectTextsWhole(w.get());
  // The time codes fit their 1000-twip columns.
  const QFontMetrics cells(w->grid()->font());
  // (A cell keeps a margin of a few pixels on each side.)
  EXPECT_LE(cells.horizontalAdvance(QStringLiteral("00:00:00;00")) + 10, w->grid()->columnWidth(3));
  EXPECT_LE(cells.horizontalAdvance(QStringLiteral("2027-01-31")) + 10, w->grid()->columnWidth(6));
  const QPixmap shot = w->grab();
  EXPECT_TRUE(shot.save(QStringLiteral(QT_TESTCASE_BUILDDIR "/segment_window.png")));
}

TEST_F(SegmentWindowsUiTest, KeysAndClicksReachTheWindow) {
  LoadParent("10:00:00;00", "10:01:00;00");
  auto w = OpenWidget();
  w->logic().SetLinkLabel(serverlink::ViewLabel::kId, QStringLiteral("NEWS"));
  link_.Link(1).CurrentTimecode = QStringLiteral("10:00:02;00");
  w->FocusKeyBox();
  // The three keys do a whole segment: mark in, mark out, then the space that adds it as a row.
  // The box must stay empty afterwards because its keys are commands and not text.
  QTest::keyClicks(w->key_box(), QStringLiteral("m, "));
  EXPECT_TRUE(w->key_box()->text().isEmpty());
  ASSERT_EQ(w->grid()->rowCount(), 1);
  EXPECT_EQ(w->grid()->item(0, 1)->text(), "NEWS1");
  QTableWidget* grid = w->grid();
  // visualItemRect answers in the coordinates of the table's viewport, so the clicks below go to
  // the viewport and not to the table itself.
  auto centre = [&](int col) { return grid->visualItemRect(grid->item(0, col)).center(); };
  // The row box: a click on column 0 clears the check mark of its row.
  EXPECT_EQ(grid->item(0, 0)->checkState(), Qt::Checked);
  QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, centre(list_col::kCheck));
  EXPECT_EQ(w->logic().list().grid().Cell(1, 0), "0");
  EXPECT_EQ(grid->item(0, 0)->checkState(), Qt::Unchecked);
  // A press on the ID, then typing, replaces it; a double click opens the row editor.
  QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, centre(list_col::kId));
  QTest::keyClicks(grid, QStringLiteral("AB"));
  EXPECT_EQ(grid->item(0, 1)->text(), "AB");
  QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, centre(list_col::kEnd));
  EXPECT_EQ(opened_.last(), "frmVDINFO 0 1 4");
  // A soft key runs 150 ms after its press.
  QTest::mouseClick(w->menu_button(4), Qt::LeftButton);
  // The press shows at once as picture 57, while the key's action and the return to picture 55
  // wait for the tick at 150 ms.
  EXPECT_EQ(w->logic().state().menu_pictures[4], 57);
  clock_.AdvanceMs(150);
  w->logic().Tick();
  EXPECT_EQ(w->menu_button(2)->text(), "00:00:05;00");
  EXPECT_EQ(w->logic().state().menu_pictures[4], 55);
}

TEST_F(SegmentWindowsUiTest, FastCuePadIsSmallWholeAndTakesItsKeys) {
  FastCueSeams seams;
  FastCueTarget target{true, 1};
  link_.Link(1).CurrentTimecode = QStringLiteral("00:00:05;00");
  FastCuePadWidget pad(area_.services(), seams, target, pictures_);
  // The pad lives on the stack, so closing it must not delete it. The last check also reads
  // isVisible() after Return has closed the pad.
  pad.setAttribute(Qt::WA_DeleteOnClose, false);
  pad.show();
  pad.logic().Activated();
  QCoreApplication::processEvents();
  // 4035 by 1560 twips come to 269 by 104 pixels.
  EXPECT_EQ(pad.size(), QSize(4035 / 15, 1560 / 15));
  EXPECT_EQ(pad.findChild<QLabel*>(QStringLiteral("lblCH"))->text(), "SRV1");
  ExpectTextsWhole(&pad);
  pad.cue_box()->setFocus();
  // With the cursor before the first digit the key 1 replaces that digit, turning 00:00:05;00 into
  // 10:00:05;00.
  pad.cue_box()->setCursorPosition(0);
  QTest::keyClick(pad.cue_box(), Qt::Key_1);
  QTest::keyClick(pad.cue_box(), Qt::Key_A);  // not a time-code key: the box stays, a cue goes
  EXPECT_EQ(pad.cue_box()->text(), "10:00:05;00");
  QTest::mouseDClick(pad.cue_box(), Qt::LeftButton);
  EXPECT_EQ(pad.cue_box()->text(), "00:00:00;00");
  // Field 2 is the seconds and true means up, so the zeroed box goes to 00:00:01;00.
  QTest::mouseClick(pad.step_button(2, true), Qt::LeftButton);
  EXPECT_EQ(pad.cue_box()->text(), "00:00:01;00");
  Flush();
  // The comparison covers the order and the repeats of the messages as well as their bytes, and
  // Flush has to run before it.
  EXPECT_EQ(Got(1), (QStringList{"C4 86 00 05 00 10", "C4 86 00 05 00 10", "C4 86 00 01 00 00"}));
  pad.grab().save(QStringLiteral(QT_TESTCASE_BUILDDIR "/fast_cue_pad.png"));
  QTest::keyClick(pad.cue_box(), Qt::Key_Return);
  EXPECT_FALSE(pad.isVisible());
}

}  // namespace
}  // namespace windows
