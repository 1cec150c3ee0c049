#include "console/playout/ui/package_catalogue_tab_ui.h"

#include <QApplication>
#include <QDrag>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTableView>
#include <QTreeWidget>

#include "console/foundation/settings_store.h"
#include "console/mediadb/catalogue_categories.h"
#include "console/mediadb/catalogue_settings.h"
#include "console/mediadb/catalogue_views.h"
#include "console/mediadb/ui/catalogue_browser_window.h"
#include "console/mediadb/ui/catalogue_grid_view.h"
#include "console/mediadb/ui/dialog_chrome.h"
#include "console/mediadb/ui/catalogue_tree.h"
#include "console/playout/ui/media_list_window.h"
#include "console/playout/ui/package_builder_window.h"
#include "platform/clock.h"

namespace playout {

PackageCatalogueTabUi::PackageCatalogueTabUi(PackageBuilderWindow& window,
                                             PackageWindowServices& services,
                                             PackageCatalogueJoins joins)
    : QObject(&window),
      window_(window),
      s_(services),
      joins_(std::move(joins)),
      gridSB(window.gridSB) {
  setObjectName(QStringLiteral("PackageCatalogueTab"));
  const bool extended = s_.joins.extended_id_mode && s_.joins.extended_id_mode();
  grid_.model.set_settings(mediadb::CatalogueGridSettingsFrom(s_.settings, extended));
  // The grid shows this tab's page; whatever refilled the shell's own model refills this one.
  // The shell selects its own model's row right after its refill: that selection is not the
  // operator's, and this tab refills once it is over.
  if (QAbstractItemModel* before = gridSB->model()) {
    connect(before, &QAbstractItemModel::modelReset, this, [this] {
      if (filling_ || bridging_) return;
      bridging_ = true;
      QMetaObject::invokeMethod(
          this,
          [this] {
            bridging_ = false;
            RefreshCatalogueGrid(false);
          },
          Qt::QueuedConnection);
    });
  }
  // The catalogue's own grid set-up (font, row colours) over the tab's model; the column widths
  // stay the window's.
  std::array<int, mediadb::kCatalogueGridColumns> widths{};
  for (int c = 0; c < mediadb::kCatalogueGridColumns; ++c) {
    widths[static_cast<std::size_t>(c)] = gridSB->isColumnHidden(c) ? 0 : gridSB->columnWidth(c);
  }
  mediadb::SetUpCatalogueGrid(gridSB, &grid_.model, mediadb::SettingsFont(s_.settings, 2));
  for (int c = 0; c < mediadb::kCatalogueGridColumns; ++c) {
    gridSB->setColumnWidth(c, widths[static_cast<std::size_t>(c)]);
    gridSB->setColumnHidden(c, widths[static_cast<std::size_t>(c)] == 0);
  }

  // The window lays its scroll bar out beside the grid.
  VScroll = window_.VScroll;
  VScroll->setRange(mediadb::kCatalogueScrollMin, mediadb::kCatalogueScrollMin);
  VScroll->setSingleStep(1);
  VScroll->setPageStep(1);
  // A drag of the thumb leaves the focus where it is; a settled value takes it.
  connect(VScroll, &QScrollBar::valueChanged, this, [this](int value) {
    if (filling_) return;
    grid_.bar.value = value;
    RefreshCatalogueGrid(!VScroll->isSliderDown());
  });
  connect(VScroll, &QScrollBar::sliderReleased, this, [this] {
    if (!filling_) RefreshCatalogueGrid(true);
  });

  QTreeWidget* tree = window_.treeView;
  if (joins_.categories != nullptr) {
    std::array<QString, 8> names;
    for (std::size_t k = 1; k <= 8; ++k) names[k - 1] = s_.settings.MediaFilter[k].Name;
    mediadb::FillCatalogueTree(tree, mediadb::BuildCatalogueTreeNodes(*joins_.categories, names,
                                                                      s_.settings.HarnowEnabled));
  }
  mediadb::FollowCatalogueTreeExpansion(tree);
  connect(tree, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item, int) {
    mediadb::ClickCatalogueNode(s_.views, mediadb::CatalogueTreeWindow::kPackageBuilder, 3, item);
  });
  connect(gridSB->horizontalHeader(), &QHeaderView::sectionClicked, this,
          [this](int column) { ClickHeader(column); });
  connect(gridSB->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] {
    if (s_.engine.focus_area() != 3) gridSB->setFocus();
  });
  connect(gridSB->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          [this](const QModelIndex& current) {
            if (!filling_ && !bridging_ && current.isValid()) {
              grid_.model.set_current_row(current.row() + 1);
            }
          });

  tree->installEventFilter(this);
  gridSB->installEventFilter(this);
  gridSB->viewport()->installEventFilter(this);
  // Every move over the grid counts, with a button held or not: the first one after a press
  // ends the drag icon's animation.
  gridSB->viewport()->setMouseTracking(true);
  // The window's key handling keeps its place ahead of the grid's own keys.
  gridSB->installEventFilter(&window_);
  UpdateVisibleRows();
  RefreshCatalogueGrid(false);
}

void PackageCatalogueTabUi::UpdateVisibleRows() {
  const int row_height = std::max(gridSB->verticalHeader()->defaultSectionSize(), 1);
  const int header = gridSB->horizontalHeader()->sizeHint().height();
  const int data_rows = (gridSB->height() - header - 2 * gridSB->frameWidth()) / row_height;
  grid_.visible_rows = std::clamp(data_rows + 1, 1, mediadb::kCatalogueMaxDataRows + 1);
}

void PackageCatalogueTabUi::RefreshCatalogueGrid(bool focus_request) {
  const bool extended = s_.joins.extended_id_mode && s_.joins.extended_id_mode();
  filling_ = true;
  const bool take_focus =
      mediadb::FillMediaGrid(s_.catalogue, s_.views.state(), grid_, 3, focus_request,
                             mediadb::CatalogueGridSettingsFrom(s_.settings, extended),
                             mediadb::CatalogueDateFromWallClock(s_.clock.WallClock()));
  VScroll->setRange(grid_.bar.minimum, grid_.bar.maximum);
  VScroll->setPageStep(std::max(grid_.bar.large_step, 1));
  VScroll->setValue(grid_.bar.value);
  const int row = grid_.model.page().current_row;
  if (row >= 1 && row <= grid_.model.rowCount()) {
    gridSB->selectionModel()->setCurrentIndex(
        grid_.model.index(row - 1, 0),
        QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  }
  filling_ = false;
  if (take_focus) gridSB->setFocus();
}

int PackageCatalogueTabUi::CurrentRow() const {
  const int row = grid_.model.page().current_row;
  return row >= 1 && row <= grid_.model.rowCount() ? row : 0;
}

std::optional<CatalogueCells> PackageCatalogueTabUi::RowCells(int row) const {
  const mediadb::CataloguePage& page = grid_.model.page();
  if (row < 1 || row > static_cast<int>(page.rows.size())) return std::nullopt;
  return page.rows[static_cast<std::size_t>(row - 1)].cells;
}

void PackageCatalogueTabUi::ClickHeader(int column) {
  if (joins_.sort_by_column) {
    joins_.sort_by_column(column);
  } else {
    s_.views.SortByColumn(column);
  }
  QApplication::setOverrideCursor(Qt::WaitCursor);
  RefreshCatalogueGrid(true);
  QApplication::restoreOverrideCursor();
}

bool PackageCatalogueTabUi::GridKey(int key) {
  const CatalogueKeyOutcome outcome =
      PackageCatalogueKey(key, grid_.bar, grid_.model.rowCount() + 1, CurrentRow());
  switch (outcome.action) {
    case CatalogueKeyAction::kNone:
      return false;
    case CatalogueKeyAction::kAppend:
      AddCatalogueRowToList(s_.engine, s_.settings, s_.dialogs, RowCells(CurrentRow()), -1);
      return true;
    case CatalogueKeyAction::kInsert: {
      const int n = s_.engine.CurrentList();
      const int at = PackageLists::ValidList(n)
                         ? PackageListRowAtGridRow(s_.engine.list(n), s_.engine.list_grid_row())
                         : 0;
      AddCatalogueRowToList(s_.engine, s_.settings, s_.dialogs, RowCells(CurrentRow()), at);
      return true;
    }
    case CatalogueKeyAction::kScroll:
      grid_.bar.value = outcome.scroll_value;
      RefreshCatalogueGrid(true);
      return true;
    case CatalogueKeyAction::kDelete:
      if (joins_.delete_clip) joins_.delete_clip(grid_.model.ClipAt(CurrentRow() - 1));
      return true;
  }
  return false;
}

bool PackageCatalogueTabUi::GridMouse(QEvent* event) {
  auto* mouse = static_cast<QMouseEvent*>(event);
  const QModelIndex index = gridSB->indexAt(mouse->position().toPoint());
  switch (event->type()) {
    case QEvent::MouseButtonPress: {
      if (!index.isValid()) return false;
      const int row = index.row() + 1;
      if (mouse->button() == Qt::RightButton || mouse->button() == Qt::LeftButton) {
        gridSB->selectionModel()->setCurrentIndex(
            index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        grid_.model.set_current_row(row);
      }
      if (mouse->button() == Qt::LeftButton) {
        s_.views.drag_pending = -1;
        drag_pending_ = true;
        if (run_drag_timer) run_drag_timer(true);
      }
      if (const std::optional<CatalogueCells> cells = RowCells(CurrentRow())) {
        const CatalogueCells& c = *cells;
        s_.views.dragged_clip() = {c[21], c[0], c[2], c[1], c[4]};
      }
      return mouse->button() == Qt::RightButton;
    }
    case QEvent::MouseMove:
      if (s_.views.drag_pending == -1) {
        s_.views.drag_pending = 0;
        if (run_drag_timer) run_drag_timer(false);
      }
      if (drag_pending_ && (mouse->buttons() & Qt::LeftButton)) {
        drag_pending_ = false;
        auto* drag = new QDrag(gridSB);
        drag->setMimeData(
            mediadb::CatalogueBrowserWindow::MakeClipMimeData(s_.views.dragged_clip()));
        drag->exec(Qt::CopyAction);
        return true;
      }
      return false;
    case QEvent::MouseButtonRelease:
      drag_pending_ = false;
      return false;
    case QEvent::MouseButtonDblClick:
      if (!index.isValid()) return false;
      if (const std::optional<CatalogueCells> cells = RowCells(index.row() + 1)) {
        if (joins_.open_id_information) joins_.open_id_information((*cells)[21], (*cells)[23]);
      }
      return true;
    default:
      return false;
  }
}

bool PackageCatalogueTabUi::eventFilter(QObject* watched, QEvent* event) {
  if (watched == gridSB->viewport()) {
    switch (event->type()) {
      case QEvent::MouseButtonPress:
      case QEvent::MouseMove:
      case QEvent::MouseButtonRelease:
      case QEvent::MouseButtonDblClick:
        return GridMouse(event);
      default:
        return false;
    }
  }
  if (watched == gridSB) {
    switch (event->type()) {
      case QEvent::KeyPress: {
        auto* key = static_cast<QKeyEvent*>(event);
        return GridKey(MediaListVirtualKey(key->key(), key->modifiers()));
      }
      case QEvent::FocusIn:
        grid_.focus_marker = true;
        gridSB->setProperty("Tag", QStringLiteral("1"));
        s_.engine.PaintPackageFocus(3);
        return false;
      case QEvent::FocusOut:
        grid_.focus_marker = false;
        gridSB->setProperty("Tag", QStringLiteral("0"));
        s_.engine.PaintPackageFocus(0);
        return false;
      case QEvent::Resize:
      case QEvent::Move:
        UpdateVisibleRows();
        return false;
      default:
        return false;
    }
  }
  if (watched == window_.treeView) {
    if (event->type() == QEvent::FocusIn) s_.engine.PaintPackageFocus(3);
    if (event->type() == QEvent::FocusOut) s_.engine.PaintPackageFocus(0);
  }
  return false;
}

}  // namespace playout
