#pragma once

// The fonts the console's forms and settings name were made for another system; a Debian
// machine has none of them. This is the one place that says which installed font (from
// scripts/install-deps) stands in for each. The stand-ins are installed as the toolkit's
// substitutions, so a font made by its system name ("Arial Narrow" from the settings file)
// draws with the stand-in and still keeps and saves its system name.

#include <QFont>
#include <QString>
#include <vector>

namespace foundation {

struct FontStandIn {
  QString name;       // as the forms and the settings name it
  QString installed;  // the installed family drawn in its place
};

// Metric-close stand-ins: widths of the texts as the forms were laid out for.
const std::vector<FontStandIn>& FontStandIns();

// Installs the substitutions, process-wide (the toolkit's font database is the program's).
void InstallFontStandIns();

// The forms' own font: "MS Sans Serif" 8.
inline constexpr char kFormFontName[] = "MS Sans Serif";
inline constexpr int kFormFontPoints = 8;

// A font by its system name and size in points, as the forms give them at 96 dots per inch.
QFont SystemFont(const QString& name, double points, bool bold = false, bool italic = false);

}  // namespace foundation
