#include "console/app/wiring/ui/catalogue_menu_station.h"

#include <QAction>
#include <memory>

#include "console/foundation/settings_store.h"
#include "console/foundation/users.h"
#include "console/mainwindow/ui/main_window.h"
#include "console/mediadb/catalogue_views.h"
#include "console/parts/station_parts.h"

namespace mediadb::ui {

CatalogueMenuCommands::CatalogueMenuCommands(station::StationParts& parts,
                                             mainwindow::MainWindow& w, MediadbWiring catalogue)
    : parts_(parts), w_(w), catalogue_(std::move(catalogue)) {}

void CatalogueMenuCommands::Refresh() {
  if (catalogue_.views != nullptr) catalogue_.views->RefreshViews();
}

void CatalogueMenuCommands::SortBy(int field) {
  if (catalogue_.set_sort) catalogue_.set_sort(field, parts_.tables.CatalogueSortAscending);
  Refresh();
}

void CatalogueMenuCommands::SortAscending(bool ascending) {
  if (catalogue_.set_sort) catalogue_.set_sort(parts_.tables.CatalogueSortField, ascending);
  if (QAction* asc = w_.Action(QStringLiteral("menuSBASC"))) asc->setChecked(ascending);
  if (QAction* desc = w_.Action(QStringLiteral("menuSBDESC"))) desc->setChecked(!ascending);
  Refresh();
}

void CatalogueMenuCommands::SearchOptionToggled(int item) {
  (void)item;
  foundation::UserSearchFlags& checked = parts_.tables.SearchItemChecked;
  bool any = false;
  for (int i = 1; i <= 9; ++i) any = any || checked[static_cast<std::size_t>(i)];
  if (!any) {
    // The search always looks in at least one field: the ID.
    if (QAction* id = w_.Action(QStringLiteral("menuSBSearchItem"), 1)) id->setChecked(true);
    checked[1] = true;
  }
  if (catalogue_.apply_search_to_lists) catalogue_.apply_search_to_lists();
  const int slot = parts_.users.logged_in_user;
  if (slot >= 1 && slot <= foundation::kUserSlotCount) {
    foundation::SaveUserSearchFlags(parts_.users_file_path, slot, checked);
  } else {
    // Nobody logged in: the save of slot 0 writes the users section.
    foundation::SaveUsers(parts_.users, parts_.users_file_path, parts_.hasher,
                          parts_.settings.UnicodeMode);
  }
}

void RegisterCatalogueMenus(station::StationParts& parts, mainwindow::MainWindow& w,
                            const MediadbWiring& catalogue) {
  if (catalogue.views == nullptr) return;
  auto commands = std::make_shared<CatalogueMenuCommands>(parts, w, catalogue);
  for (int k = 0; k <= 11; ++k) {
    if (QAction* entry = w.Action(QStringLiteral("menuSORTSB"), k)) {
      QObject::connect(entry, &QAction::triggered, &w, [commands, k] { commands->SortBy(k); });
    }
  }
  if (QAction* asc = w.Action(QStringLiteral("menuSBASC"))) {
    asc->setCheckable(true);
    QObject::connect(asc, &QAction::triggered, &w, [commands] { commands->SortAscending(true); });
  }
  if (QAction* desc = w.Action(QStringLiteral("menuSBDESC"))) {
    desc->setCheckable(true);
    QObject::connect(desc, &QAction::triggered, &w, [commands] { commands->SortAscending(false); });
  }
  for (int n = 1; n <= 9; ++n) {
    if (QAction* item = w.Action(QStringLiteral("menuSBSearchItem"), n)) {
      // The menu has reversed the check (and stored it) before the click runs.
      QObject::connect(item, &QAction::triggered, &w,
                       [commands, n] { commands->SearchOptionToggled(n); });
    }
  }
}

}  // namespace mediadb::ui
