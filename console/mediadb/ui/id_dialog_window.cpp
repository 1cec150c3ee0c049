/*
 * Gives the ID dialogs their frameless window, key preview and activation handling. Keys pressed
 * in a child arrive through eventFilter and keys on the window itself through keyPressEvent; both
 * lead to PreviewKey. An activation change calls the virtual hooks first and then, if enabled,
 * starts the check that may close the window. A subclass has to call FinishControls once its
 * controls exist, or keys that its editors consume are not previewed.
 */
#include "console/mediadb/ui/id_dialog_window.h"

#include <QKeyEvent>

namespace mediadb {

IdDialogWindow::IdDialogWindow(bool folder_option, const platform::Clock& clock,
                               ChannelKeyHandler keys, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint), clock_(clock), keys_(std::move(keys)) {
  setAttribute(Qt::WA_DeleteOnClose);
  title_ = new TitleStrip(folder_option, this);
  connect(title_, &TitleStrip::CloseClicked, this, &QWidget::close);
  connect(title_, &TitleStrip::TitlePressed, this, [this](Qt::MouseButton) { setFocus(); });
}

// findChildren takes a snapshot of the nested widgets, so a control added later gets no preview.
// Qt runs the filter installed last first, which puts the preview ahead of filters the editors
// already have.
void IdDialogWindow::FinishControls() {
  installEventFilter(this);
  for (QWidget* child : findChildren<QWidget*>()) child->installEventFilter(this);
}

bool IdDialogWindow::PreviewKey(QKeyEvent* event) {
  // The handler's answer is not used, so a key that a channel took still goes on to the focused
  // control.
  if (keys_) keys_(event->key(), event->modifiers());
  if (escape_closes_ && event->key() == Qt::Key_Escape) {
    close();
    return true;
  }
  return false;
}

bool IdDialogWindow::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress && watched != this) {
    // Only the first widget to see the key previews it; the key then goes on to the control.
    auto* key = static_cast<QKeyEvent*>(event);
    if (watched == focusWidget()) return PreviewKey(key);
  }
  return QWidget::eventFilter(watched, event);
}

// Takes keys pressed while the window itself has the focus, as after a press on the title.
void IdDialogWindow::keyPressEvent(QKeyEvent* event) {
  if (PreviewKey(event)) return;
  QWidget::keyPressEvent(event);
}

void IdDialogWindow::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  title_->setGeometry(0, 0, width(), Twips(360));
}

void IdDialogWindow::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() != QEvent::ActivationChange) return;
  if (isActiveWindow()) {
    OnActivated();
    return;
  }
  OnDeactivated();
  if (!close_on_deactivate_) return;
  // Another window of the program became active; the dialog's own message boxes do not count.
  CloseUnlessStillActive(clock_, this, [this] { return asking_; });
}

}  // namespace mediadb
