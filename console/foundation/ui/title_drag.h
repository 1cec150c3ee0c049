#pragma once

// The title label of a console window moves the window (its MDI frame when it has one) while the
// left button drags it, as a press on a title bar would. A window of its own moves itself, its
// owner staying where it is.

#include <QObject>
#include <QPoint>

class QWidget;

namespace foundation {

class TitleDrag : public QObject {
 public:
  // Watches `label`; moves `window`'s frame.
  TitleDrag(QWidget* label, QWidget* window);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QWidget* window_;
  QPoint origin_;
  bool dragging_ = false;
};

}  // namespace foundation
