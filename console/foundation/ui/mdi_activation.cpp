/*
 * Turns an MDI area's activation signal into true or false calls for one frame, passing on a loss
 * at once and a gain through the event loop.
 */
#include "console/foundation/ui/mdi_activation.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMetaObject>

namespace foundation {

QMetaObject::Connection WatchMdiActivation(QObject* context, QMdiSubWindow* frame,
                                           std::function<void(bool active)> set_active,
                                           NoActiveChild none) {
  QMdiArea* area = frame->mdiArea();
  // A frame outside any area gets an empty connection and set_active is never called.
  if (area == nullptr) return {};
  return QObject::connect(area, &QMdiArea::subWindowActivated, context,
                          [context, frame, area, set_active, none](QMdiSubWindow* active) {
                            if (active == nullptr && none == NoActiveChild::kStays) return;
                            if (active != frame) {
                              set_active(false);
                              return;
                            }
                            QMetaObject::invokeMethod(
                                context,
                                [frame, area, set_active] {
                                  // Asked again because the activation may have moved on before
                                  // the queued call runs; a stale true would follow the false.
                                  if (area->activeSubWindow() == frame) set_active(true);
                                },
                                Qt::QueuedConnection);
                          });
}

}  // namespace foundation
