#pragma once

// The package builder's "Arkivo" tab: the category tree, the catalogue grid of view 3 with its
// scroll bar, the header sort, the grid's keys (append, insert, page keys, delete), the double
// click to the clip information and the drag of a clip onto the list grid or the panel. It wires
// itself to the window's tree and grid and lives as the window's child.

#include <QObject>
#include <QPointer>
#include <functional>
#include <optional>

#include "console/mediadb/catalogue_grid.h"
#include "console/playout/package_catalogue_tab.h"

class QScrollBar;
class QTableView;

namespace mediadb {
struct CatalogueCategories;
}

namespace playout {

class PackageBuilderWindow;
struct PackageWindowServices;

// What the tab reaches of the catalogue area; members left empty do nothing (the header click
// then sorts the views itself).
struct PackageCatalogueJoins {
  const mediadb::CatalogueCategories* categories = nullptr;
  std::function<void(int column)> sort_by_column;
  std::function<void(const QString& short_id, const QString& id)> open_id_information;
  std::function<void(const std::optional<mediadb::CatalogueGridModel::Clip>& clip)> delete_clip;
};

class PackageCatalogueTabUi : public QObject {
  Q_OBJECT
 public:
  PackageCatalogueTabUi(PackageBuilderWindow& window, PackageWindowServices& services,
                        PackageCatalogueJoins joins = {});

  // The drag-icon timer (timeDrag) started (a left press on a clip) or stopped (the first move
  // after it); left empty it does nothing.
  std::function<void(bool run)> run_drag_timer;

  // RefreshMediaGrid for view 3 on this tab's grid.
  void RefreshCatalogueGrid(bool focus_request);
  const mediadb::CatalogueGridState& grid_state() const { return grid_; }
  QScrollBar* scroll_bar() const { return VScroll; }
  // The 1-based data row selected in the grid; 0 when none.
  int CurrentRow() const;
  // A key (virtual key code) on the grid; true when the tab took it.
  bool GridKey(int key);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  std::optional<CatalogueCells> RowCells(int row) const;
  void ClickHeader(int column);
  bool GridMouse(QEvent* event);
  void UpdateVisibleRows();

  PackageBuilderWindow& window_;
  PackageWindowServices& s_;
  PackageCatalogueJoins joins_;
  mediadb::CatalogueGridState grid_;
  QTableView* gridSB;
  QScrollBar* VScroll = nullptr;
  bool filling_ = false;
  bool bridging_ = false;
  bool drag_pending_ = false;
};

}  // namespace playout
