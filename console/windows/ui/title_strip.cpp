/*
 * Builds the widgets of a title row as children of the window, leaving the layout for the caller
 * to place in its own, and closes a window through its MDI frame when it sits in one.
 */
#include "console/windows/ui/title_strip.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

#include "console/foundation/ui/title_drag.h"

namespace windows {

TitleStrip MakeTitleStrip(QWidget* window, const QString& title) {
  TitleStrip strip;
  strip.layout = new QHBoxLayout;
  strip.picture = new QLabel(window);
  strip.title = new QLabel(title, window);
  strip.title->setObjectName(QStringLiteral("lblFORM"));
  new foundation::TitleDrag(strip.title, window);
  strip.exit = new QToolButton(window);
  strip.exit->setObjectName(QStringLiteral("imgEXIT"));
  strip.exit->setText(QStringLiteral("X"));
  strip.layout->addWidget(strip.picture);
  // The stretch gives the title the spare width and so keeps the exit image at the right edge.
  strip.layout->addWidget(strip.title, 1);
  strip.layout->addWidget(strip.exit);
  return strip;
}

void CloseWithFrame(QWidget* window) {
  if (QWidget* frame = window->parentWidget();
      frame != nullptr && frame->inherits("QMdiSubWindow")) {
    frame->close();
  } else {
    window->close();
  }
}

}  // namespace windows
