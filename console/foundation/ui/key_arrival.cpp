#include "console/foundation/ui/key_arrival.h"

#include <QKeyEvent>
#include <QWidget>

namespace foundation {

bool KeyArrival::First(const QObject* watched, const QKeyEvent* key) {
  // A new press may reuse the address of an earlier one; only a parent of the control the
  // recorded press reached sees that press again.
  if (key == key_ && key->timestamp() == stamp_ && !at_.isNull() && watched != at_ &&
      watched->isWidgetType() && static_cast<const QWidget*>(watched)->isAncestorOf(at_)) {
    return false;
  }
  key_ = key;
  stamp_ = key->timestamp();
  at_ = qobject_cast<const QWidget*>(watched);
  return true;
}

}  // namespace foundation
