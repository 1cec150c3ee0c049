/*
 * An event filter for text boxes that sends each printable key through FilterTextKey, which may
 * keep, replace or drop it. Returning true consumes a key, false lets the box handle it as usual.
 */
#include "console/foundation/ui/text_key_filter.h"

#include <QKeyEvent>
#include <QLineEdit>

#include "console/foundation/entry_filters.h"

namespace foundation {

TextKeyFilter::TextKeyFilter(bool unicode_mode, bool discard_dash, QObject* parent)
    : QObject(parent), unicode_mode_(unicode_mode), discard_dash_(discard_dash) {}

bool TextKeyFilter::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress) return QObject::eventFilter(watched, event);
  auto* key = static_cast<QKeyEvent*>(event);
  if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
    emit EnterPressed();
    return true;
  }
  const QString text = key->text();
  // Codes below 32 are control characters such as backspace.
  if (text.size() != 1 || text[0].unicode() < 32) return false;  // editing keys pass
  const int typed = text[0].unicode();
  const int filtered = FilterTextKey(unicode_mode_, typed);
  // A result of 0 means the character is refused.
  if (filtered == 0 || (discard_dash_ && filtered == '-')) return true;
  if (filtered != typed) {
    // The replacement is inserted directly, overwriting a selection as typing would, and the
    // original key is then consumed so that it does not appear as well.
    if (auto* edit = qobject_cast<QLineEdit*>(watched)) edit->insert(QString(QChar(filtered)));
    return true;
  }
  return false;
}

}  // namespace foundation
