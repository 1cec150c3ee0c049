#pragma once

// menuPopSpeed as a pop-up menu at the pointer: the twenty speeds of Shift+Play, the channel's
// own checked. Every window that offers variable play shows this one menu.

#include <functional>

class QMenu;
class QWidget;

namespace foundation {

// Pops the menu up over `parent` with item `checked_item` (0: none) checked; `chosen` runs with
// the item the operator picks (1..20). The menu deletes itself when it closes.
QMenu* PopUpShiftPlaySpeedMenu(QWidget* parent, int checked_item,
                               std::function<void(int item)> chosen);

}  // namespace foundation
