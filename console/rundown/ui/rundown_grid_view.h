#pragma once

// gridPL, the rundown window's grid: its header line (line 0) is the table's header, and lines
// 1..1001 are the table's rows, line 1001 showing event row 0. Texts, colours and row data live
// in the model and are written by the grid drawing (RefreshPlaylistGrid) through
// RundownGridSurface; the view only shows them, each cell in its own colours, so the selection's
// look is what the drawing gave the selected lines.
//
// The view keeps the grid control's selection: Row and Col (where the selection started),
// RowSel and ColSel (its other end). It says when its visible lines or its selection changed
// (RedrawNeeded), so that the window redraws them.

#include <QAbstractTableModel>
#include <QStyledItemDelegate>
#include <QTableView>
#include <vector>

#include "console/rundown/grid_layout.h"
#include "console/rundown/grid_render.h"

namespace rundown::ui {

class RundownGridModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  struct Cell {
    QString text;
    std::int32_t foreground = 0;
    std::int32_t background = 0;
    bool coloured = false;
  };

  explicit RundownGridModel(QObject* parent = nullptr);

  // Columns of the layout and 1001 empty lines; the defaults are the layout's cell colours.
  void Reset(const GridLayout& layout);

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

  bool ValidCell(int line, int column) const;
  // Line 1..1001 and a column the caller has checked.
  Cell& CellAt(int line, int column) {
    return cells_[static_cast<std::size_t>((line - 1) * columns_ + column)];
  }
  const Cell& CellAt(int line, int column) const {
    return cells_[static_cast<std::size_t>((line - 1) * columns_ + column)];
  }
  int RowData(int line) const;
  void SetRowData(int line, int row);
  int ColumnKind(int column) const;
  QString Header(int column) const;
  std::int32_t DefaultForeground() const { return default_foreground_; }
  // The view is told once that lines `first` to `last` changed.
  void LinesChanged(int first, int last);

 private:
  int columns_ = 0;
  std::vector<Cell> cells_;
  std::vector<int> row_data_;
  std::vector<GridLayoutColumn> layout_columns_;
  std::int32_t default_foreground_ = 0;
  std::int32_t default_background_ = 0xFFFFFF;
};

// Paints every cell in the model's colours, selected or not: its background and its text on one
// line, cut at the cell's edges. The style's own item painting lays every cell's text out
// afresh, which costs more than the whole redraw of the visible lines.
class RundownGridDelegate : public QStyledItemDelegate {
  Q_OBJECT
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override;
};

class RundownGridView : public QTableView, public RundownGridSurface {
  Q_OBJECT
 public:
  explicit RundownGridView(QWidget* parent = nullptr);

  // ApplyGridLayout: column count, fonts, selection, cell and header colours, headers, widths,
  // alignments and each column's kind. Every line is empty afterwards; the caller redraws.
  void ApplyGridLayout(const GridLayout& layout);
  // The kind a column shows (its data value); -1 for none.
  int ColumnKind(int column) const { return model_.ColumnKind(column); }
  QString CellText(int line, int column) const;
  std::int32_t CellForeground(int line, int column) const;
  std::int32_t CellBackground(int line, int column) const;
  QString SelectionTotal() const { return selection_total_; }
  const RundownGridModel& grid_model() const { return model_; }

  // RundownGridSurface.
  int LineCount() const override { return kGridLineCount; }
  int ColumnCount() const override { return model_.columnCount(); }
  int TopLine() const override;
  void SetTopLine(int line) override;
  bool LineIsVisible(int line) const override;
  int Row() const override { return row_; }
  int Col() const override { return col_; }
  int RowSel() const override { return row_sel_; }
  int ColSel() const { return col_sel_; }
  void SetSelection(int row, int col, int row_sel, int col_sel) override;
  int RowData(int line) const override { return model_.RowData(line); }
  void SetRowData(int line, int row) override { model_.SetRowData(line, row); }
  void SetCellText(int line, int column, const QString& text) override;
  void SetLineColours(int line, std::int32_t foreground, std::int32_t background) override;
  void SetCellColours(int line, int column, std::int32_t foreground,
                      std::int32_t background) override;
  void SetCellBackground(int line, int column, std::int32_t background) override;
  void BeginUpdate() override;
  void EndUpdate() override;
  void ShowSelectionTotal(const QString& text) override;
  void TakeFocus() override { setFocus(Qt::OtherFocusReason); }

 signals:
  // The lines shown or the selection changed by the operator: redraw.
  void RedrawNeeded();
  // lblTopSelTotal's new caption.
  void SelectionTotalChanged(const QString& text);
  // The operator scrolled the grid.
  void Scrolled();
  // A redraw of the grid's lines ended.
  void Redrawn();

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void keyboardSearch(const QString& search) override;

 private:
  void Touch(int line);
  void MirrorSelection();
  void TakeSelectionFromView();

  RundownGridModel model_;
  RundownGridDelegate delegate_;
  int row_ = 1;
  int col_ = 0;
  int row_sel_ = 1;
  int col_sel_ = 0;
  int updating_ = 0;
  int first_touched_ = -1;
  int last_touched_ = -1;
  // Set while the view's state follows the drawing, so that no redraw is asked for.
  bool quiet_ = false;
  QString selection_total_;
};

}  // namespace rundown::ui
