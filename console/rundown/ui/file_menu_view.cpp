/*
 * Indexes the window's named actions once, then sets caption and visibility entry by entry; an
 * entry without a caption keeps the text the action has.
 */
#include "console/rundown/ui/file_menu_view.h"

#include <QAction>
#include <QHash>

namespace rundown::ui {

void ApplyFileMenu(QWidget* main_window, const std::vector<FileMenuEntry>& entries) {
  if (main_window == nullptr) return;
  QHash<QString, QAction*> actions;
  for (QAction* action : main_window->findChildren<QAction*>()) {
    if (!action->objectName().isEmpty()) actions.insert(action->objectName(), action);
  }
  for (const FileMenuEntry& e : entries) {
    // Index 0 still gets its suffix, "_0"; a negative index means the bare name.
    const QString name =
        e.index < 0 ? e.name : e.name + QLatin1Char('_') + QString::number(e.index);
    QAction* action = actions.value(name);
    if (action == nullptr) continue;
    if (e.caption) action->setText(*e.caption);
    action->setVisible(e.visible);
  }
}

}  // namespace rundown::ui
