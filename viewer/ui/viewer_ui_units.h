#pragma once

// The viewer's windows are laid out in twips (1440 to the inch) and its colours are 0x00BBGGRR
// values, as its settings files keep them; these turn them into the toolkit's units.

#include <QColor>
#include <QFont>
#include <QWidget>
#include <cmath>

#include "console/rundown/grid_settings.h"

namespace viewer {

inline int TwipsToPixels(int twips, const QWidget* widget) {
  const int dpi = widget != nullptr ? widget->logicalDpiX() : 96;
  return static_cast<int>(std::lround(static_cast<double>(twips) * dpi / 1440.0));
}

inline int PixelsToTwips(int pixels, const QWidget* widget) {
  const int dpi = widget != nullptr ? widget->logicalDpiX() : 96;
  return static_cast<int>(std::lround(static_cast<double>(pixels) * 1440.0 / dpi));
}

inline QColor ColourOf(std::int32_t bgr) { return QColor::fromRgb(rundown::GridColourToRgb(bgr)); }

inline QFont FontOf(const QString& name, double points, bool bold, bool italic) {
  QFont font(name);
  if (points > 0) font.setPointSizeF(points);
  font.setBold(bold);
  font.setItalic(italic);
  return font;
}

}  // namespace viewer
