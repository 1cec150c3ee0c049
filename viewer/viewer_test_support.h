/*
 * Replaces the viewer's grid, socket and window with in-memory versions, so that drawing and
 * window logic run without a screen or a network. The fakes store what is written to them and
 * count or list calls in public members for the test to inspect. FakeWindowUi owns a
 * FakeGridSurface and rebuilds it when the logic prepares the grid. FakeTransport changes state
 * just as the test tells it to and passes received bytes on through on_data.
 */
#pragma once

// A grid for the drawing tests: cells, colours and row data in plain tables, with a fixed
// number of rows visible from the top row.

#include <QString>
#include <map>
#include <utility>
#include <vector>

#include "viewer/viewer_client.h"
#include "viewer/viewer_grid_render.h"
#include "viewer/viewer_window_logic.h"

namespace viewer {

// The value -1 marks a cell that no drawing call has coloured yet.
struct CellColours {
  std::int32_t background = -1;
  std::int32_t foreground = -1;
  bool operator==(const CellColours&) const = default;
};

class FakeGridSurface : public ViewerGridSurface {
 public:
  // The row count includes heading row 0. With 0 columns there are no cells, and reading or
  // writing one throws from at().
  FakeGridSurface(int rows, int columns, int visible_rows)
      : rows_(rows), columns_(columns), visible_(visible_rows) {
    cells_.assign(static_cast<std::size_t>(rows * columns), QString());
    colours_.assign(static_cast<std::size_t>(rows * columns), CellColours{});
    data_.assign(static_cast<std::size_t>(rows), 0);
  }

  int RowCount() const override { return rows_; }
  int ColumnCount() const override { return columns_; }
  int TopRow() const override { return top_; }
  void SetTopRow(int row) override {
    // Like a grid, the top row stops where the last page is full.
    top_ = std::clamp(row, 1, std::max(1, rows_ - visible_));
  }
  // The top row is at least 1, so heading row 0 never counts as visible.
  bool RowIsVisible(int row) const override { return row >= top_ && row < top_ + visible_; }
  int Row() const override { return row_; }
  int RowSel() const override { return row_sel_; }
  void SetRowAndSelection(int row, int row_sel) override {
    row_ = row;
    row_sel_ = row_sel;
  }
  int RowData(int row) const override { return data_.at(static_cast<std::size_t>(row)); }
  void SetRowData(int row, int value) override { data_.at(static_cast<std::size_t>(row)) = value; }
  QString CellText(int row, int column) const override { return cells_.at(At(row, column)); }
  void SetCellText(int row, int column, const QString& text) override {
    cells_.at(At(row, column)) = text;
    // Writes that repeat the same text count too, so a test can tell whether a redraw skipped
    // unchanged cells.
    ++cell_writes;
  }
  void SetRowColours(int row, std::int32_t background, std::int32_t foreground) override {
    for (int c = 0; c < columns_; ++c) colours_.at(At(row, c)) = {background, foreground};
  }
  void SetCellColours(int row, int column, std::int32_t background,
                      std::int32_t foreground) override {
    colours_.at(At(row, column)) = {background, foreground};
  }
  // The foreground keeps its earlier value, unlike in SetCellColours.
  void SetCellBackground(int row, int column, std::int32_t background) override {
    colours_.at(At(row, column)).background = background;
  }
  void BeginUpdate() override { ++updates; }
  void EndUpdate() override {}

  CellColours Colours(int row, int column) const { return colours_.at(At(row, column)); }

  int cell_writes = 0;
  int updates = 0;

 private:
  // Cells lie row by row, so the column must be below columns_: with 3 columns, row 1 column 3
  // gives 6, which is row 2 column 0.
  std::size_t At(int row, int column) const {
    return static_cast<std::size_t>(row * columns_ + column);
  }

  int rows_;
  int columns_;
  int visible_;
  int top_ = 1;
  int row_ = 1;
  int row_sel_ = 1;
  std::vector<QString> cells_;
  std::vector<CellColours> colours_;
  std::vector<int> data_;
};

// A socket whose state the test sets and whose sends it reads.
class FakeTransport : public ViewerTransport {
 public:
  LinkState State() const override { return state; }
  void Connect(const QString& host, quint16 port) override {
    connects.push_back({host, port});
    // The link goes no further by itself; a test sets state, or state_after_connect beforehand, to
    // play a connection that succeeds or fails.
    state = state_after_connect;
  }
  void Close() override {
    ++closes;
    state = LinkState::kUnconnected;
  }
  // Bytes are recorded whatever the state, so a send on a closed link shows up as well.
  void Send(const QByteArray& bytes) override { sent.push_back(bytes); }
  // The handler runs inside this call, so its effects can be checked as soon as it returns.
  void Receive(const QByteArray& bytes) { on_data(bytes); }

  LinkState state = LinkState::kConnected;
  LinkState state_after_connect = LinkState::kConnecting;
  std::vector<std::pair<QString, quint16>> connects;
  std::vector<QByteArray> sent;
  int closes = 0;
};

// The window as the logic sees it, with a plain grid of 40 visible rows.
class FakeWindowUi : public ViewerWindowUi {
 public:
  ViewerGridSurface& Grid() override { return grid; }
  void PrepareGrid(const ViewerGridLayout& layout) override {
    // Assigning a new grid resets texts, colours, top row, selection and counters, while
    // references from Grid() stay valid because the member itself remains in place.
    grid = FakeGridSurface(kViewerGridRows, static_cast<int>(layout.columns.size()), 40);
    for (std::size_t c = 0; c < layout.columns.size(); ++c) {
      // Headings go through SetCellText, so cell_writes starts at the number of columns after each
      // preparation.
      grid.SetCellText(0, static_cast<int>(c), layout.columns[c].heading);
    }
    ++prepared;
  }
  void StateChanged() override { ++state_changes; }
  void Beep() override { ++beeps; }
  void ShowMessage(const ViewerMessage& message) override { messages.push_back(message); }
  void PlaceWindow(const ViewerWindowPlacement& p) override { placement = p; }
  ViewerWindowPlacement WindowPlacement() const override { return placement; }
  void SetWheelHooked(bool hooked) override { wheel_hooked = hooked; }
  void ShowConsoleListDialog() override { ++console_list_dialogs; }
  void RequestExit() override { ++exits; }

  // There are no columns until PrepareGrid is called.
  FakeGridSurface grid{kViewerGridRows, 0, 40};
  int prepared = 0;
  int state_changes = 0;
  int beeps = 0;
  std::vector<ViewerMessage> messages;
  ViewerWindowPlacement placement;
  bool wheel_hooked = false;
  int console_list_dialogs = 0;
  int exits = 0;
};

}  // namespace viewer
