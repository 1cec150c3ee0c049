#pragma once

// The catalogue's sort menu and status text as the sort state says, and the refill of one
// catalogue grid.

#include <QString>

#include "console/mediadb/catalogue_grid.h"

namespace foundation {
struct SettingsStore;
}

namespace mediadb {

// What ApplyCatalogueSortMenu writes: the main window's sort menu `menuSORTSB` (entries 0..11),
// `menuSBASC` / `menuSBDESC`, and panel 2 of the catalogue browser's status bar.
class CatalogueSortMenuView {
 public:
  virtual ~CatalogueSortMenuView() = default;
  virtual void SetSortEntryChecked(int entry, bool checked) = 0;
  virtual void SetSortDirectionChecked(bool ascending) = 0;
  virtual void SetSortStatusText(const QString& text) = 0;
};

// The status text of a sort field: "Sorted by ID" ... "Sorted by Record Date" for 0..10 (8 says
// "Folder" in the Harnow edition, else "Agency"), "Sorted by " and the field's name for 11, 15,
// 16 and the user fields 17..20; empty for 12..14 and any other field.
QString CatalogueSortText(int field, const foundation::SettingsStore& settings);

// Checks the entry of `field` alone, the direction's entry, and writes the sort text.
void ApplyCatalogueSortMenu(int field, bool ascending, const foundation::SettingsStore& settings,
                            CatalogueSortMenuView& view);

// Refills a catalogue grid (0 the browser, 1 and 2 the media list player's, 3 the package
// builder's) with the arguments as given; true when the grid should take the focus.
bool RefreshMediaGrid(CatalogueStore& store, CatalogueViewState& views, CatalogueGridState& grid,
                      int grid_number, bool focus_request, const CatalogueGridSettings& settings,
                      CatalogueDate today);

}  // namespace mediadb
