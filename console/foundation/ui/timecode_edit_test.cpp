/*
 * Drives two time-code boxes with Qt key, mouse, focus and clipboard calls and checks text, caret
 * and shared entry text. Both boxes are bound to the same string and the same video-standard flag,
 * so a test can show which box last wrote the string and that a flipped flag counts at the next
 * key.
 */
#include "console/foundation/ui/timecode_edit.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QFocusEvent>
#include <QTest>

namespace foundation {
namespace {

class TimecodeEditTest : public testing::Test {
 protected:
  // The event is sent straight to the box, so its focus handler runs without a shown or active
  // window.
  void Focus(TimecodeEdit& edit) {
    QFocusEvent event(QEvent::FocusIn, Qt::TabFocusReason);
    QApplication::sendEvent(&edit, &event);
  }
  void Type(TimecodeEdit& edit, const QString& keys) { QTest::keyClicks(&edit, keys); }

  // Must stay above the boxes: they are built in declaration order and keep a reference to it.
  QString entry_text_;
  bool is_pal_ = true;
  TimecodeEdit first_{entry_text_, [this] { return is_pal_; }};
  TimecodeEdit second_{entry_text_, [this] { return is_pal_; }};
};

TEST_F(TimecodeEditTest, TypedDigitsOverwriteAndSkipSeparators) {
  EXPECT_EQ(first_.text(), "00:00:00;00");
  Focus(first_);
  first_.setCursorPosition(0);
  Type(first_, "12x5");  // the letter is dropped, the caret jumps the colon
  EXPECT_EQ(first_.text(), "12:50:00;00");
  EXPECT_EQ(first_.cursorPosition(), 4);
  EXPECT_EQ(entry_text_, "12:50:00;00");

  // From caret 4 this zeroes the 5 at position 3, then steps over the colon at 2.
  QTest::keyClick(&first_, Qt::Key_Backspace);
  EXPECT_EQ(first_.text(), "12:00:00;00");
  EXPECT_EQ(first_.cursorPosition(), 2);  // back over the colon
  QTest::keyClick(&first_, Qt::Key_Delete);
  EXPECT_EQ(first_.text(), "12:00:00;00");
}

TEST_F(TimecodeEditTest, FrameLimitFollowsTheVideoStandard) {
  Focus(first_);
  first_.setCursorPosition(9);
  // The 2 is stored at once and gives 20; the 9 would make 29 and is dropped, so 20 remains.
  Type(first_, "29");
  EXPECT_EQ(first_.text(), "00:00:00;20");  // 29 frames do not exist in PAL
  is_pal_ = false;
  first_.setCursorPosition(10);
  Type(first_, "9");
  EXPECT_EQ(first_.text(), "00:00:00;29");
}

TEST_F(TimecodeEditTest, SelectionFillAndDoubleClickReset) {
  first_.setText("12:34:56;20");
  Focus(first_);
  first_.selectAll();
  // With the whole text selected, one digit fills every digit position and the separators stay.
  Type(first_, "1");
  EXPECT_EQ(first_.text(), "11:11:11;11");
  EXPECT_EQ(first_.cursorPosition(), 0);

  QTest::mouseDClick(&first_, Qt::LeftButton);
  EXPECT_EQ(first_.text(), "00:00:00;00");
  EXPECT_EQ(entry_text_, "00:00:00;00");
  EXPECT_EQ(first_.cursorPosition(), 0);
}

TEST_F(TimecodeEditTest, OtherEditsAreUndoneButProgramTextsStay) {
  second_.setText("01:00:00;00");  // a window showing a stored time
  EXPECT_EQ(second_.text(), "01:00:00;00");
  Focus(second_);
  EXPECT_EQ(entry_text_, "01:00:00;00");
  second_.setCursorPosition(5);
  second_.insert("99");  // stands for a paste or a drop
  EXPECT_EQ(second_.text(), "01:00:00;00");
  QApplication::clipboard()->setText("23:23:23;23");
  second_.selectAll();
  second_.paste();
  EXPECT_EQ(second_.text(), "01:00:00;00");

  // Focus moves on: the shared text follows the box being edited.
  Focus(first_);
  // The first box was never edited, so its zero time replaces the second box's text.
  EXPECT_EQ(entry_text_, "00:00:00;00");
}

}  // namespace
}  // namespace foundation
