#pragma once

// How a rundown grid is laid out from the grid settings (ApplyGridLayout): one grid column per
// shown column kind at the kind's Column, its header, width and alignment, the two fonts and the
// selection, cell and header colours. The window's grid applies the result and then redraws.

#include <QString>
#include <array>
#include <cstdint>
#include <vector>

#include "console/rundown/grid_settings.h"

namespace rundown {

struct GridFontSpec {
  QString name;
  double size = 0;  // points
  bool bold = false;
  bool italic = false;
  bool operator==(const GridFontSpec&) const = default;
};

struct GridLayoutColumn {
  // The column kind the column shows (its data value); -1 when no shown kind sits there.
  int kind = -1;
  QString header;
  int width = 0;  // twips
  int alignment = kAlignLeftCentre;
  bool operator==(const GridLayoutColumn&) const = default;
};

struct GridLayout {
  std::vector<GridLayoutColumn> columns;
  GridFontSpec data_font;
  GridFontSpec header_font;
  // Fore and back colours (0x00BBGGRR) of the selection, the cells and the header row.
  std::int32_t selection_foreground = 0, selection_background = 0;
  std::int32_t cell_foreground = 0, cell_background = 0;
  std::int32_t fixed_foreground = 0, fixed_background = 0;
};

// The titles of user fields 1..4 (UserFieldTitle; entry 0 unused). A title that differs from
// its default "User Field #n" names the user-field column instead of the grid's own header.
using UserFieldTitles = std::array<QString, 5>;

// The column count is the number of shown kinds; a shown kind whose Column lies outside the
// grid takes no column.
GridLayout BuildGridLayout(const GridSettings& settings, const UserFieldTitles& user_field_titles);

}  // namespace rundown
