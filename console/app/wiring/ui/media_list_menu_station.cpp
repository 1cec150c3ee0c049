/*
 * Builds a pop-up menu of three groups with one entry per panel, and a callback that captions and
 * shows it. The callback finds the entries again by object name, so the name pattern used while
 * building and the one used while showing must stay the same.
 */
#include "console/app/wiring/ui/media_list_menu_station.h"

#include <QAction>
#include <QCursor>
#include <QMenu>
#include <QPointer>
#include <array>

#include "console/app/wiring/ui/playout_wiring.h"
#include "console/mainwindow/ui/main_window.h"
#include "console/parts/station_parts.h"
#include "console/playout/media_list_player.h"
#include "console/playout/ui/media_list_window.h"

namespace playout {

void RegisterMediaListMenu(station::StationParts& parts, mainwindow::MainWindow& w,
                           MediaListJoins* joins) {
  if (joins == nullptr) return;
  auto* menu = new QMenu(&w);
  menu->setObjectName(QStringLiteral("menuPopML"));
  struct Group {
    const char* name;
    const char* item;
    const char* caption;
    void (MediaListPlayer::*command)(int);
  };
  static constexpr Group kGroups[] = {
      {"menuPopMLCue", "menuPopMLCueItem", "Cue ID In", &MediaListPlayer::PopupCueIdIn},
      {"menuPopMLStack", "menuPopMLStackItem", "Stack ID In", &MediaListPlayer::PopupStackIdIn},
      {"menuPopMLClear", "menuPopMLClearItem", "Clear Stack In",
       &MediaListPlayer::PopupClearStackIn}};
  station::StationParts* p = &parts;
  for (const Group& g : kGroups) {
    QMenu* sub = menu->addMenu(QLatin1String(g.caption));
    sub->setObjectName(QLatin1String(g.name));
    sub->menuAction()->setObjectName(QLatin1String(g.name));
    for (int n = 1; n <= kPanelCount; ++n) {
      QAction* entry = sub->addAction(QString::number(n));
      entry->setObjectName(QStringLiteral("%1_%2").arg(QLatin1String(g.item)).arg(n));
      // The player window is looked up at the click, since it may have been closed or opened after
      // the menu was built; without one the click does nothing.
      QObject::connect(entry, &QAction::triggered, menu, [p, n, command = g.command] {
        if (MediaListWindow* window = FindMediaListWindow(*p)) (window->player().*command)(n);
      });
    }
  }
  // The main window owns the menu and may delete it while the join still exists; the guarded
  // pointer then reads null and the callback returns.
  QPointer<QMenu> shown = menu;
  joins->show_media_list_menu = [shown](const MediaListMenu& entries) {
    if (shown.isNull()) return;
    for (const Group& g : kGroups) {
      for (int n = 1; n <= kPanelCount; ++n) {
        auto* entry =
            shown->findChild<QAction*>(QStringLiteral("%1_%2").arg(QLatin1String(g.item)).arg(n));
        if (entry == nullptr) continue;
        // Captions are indexed by panel number: entry 1 reads captions[1], and slot 0 is not read.
        const QString& caption = entries.captions[static_cast<std::size_t>(n)];
        entry->setVisible(!caption.isEmpty());
        if (!caption.isEmpty()) entry->setText(caption);
      }
    }
    shown->popup(QCursor::pos());
  };
}

}  // namespace playout
