/*
 * Maps font names to installed families through Qt's substitution list, so a font made here keeps
 * the name it was asked for.
 */
#include "console/foundation/ui/fonts.h"

namespace foundation {

const std::vector<FontStandIn>& FontStandIns() {
  static const std::vector<FontStandIn> kStandIns = {
      {QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans")},
      {QStringLiteral("MS Shell Dlg"), QStringLiteral("Liberation Sans")},
      {QStringLiteral("MS Shell Dlg 2"), QStringLiteral("Liberation Sans")},
      {QStringLiteral("Microsoft Sans Serif"), QStringLiteral("Liberation Sans")},
      {QStringLiteral("Arial"), QStringLiteral("Liberation Sans")},
      {QStringLiteral("Arial Narrow"), QStringLiteral("Liberation Sans Narrow")},
      // The open Verdana-alike: the same wide, open design and near the same widths.
      {QStringLiteral("Verdana"), QStringLiteral("DejaVu Sans")},
  };
  return kStandIns;
}

void InstallFontStandIns() {
  // Qt adds a family to a name's list only once, so a repeated call changes nothing.
  for (const FontStandIn& s : FontStandIns()) QFont::insertSubstitution(s.name, s.installed);
}

QFont SystemFont(const QString& name, double points, bool bold, bool italic) {
  QFont font(name);
  // Qt rejects a size of zero or less; such a font keeps the default size.
  if (points > 0) font.setPointSizeF(points);
  font.setBold(bold);
  font.setItalic(italic);
  return font;
}

}  // namespace foundation
