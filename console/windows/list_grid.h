#pragma once

// The grid of a segment or digitise list (`Grid` of frmPgmSeg and frmVTRDIG): a header row, a
// check column 0 and the row's fields, 10 columns for a segment list and 13 for a digitise list.
// The grid is the truth of the list; the eleven row boxes over column 0 only show it. Rows keep
// the operator's numbering: row 0 is the header, rows 1 .. Rows() - 1 the list.

#include <QString>
#include <QStringList>
#include <array>
#include <vector>

namespace windows {

// The two members of the list family: a segment window's virtual sub-clips and a digitise
// window's pieces of tape.
enum class ListKind { kSegment, kDigitise };

// The columns of a list row.
namespace list_col {
inline constexpr int kCheck = 0;
inline constexpr int kId = 1;
inline constexpr int kDescription = 2;
inline constexpr int kStart = 3;
inline constexpr int kEnd = 4;
inline constexpr int kDuration = 5;
inline constexpr int kKillDate = 6;
inline constexpr int kAgency = 7;
inline constexpr int kType = 8;
inline constexpr int kStatus = 9;
inline constexpr int kTape = 10;
inline constexpr int kStoreRoom = 11;
inline constexpr int kBin = 12;
}  // namespace list_col

inline constexpr int kListCheckBoxes = 11;

// How rows are ordered by one column.
enum class ListSort {
  // The grid's generic comparison: keys that read as numbers compare as numbers and come before
  // the others, which compare as text.
  kGeneric,
  // Text, letter case ignored.
  kTextNoCase,
};

struct ListCheckBox {
  bool visible = false;
  bool checked = false;
  friend bool operator==(const ListCheckBox&, const ListCheckBox&) = default;
};

// True when the text is a number other than 0: the rule of a checked row, for the boxes, the
// validation and the sub-clip run alike.
bool CheckMarkSet(const QString& text);

class ListGrid {
 public:
  explicit ListGrid(ListKind kind = ListKind::kSegment);

  static int ColumnCount(ListKind kind) { return kind == ListKind::kSegment ? 10 : 13; }
  ListKind kind() const { return kind_; }
  int Cols() const { return ColumnCount(kind_); }
  int Rows() const { return static_cast<int>(rows_.size()); }

  // SetUpSegmentGrid / SetUpDigitiseGrid: every cell cleared, the headers and widths written
  // (the ID column's width by `long_id_mode`, column 7's header by `harnow_enabled`), one blank
  // data row, row 1 and column 0 current.
  void SetUp(bool long_id_mode, bool harnow_enabled);

  QString Cell(int row, int col) const;
  void SetCell(int row, int col, const QString& text);
  // Width of a column in twips (0: not shown) and its header text.
  int ColWidth(int col) const;
  QString Header(int col) const { return Cell(0, col); }
  // A whole data row (Cols() texts); empty outside the rows.
  QStringList RowCells(int row) const;
  void SetRowCells(int row, const QStringList& cells);

  // The current cell (Row, Col) and the selection's other corner (RowSel, ColSel).
  int Row() const { return row_; }
  int Col() const { return col_; }
  int RowSel() const { return row_sel_; }
  int ColSel() const { return col_sel_; }
  void SetCurrent(int row, int col);
  void SetRow(int row) { SetCurrent(row, col_); }
  void SetCol(int col) { SetCurrent(row_, col); }
  // The first data row in view.
  int TopRow() const { return top_row_; }
  void SetTopRow(int row);

  // A new row at the end (empty cells); returns its number.
  int AppendRow();
  // Takes a data row out; the rows below move up. The current row stays within the rows.
  void RemoveRow(int row);
  // Keeps the header and the given data rows (rows 1.. in this order).
  void ReplaceRows(std::vector<QStringList> rows);

  // Rows 1 .. Rows() - 1 ordered ascending by `col`; rows with equal keys keep their order.
  // Returns where row `follow` (1..) stands afterwards (0 when it is no data row).
  int SortRows(int col, ListSort sort, int follow = 0);

  // The row's start time code (column 3) is blank: the row counts as empty.
  bool RowEmpty(int row) const { return Cell(row, list_col::kStart).trimmed().isEmpty(); }
  bool RowChecked(int row) const { return CheckMarkSet(Cell(row, list_col::kCheck)); }

  // SyncSegmentRowChecks / SyncDigitiseRowChecks: box i (1..11) stands for row TopRow + i - 1;
  // shown while that row exists, checked by its column 0. Entry 0 is unused.
  std::array<ListCheckBox, kListCheckBoxes + 1> CheckBoxes() const;
  // A click on box i: "1" or "0" into column 0 of its row.
  void ClickCheckBox(int box, bool checked);

 private:
  ListKind kind_;
  std::vector<QStringList> rows_;
  std::array<int, 13> widths_{};
  int row_ = 1;
  int col_ = 0;
  int row_sel_ = 1;
  int col_sel_ = 0;
  int top_row_ = 1;
};

}  // namespace windows
