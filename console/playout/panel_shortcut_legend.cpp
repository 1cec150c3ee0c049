#include "console/playout/panel_shortcut_legend.h"

namespace playout {

QString PanelKeyName(int key) {
  if (key == 0) return QStringLiteral("Disabled");
  if (key == 1) return QStringLiteral("Space Bar");
  if (key >= 2 && key <= 13) return QStringLiteral("F-") + QString::number(key - 1);
  if (key >= 14 && key <= 23) return QString::number(key - 14);
  if (key >= 24 && key <= 49) {
    const QChar capital(u'A' + (key - 24));
    return QString(capital) + QStringLiteral(" / ") + capital.toLower();
  }
  // F13..F24 have no name; the last of them is outside the table the panels were given, which
  // names it as the others.
  return {};
}

QString PlayButtonLegend(int roll_key) {
  if (roll_key < 1) return {};
  return QStringLiteral("Roll = ") + PanelKeyName(roll_key);
}

QString StartButtonLegend(int cue_key) {
  if (cue_key < 1) return {};
  const QString name = PanelKeyName(cue_key);
  return QStringLiteral("Cue = ") + name + QStringLiteral(" // Load = Shift + ") + name +
         QStringLiteral(" // Go To = Ctrl + ") + name;
}

}  // namespace playout
