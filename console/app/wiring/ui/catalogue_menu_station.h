#pragma once

// The main window's catalogue menu (Arkivo) as the console composes it: the sort entries
// (menuSORTSB 0..11, menuSBASC, menuSBDESC) sort every catalogue view and refill the open grids
// in order (browser, media list player, package builder, shot box); the search options
// (menuSBSearchItem 1..9) toggle, never all off, are applied to lists 0, 1 and 3 and saved for
// the logged-in user. No entry asks for a privilege.

#include "console/mediadb/ui/mediadb_station.h"

namespace station {
struct StationParts;
}
namespace mainwindow {
class MainWindow;
}

namespace mediadb::ui {

// Sort entry k chosen; Sort Ascending / Descending; search option n clicked (its check already
// reversed by the menu). Callable without the menu.
class CatalogueMenuCommands {
 public:
  CatalogueMenuCommands(station::StationParts& parts, mainwindow::MainWindow& w,
                        MediadbWiring catalogue);
  void SortBy(int field);
  void SortAscending(bool ascending);
  void SearchOptionToggled(int item);

 private:
  void Refresh();

  station::StationParts& parts_;
  mainwindow::MainWindow& w_;
  MediadbWiring catalogue_;
};

// Connects the entries; nothing when the catalogue area is not there.
void RegisterCatalogueMenus(station::StationParts& parts, mainwindow::MainWindow& w,
                            const MediadbWiring& catalogue);

}  // namespace mediadb::ui
