/*
 * Remembers the object last double-clicked until the next press or release, so that the release
 * ending a double click can be told from one that is a click.
 */
#include "console/foundation/ui/double_click_release.h"

#include <QEvent>

namespace foundation {

bool DoubleClickRelease::IsClick(const QObject* watched, const QEvent* event) {
  switch (event->type()) {
    case QEvent::MouseButtonPress:
      double_clicked_ = nullptr;
      return false;
    case QEvent::MouseButtonDblClick:
      double_clicked_ = watched;
      return false;
    case QEvent::MouseButtonRelease: {
      const bool ends_double_click = double_clicked_ == watched;
      double_clicked_ = nullptr;
      return !ends_double_click;
    }
    default:
      return false;
  }
}

}  // namespace foundation
