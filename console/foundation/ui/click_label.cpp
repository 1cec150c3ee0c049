#include "console/foundation/ui/click_label.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QStyleHints>

namespace foundation {

void ClickLabel::mousePressEvent(QMouseEvent* event) {
  ending_double_click_ = false;
  const quint64 interval =
      static_cast<quint64>(QGuiApplication::styleHints()->mouseDoubleClickInterval());
  const bool second_of_double = event->button() == last_press_button_ &&
                                event->timestamp() >= last_press_ms_ &&
                                event->timestamp() - last_press_ms_ < interval;
  last_press_button_ = event->button();
  last_press_ms_ = event->timestamp();
  // The system follows the second press of a double click with the double click itself.
  if (!second_of_double) emit Pressed(event->button());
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
  // A third quick press starts afresh.
  last_press_button_ = Qt::NoButton;
  emit DoubleClicked();
  event->accept();
}

}  // namespace foundation
