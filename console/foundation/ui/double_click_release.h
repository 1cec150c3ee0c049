#pragma once

class QEvent;
class QObject;

namespace foundation {

// Qt ends a double click with a release of its own, after the press that became the double
// click; the operator's click was the first release. A window that acts on a button's release as
// its click and on its double click lets that last release pass, so a double click runs the
// click once and then the double click, never the click again.
class DoubleClickRelease {
 public:
  // Follows the mouse events of the watched buttons; true for a release that is a click.
  bool IsClick(const QObject* watched, const QEvent* event);

 private:
  const QObject* double_clicked_ = nullptr;
};

}  // namespace foundation
