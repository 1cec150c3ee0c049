/*
 * Builds the common settings-dialog frame and an event filter that closes a dialog once a
 * different window of the application is active. A loss of activation only schedules a check; the
 * decision is made later, from the window that is active by then, through BelongsTo.
 */
#include "console/rundown/ui/close_on_deactivate.h"

#include <QApplication>
#include <QColorDialog>
#include <QDialog>
#include <QEvent>
#include <QFileDialog>
#include <QFontDialog>
#include <QHBoxLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

#include "console/foundation/single_shot.h"

namespace rundown::ui {

QPushButton* DialogButton(const QString& name, const QString& caption, QWidget* parent) {
  auto* button = new QPushButton(caption, parent);
  button->setObjectName(name);
  button->setAutoDefault(false);
  return button;
}

void FrameSettingsDialog(QDialog* dialog, QWidget* body, const platform::Clock& clock,
                         const std::function<void()>& apply_and_save) {
  auto* ok = DialogButton(QStringLiteral("cmdOK"), QStringLiteral("Apply And Save"), dialog);
  auto* cancel = DialogButton(QStringLiteral("cmdCancel"), QStringLiteral("Cancel"), dialog);
  // The button itself doesn't close the dialog; whether it closes is up to apply_and_save.
  QObject::connect(ok, &QPushButton::clicked, dialog, apply_and_save);
  QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::close);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  auto* layout = new QVBoxLayout(dialog);
  layout->addWidget(body);
  layout->addLayout(buttons);
  // Owned by the dialog through its QObject parent, so no pointer is kept.
  new CloseOnDeactivate(dialog, clock);
}

CloseOnDeactivate::CloseOnDeactivate(QWidget* dialog, const platform::Clock& clock,
                                     std::function<void()> close)
    : QObject(dialog), dialog_(dialog), clock_(clock), close_(std::move(close)) {
  dialog->installEventFilter(this);
}

bool CloseOnDeactivate::BelongsTo(const QWidget* active, const QWidget* dialog) {
  // A null active window means that no window of this application is active, as when the operator
  // switches to another program; the dialog then stays open.
  if (active == nullptr || active == dialog) return true;
  if (qobject_cast<const QMessageBox*>(active) != nullptr ||
      qobject_cast<const QColorDialog*>(active) != nullptr ||
      qobject_cast<const QFontDialog*>(active) != nullptr ||
      qobject_cast<const QFileDialog*>(active) != nullptr) {
    return true;
  }
  for (const QObject* p = active->parent(); p != nullptr; p = p->parent()) {
    if (p == dialog) return true;
  }
  return false;
}

bool CloseOnDeactivate::eventFilter(QObject* watched, QEvent* event) {
  // ActivationChange arrives on gaining as well as losing activation; only the loss matters.
  if (watched == dialog_ && event->type() == QEvent::ActivationChange &&
      !dialog_->isActiveWindow()) {
    // Which window took over is known only once the change has settled.
    foundation::SingleShot(clock_, 0, this, [this] { CloseIfAnotherWindowIsActive(); });
  }
  return QObject::eventFilter(watched, event);
}

void CloseOnDeactivate::CloseIfAnotherWindowIsActive() {
  // By the time the shot runs, the dialog may have been destroyed or hidden; once destroyed, the
  // QPointer reads null.
  if (dialog_ == nullptr || !dialog_->isVisible()) return;
  if (BelongsTo(QApplication::activeWindow(), dialog_)) return;
  if (close_) {
    close_();
  } else {
    dialog_->close();
  }
}

}  // namespace rundown::ui
