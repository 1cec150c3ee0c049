#pragma once

// What the channel windows' shared pieces draw, read back from the screen for tests.

#include <QImage>
#include <QSet>
#include <QString>
#include <QWidget>

#include "console/foundation/station/ui/twips.h"

namespace windows {

// A progress bar's 90 upright lines as the operator sees them, one letter each: 'C' for a line
// cyan and 'd' for one dark cyan at its top (15 twips), middle and bottom (205 twips), '?' for
// anything else, such as a line cut short.
inline QString ProgressLineLetters(QWidget* bar) {
  const QImage drawn = bar->grab().toImage();
  QString out;
  for (int i = 1; i <= 90; ++i) {
    const int x = station::Twips(30 * i - 15);
    QSet<QRgb> colours;
    for (int y : {station::Twips(15), station::Twips(110), station::Twips(205)}) {
      colours.insert(drawn.valid(x, y) ? drawn.pixel(x, y) : qRgb(1, 2, 3));
    }
    const bool one = colours.size() == 1;
    out += one && *colours.begin() == qRgb(0, 255, 255) ? u'C'
           : one && *colours.begin() == qRgb(0, 64, 64) ? u'd'
                                                        : u'?';
  }
  return out;
}

}  // namespace windows
