#pragma once

// A time-code entry box. It always holds a complete time-code text and is edited digit by digit
// in overwrite mode: every typed key goes through TimecodeEntryKey, other edits (paste, cut,
// undo, drops) are undone, Delete does nothing and a double click resets it to zero time.
//
// All time-code boxes of the console share one current text, which the composing object owns
// and hands to each box; gaining the focus makes a box's text the current one.

#include <QLineEdit>
#include <functional>

namespace foundation {

class TimecodeEdit : public QLineEdit {
  Q_OBJECT
 public:
  // `is_pal` is asked at every key, so a change of the video standard applies at once.
  TimecodeEdit(QString& timecode_entry_text, std::function<bool()> is_pal,
               QWidget* parent = nullptr);

 protected:
  void focusInEvent(QFocusEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;

 private:
  void RevertEdit();

  QString& timecode_entry_text_;
  std::function<bool()> is_pal_;
};

}  // namespace foundation
