#include "console/mediadb/ui/catalogue_browser_window.h"

#include <QApplication>
#include <QDrag>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMdiSubWindow>
#include <QMimeData>
#include <QMouseEvent>

#include "console/foundation/settings_store.h"
#include "console/foundation/single_shot.h"
#include "console/mediadb/catalogue_store.h"
#include "console/mediadb/ui/catalogue_grid_view.h"
#include "console/mediadb/ui/catalogue_tree.h"

namespace mediadb {

namespace {

constexpr int kDragFrameMs = 100;

bool IsMinusKey(const QKeyEvent* key) { return key->key() == Qt::Key_Minus; }

bool NoShiftCtrlAlt(Qt::KeyboardModifiers m) {
  return !(m & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier));
}

}  // namespace

CatalogueBrowserWindow::CatalogueBrowserWindow(CatalogueBrowserDeps deps, QWidget* parent)
    : QWidget(parent),
      deps_(std::move(deps)),
      tree_width_(kBrowserTreeWidth),
      drag_timer_(deps_.clock) {
  setObjectName(QStringLiteral("frmDodeZizu"));
  setMinimumSize(Twips(kBrowserMinWidth), Twips(kBrowserMinHeight));
  const foundation::SettingsStore& s = deps_.settings;

  picFORM = new TitleStrip(s.HarnowEnabled, this);
  picFORM->SetTitle(deps_.views.BrowserTitle());
  picFORM->SetPicture(5);
  connect(picFORM, &TitleStrip::CloseClicked, this, &CatalogueBrowserWindow::CloseBrowser);

  treeView = new QTreeWidget(this);
  treeView->setObjectName(QStringLiteral("treeView"));
  treeView->setHeaderHidden(true);
  connect(treeView, &QTreeWidget::itemClicked, this,
          [this](QTreeWidgetItem* item, int) { ClickTreeNode(item); });
  FollowCatalogueTreeExpansion(treeView);

  picSplit = new QWidget(this);
  picSplit->setObjectName(QStringLiteral("picSplit"));
  picSplit->setAutoFillBackground(true);
  picSplit->setCursor(Qt::SizeHorCursor);
  picSplit->installEventFilter(this);

  gridSB = new QTableView(this);
  gridSB->setObjectName(QStringLiteral("gridSB"));
  SetUpCatalogueGrid(gridSB, &grid_.model, SettingsFont(s, 2));
  gridSB->installEventFilter(this);
  gridSB->viewport()->installEventFilter(this);
  connect(gridSB->horizontalHeader(), &QHeaderView::sectionClicked, this,
          &CatalogueBrowserWindow::ClickHeader);
  connect(gridSB->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          [this](const QModelIndex& current) {
            if (!filling_ && current.isValid()) grid_.model.set_current_row(current.row() + 1);
          });
  grid_.model.set_settings(deps_.grid_settings());

  VScroll = new QScrollBar(Qt::Vertical, this);
  VScroll->setObjectName(QStringLiteral("VScroll"));
  VScroll->setRange(kCatalogueScrollMin, kCatalogueScrollMin);
  VScroll->setValue(kCatalogueScrollMin);
  VScroll->setSingleStep(1);
  VScroll->setPageStep(1);
  connect(VScroll, &QScrollBar::valueChanged, this, [this](int value) {
    if (filling_) return;
    grid_.bar.value = value;
    // Dragging the thumb leaves the focus where it is.
    Refresh(!VScroll->isSliderDown());
  });

  statBar = new QWidget(this);
  statBar->setObjectName(QStringLiteral("statBar"));
  for (int i = 1; i <= 3; ++i) {
    panels[static_cast<size_t>(i)] = new QLabel(statBar);
    panels[static_cast<size_t>(i)]->setObjectName(QStringLiteral("statBar_%1").arg(i));
    panels[static_cast<size_t>(i)]->setFrameShape(QFrame::Panel);
    panels[static_cast<size_t>(i)]->setFrameShadow(QFrame::Sunken);
  }
  const std::vector<int32_t>& list = deps_.store.BuildFilteredRecordList(
      0, deps_.views.state().filter_slots[0], deps_.views.state().sort_field,
      deps_.views.state().ascending);
  // Until the first fill the count stands right after the label; every fill writes it with the
  // blank of its sign.
  panels[1]->setText(QStringLiteral("Total Entries:") + QString::number(list.size()));
  panels[2]->setText(deps_.sort_text ? deps_.sort_text() : QString());
  panels[3]->setText(QStringLiteral("Filter Off"));

  drag_timer_.setInterval(kDragFrameMs);
  connect(&drag_timer_, &foundation::LoopTimer::timeout, this, &CatalogueBrowserWindow::DragFrame);

  for (QWidget* child : findChildren<QWidget*>()) {
    if (child != picSplit && child != gridSB && child != gridSB->viewport()) {
      child->installEventFilter(this);
    }
  }
  resize(Twips(kBrowserClientWidth), Twips(kBrowserClientHeight));
  // timeStart: the main window's search controls are hidden once the load has run.
  foundation::SingleShot(deps_.clock, 1, this, [this] {
    if (deps_.show_search_label) deps_.show_search_label(false);
  });
}

void CatalogueBrowserWindow::LayOut() {
  const BrowserLayout l =
      LayOutBrowser(ToTwips(width()), ToTwips(height()), ToTwips(width()), tree_width_);
  auto place = [](QWidget* w, const TwipsRect& r) {
    w->setGeometry(Twips(r.left), Twips(r.top), Twips(r.width), std::max(Twips(r.height), 0));
  };
  picFORM->setGeometry(0, 0, width(), Twips(360));
  place(treeView, l.tree);
  place(picSplit, l.splitter);
  place(gridSB, l.grid);
  place(VScroll, l.scroll_bar);
  const int status_height = Twips(300);
  statBar->setGeometry(0, height() - status_height, width(), status_height);
  const int third = width() / 3;
  panels[1]->setGeometry(0, 0, third, status_height);
  panels[2]->setGeometry(third, 0, third, status_height);
  panels[3]->setGeometry(2 * third, 0, width() - 2 * third, status_height);
  picSplit->raise();
}

void CatalogueBrowserWindow::UpdateVisibleRows() {
  // From the grid's own height: the viewport takes its size only once the grid is laid out.
  const int row_height = std::max(gridSB->verticalHeader()->defaultSectionSize(), 1);
  const int header = gridSB->horizontalHeader()->sizeHint().height();
  const int data_rows = (gridSB->height() - header - 2 * gridSB->frameWidth()) / row_height;
  grid_.visible_rows = std::clamp(data_rows + 1, 1, kCatalogueMaxDataRows + 1);
}

void CatalogueBrowserWindow::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  LayOut();
  UpdateVisibleRows();
  if (deps_.store.record_count() > 0) Refresh(true);
}

void CatalogueBrowserWindow::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget());
  if (sub == nullptr || watching_frame_) return;
  watching_frame_ = true;
  sub->setWindowFlags(sub->windowFlags() | Qt::FramelessWindowHint);
  sub->setMinimumSize(minimumSize());
  connect(sub, &QMdiSubWindow::windowStateChanged, this,
          [this, sub](Qt::WindowStates before, Qt::WindowStates now) {
            if (now & Qt::WindowMaximized) {
              foundation::SingleShot(deps_.clock, 0, sub, [sub] { sub->showNormal(); });
            }
            if ((now & Qt::WindowActive) != (before & Qt::WindowActive)) {
              SetActive(now & Qt::WindowActive);
            }
          });
  // Closing the frame hides the browser; it is never destroyed.
  sub->setAttribute(Qt::WA_DeleteOnClose, false);
  sub->show();
}

void CatalogueBrowserWindow::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (qobject_cast<QMdiSubWindow*>(parentWidget()) != nullptr) return;
  if (event->type() == QEvent::ActivationChange) SetActive(isActiveWindow());
  if (event->type() == QEvent::WindowStateChange && isMaximized()) {
    foundation::SingleShot(deps_.clock, 0, this, [this] { showNormal(); });
  }
}

void CatalogueBrowserWindow::SetActive(bool active) {
  if (active) {
    if (deps_.show_search_label) deps_.show_search_label(true);
    picFORM->SetPicture(6);
    if (isVisible()) {
      gridSB->setFocus();
      gridSB->setProperty("Tag", QStringLiteral("1"));
      grid_.focus_marker = true;
    }
    return;
  }
  picFORM->SetPicture(5);
  gridSB->setProperty("Tag", QStringLiteral("0"));
  grid_.focus_marker = false;
}

void CatalogueBrowserWindow::Refresh(bool focus_request) {
  UpdateVisibleRows();
  filling_ = true;
  grid_.bar.minimum = VScroll->minimum();
  const bool take_focus = FillMediaGrid(deps_.store, deps_.views.state(), grid_, 0, focus_request,
                                        deps_.grid_settings(), deps_.today());
  VScroll->setRange(grid_.bar.minimum, grid_.bar.maximum);
  VScroll->setPageStep(grid_.bar.large_step);
  VScroll->setValue(grid_.bar.value);
  grid_.bar.value = VScroll->value();
  panels[1]->setText(grid_.status_total);
  SelectDataRow(grid_.model.page().current_row);
  filling_ = false;
  if (take_focus && isVisible()) gridSB->setFocus();
}

void CatalogueBrowserWindow::SelectDataRow(int row) {
  const int rows = grid_.model.rowCount();
  if (row < 1 || row > rows) return;
  const QModelIndex index = grid_.model.index(row - 1, 0);
  gridSB->selectionModel()->setCurrentIndex(
      index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

int CatalogueBrowserWindow::CurrentDataRow() const {
  const QModelIndex current = gridSB->currentIndex();
  return current.isValid() ? current.row() + 1 : 0;
}

std::optional<CatalogueGridModel::Clip> CatalogueBrowserWindow::CurrentClip() const {
  const int row = CurrentDataRow();
  if (row < 1) return std::nullopt;
  return grid_.model.ClipAt(row - 1);
}

void CatalogueBrowserWindow::SetScrollValue(int value) { VScroll->setValue(value); }

void CatalogueBrowserWindow::ShowFromToolbar() {
  deps_.views.state().filter_slots[0].clear();
  filling_ = true;
  VScroll->setValue(VScroll->minimum());
  grid_.bar.value = VScroll->value();
  filling_ = false;
  if (deps_.show_search_label) deps_.show_search_label(true);
  if (deps_.show_window) deps_.show_window();
  if (deps_.extended_id_mode && deps_.extended_id_mode()) WidenLongIdColumns(gridSB);
  BuildTree();
  Refresh(true);
}

void CatalogueBrowserWindow::CloseBrowser() {
  deps_.views.search_text().clear();
  deps_.views.ApplyCatalogueSearch(deps_.views.search_text(), 0);
  if (deps_.show_search_label) deps_.show_search_label(false);
  if (QWidget* frame = MovingFrame(this);
      frame != nullptr && frame != this && frame->parentWidget()) {
    frame->hide();
  }
  hide();
}

void CatalogueBrowserWindow::BuildTree() {
  std::array<QString, 8> names;
  for (size_t k = 1; k <= 8; ++k) names[k - 1] = deps_.settings.MediaFilter[k].Name;
  FillCatalogueTree(treeView,
                    BuildCatalogueTreeNodes(deps_.categories, names, deps_.settings.HarnowEnabled));
}

void CatalogueBrowserWindow::AddAgencyNode(const CatalogueTreeNode& node) {
  AddCatalogueAgencyNode(treeView, node);
}

void CatalogueBrowserWindow::ClickTreeNode(QTreeWidgetItem* item) {
  ClickCatalogueNode(deps_.views, CatalogueTreeWindow::kBrowser, 0, item);
}

void CatalogueBrowserWindow::ClickHeader(int column) {
  deps_.views.SortByColumn(column);
  if (deps_.apply_sort_menu) deps_.apply_sort_menu();
  gridSB->setCursor(Qt::WaitCursor);
  Refresh(false);
  gridSB->unsetCursor();
}

QMimeData* CatalogueBrowserWindow::MakeClipMimeData(const DraggedClip& clip) {
  auto* data = new QMimeData;
  data->setData(QLatin1String(kDraggedClipMimeType), clip.ShortId.toUtf8());
  return data;
}

void CatalogueBrowserWindow::DragFrame() {
  std::int16_t& frame = deps_.views.drag_icon_frame;
  frame = static_cast<std::int16_t>(frame >= 8 ? 1 : frame + 1);
  gridSB->setProperty("drag_picture", static_cast<int>(frame));
}

bool CatalogueBrowserWindow::WindowKey(QKeyEvent* key) {
  const bool taken = deps_.keys && deps_.keys(key->key(), key->modifiers());
  if (taken) return false;
  if (IsMinusKey(key) && NoShiftCtrlAlt(key->modifiers())) {
    if (deps_.open_search_box) deps_.open_search_box();
    return true;
  }
  if (key->key() == Qt::Key_Delete && CurrentDataRow() > 0) {
    deps_.deletion.DeleteClip(CurrentClip());
    return true;
  }
  return false;
}

bool CatalogueBrowserWindow::GridKey(QKeyEvent* key) {
  CatalogueScrollBar bar = grid_.bar;
  bar.minimum = VScroll->minimum();
  bar.maximum = VScroll->maximum();
  bar.value = VScroll->value();
  const std::optional<int> value =
      ScrollValueForKey(key->key(), bar, grid_.model.rowCount() + 1, CurrentDataRow());
  if (value) SetScrollValue(*value);
  return false;
}

bool CatalogueBrowserWindow::GridMouse(QEvent* event) {
  auto* mouse = static_cast<QMouseEvent*>(event);
  const QPoint position = mouse->position().toPoint();
  const QModelIndex index = gridSB->indexAt(position);
  CatalogueViews& views = deps_.views;
  switch (event->type()) {
    case QEvent::MouseButtonPress: {
      if (!index.isValid()) return false;
      const std::optional<CatalogueGridModel::Clip> clip = grid_.model.ClipAt(index.row());
      if (!clip) return false;  // the empty row of an empty list names no clip
      SelectDataRow(index.row() + 1);
      const CatalogueGridRow& row = grid_.model.page().rows[static_cast<size_t>(index.row())];
      views.dragged_clip() =
          DraggedClip{row.cells[21], row.cells[0], row.cells[2], row.cells[1], row.cells[4]};
      views.drag_pending = -1;
      drag_timer_.start();
      press_position_ = position;
      return mouse->button() == Qt::RightButton;
    }
    case QEvent::MouseMove: {
      if (views.drag_pending == -1) {
        views.drag_pending = 0;
        drag_timer_.stop();
        gridSB->setProperty("drag_picture", 9);
      }
      if ((mouse->buttons() & Qt::LeftButton) && !views.dragged_clip().ShortId.isEmpty() &&
          (position - press_position_).manhattanLength() >= QApplication::startDragDistance()) {
        auto* drag = new QDrag(gridSB);
        drag->setMimeData(MakeClipMimeData(views.dragged_clip()));
        drag->exec(Qt::CopyAction);
        return true;
      }
      return false;
    }
    case QEvent::MouseButtonRelease: {
      const int row = CurrentDataRow();
      if (row > 0) SelectDataRow(row);
      return false;
    }
    case QEvent::MouseButtonDblClick: {
      if (!index.isValid()) return true;
      const std::optional<CatalogueGridModel::Clip> clip = grid_.model.ClipAt(index.row());
      if (clip && deps_.open_id_information) deps_.open_id_information(clip->short_id, clip->id);
      return true;
    }
    default:
      return false;
  }
}

bool CatalogueBrowserWindow::SplitterMouse(QEvent* event) {
  auto* mouse = static_cast<QMouseEvent*>(event);
  const int x = static_cast<int>(std::lround(mouse->position().x()));
  auto end_drag = [this] {
    splitter_grab_ = kNoSplitterDrag;
    picSplit->setPalette(QPalette());
    tree_width_ = TreeWidthForSplitter(ToTwips(picSplit->x()), 30, ToTwips(width()));
    LayOut();
    UpdateVisibleRows();
    if (deps_.store.record_count() > 0) Refresh(true);
  };
  switch (event->type()) {
    case QEvent::MouseButtonPress:
      if (mouse->button() == Qt::LeftButton) {
        QPalette red = picSplit->palette();
        red.setColor(QPalette::Window, Qt::red);
        picSplit->setPalette(red);
        splitter_grab_ = x;
      } else {
        if (splitter_grab_ != kNoSplitterDrag) end_drag();
        splitter_grab_ = kNoSplitterDrag;
      }
      return true;
    case QEvent::MouseMove:
      if ((mouse->buttons() & Qt::LeftButton) && splitter_grab_ != kNoSplitterDrag &&
          x != splitter_grab_) {
        picSplit->move(picSplit->x() + x, picSplit->y());
        splitter_grab_ = x;
      }
      return true;
    case QEvent::MouseButtonRelease:
      if (splitter_grab_ == kNoSplitterDrag) return true;
      if (x != splitter_grab_) picSplit->move(picSplit->x() + x, picSplit->y());
      end_drag();
      return true;
    default:
      return false;
  }
}

bool CatalogueBrowserWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == picSplit) {
    switch (event->type()) {
      case QEvent::MouseButtonPress:
      case QEvent::MouseMove:
      case QEvent::MouseButtonRelease:
        return SplitterMouse(event);
      default:
        return false;
    }
  }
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
    if (event->type() == QEvent::FocusIn) {
      gridSB->setProperty("Tag", QStringLiteral("1"));
      grid_.focus_marker = true;
    } else if (event->type() == QEvent::FocusOut) {
      gridSB->setProperty("Tag", QStringLiteral("0"));
      grid_.focus_marker = false;
    }
  }
  if (event->type() == QEvent::KeyPress && watched == focusWidget()) {
    auto* key = static_cast<QKeyEvent*>(event);
    if (WindowKey(key)) return true;
    if (watched == gridSB) return GridKey(key);
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace mediadb
