#pragma once

// The virtual-key code of a Qt key as the server channel windows' key map reads it: the console's
// one adapter, with the arrows and the bracket keys the map uses besides.

#include <Qt>

namespace windows {

int WindowVirtualKey(int qt_key, Qt::KeyboardModifiers modifiers);

}  // namespace windows
