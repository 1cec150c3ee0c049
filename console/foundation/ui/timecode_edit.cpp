#include "console/foundation/ui/timecode_edit.h"

#include <QKeyEvent>
#include <QMouseEvent>

#include "console/foundation/entry_filters.h"
#include "console/foundation/timecode.h"

namespace foundation {

TimecodeEdit::TimecodeEdit(QString& timecode_entry_text, std::function<bool()> is_pal,
                           QWidget* parent)
    : QLineEdit(parent), timecode_entry_text_(timecode_entry_text), is_pal_(std::move(is_pal)) {
  setText(ZeroTimecode());
  // A drop lands without the focus, when the shared text belongs to another box.
  setAcceptDrops(false);
  // Only texts that the key routine produced (and stored as the current text) may stay.
  connect(this, &QLineEdit::textEdited, this, &TimecodeEdit::RevertEdit);
}

void TimecodeEdit::RevertEdit() {
  const int caret = cursorPosition();
  setText(timecode_entry_text_);
  setCursorPosition(std::min<int>(caret, int(text().size())));
}

void TimecodeEdit::focusInEvent(QFocusEvent* event) {
  timecode_entry_text_ = text();
  QLineEdit::focusInEvent(event);
}

void TimecodeEdit::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Delete) {
    event->accept();
    return;
  }
  int key = 0;
  if (event->key() == Qt::Key_Backspace) {
    key = kBackspaceKey;
  } else {
    const QString typed = event->text();
    const bool command = event->modifiers() & (Qt::ControlModifier | Qt::AltModifier);
    if (command || typed.size() != 1 || typed[0].unicode() < 32) {
      // Navigation, Enter and shortcuts keep their usual meaning; edits they make are undone.
      QLineEdit::keyPressEvent(event);
      return;
    }
    key = typed[0].unicode();
  }
  int caret = hasSelectedText() ? selectionStart() : cursorPosition();
  const int selection = hasSelectedText() ? int(selectedText().size()) : 0;
  const bool is_pal = is_pal_ ? is_pal_() : false;
  const QString edited =
      TimecodeEntryKey(is_pal, text(), key, caret, selection, timecode_entry_text_);
  setText(edited);
  setCursorPosition(caret);
  event->accept();
}

void TimecodeEdit::mouseDoubleClickEvent(QMouseEvent* event) {
  timecode_entry_text_ = ZeroTimecode();
  setText(timecode_entry_text_);
  setCursorPosition(0);
  event->accept();
}

}  // namespace foundation
