#pragma once

// A catalogue grid (gridSB) as every window with one shows it: one page of a view's clips from
// its CatalogueGridModel, whole rows selected, each row in its status colour, the 24 columns at
// their designed widths (13 and up hidden), and the wider columns 15..20 of long-ID mode.

#include <QTableView>

#include "console/mediadb/catalogue_grid.h"

namespace mediadb {

// Makes `grid` show `model` with the layout of the catalogue grids and `font`.
void SetUpCatalogueGrid(QTableView* grid, CatalogueGridModel* model, const QFont& font);
// Columns 15..20 shown at 1500, 2000, 2000, 2000, 2000 and 2000 twips.
void WidenLongIdColumns(QTableView* grid);

}  // namespace mediadb
