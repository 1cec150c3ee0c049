#include "console/foundation/ui/mdi_activation.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMetaObject>

namespace foundation {

void WatchMdiActivation(QObject* context, QMdiSubWindow* frame,
                        std::function<void(bool active)> set_active) {
  QMdiArea* area = frame->mdiArea();
  if (area == nullptr) return;
  QObject::connect(
      area, &QMdiArea::subWindowActivated, context,
      [context, frame, area, set_active](QMdiSubWindow* active) {
        if (active != frame) {
          set_active(false);
          return;
        }
        QMetaObject::invokeMethod(
            context, [frame, area, set_active] { set_active(area->activeSubWindow() == frame); },
            Qt::QueuedConnection);
      });
}

}  // namespace foundation
