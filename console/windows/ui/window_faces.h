#pragma once

// What the channel windows paint the same way: a lamp's or a text's colour as a style sheet, the
// mouse buttons as the windows' handlers count them, and a picture button's face taken from a
// picture of the main window's lists.

#include <QPalette>
#include <QString>
#include <QToolButton>

#include "console/foundation/station/ui/picture_lists.h"
#include "console/foundation/ui/mouse_buttons.h"
#include "console/serverlink/audio_meters.h"

namespace windows {

inline QString Css(const serverlink::Rgb& c) {
  return QStringLiteral("background-color: rgb(%1,%2,%3);").arg(c.red).arg(c.green).arg(c.blue);
}

// A text colour (the ID colour, a status line) as a style sheet.
inline QString Foreground(const serverlink::Rgb& c) {
  return QStringLiteral("color: rgb(%1,%2,%3);").arg(c.red).arg(c.green).arg(c.blue);
}

using foundation::ButtonMask;

// The button takes the colour of picture `number` of `list`; the window writes its caption over
// it. The picture number stays on the button as its "picture" property.
inline void SetButtonFace(const station::PictureLists& pictures, QToolButton* button,
                          const QString& list, int number) {
  const QPixmap face = pictures.Picture(list, number);
  QPalette palette = button->palette();
  if (!face.isNull()) {
    palette.setColor(QPalette::Button,
                     face.toImage().pixelColor(face.width() / 2, face.height() / 2));
  }
  button->setPalette(palette);
  button->setAutoFillBackground(true);
  button->setProperty("picture", number);
}

}  // namespace windows
