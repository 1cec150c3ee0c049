#pragma once

// The title strip the console's own windows carry in place of a title bar: the title picture
// (imgFORM), the title (lblFORM, dragging it moves the window) and the exit image (imgEXIT), in
// one row. The window names, sizes and connects them as it needs.

#include <QString>

class QHBoxLayout;
class QLabel;
class QToolButton;
class QWidget;

namespace windows {

struct TitleStrip {
  QHBoxLayout* layout = nullptr;
  QLabel* picture = nullptr;
  QLabel* title = nullptr;
  QToolButton* exit = nullptr;
};

TitleStrip MakeTitleStrip(QWidget* window, const QString& title);

// Closes `window` with its MDI frame when it has one.
void CloseWithFrame(QWidget* window);

}  // namespace windows
