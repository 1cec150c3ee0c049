#pragma once

// A console window inside the main window's MDI area is active while its frame is the area's
// active child, as the other children see it. The window that loses the focus deactivates before
// the one that gains it activates, as every child hears the same signal: the activation waits
// for the event loop. The media list, package builder, shot box and replay windows watch their
// frames this way, and so do the channel windows (server channel, fast mark, VTR), which stay as
// they are while no child is active, so that the main window losing the desktop's focus leaves
// the knob with the window that has it.

#include <QMetaObject>
#include <functional>

class QMdiSubWindow;
class QObject;

namespace foundation {

// What a watched window hears when no child of the area is active (the main window has lost the
// focus): that it is left, or nothing.
enum class NoActiveChild { kLeaves, kStays };

// From now on `set_active(false)` when another child of `frame`'s area becomes active (or none,
// unless `none` is kStays), and `set_active(true)` from the event loop once `frame` is the active
// child; bound to `context`'s life. The window asks for the frame's first state itself. The
// connection is returned for a window that must stop hearing before its context goes.
QMetaObject::Connection WatchMdiActivation(QObject* context, QMdiSubWindow* frame,
                                           std::function<void(bool active)> set_active,
                                           NoActiveChild none = NoActiveChild::kLeaves);

}  // namespace foundation
