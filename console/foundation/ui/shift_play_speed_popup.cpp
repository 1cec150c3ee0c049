/*
 * Builds the speed menu with one checkable entry per speed, opens it at the pointer and reports
 * the pick through the callback. The menu owns both its entries and the connection, so all of it
 * goes when the menu closes.
 */
#include "console/foundation/ui/shift_play_speed_popup.h"

#include <QAction>
#include <QCursor>
#include <QMenu>

#include "console/foundation/station/shift_play_speed_menu.h"

namespace foundation {

QMenu* PopUpShiftPlaySpeedMenu(QWidget* parent, int checked_item,
                               std::function<void(int item)> chosen) {
  auto* menu = new QMenu(parent);
  menu->setObjectName(QStringLiteral("menuPopSpeed"));
  menu->setAttribute(Qt::WA_DeleteOnClose);
  for (int item = 1; item <= station::kSpeedMenuItems; ++item) {
    QAction* action = menu->addAction(station::SpeedMenuCaption(item));
    action->setObjectName(QStringLiteral("menuPopSpeedItem%1").arg(item));
    action->setCheckable(true);
    action->setChecked(item == checked_item);
    // The item number travels with the action, so the handler needs no lookup by caption or
    // position.
    action->setData(item);
  }
  QObject::connect(menu, &QMenu::triggered, menu, [chosen = std::move(chosen)](QAction* action) {
    if (chosen) chosen(action->data().toInt());
  });
  // popup() does not wait for a choice: the caller gets the menu while it is open, and `chosen`
  // runs later from the event loop.
  menu->popup(QCursor::pos());
  return menu;
}

}  // namespace foundation
