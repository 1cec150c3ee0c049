/*
 * Holds a list as rows of text with the header at index 0, so a data row's number is also its
 * index. The constructor runs SetUp, which leaves a header and one blank data row; later edits
 * keep each row Cols() texts long. The current cell and the top row are plain numbers, which is
 * why removing or replacing rows clamps them again afterwards. The row boxes are computed from the
 * top row and column 0 on request, and a click on one writes straight back into column 0.
 */
#include "console/windows/list_grid.h"

#include <algorithm>
#include <numeric>

namespace windows {
namespace {

// A cell as the grid's generic comparison reads it.
struct SortKey {
  bool number = false;
  double value = 0;
  QString text;
};

SortKey KeyOf(const QString& cell) {
  SortKey key;
  const QString trimmed = cell.trimmed();
  bool ok = false;
  // A blank cell skips the parse and leaves ok false, so it sorts as text and not as the number 0.
  const double value = trimmed.isEmpty() ? 0 : trimmed.toDouble(&ok);
  if (ok) {
    key.number = true;
    key.value = value;
  } else {
    key.text = cell;
  }
  return key;
}

bool GenericLess(const SortKey& a, const SortKey& b) {
  if (a.number != b.number) return a.number;
  if (a.number) return a.value < b.value;
  return QString::compare(a.text, b.text, Qt::CaseSensitive) < 0;
}

}  // namespace

bool CheckMarkSet(const QString& text) {
  bool ok = false;
  const double value = text.trimmed().toDouble(&ok);
  return ok && value != 0;
}

ListGrid::ListGrid(ListKind kind) : kind_(kind) { SetUp(false, false); }

void ListGrid::SetUp(bool long_id_mode, bool harnow_enabled) {
  using namespace list_col;
  QStringList header(Cols());
  header[kId] = QStringLiteral("ID");
  header[kDescription] = QStringLiteral("Description");
  header[kStart] = QStringLiteral("Start TC");
  header[kEnd] = QStringLiteral("End TC");
  header[kDuration] = QStringLiteral("Duration");
  header[kKillDate] = QStringLiteral("Kill Date");
  header[kAgency] = harnow_enabled ? QStringLiteral("Folder") : QStringLiteral("Agency");
  header[kType] = QStringLiteral("Type");
  header[kStatus] = QStringLiteral("Status");
  // All 13 slots are filled for either kind; ColWidth returns 0 for those beyond Cols().
  widths_.fill(1000);
  widths_[kCheck] = 250;
  widths_[kId] = long_id_mode ? 2000 : 1000;
  widths_[kDescription] = 2000;
  widths_[kStatus] = 0;
  if (kind_ == ListKind::kDigitise) {
    header[kTape] = QStringLiteral("Tape #");
    header[kStoreRoom] = QStringLiteral("Store Room");
    header[kBin] = QStringLiteral("Bin");
  }
  rows_.clear();
  rows_.push_back(header);
  rows_.push_back(QStringList(Cols()));
  row_ = row_sel_ = 1;
  col_ = col_sel_ = 0;
  top_row_ = 1;
}

QString ListGrid::Cell(int row, int col) const {
  if (row < 0 || row >= Rows() || col < 0 || col >= Cols()) return {};
  return rows_[static_cast<size_t>(row)][col];
}

void ListGrid::SetCell(int row, int col, const QString& text) {
  if (row < 0 || row >= Rows() || col < 0 || col >= Cols()) return;
  rows_[static_cast<size_t>(row)][col] = text;
}

int ListGrid::ColWidth(int col) const {
  if (col < 0 || col >= Cols()) return 0;
  return widths_[static_cast<size_t>(col)];
}

QStringList ListGrid::RowCells(int row) const {
  if (row < 1 || row >= Rows()) return {};
  return rows_[static_cast<size_t>(row)];
}

void ListGrid::SetRowCells(int row, const QStringList& cells) {
  if (row < 1 || row >= Rows()) return;
  QStringList& target = rows_[static_cast<size_t>(row)];
  // Short input blanks the remaining cells and surplus texts are dropped.
  for (int c = 0; c < Cols(); ++c) target[c] = c < cells.size() ? cells[c] : QString();
}

void ListGrid::SetCurrent(int row, int col) {
  // Row 0 becomes current only when no data row is left. Both corners move together, so a wider
  // selection shrinks to one cell.
  row_ = row_sel_ = std::clamp(row, Rows() > 1 ? 1 : 0, std::max(0, Rows() - 1));
  col_ = col_sel_ = std::clamp(col, 0, Cols() - 1);
}

void ListGrid::SetTopRow(int row) { top_row_ = std::clamp(row, 1, std::max(1, Rows() - 1)); }

int ListGrid::AppendRow() {
  rows_.push_back(QStringList(Cols()));
  return Rows() - 1;
}

void ListGrid::RemoveRow(int row) {
  if (row < 1 || row >= Rows()) return;
  rows_.erase(rows_.begin() + row);
  // The number is kept, not the row: with row 3 of 3 current, removing it makes row 2 current,
  // while removing row 1 of 5 leaves 3 current, now the former row 4.
  SetCurrent(row_, col_);
  SetTopRow(top_row_);
}

void ListGrid::ReplaceRows(std::vector<QStringList> rows) {
  rows_.resize(1);
  // Cell and SetCell check a column against Cols(), not against the length of the row, so each
  // incoming row is padded or cut to that length.
  for (QStringList& cells : rows) {
    while (cells.size() < Cols()) cells.append(QString());
    while (cells.size() > Cols()) cells.removeLast();
    rows_.push_back(std::move(cells));
  }
  SetCurrent(row_, col_);
  SetTopRow(top_row_);
}

// Sorts row numbers instead of the rows, so the keys can be looked up by old number and the
// followed row can be recognised afterwards. The current cell and top row are not moved; the
// caller gets the new place of the followed row to act on.
int ListGrid::SortRows(int col, ListSort sort, int follow) {
  if (follow < 1 || follow >= Rows()) follow = 0;
  if (col < 0 || col >= Cols() || Rows() <= 2) return follow;
  const size_t count = rows_.size() - 1;
  std::vector<size_t> order(count);
  std::iota(order.begin(), order.end(), size_t{1});
  if (sort == ListSort::kGeneric) {
    std::vector<SortKey> keys(rows_.size());
    for (size_t r = 1; r < rows_.size(); ++r) keys[r] = KeyOf(rows_[r][col]);
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return GenericLess(keys[a], keys[b]); });
  } else {
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
      return QString::compare(rows_[a][col], rows_[b][col], Qt::CaseInsensitive) < 0;
    });
  }
  std::vector<QStringList> sorted;
  sorted.reserve(rows_.size());
  sorted.push_back(std::move(rows_[0]));
  int followed = 0;
  for (size_t r : order) {
    // The size before the push is the row's new number; the header already takes 0, so the first
    // sorted row is 1.
    if (static_cast<int>(r) == follow) followed = static_cast<int>(sorted.size());
    sorted.push_back(std::move(rows_[r]));
  }
  rows_ = std::move(sorted);
  return followed;
}

std::array<ListCheckBox, kListCheckBoxes + 1> ListGrid::CheckBoxes() const {
  std::array<ListCheckBox, kListCheckBoxes + 1> boxes{};
  for (int i = 1; i <= kListCheckBoxes; ++i) {
    const int r = top_row_ - 1 + i;
    ListCheckBox& box = boxes[static_cast<size_t>(i)];
    // SetTopRow keeps top_row_ at 1 or more, so r cannot be the header and only the upper end
    // needs a test.
    box.visible = r < Rows();
    box.checked = box.visible && RowChecked(r);
  }
  return boxes;
}

void ListGrid::ClickCheckBox(int box, bool checked) {
  if (box < 1 || box > kListCheckBoxes) return;
  const int r = top_row_ + box - 1;
  if (r < 1 || r >= Rows()) return;
  SetCell(r, list_col::kCheck, checked ? QStringLiteral("1") : QStringLiteral("0"));
}

}  // namespace windows
