#pragma once

// A label that works as a button: pictures, captions and lamps the operator clicks. It reports
// a press with its mouse button, a click (left button released over it) and a double click, in
// the order the console's handlers expect them: the click of the first press comes before the
// double click, and the release that ends a double click is no second click. The second press
// of a double click is no press of its own either, so a handler that acts on the press (Play)
// acts once.

#include <QLabel>

namespace foundation {

class ClickLabel : public QLabel {
  Q_OBJECT
 public:
  using QLabel::QLabel;

 signals:
  void Pressed(Qt::MouseButton button);
  void Clicked();
  void DoubleClicked();

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;

 private:
  // The release that follows a double click.
  bool ending_double_click_ = false;
  // The last press, which a press of the same button within the double-click time makes a
  // double click.
  Qt::MouseButton last_press_button_ = Qt::NoButton;
  quint64 last_press_ms_ = 0;
};

}  // namespace foundation
