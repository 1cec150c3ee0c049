#pragma once

// The virtual-key code of a Qt key as the server channel windows' key map reads it: the console's
// one adapter, with the arrows and the bracket keys the map uses besides.

#include <QString>
#include <Qt>

namespace windows {

int WindowVirtualKey(int qt_key, Qt::KeyboardModifiers modifiers);
// The character a time-code box's key handler is given for a typed key: 8 for Backspace, else
// the first character the key typed, 0 when it typed none.
int TypedCharacter(int qt_key, const QString& text);

}  // namespace windows
