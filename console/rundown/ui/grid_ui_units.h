#pragma once

// The grid's settings keep widths in twips (1440 to the inch), colours as 0x00BBGGRR numbers and
// alignments as the grid control's codes; these turn them into the toolkit's units (twips through
// station::Twips).

#include <QColor>
#include <QFont>
#include <QWidget>

#include "console/foundation/station/ui/twips.h"
#include "console/rundown/grid_layout.h"
#include "console/rundown/grid_settings.h"

namespace rundown::ui {

inline QColor ColourOf(std::int32_t bgr) { return QColor::fromRgb(GridColourToRgb(bgr)); }

// The 0x00BBGGRR number of a colour.
inline std::int32_t BgrOf(const QColor& colour) {
  return static_cast<std::int32_t>((colour.blue() << 16) | (colour.green() << 8) | colour.red());
}

inline QFont FontOf(const GridFontSpec& desc) {
  QFont font(desc.name);
  if (desc.size > 0) font.setPointSizeF(desc.size);
  font.setBold(desc.bold);
  font.setItalic(desc.italic);
  return font;
}

inline GridFontSpec SpecOf(const QFont& font) {
  return {font.family(), font.pointSizeF(), font.bold(), font.italic()};
}

// Codes 0..8: left, centre, right by top, centre, bottom; 9 (general) is left centre for the
// grid's texts.
inline Qt::Alignment AlignmentOf(int code) {
  switch (code) {
    case 0:
      return Qt::AlignLeft | Qt::AlignTop;
    case 2:
      return Qt::AlignLeft | Qt::AlignBottom;
    case 3:
      return Qt::AlignHCenter | Qt::AlignTop;
    case 4:
      return Qt::AlignCenter;
    case 5:
      return Qt::AlignHCenter | Qt::AlignBottom;
    case 6:
      return Qt::AlignRight | Qt::AlignTop;
    case 7:
      return Qt::AlignRight | Qt::AlignVCenter;
    case 8:
      return Qt::AlignRight | Qt::AlignBottom;
    default:
      return Qt::AlignLeft | Qt::AlignVCenter;
  }
}

}  // namespace rundown::ui
