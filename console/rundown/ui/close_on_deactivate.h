#pragma once

// The settings and event dialogs of the rundowns close, storing nothing, as soon as another
// window of the console becomes active. Their own message, colour, font and file dialogs do not
// count as another window.

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <functional>

class QDialog;
class QPushButton;

namespace platform {
class Clock;
}

namespace rundown::ui {

// A push button named `name` that Return does not press.
QPushButton* DialogButton(const QString& name, const QString& caption, QWidget* parent);

// The settings dialogs' frame: `body` above "Apply And Save" (cmdOK, runs `apply_and_save`) and
// "Cancel" (cmdCancel, closes storing nothing); the dialog closes when it loses the activation.
void FrameSettingsDialog(QDialog* dialog, QWidget* body, const platform::Clock& clock,
                         const std::function<void()>& apply_and_save);

class CloseOnDeactivate : public QObject {
  Q_OBJECT
 public:
  // Watches `dialog`; `close` runs when another window took over (default: dialog->close()),
  // which is looked at once the change has settled, by a shot on `clock`.
  CloseOnDeactivate(QWidget* dialog, const platform::Clock& clock,
                    std::function<void()> close = {});

  // Whether `active` is one of the dialog's own boxes (or the dialog itself).
  static bool BelongsTo(const QWidget* active, const QWidget* dialog);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void CloseIfAnotherWindowIsActive();

  QPointer<QWidget> dialog_;
  const platform::Clock& clock_;
  std::function<void()> close_;
};

}  // namespace rundown::ui
