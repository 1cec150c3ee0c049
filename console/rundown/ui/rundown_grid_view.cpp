#include "console/rundown/ui/rundown_grid_view.h"

#include <QHeaderView>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <algorithm>
#include <utility>

#include "console/rundown/ui/grid_ui_units.h"

namespace rundown::ui {

namespace {

// kGridLineCount includes the header line, which Qt draws from headerData and not from a model
// row.
constexpr int kModelLines = kGridLineCount - 1;

// Turns null characters into spaces for display only; the stored text, which CellText returns,
// keeps them. Text without any is returned without making a changed copy.
QString Shown(const QString& text) {
  if (!text.contains(QChar(u'\0'))) return text;
  QString shown = text;
  shown.replace(QChar(u'\0'), QChar(u' '));
  return shown;
}

}  // namespace

RundownGridModel::RundownGridModel(QObject* parent) : QAbstractTableModel(parent) {}

void RundownGridModel::Reset(const GridLayout& layout) {
  beginResetModel();
  layout_columns_ = layout.columns;
  columns_ = static_cast<int>(layout.columns.size());
  cells_.assign(static_cast<std::size_t>(kModelLines * columns_), Cell{});
  row_data_.assign(static_cast<std::size_t>(kGridLineCount), 0);
  default_foreground_ = layout.cell_foreground;
  default_background_ = layout.cell_background;
  endResetModel();
}

int RundownGridModel::rowCount(const QModelIndex& parent) const {
  // A valid parent is a cell, and cells of a table have no children.
  return parent.isValid() ? 0 : kModelLines;
}

int RundownGridModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : columns_;
}

bool RundownGridModel::ValidCell(int line, int column) const {
  return line >= 1 && line <= kModelLines && column >= 0 && column < columns_;
}

QVariant RundownGridModel::data(const QModelIndex& index, int role) const {
  const int line = index.row() + 1;
  // Tested before CellAt, so an invalid index or one beyond the current layout gives an empty
  // value and no access outside the cells.
  if (!index.isValid() || !ValidCell(line, index.column())) return {};
  const Cell& cell = CellAt(line, index.column());
  switch (role) {
    case Qt::DisplayRole:
      return Shown(cell.text);
    case Qt::ForegroundRole:
      // A cell's own colours count only once a setter has marked it coloured; until then the
      // layout's defaults apply.
      return ColourOf(cell.coloured ? cell.foreground : default_foreground_);
    case Qt::BackgroundRole:
      return ColourOf(cell.coloured ? cell.background : default_background_);
    case Qt::TextAlignmentRole:
      return QVariant::fromValue(
          AlignmentOf(layout_columns_[static_cast<std::size_t>(index.column())].alignment));
    default:
      return {};
  }
}

QVariant RundownGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || section < 0 || section >= columns_) return {};
  const GridLayoutColumn& c = layout_columns_[static_cast<std::size_t>(section)];
  switch (role) {
    case Qt::DisplayRole:
      return c.header;
    case Qt::TextAlignmentRole:
      return QVariant::fromValue(AlignmentOf(c.alignment));
    default:
      return {};
  }
}

int RundownGridModel::RowData(int line) const {
  return line >= 0 && line < kGridLineCount ? row_data_[static_cast<std::size_t>(line)] : 0;
}

void RundownGridModel::SetRowData(int line, int row) {
  if (line >= 0 && line < kGridLineCount) row_data_[static_cast<std::size_t>(line)] = row;
}

int RundownGridModel::ColumnKind(int column) const {
  return column >= 0 && column < columns_ ? layout_columns_[static_cast<std::size_t>(column)].kind
                                          : -1;
}

QString RundownGridModel::Header(int column) const {
  return column >= 0 && column < columns_ ? layout_columns_[static_cast<std::size_t>(column)].header
                                          : QString();
}

void RundownGridModel::LinesChanged(int first, int last) {
  // Without columns there is no valid index to report.
  if (columns_ == 0 || first > last) return;
  emit dataChanged(index(first - 1, 0), index(last - 1, columns_ - 1));
}

// Paints background and text from the model alone. The selection state in the option is not looked
// at, so a selected line stands out only if its cells were given other colours.
void RundownGridDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                const QModelIndex& index) const {
  painter->fillRect(option.rect, index.data(Qt::BackgroundRole).value<QColor>());
  const QString text = index.data(Qt::DisplayRole).toString();
  if (text.isEmpty()) return;
  const int margin = option.widget != nullptr
                         ? option.widget->style()->pixelMetric(QStyle::PM_FocusFrameHMargin,
                                                               nullptr, option.widget) +
                               1
                         : 3;
  // The view uses one painter for many cells, so the font and pen must not leak into the next one.
  painter->save();
  painter->setFont(option.font);
  painter->setPen(index.data(Qt::ForegroundRole).value<QColor>());
  const auto alignment = index.data(Qt::TextAlignmentRole).value<Qt::Alignment>();
  painter->drawText(option.rect.adjusted(margin, 0, -margin, 0),
                    static_cast<int>(alignment | Qt::TextSingleLine), text);
  painter->restore();
}

RundownGridView::RundownGridView(QWidget* parent) : QTableView(parent), delegate_(this) {
  setObjectName(QStringLiteral("gridPL"));
  setModel(&model_);
  setItemDelegate(&delegate_);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setSelectionMode(QAbstractItemView::ContiguousSelection);
  setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
  setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setWordWrap(false);
  verticalHeader()->hide();
  verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  horizontalHeader()->setSectionsClickable(false);
  horizontalHeader()->setHighlightSections(false);
  // A width of 0 twips hides a column's cells as the settings ask.
  horizontalHeader()->setMinimumSectionSize(0);
  connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] {
    // Scrolling done by the code, as in SetTopLine or during an update, must not ask for another
    // redraw.
    if (quiet_) return;
    emit RedrawNeeded();
    emit Scrolled();
  });
  connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, [this] {
    if (quiet_) return;
    emit RedrawNeeded();
    emit Scrolled();
  });
  ApplyGridLayout(GridLayout{});
}

// Applies columns, fonts and colours, then puts the selection back. It stays quiet throughout, as
// the model reset would otherwise look like a selection made by the operator. The former flag is
// restored at the end, so a call inside BeginUpdate does not end the silence early.
void RundownGridView::ApplyGridLayout(const GridLayout& layout) {
  const bool was_quiet = std::exchange(quiet_, true);
  model_.Reset(layout);
  // A new model loses the selection model's signals.
  connect(selectionModel(), &QItemSelectionModel::selectionChanged, this,
          &RundownGridView::TakeSelectionFromView, Qt::UniqueConnection);
  // The unique connection keeps repeated layouts from calling the slot several times for one
  // change.
  connect(selectionModel(), &QItemSelectionModel::currentChanged, this,
          &RundownGridView::TakeSelectionFromView, Qt::UniqueConnection);
  setFont(FontOf(layout.data_font));
  horizontalHeader()->setFont(FontOf(layout.header_font));
  QPalette p = palette();
  p.setColor(QPalette::Base, ColourOf(layout.cell_background));
  p.setColor(QPalette::Text, ColourOf(layout.cell_foreground));
  p.setColor(QPalette::Highlight, ColourOf(layout.selection_background));
  p.setColor(QPalette::HighlightedText, ColourOf(layout.selection_foreground));
  setPalette(p);
  horizontalHeader()->setStyleSheet(
      QStringLiteral("QHeaderView::section { background-color: %1; color: %2; }")
          .arg(ColourOf(layout.fixed_background).name(), ColourOf(layout.fixed_foreground).name()));
  for (int c = 0; c < static_cast<int>(layout.columns.size()); ++c) {
    setColumnWidth(c, station::Twips(layout.columns[static_cast<std::size_t>(c)].width));
  }
  verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
  // The new layout may have fewer columns: with column 9 selected and 6 columns left, 5 is kept.
  // With no columns the result is 0.
  col_ = std::min(col_, std::max(ColumnCount() - 1, 0));
  col_sel_ = std::min(col_sel_, std::max(ColumnCount() - 1, 0));
  MirrorSelection();
  quiet_ = was_quiet;
}

QString RundownGridView::CellText(int line, int column) const {
  if (line == 0) return model_.Header(column);
  return model_.ValidCell(line, column) ? model_.CellAt(line, column).text : QString();
}

std::int32_t RundownGridView::CellForeground(int line, int column) const {
  if (!model_.ValidCell(line, column)) return 0;
  const RundownGridModel::Cell& cell = model_.CellAt(line, column);
  return cell.coloured ? cell.foreground : model_.DefaultForeground();
}

std::int32_t RundownGridView::CellBackground(int line, int column) const {
  if (!model_.ValidCell(line, column)) return 0;
  return BgrOf(model_.data(model_.index(line - 1, column), Qt::BackgroundRole).value<QColor>());
}

int RundownGridView::TopLine() const { return verticalScrollBar()->value() + 1; }

void RundownGridView::SetTopLine(int line) {
  const bool was_quiet = std::exchange(quiet_, true);
  verticalScrollBar()->setValue(line - 1);
  quiet_ = was_quiet;
}

// Only the top edge counts, so a last line cut off at the bottom is visible: a line starting at
// 100 in a viewport 110 high passes, one starting at 110 does not.
bool RundownGridView::LineIsVisible(int line) const {
  if (line < 1 || line > kModelLines) return false;
  const int y = rowViewportPosition(line - 1);
  return y >= 0 && y < viewport()->height();
}

// row and col are where the selection started, row_sel and col_sel its moving end, so row may be
// the larger. Columns have no upper limit here; MirrorSelection caps the one it uses.
void RundownGridView::SetSelection(int row, int col, int row_sel, int col_sel) {
  row_ = std::clamp(row, 1, kModelLines);
  row_sel_ = std::clamp(row_sel, 1, kModelLines);
  col_ = std::max(col, 0);
  col_sel_ = std::max(col_sel, 0);
  MirrorSelection();
}

// Shows the stored selection in the view as whole lines. With row_ 7 and row_sel_ 4, rows 3 to 6
// are selected and row 3 is current.
void RundownGridView::MirrorSelection() {
  if (model_.columnCount() == 0) return;
  const bool was_quiet = std::exchange(quiet_, true);
  const bool auto_scroll = hasAutoScroll();
  // Restoring the selection must not scroll the lines the operator is looking at.
  setAutoScroll(false);
  const int last_column = model_.columnCount() - 1;
  selectionModel()->setCurrentIndex(model_.index(row_sel_ - 1, std::min(col_sel_, last_column)),
                                    QItemSelectionModel::NoUpdate);
  selectionModel()->select(QItemSelection(model_.index(std::min(row_, row_sel_) - 1, 0),
                                          model_.index(std::max(row_, row_sel_) - 1, last_column)),
                           QItemSelectionModel::ClearAndSelect);
  setAutoScroll(auto_scroll);
  quiet_ = was_quiet;
}

void RundownGridView::TakeSelectionFromView() {
  if (quiet_) return;
  const QModelIndex current = selectionModel()->currentIndex();
  if (!current.isValid()) return;
  const QItemSelection selection = selectionModel()->selection();
  int top = current.row();
  int bottom = current.row();
  for (const QItemSelectionRange& range : selection) {
    top = std::min(top, range.top());
    bottom = std::max(bottom, range.bottom());
  }
  // The moving end is the current line; the selection started at its other end.
  row_sel_ = current.row() + 1;
  row_ = (current.row() == top ? bottom : top) + 1;
  col_sel_ = current.column();
  // On a single line both column ends move; over several lines the column where the selection
  // began is kept.
  if (top == bottom) col_ = current.column();
  emit RedrawNeeded();
}

void RundownGridView::Touch(int line) {
  if (updating_ == 0) {
    model_.LinesChanged(line, line);
    return;
  }
  first_touched_ = first_touched_ < 0 ? line : std::min(first_touched_, line);
  last_touched_ = std::max(last_touched_, line);
}

void RundownGridView::SetCellText(int line, int column, const QString& text) {
  if (!model_.ValidCell(line, column)) return;
  model_.CellAt(line, column).text = text;
  Touch(line);
}

void RundownGridView::SetLineColours(int line, std::int32_t foreground, std::int32_t background) {
  // Testing column 0 also rejects a layout without columns.
  if (!model_.ValidCell(line, 0)) return;
  for (int c = 0; c < model_.columnCount(); ++c) {
    RundownGridModel::Cell& cell = model_.CellAt(line, c);
    cell.foreground = foreground;
    cell.background = background;
    cell.coloured = true;
  }
  Touch(line);
}

void RundownGridView::SetCellColours(int line, int column, std::int32_t foreground,
                                     std::int32_t background) {
  if (!model_.ValidCell(line, column)) return;
  RundownGridModel::Cell& cell = model_.CellAt(line, column);
  cell.foreground = foreground;
  cell.background = background;
  cell.coloured = true;
  Touch(line);
}

void RundownGridView::SetCellBackground(int line, int column, std::int32_t background) {
  if (!model_.ValidCell(line, column)) return;
  RundownGridModel::Cell& cell = model_.CellAt(line, column);
  // Marking the cell as coloured makes its own foreground count too, so the default is copied in
  // first or the text would take whatever the cell held.
  if (!cell.coloured) cell.foreground = model_.DefaultForeground();
  cell.background = background;
  cell.coloured = true;
  Touch(line);
}

// Calls may be nested; each needs its own EndUpdate.
void RundownGridView::BeginUpdate() {
  ++updating_;
  quiet_ = true;
}

void RundownGridView::EndUpdate() {
  // Only the outermost call goes on: after two BeginUpdate calls the first EndUpdate lowers the
  // count to 1 and returns. The first test keeps the count from dropping below 0.
  if (updating_ > 0 && --updating_ > 0) return;
  quiet_ = false;
  if (first_touched_ >= 0) model_.LinesChanged(first_touched_, last_touched_);
  // Cleared before Redrawn, so a slot that starts another update begins with an empty range.
  first_touched_ = last_touched_ = -1;
  emit Redrawn();
}

void RundownGridView::ShowSelectionTotal(const QString& text) {
  // Listeners hear only of real changes, not of each recalculation with the same result.
  if (text == selection_total_) return;
  selection_total_ = text;
  emit SelectionTotalChanged(text);
}

void RundownGridView::resizeEvent(QResizeEvent* event) {
  QTableView::resizeEvent(event);
  // A new height can bring lines into view that have not been filled yet.
  if (!quiet_) emit RedrawNeeded();
}

void RundownGridView::keyboardSearch(const QString&) {
  // Typed letters are the rundown window's shortcut keys, not a search in the grid.
}

}  // namespace rundown::ui
