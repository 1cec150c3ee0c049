#include "console/foundation/ui/click_label.h"

#include <QMouseEvent>

namespace foundation {

void ClickLabel::mousePressEvent(QMouseEvent* event) {
  ending_double_click_ = false;
  emit Pressed(event->button());
  QLabel::mousePressEvent(event);
}

void ClickLabel::mouseReleaseEvent(QMouseEvent* event) {
  const bool after_double_click = ending_double_click_;
  ending_double_click_ = false;
  if (!after_double_click && event->button() == Qt::LeftButton &&
      rect().contains(event->position().toPoint())) {
    emit Clicked();
  }
  QLabel::mouseReleaseEvent(event);
}

void ClickLabel::mouseDoubleClickEvent(QMouseEvent* event) {
  // The double click follows the second press; the base class would report that press again.
  ending_double_click_ = true;
  emit DoubleClicked();
  event->accept();
}

}  // namespace foundation
