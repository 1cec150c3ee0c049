/*
 * Turns the grid settings into a column table, two fonts and six colours. BuildGridLayout counts
 * the shown kinds first, because that count fixes both the number of columns and the range a
 * kind's Column must fall in; a second pass then puts the kinds in their places.
 */
#include "console/rundown/grid_layout.h"

#include "console/rundown/grid_words.h"

namespace rundown {

namespace {

GridFontSpec FontOf(const GridSettings& s, std::size_t n) {
  return {s.GridFontName[n], static_cast<double>(s.GridFontSize[n]), s.GridFontBold[n] != 0,
          s.GridFontItalic[n] != 0};
}

}  // namespace

GridLayout BuildGridLayout(const GridSettings& settings, const UserFieldTitles& user_field_titles) {
  GridLayout layout;
  int shown = 0;
  for (const GridColumnSetting& c : settings.GridColumns) {
    // Only -1 means shown; a 1 counts as hidden.
    if (c.Visible == -1) ++shown;
  }
  layout.columns.resize(static_cast<std::size_t>(shown));
  layout.data_font = FontOf(settings, 1);
  layout.header_font = FontOf(settings, 2);
  const GridColourType& selected = settings.SelectColours[kSelectSelected];
  const GridColourType& blank = settings.SelectColours[kSelectBlank];
  const GridColourType& fixed = settings.SelectColours[kSelectFixed];
  layout.selection_foreground = selected.Foreground;
  layout.selection_background = selected.Background;
  layout.cell_foreground = blank.Foreground;
  layout.cell_background = blank.Background;
  layout.fixed_foreground = fixed.Foreground;
  layout.fixed_background = fixed.Background;

  for (int kind = 0; kind < kGridColumnKinds; ++kind) {
    const GridColumnSetting& c = settings.GridColumns[static_cast<std::size_t>(kind)];
    // With 22 shown kinds, a Column of 50 is skipped, and a place nobody claims keeps kind -1.
    // When two kinds share a Column the higher kind wins, as it overwrites all four fields.
    if (c.Visible != -1 || c.Column < 0 || c.Column >= shown) continue;
    GridLayoutColumn& column = layout.columns[static_cast<std::size_t>(c.Column)];
    column.kind = kind;
    column.header = settings.GridColumnHeaders[static_cast<std::size_t>(kind)];
    if (kind >= kKindUdf1 && kind <= kKindUdf4) {
      const int field = kind - kKindUdf1 + 1;
      const QString& title = user_field_titles[static_cast<std::size_t>(field)];
      if (title != QStringLiteral("User Field #%1").arg(field)) column.header = title;
    }
    column.width = c.Width;
    column.alignment = c.Alignment;
  }
  return layout;
}

}  // namespace rundown
