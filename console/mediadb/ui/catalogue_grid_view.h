#pragma once

// A catalogue grid (gridSB) as every window with one shows it: one page of a view's clips from
// its CatalogueGridModel, whole rows selected, each row in its status colour, the 24 columns at
// their designed widths (13 and up hidden), and the wider columns 15..20 of long-ID mode.

#include <QTableView>

class QAbstractItemView;

#include "console/mediadb/catalogue_grid.h"

namespace mediadb {

// Makes `grid` show `model` with the layout of the catalogue grids and `font`.
void SetUpCatalogueGrid(QTableView* grid, CatalogueGridModel* model, const QFont& font);
// Cell texts keep one pixel from the grid lines, as the grids the forms were laid out for did:
// the toolkit's wider margins cut an 8-character ID in a 1000-twip column of display font 2.
void UseNarrowCellMargins(QAbstractItemView* view);
// Columns 15..20 shown at 1500, 2000, 2000, 2000, 2000 and 2000 twips.
void WidenLongIdColumns(QTableView* grid);

}  // namespace mediadb
