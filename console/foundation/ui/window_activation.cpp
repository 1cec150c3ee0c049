#include "console/foundation/ui/window_activation.h"

#include <QEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QWidget>

#include "console/foundation/ui/mdi_activation.h"

namespace foundation {

WindowActivation::WindowActivation(QWidget* window, std::function<void(bool active)> set_active)
    : window_(window), set_active_(std::move(set_active)) {
  window_->installEventFilter(this);
}

void WindowActivation::OpenOverArea() {
  auto* frame = qobject_cast<QMdiSubWindow*>(window_->parentWidget());
  if (frame == nullptr || following_frame_) return;
  if (QMdiArea* area = frame->mdiArea()) frame->setGeometry(area->viewport()->rect());
  FollowFrame(frame);
}

void WindowActivation::FollowFrame(QMdiSubWindow* frame) {
  if (following_frame_) return;
  following_frame_ = true;
  QMdiArea* area = frame->mdiArea();
  if (area == nullptr) return;
  // Bound to this part's life, not the window's: the window's own teardown (its frame closing, a
  // sibling taking over) must not reach it once its parts have gone.
  WatchMdiActivation(this, frame, set_active_);
  set_active_(area->activeSubWindow() == frame);
}

bool WindowActivation::eventFilter(QObject* watched, QEvent* event) {
  // In a frame the frame's watch speaks; the window's own activation is the frame's business.
  if (watched == window_ && event->type() == QEvent::ActivationChange &&
      qobject_cast<QMdiSubWindow*>(window_->parentWidget()) == nullptr) {
    set_active_(window_->isActiveWindow());
  }
  return false;
}

}  // namespace foundation
