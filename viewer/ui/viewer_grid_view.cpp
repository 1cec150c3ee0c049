/*
 * Shows the rundown as a table whose rows callers count from 1, with row 0 standing for the
 * headings, while the Qt model beneath counts from 0. Prepare must run before cells are filled,
 * because writes outside the current shape are ignored. Writes go into the model and mark their
 * row as touched; between BeginUpdate and EndUpdate the touched rows are merged into one change
 * signal. Keys, presses and drags reach the window through callbacks, and quiet_ silences the
 * scroll callback while code moves the view.
 */
#include "viewer/ui/viewer_grid_view.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QScrollBar>

#include "viewer/ui/viewer_ui_units.h"

namespace viewer {

namespace {

// Codes run in threes: 0 to 2 left, 3 to 5 centre, 6 to 8 right, each group going top, centre,
// bottom. So 5 is centre and bottom.
Qt::Alignment AlignmentOf(int code) {
  switch (code) {
    case 0:
      return Qt::AlignLeft | Qt::AlignTop;
    case 2:
      return Qt::AlignLeft | Qt::AlignBottom;
    case 3:
      return Qt::AlignHCenter | Qt::AlignTop;
    case 4:
      return Qt::AlignCenter;
    case 5:
      return Qt::AlignHCenter | Qt::AlignBottom;
    case 6:
      return Qt::AlignRight | Qt::AlignTop;
    case 7:
      return Qt::AlignRight | Qt::AlignVCenter;
    case 8:
      return Qt::AlignRight | Qt::AlignBottom;
    default:
      // 1, and 9 (general), which is left centre for text.
      return Qt::AlignLeft | Qt::AlignVCenter;
  }
}

// Windows key codes of the keys the grid's KeyDown knows.
int KeyCode(int qt_key) {
  switch (qt_key) {
    case Qt::Key_PageUp:
      return 33;
    case Qt::Key_PageDown:
      return 34;
    case Qt::Key_End:
      return 35;
    case Qt::Key_Home:
      return 36;
    case Qt::Key_Left:
      return 37;
    case Qt::Key_Up:
      return 38;
    case Qt::Key_Right:
      return 39;
    case Qt::Key_Down:
      return 40;
    default:
      // Other keys still reach on_key_down, with code 0.
      return 0;
  }
}

// Cleans the text for display only; the stored cell keeps its NULs, and CellText returns them.
QString WithoutNuls(const QString& text) {
  if (!text.contains(QChar(u'\0'))) return text;
  QString shown = text;
  shown.remove(QChar(u'\0'));
  return shown;
}

}  // namespace

ViewerGridModel::ViewerGridModel(QObject* parent) : QAbstractTableModel(parent) {}

void ViewerGridModel::SetShape(int rows, const ViewerGridLayout& layout) {
  // The reset makes views drop their indexes and selection, which could point outside the new
  // shape. Texts, colours and row data of the earlier layout are lost too.
  beginResetModel();
  rows_ = rows;
  columns_ = static_cast<int>(layout.columns.size());
  cells_.assign(static_cast<std::size_t>(rows_ * columns_), Cell{});
  row_data_.assign(static_cast<std::size_t>(rows_), 0);
  headings_.clear();
  alignments_.clear();
  for (const ViewerGridColumn& column : layout.columns) {
    headings_.push_back(column.heading);
    alignments_.push_back(column.alignment);
  }
  endResetModel();
}

// Sends no change signal, so it is called before the cells are filled.
void ViewerGridModel::SetDefaultColours(std::int32_t background, std::int32_t foreground) {
  default_background_ = background;
  default_foreground_ = foreground;
}

int ViewerGridModel::rowCount(const QModelIndex& parent) const {
  // A table is flat: Qt asks with a valid parent for the children of a cell, and there are none.
  return parent.isValid() ? 0 : rows_;
}

int ViewerGridModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : columns_;
}

QVariant ViewerGridModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rows_ || index.column() >= columns_) return {};
  const Cell& cell = CellAt(index.row(), index.column());
  switch (role) {
    case Qt::DisplayRole:
      return WithoutNuls(cell.text);
    case Qt::BackgroundRole:
      // A cell without colours of its own follows the defaults at each drawing instead of holding
      // a copy of them.
      return ColourOf(cell.coloured ? cell.background : default_background_);
    case Qt::ForegroundRole:
      return ColourOf(cell.coloured ? cell.foreground : default_foreground_);
    case Qt::TextAlignmentRole:
      return QVariant::fromValue(
          AlignmentOf(alignments_[static_cast<std::size_t>(index.column())]));
    case Qt::ToolTipRole:
      // The tool-tip callback counts like the grid: model row 0 is passed as 1, and 0 is left for
      // the headings.
      return tool_tip_ ? tool_tip_(index.row() + 1, index.column()) : QVariant();
    default:
      return {};
  }
}

QVariant ViewerGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || section < 0 || section >= columns_) return {};
  switch (role) {
    case Qt::DisplayRole:
      return headings_[static_cast<std::size_t>(section)];
    case Qt::TextAlignmentRole:
      return QVariant::fromValue(AlignmentOf(alignments_[static_cast<std::size_t>(section)]));
    case Qt::ToolTipRole:
      return tool_tip_ ? tool_tip_(0, section) : QVariant();
    default:
      return {};
  }
}

void ViewerGridModel::RowsChanged(int first, int last) {
  // Without columns the last index would have column -1, so there is nothing to signal.
  if (columns_ == 0 || first < 0 || last >= rows_ || first > last) return;
  emit dataChanged(index(first, 0), index(last, columns_ - 1));
}

void ViewerGridDelegate::initStyleOption(QStyleOptionViewItem* option,
                                         const QModelIndex& index) const {
  QStyledItemDelegate::initStyleOption(option, index);
  // The drawing has already given selected rows their colours.
  option->state &= ~QStyle::State_Selected;
}

ViewerGridView::ViewerGridView(QWidget* parent) : QTableView(parent), delegate_(this) {
  setObjectName(QStringLiteral("gridPL"));
  setModel(&model_);
  setItemDelegate(&delegate_);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setSelectionMode(QAbstractItemView::ContiguousSelection);
  // Scrolling by item makes the scroll bar's value a row index, which TopRow and SetTopRow depend
  // on.
  setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
  setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setWordWrap(false);
  verticalHeader()->hide();
  horizontalHeader()->setSectionsClickable(false);
  horizontalHeader()->setHighlightSections(false);
  // Mouse presses on the headings arrive at the header's viewport, not at the header itself, so
  // the viewport needs the filter too.
  horizontalHeader()->viewport()->installEventFilter(this);
  for (QObject* part :
       {static_cast<QObject*>(verticalScrollBar()), static_cast<QObject*>(horizontalScrollBar()),
        static_cast<QObject*>(horizontalHeader())}) {
    part->installEventFilter(this);
  }
  connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] {
    if (!quiet_ && on_scrolled) on_scrolled();
  });
}

void ViewerGridView::Prepare(const ViewerGridLayout& layout) {
  // kViewerGridRows includes the heading row, which the model does not hold as a row.
  model_.SetShape(kViewerGridRows - 1, layout);
  model_.SetDefaultColours(layout.cells.Background, layout.cells.Foreground);
  setFont(FontOf(layout.cell_font.name, layout.cell_font.size, layout.cell_font.bold,
                 layout.cell_font.italic));
  horizontalHeader()->setFont(FontOf(layout.fixed_font.name, layout.fixed_font.size,
                                     layout.fixed_font.bold, layout.fixed_font.italic));
  for (int c = 0; c < static_cast<int>(layout.columns.size()); ++c) {
    setColumnWidth(c, TwipsToPixels(layout.columns[static_cast<std::size_t>(c)].width, this));
  }
  // The row height comes from the font's metrics, so the font has to be set before this.
  verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
  QPalette p = palette();
  p.setColor(QPalette::Base, ColourOf(layout.cells.Background));
  p.setColor(QPalette::Text, ColourOf(layout.cells.Foreground));
  p.setColor(QPalette::Highlight, ColourOf(layout.selection.Background));
  p.setColor(QPalette::HighlightedText, ColourOf(layout.selection.Foreground));
  setPalette(p);
  // A style sheet is used because native header styles may ignore palette colours.
  horizontalHeader()->setStyleSheet(
      QStringLiteral("QHeaderView::section { background-color: %1; color: %2; }")
          .arg(ColourOf(layout.fixed.Background).name(), ColourOf(layout.fixed.Foreground).name()));
}

bool ViewerGridView::ValidCell(int row, int column) const {
  return row >= 1 && row <= model_.rowCount() && column >= 0 && column < model_.columnCount();
}

// Takes a grid row that has already been checked. Outside an update the change is signalled at
// once.
void ViewerGridView::Touch(int row) {
  const int model_row = row - 1;
  if (updating_ == 0) {
    model_.RowsChanged(model_row, model_row);
    return;
  }
  // -1 means nothing touched yet. Touching grid rows 5 and 9 gives model rows 4 to 8, so the
  // untouched rows between are redrawn as well.
  first_touched_ = first_touched_ < 0 ? model_row : std::min(first_touched_, model_row);
  last_touched_ = std::max(last_touched_, model_row);
}

// Counts the heading row, so the last valid row number is RowCount() - 1.
int ViewerGridView::RowCount() const { return model_.rowCount() + 1; }

int ViewerGridView::ColumnCount() const { return model_.columnCount(); }

int ViewerGridView::TopRow() const { return verticalScrollBar()->value() + 1; }

void ViewerGridView::SetTopRow(int row) {
  // The earlier value is put back instead of false, so a call made while already quiet does not
  // end the silence.
  const bool was_quiet = std::exchange(quiet_, true);
  verticalScrollBar()->setValue(row - 1);
  quiet_ = was_quiet;
}

bool ViewerGridView::RowIsVisible(int row) const {
  const int model_row = row - 1;
  if (model_row < 0 || model_row >= model_.rowCount()) return false;
  const int y = rowViewportPosition(model_row);
  // Only the top edge counts: a row cut off at the bottom is visible, one whose top has scrolled
  // out is not.
  return y >= 0 && y < viewport()->height();
}

// Finds the fixed end of the selection, as Qt tells only the current, moving end. With rows 3 to 7
// selected, a current row of 3 gives 7 and a current row of 7 gives 3; a single selected row gives
// itself.
int ViewerGridView::Row() const {
  const QModelIndex current = selectionModel()->currentIndex();
  const int moving = current.isValid() ? current.row() + 1 : 1;
  const QItemSelection selection = selectionModel()->selection();
  if (selection.isEmpty()) return moving;
  int top = selection.first().top();
  int bottom = selection.first().bottom();
  // The selection may consist of several ranges, so the outermost rows are taken.
  for (const QItemSelectionRange& range : selection) {
    top = std::min(top, range.top());
    bottom = std::max(bottom, range.bottom());
  }
  // The anchor is the end of the selection that the moving end is not on.
  return moving == top + 1 ? bottom + 1 : top + 1;
}

int ViewerGridView::RowSel() const {
  const QModelIndex current = selectionModel()->currentIndex();
  return current.isValid() ? current.row() + 1 : 1;
}

void ViewerGridView::SetRowAndSelection(int row, int row_sel) {
  // An empty grid must leave here, since clamping to 1..0 is undefined.
  if (model_.columnCount() == 0 || model_.rowCount() == 0) return;
  const int last = model_.rowCount();
  row = std::clamp(row, 1, last);
  row_sel = std::clamp(row_sel, 1, last);
  const bool was_quiet = std::exchange(quiet_, true);
  const bool auto_scroll = hasAutoScroll();
  // Restoring the selection must not scroll the rows the user is looking at.
  setAutoScroll(false);
  // The ends may come in either order: row 7 with row_sel 3 selects model rows 2 to 6.
  const int top = std::min(row, row_sel) - 1;
  const int bottom = std::max(row, row_sel) - 1;
  // The current index goes to the moving end without touching the selection; select then marks the
  // rows without moving the current index. Row and RowSel therefore read back the two ends as
  // given.
  selectionModel()->setCurrentIndex(model_.index(row_sel - 1, std::max(currentIndex().column(), 0)),
                                    QItemSelectionModel::NoUpdate);
  selectionModel()->select(
      QItemSelection(model_.index(top, 0), model_.index(bottom, model_.columnCount() - 1)),
      QItemSelectionModel::ClearAndSelect);
  setAutoScroll(auto_scroll);
  quiet_ = was_quiet;
}

int ViewerGridView::RowData(int row) const {
  if (row < 1 || row > model_.rowCount()) return 0;
  return const_cast<ViewerGridModel&>(model_).RowData(row - 1);
}

void ViewerGridView::SetRowData(int row, int value) {
  if (row < 1 || row > model_.rowCount()) return;
  model_.RowData(row - 1) = value;
}

QString ViewerGridView::CellText(int row, int column) const {
  // Row 0 can be read here, but SetCellText refuses it: headings change only through Prepare.
  if (row == 0)
    return column >= 0 && column < model_.columnCount() ? model_.Heading(column) : QString();
  return ValidCell(row, column) ? model_.CellAt(row - 1, column).text : QString();
}

void ViewerGridView::SetCellText(int row, int column, const QString& text) {
  if (!ValidCell(row, column)) return;
  model_.CellAt(row - 1, column).text = text;
  Touch(row);
}

// Replaces the colours of every cell in the row, so single cells must be coloured after this call.
void ViewerGridView::SetRowColours(int row, std::int32_t background, std::int32_t foreground) {
  if (!ValidCell(row, 0)) return;
  for (int c = 0; c < model_.columnCount(); ++c) {
    ViewerGridModel::Cell& cell = model_.CellAt(row - 1, c);
    cell.background = background;
    cell.foreground = foreground;
    cell.coloured = true;
  }
  Touch(row);
}

void ViewerGridView::SetCellColours(int row, int column, std::int32_t background,
                                    std::int32_t foreground) {
  if (!ValidCell(row, column)) return;
  ViewerGridModel::Cell& cell = model_.CellAt(row - 1, column);
  cell.background = background;
  cell.foreground = foreground;
  cell.coloured = true;
  Touch(row);
}

void ViewerGridView::SetCellBackground(int row, int column, std::int32_t background) {
  if (!ValidCell(row, column)) return;
  ViewerGridModel::Cell& cell = model_.CellAt(row - 1, column);
  // The coloured flag covers both colours, so a cell still on the defaults takes the default text
  // colour first; otherwise it would show an unset one.
  if (!cell.coloured) cell.foreground = model_.DefaultForeground();
  cell.background = background;
  cell.coloured = true;
  Touch(row);
}

// Calls may nest; the signal waits for the outermost EndUpdate.
void ViewerGridView::BeginUpdate() { ++updating_; }

void ViewerGridView::EndUpdate() {
  // Going from depth 2 to 1 returns here; going from 1 to 0 continues and reports the merged
  // range.
  if (updating_ > 0 && --updating_ > 0) return;
  if (first_touched_ >= 0) model_.RowsChanged(first_touched_, last_touched_);
  first_touched_ = last_touched_ = -1;
}

// Gives -1 below the last row. It does not give 0, as presses on the headings are reported by
// eventFilter.
int ViewerGridView::GridRowAt(const QPoint& viewport_point) const {
  const int model_row = rowAt(viewport_point.y());
  return model_row < 0 ? -1 : model_row + 1;
}

void ViewerGridView::keyPressEvent(QKeyEvent* event) {
  const int code = KeyCode(event->key());
  // Home and End are kept from the table, which would move the current cell; the callback alone
  // decides their effect.
  if (code == 35 || code == 36) {
    if (on_key_down) on_key_down(code);
    event->accept();
    return;
  }
  // The table moves first, so the callback already sees the new current row and selection.
  QTableView::keyPressEvent(event);
  if (on_key_down) on_key_down(code);
}

void ViewerGridView::mousePressEvent(QMouseEvent* event) {
  // The press selects first, so the callback finds the new selection in place.
  QTableView::mousePressEvent(event);
  if (on_mouse_down) on_mouse_down(GridRowAt(event->position().toPoint()));
}

void ViewerGridView::mouseMoveEvent(QMouseEvent* event) {
  QTableView::mouseMoveEvent(event);
  // Runs for each move with the left button held, and passes -1 when the pointer is below the
  // rows.
  if ((event->buttons() & Qt::LeftButton) && on_drag_move) {
    on_drag_move(GridRowAt(event->position().toPoint()));
  }
}

void ViewerGridView::wheelEvent(QWheelEvent* event) {
  // The grid does not scroll by itself; the window decides what a wheel turn does.
  event->ignore();
}

// Left empty because the base version jumps to a row matching the typed letters.
void ViewerGridView::keyboardSearch(const QString&) {}

bool ViewerGridView::eventFilter(QObject* watched, QEvent* event) {
  // Returning true keeps the scroll bar or header from scrolling, while the ignored event is still
  // offered to its parent widgets.
  if (event->type() == QEvent::Wheel) {
    event->ignore();
    return true;
  }
  if (watched == horizontalHeader()->viewport() && event->type() == QEvent::MouseButtonPress) {
    // Row 0 tells the callback that the headings were pressed; the header itself does not get the
    // press.
    if (on_mouse_down) on_mouse_down(0);
    return true;
  }
  return QTableView::eventFilter(watched, event);
}

}  // namespace viewer
