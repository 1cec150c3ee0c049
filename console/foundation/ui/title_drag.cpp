#include "console/foundation/ui/title_drag.h"

#include <QMouseEvent>
#include <QWidget>

namespace foundation {

TitleDrag::TitleDrag(QWidget* label, QWidget* window) : QObject(label), window_(window) {
  label->installEventFilter(this);
}

bool TitleDrag::eventFilter(QObject*, QEvent* e) {
  const QEvent::Type type = e->type();
  if (type != QEvent::MouseButtonPress && type != QEvent::MouseMove &&
      type != QEvent::MouseButtonRelease) {
    return false;
  }
  auto* mouse = static_cast<QMouseEvent*>(e);
  // A window of its own moves itself, even when it has an owner (a tool box over the main
  // window); a window inside a frame moves the frame.
  QWidget* frame =
      window_->isWindow() || window_->parentWidget() == nullptr ? window_ : window_->parentWidget();
  if (type == QEvent::MouseButtonPress && mouse->button() == Qt::LeftButton) {
    dragging_ = true;
    origin_ = mouse->globalPosition().toPoint() - frame->pos();
  } else if (type == QEvent::MouseMove && dragging_) {
    frame->move(mouse->globalPosition().toPoint() - origin_);
  } else if (type == QEvent::MouseButtonRelease) {
    dragging_ = false;
  }
  return false;
}

}  // namespace foundation
