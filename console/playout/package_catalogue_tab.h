#pragma once

// The package builder's catalogue browser without its widgets: what a key on the catalogue grid
// does, and a catalogue row taken into the current list as a package item.

#include <QString>
#include <array>
#include <optional>

#include "console/mediadb/catalogue_grid.h"
#include "console/playout/package_lists.h"

namespace foundation {
struct SettingsStore;
}
namespace station {
class OperatorDialogs;
}

namespace playout {

class PackageBuilder;

using CatalogueCells = std::array<QString, mediadb::kCatalogueGridColumns>;

enum class CatalogueKeyAction { kNone, kAppend, kInsert, kScroll, kDelete };

struct CatalogueKeyOutcome {
  CatalogueKeyAction action = CatalogueKeyAction::kNone;
  int scroll_value = 0;  // kScroll: the scroll bar's new value
  bool operator==(const CatalogueKeyOutcome&) const = default;
};

// A key (virtual key code) on the catalogue grid. `grid_rows` counts the header row;
// `current_row` is the 1-based data row selected (0 on the header row). Keys the table does not
// name, and page keys that would not move the bar, give kNone and are the grid's own.
CatalogueKeyOutcome PackageCatalogueKey(int key, const mediadb::CatalogueScrollBar& bar,
                                        int grid_rows, int current_row);

// The item a catalogue row makes: marks from the start time code and start + duration; a start
// that is not a whole time code makes both marks zero.
PackageItem PackageItemFromCatalogueRow(const CatalogueCells& cells, bool is_pal, bool boot_mix);

// The list's table row shown on list grid row `grid_row` (1-based, rows in use in list order);
// 0 when the grid shows no such row.
int PackageListRowAtGridRow(const PackageList& list, int grid_row);

inline const QString kCatalogueOnLineRefused =
    QStringLiteral("This function can't be done while the play list is on-line.");

// AddCatalogueRowToList: the row goes into the current list at `position` (-1 appends); refused
// with a message while that list is on line. Nothing happens without a row.
void AddCatalogueRowToList(PackageBuilder& engine, const foundation::SettingsStore& settings,
                           station::OperatorDialogs& dialogs,
                           const std::optional<CatalogueCells>& row, int position);

}  // namespace playout
