/*
 * Turns one key into an edit of the grid's current cell. The text filter comes first, then the row
 * and column decide whether typing applies, then the column's own filter and length limit. The
 * edit is made on a copy that is written back last, so an ignored key leaves both the grid and the
 * replace flag as they were.
 */
#include "console/windows/list_cell_typing.h"

#include "console/foundation/common_helpers.h"
#include "console/foundation/entry_filters.h"

namespace windows {

CellTyping TypeIntoListCell(ListGrid& grid, int key, bool& replace, const CellTypingRules& rules) {
  key = foundation::FilterTextKey(rules.unicode_mode, key);
  if (key == 0) return CellTyping::kIgnored;
  const int row = grid.Row();
  const int col = grid.Col();
  // Blank rows take no typing; the time codes and what follows them are edited in the dialog.
  if (grid.RowEmpty(row)) return CellTyping::kIgnored;
  if (col >= list_col::kStart) return CellTyping::kOpenEditor;
  QString cell = grid.Cell(row, col);
  if (key == foundation::kBackspaceKey) {
    if (!cell.isEmpty()) cell.chop(1);
    replace = false;
  } else {
    if (col == list_col::kId) {
      if (rules.non_dos_id) key = foundation::FilterIdKey(rules.unicode_mode, key);
    } else if (rules.non_dos_other) {
      key = foundation::FilterNameKey(key);
    }
    if (key == 0) return CellTyping::kIgnored;
    const QChar typed(static_cast<char16_t>(key));
    if (replace) {
      cell = typed;
      replace = false;
    } else if (col == list_col::kId && cell.trimmed().size() < rules.id_length) {
      cell += typed;
    } else if (col == list_col::kDescription && cell.trimmed().size() < rules.description_length) {
      cell += typed;
    } else {
      // Reached by a full ID or description, and by the check column, which takes a character only
      // while replace is set.
      return CellTyping::kIgnored;
    }
  }
  grid.SetCell(row, col, cell);
  return CellTyping::kChanged;
}

}  // namespace windows
