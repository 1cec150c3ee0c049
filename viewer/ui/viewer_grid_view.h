#pragma once

// The rundown grid gridPL: a table whose header row is grid row 0 and whose rows 1..1001 show
// the rundown. Cell texts, colours and row data live in the model and are written by the grid
// drawing through the ViewerGridSurface calls; the view only shows them. The selection spans
// whole rows; its colours are the ones the drawing gives each row, so a cell's own colour (the
// status cell of a selected row) shows through.

#include <QAbstractTableModel>
#include <QStyledItemDelegate>
#include <QTableView>
#include <functional>
#include <vector>

#include "viewer/viewer_grid_render.h"

namespace viewer {

class ViewerGridModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  struct Cell {
    QString text;
    std::int32_t background = 0;
    std::int32_t foreground = 0;
    bool coloured = false;
  };
  // Grid row 0 (the header) and column `column`, or a row's cell, for tool tips.
  using ToolTipProvider = std::function<QString(int grid_row, int column)>;

  explicit ViewerGridModel(QObject* parent = nullptr);

  void SetShape(int rows, const ViewerGridLayout& layout);
  void SetToolTipProvider(ToolTipProvider provider) { tool_tip_ = std::move(provider); }
  void SetDefaultColours(std::int32_t background, std::int32_t foreground);
  std::int32_t DefaultForeground() const { return default_foreground_; }

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

  Cell& CellAt(int row, int column) {
    return cells_[static_cast<std::size_t>(row * columns_ + column)];
  }
  const Cell& CellAt(int row, int column) const {
    return cells_[static_cast<std::size_t>(row * columns_ + column)];
  }
  int& RowData(int row) { return row_data_[static_cast<std::size_t>(row)]; }
  const QString& Heading(int column) const { return headings_[static_cast<std::size_t>(column)]; }
  // Tells the view that the rows from `first` to `last` changed.
  void RowsChanged(int first, int last);

 private:
  int rows_ = 0;
  int columns_ = 0;
  std::vector<Cell> cells_;
  std::vector<int> row_data_;
  std::vector<QString> headings_;
  std::vector<int> alignments_;
  std::int32_t default_background_ = 0xFFFFFF;
  std::int32_t default_foreground_ = 0;
  ToolTipProvider tool_tip_;
};

// Paints every cell in the colours of the model, selected or not.
class ViewerGridDelegate : public QStyledItemDelegate {
  Q_OBJECT
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

 protected:
  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;
};

class ViewerGridView : public QTableView, public ViewerGridSurface {
  Q_OBJECT
 public:
  explicit ViewerGridView(QWidget* parent = nullptr);

  // Columns, headings, widths, alignments, fonts and colours of the layout, and 1002 rows.
  void Prepare(const ViewerGridLayout& layout);
  ViewerGridModel& model_data() { return model_; }

  // ViewerGridSurface.
  int RowCount() const override;
  int ColumnCount() const override;
  int TopRow() const override;
  void SetTopRow(int row) override;
  bool RowIsVisible(int row) const override;
  int Row() const override;
  int RowSel() const override;
  void SetRowAndSelection(int row, int row_sel) override;
  int RowData(int row) const override;
  void SetRowData(int row, int value) override;
  QString CellText(int row, int column) const override;
  void SetCellText(int row, int column, const QString& text) override;
  void SetRowColours(int row, std::int32_t background, std::int32_t foreground) override;
  void SetCellColours(int row, int column, std::int32_t background,
                      std::int32_t foreground) override;
  void SetCellBackground(int row, int column, std::int32_t background) override;
  void BeginUpdate() override;
  void EndUpdate() override;

  // The grid row under a point of the viewport (1..1001), or -1 below the last row.
  int GridRowAt(const QPoint& viewport_point) const;

  // Called after the grid has handled a key of its own; Home and End go here alone.
  std::function<void(int key_code)> on_key_down;
  // Mouse down on the grid (row 0: the heading row).
  std::function<void(int mouse_row)> on_mouse_down;
  std::function<void(int mouse_row)> on_drag_move;
  std::function<void()> on_scrolled;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void keyboardSearch(const QString& search) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool ValidCell(int row, int column) const;
  void Touch(int row);

  ViewerGridModel model_;
  ViewerGridDelegate delegate_;
  int updating_ = 0;
  int first_touched_ = -1;
  int last_touched_ = -1;
  // Scrolling caused by the drawing itself is no user's scroll.
  bool quiet_ = false;
};

}  // namespace viewer
