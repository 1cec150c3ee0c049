#pragma once

// Typing into a list grid's cell, the same on the segment and the digitise lists: the key
// passes the text filter, a blank row takes nothing, a key in the time-code columns or beyond
// opens the row editor, and in the check, ID and description columns the key edits the cell
// (Backspace, the first key after a press replacing the cell, the ID and description limits).

#include <QString>

#include "console/windows/list_grid.h"

namespace windows {

struct CellTypingRules {
  bool unicode_mode = false;
  bool non_dos_id = false;     // the ID column's keys pass FilterIdKey
  bool non_dos_other = false;  // the check and description columns' keys pass FilterNameKey
  int id_length = 8;
  int description_length = 0;
};

enum class CellTyping {
  kIgnored,     // nothing changed
  kOpenEditor,  // the row editor opens on the current cell
  kChanged,     // the current cell took the key
};

// `replace` is the window's replace flag: set after a press on the grid, cleared by the first
// key that edits.
CellTyping TypeIntoListCell(ListGrid& grid, int key, bool& replace, const CellTypingRules& rules);

}  // namespace windows
