/*
 * Turns Qt keys into the numbers the windows' key map and time-code boxes work with; keys not
 * listed here fall through to the shared adapter.
 */
#include "console/windows/window_keys.h"

#include "console/serverlink/area/channel_shortcut_keys.h"

namespace windows {

int WindowVirtualKey(int qt_key, Qt::KeyboardModifiers modifiers) {
  switch (qt_key) {
    case Qt::Key_Left:
      return 37;
    case Qt::Key_Up:
      return 38;
    case Qt::Key_Right:
      return 39;
    case Qt::Key_Down:
      return 40;
    case Qt::Key_Delete:
      return 46;
    // Bracket and brace give one code, so Shift makes no difference.
    case Qt::Key_BracketLeft:
    case Qt::Key_BraceLeft:
      return 219;
    case Qt::Key_BracketRight:
    case Qt::Key_BraceRight:
      return 221;
    default:
      return serverlink::VirtualKeyOfQtKey(qt_key, modifiers);
  }
}

int TypedCharacter(int qt_key, const QString& text) {
  if (qt_key == Qt::Key_Backspace) return 8;
  return text.isEmpty() ? 0 : text.at(0).unicode();
}

}  // namespace windows
