/*
 * Builds the right-click menus of the rundown grid, its device column and the package list, and
 * sends their clicks to the popup commands. One station object, a child of the registry, holds the
 * commands, their port to the other areas and a table of menus by name. To show a menu, a caller
 * uses the registry's show_popup_menu hook, which sets captions and enabled states first; a click
 * then comes back as the entry's element number. The grid area and the rundown windows area must
 * be registered beforehand, and the package list's target can only be added afterwards.
 */
#include "console/app/wiring/ui/grid_popup_station.h"

#include <QAction>
#include <QCursor>
#include <QMenu>
#include <QPointer>
#include <map>
#include <memory>

#include "console/app/wiring/ui/grid_area.h"
#include "console/app/wiring/ui/rundown_windows_area.h"
#include "console/devices/area/devices_area.h"
#include "console/devices/area/station_wiring.h"
#include "console/devices/knob/knob_area.h"
#include "console/devices/knob/station_knob.h"
#include "console/foundation/privilege.h"
#include "console/mainwindow/ui/main_window.h"
#include "console/parts/station_parts.h"
#include "console/rundown/grid_popup_commands.h"
#include "console/rundown/rundown_operator_log.h"

namespace rundown::ui {
namespace {

// Used both to name the actions and to find them again, so the two sides always agree:
// menuPopGridItem with index 3 gives menuPopGridItem_3, and an index below 0 gives the bare name.
QString EntryName(const QString& name, int index) {
  return index < 0 ? name : name + QLatin1Char('_') + QString::number(index);
}

// Adds the entries to `menu` as actions named `name`_element; `submenu_element` opens `submenu`.
void AddEntries(QMenu* menu, const QString& name, const std::vector<PopupEntry>& entries,
                const std::function<void(int)>& click, int submenu_element = -1,
                QMenu* submenu = nullptr) {
  for (const PopupEntry& entry : entries) {
    QAction* action = nullptr;
    // Tested first so that this entry opens the submenu instead of becoming a plain action with a
    // click of its own.
    if (entry.element == submenu_element && submenu != nullptr) {
      submenu->setTitle(entry.caption);
      action = menu->addMenu(submenu);
    } else if (entry.caption == QStringLiteral("-")) {
      action = menu->addSeparator();
    } else {
      action = menu->addAction(entry.caption);
      // The element is copied into the handler because the entry does not outlive this call. With
      // the menu as context object, the connection ends when the menu is destroyed.
      QObject::connect(action, &QAction::triggered, menu,
                       [click, element = entry.element] { click(element); });
    }
    action->setObjectName(EntryName(name, entry.element));
  }
}

// Gives the popup commands their way to the rest of the station. The areas are looked up on each
// call and not kept, so a command aimed at an absent area does nothing.
class Port final : public GridPopupPort {
 public:
  explicit Port(station::StationParts& parts) : parts_(parts) {}

  bool CheckPrivilege(int level) override {
    return foundation::CheckPrivilege(parts_.users, static_cast<qint16>(level), parts_.messages) ==
           foundation::kPrivilegeGo;
  }
  bool ChannelTally(int channel) override {
    return parts_.registry.hooks.channel_tally && parts_.registry.hooks.channel_tally(channel);
  }
  void FocusKnob(int playlist, int channel) override {
    devices::KnobArea* knob = devices::FindKnobArea(parts_);
    if (knob == nullptr || playlist < 1 || playlist > 4) return;
    devices::KnobState& s = knob->state();
    // The window number is reset even when the channel stays the same. The knob's device is
    // selected only for a positive channel that differs from the last one: with 3 remembered, 3
    // changes nothing more, while 5 is remembered and selected.
    s.WindowNumber = 0;
    std::int16_t& last = s.PlaylistKnobChannel[static_cast<std::size_t>(playlist)];
    if (channel > 0 && channel != last) {
      last = static_cast<std::int16_t>(channel);
      knob->SelectKnobDevice(1, channel);
    }
  }
  void OpenEventDialog(int playlist, int row, int picture, bool edit_existing,
                       const QString& tag) override {
    if (grid::GridArea* area = grid::FindGridArea(parts_)) {
      area->OpenEventDialog(playlist, row, picture, edit_existing, tag);
    }
  }
  void StartPreviewPlay(int channel) override {
    if (devices::DevicesArea* devices = devices::FindDevicesArea(parts_)) {
      devices->StartPreviewPlay(channel);
    }
  }
  void WriteRundownLog(int playlist, int channel, const QString& message) override {
    parts_.rundown_log.WriteRundownLog(playlist, channel, message);
  }

 private:
  station::StationParts& parts_;
};

// Owns the commands for the station's life; the automation hears of them while both stand.
class GridPopupStation final : public QObject {
 public:
  // port_ is declared before menu_ and so is ready when it is handed over here; keep that order.
  // The automation gets the commands last, once they are fully built.
  GridPopupStation(station::StationParts& parts, RundownGrid& grid, RundownWindowsArea& rundowns)
      : QObject(&parts.registry),
        parts_(parts),
        port_(parts),
        menu_(GridPopupParts{grid, parts.tables,
                             [&parts](int playlist, int panel) {
                               // A playlist or panel outside 1 to 4 counts as channel 0, so the
                               // table is never indexed out of range.
                               if (playlist < 1 || playlist > 4 || panel < 1 || panel > 4) return 0;
                               return static_cast<int>(
                                   parts.bindings.RundownPanelChannel[static_cast<std::size_t>(
                                       playlist)][static_cast<std::size_t>(panel)]);
                             },
                             rundowns.channels(), rundowns.channels(), parts.dialogs, port_}) {
    rundowns.automation().SetPopupCommands(&menu_);
  }
  ~GridPopupStation() override {
    // Looked up afresh because the rundown windows may have gone first. If they are still there,
    // their pointer to menu_ has to be cleared before menu_ is destroyed.
    if (RundownWindowsArea* rundowns = FindRundownWindowsArea(parts_)) {
      rundowns->automation().SetPopupCommands(nullptr);
    }
  }

  GridPopupMenu& menu() { return menu_; }
  // The menus belong to the main window, not to this object, hence the QPointers: an entry turns
  // null when its menu is destroyed.
  std::map<QString, QPointer<QMenu>> menus;
  PackageMenuTarget package;

 private:
  station::StationParts& parts_;
  Port port_;
  GridPopupMenu menu_;
};

}  // namespace

GridPopupWiring RegisterGridPopupMenus(station::StationParts& parts, mainwindow::MainWindow& w) {
  grid::GridArea* grid = grid::FindGridArea(parts);
  RundownWindowsArea* rundowns = FindRundownWindowsArea(parts);
  if (grid == nullptr || rundowns == nullptr) return {};
  auto* station = new GridPopupStation(parts, grid->grid(), *rundowns);
  // RegisterPackageMenuTarget finds the object by this name, so the two must stay the same.
  station->setObjectName(QStringLiteral("GridPopupStation"));
  GridPopupMenu* commands = &station->menu();

  auto* grid_menu = new QMenu(&w);
  grid_menu->setObjectName(QStringLiteral("menuPopGrid"));
  auto* preview = new QMenu(grid_menu);
  preview->setObjectName(QStringLiteral("menuPopGridPrev"));
  AddEntries(preview, QStringLiteral("menuPopGridItemPrev"), GridPreviewEntries(),
             [commands](int element) { commands->PreviewItemClicked(element); });
  AddEntries(
      grid_menu, QStringLiteral("menuPopGridItem"), GridMenuEntries(parts.tables.GridDeleteCaption),
      [commands](int element) { commands->GridItemClicked(element); }, kPopupPreview, preview);

  auto* device_menu = new QMenu(&w);
  device_menu->setObjectName(QStringLiteral("menuPopDevice"));
  auto* ripple = new QMenu(device_menu);
  ripple->setObjectName(QStringLiteral("menuPopDeviceRip"));
  AddEntries(ripple, QStringLiteral("menuPopUpDeviceRip"), RippleEntries(),
             [commands](int rotation) { commands->RippleItemClicked(rotation); });
  AddEntries(
      device_menu, QStringLiteral("menuPopUpDevice"), DeviceMenuEntries(),
      [commands](int element) { commands->DeviceItemClicked(element); }, kDeviceRippleEntry,
      ripple);

  // The package list's menus: each entry changes the item the right click named, then the list
  // is redrawn.
  struct PackageMenu {
    const char* name;
    const char* item;
    std::vector<playout::PackageMenuEntry> entries;
    void (*apply)(playout::PackageItemFields, int);
  };
  const PackageMenu package_menus[] = {
      {"menuPopMulti", "menuPopMultiItem", playout::PackageItemMenuEntries(),
       &playout::ApplyPackageItemMenu},
      {"menuPopMultiSpeed", "menuPopMultiSpeedItem", playout::PackageSpeedMenuEntries(),
       &playout::ApplyPackageSpeedMenu},
      {"menuPopMultiAudio", "menuPopMultiAudioItem", playout::PackageAudioMenuEntries(),
       &playout::ApplyPackageAudioMenu}};
  for (const PackageMenu& m : package_menus) {
    auto* menu = new QMenu(&w);
    menu->setObjectName(QLatin1String(m.name));
    std::vector<PopupEntry> entries;
    for (const playout::PackageMenuEntry& e : m.entries) entries.push_back({e.element, e.caption});
    // The function pointer is copied because the table of package menus is gone by the time of a
    // click. Until a target is set a click does nothing; with one, the list is redrawn even if no
    // item was named.
    AddEntries(menu, QLatin1String(m.item), entries, [station, apply = m.apply](int element) {
      if (!station->package.popup_item) return;
      if (std::optional<playout::PackageItemFields> item = station->package.popup_item()) {
        apply(*item, element);
      }
      if (station->package.refresh_list) station->package.refresh_list();
    });
    for (QAction* action : menu->actions()) action->setEnabled(false);
    station->menus[menu->objectName()] = menu;
  }
  station->menus[grid_menu->objectName()] = grid_menu;
  station->menus[device_menu->objectName()] = device_menu;
  parts.registry.hooks.show_popup_menu = [station, &tables = parts.tables](
                                             const QString& name,
                                             const std::vector<station::PopupEntryState>& entries) {
    auto it = station->menus.find(name);
    if (it == station->menus.end() || it->second.isNull()) return;
    QMenu* menu = it->second;
    // Delete's caption follows the Ctrl_Delete setting the start-up read.
    if (!tables.GridDeleteCaption.isEmpty()) {
      // Menus without a Delete entry, such as the device menu, yield null here and are left alone.
      if (auto* del = menu->findChild<QAction*>(QStringLiteral("menuPopGridItem_3"))) {
        del->setText(tables.GridDeleteCaption);
      }
    }
    // findChild also searches the submenus, so their entries can be set in the same way. Unknown
    // names are skipped, an empty caption keeps the present text, and entries not listed keep the
    // state of the last showing.
    for (const station::PopupEntryState& entry : entries) {
      auto* action = menu->findChild<QAction*>(EntryName(entry.object_name, entry.index));
      if (action == nullptr) continue;
      if (!entry.caption.isEmpty()) action->setText(entry.caption);
      action->setEnabled(entry.enabled);
    }
    // popup() returns at once, so the caller does not learn of the choice here; it arrives later
    // through the action's triggered signal.
    menu->popup(QCursor::pos());
  };
  return {commands, grid_menu, device_menu};
}

// Returns false when RegisterGridPopupMenus has not created the station object yet. A second call
// replaces the earlier target.
bool RegisterPackageMenuTarget(station::StationParts& parts, PackageMenuTarget target) {
  auto* station = parts.registry.findChild<GridPopupStation*>(QStringLiteral("GridPopupStation"),
                                                              Qt::FindDirectChildrenOnly);
  if (station == nullptr) return false;
  station->package = std::move(target);
  for (const char* name : {"menuPopMulti", "menuPopMultiSpeed", "menuPopMultiAudio"}) {
    auto it = station->menus.find(QLatin1String(name));
    if (it == station->menus.end() || it->second.isNull()) continue;
    // The entries were disabled when the menus were built; now that clicks have a target they are
    // enabled, except for the separators.
    for (QAction* action : it->second->actions()) action->setEnabled(!action->isSeparator());
  }
  return true;
}

}  // namespace rundown::ui
