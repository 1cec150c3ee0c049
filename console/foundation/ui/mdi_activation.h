#pragma once

// A console window inside the main window's MDI area is active while its frame is the area's
// active child, as the other children see it. The window that loses the focus deactivates before
// the one that gains it activates, as every child hears the same signal: the activation waits
// for the event loop. The media list, package builder, shot box and replay windows watch their
// frames this way.

#include <functional>

class QMdiSubWindow;
class QObject;

namespace foundation {

// From now on `set_active(false)` when another child of `frame`'s area becomes active (or none),
// and `set_active(true)` from the event loop once `frame` is the active child; bound to
// `context`'s life. The window asks for the frame's first state itself.
void WatchMdiActivation(QObject* context, QMdiSubWindow* frame,
                        std::function<void(bool active)> set_active);

}  // namespace foundation
