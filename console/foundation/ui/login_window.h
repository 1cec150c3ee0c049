#pragma once

#include <QDialog>
#include <QPoint>

#include "console/foundation/password_hash.h"
#include "console/foundation/users.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace platform {
class Clock;
}

namespace foundation {

class LoginThrottle;
class LoopTimer;

// frmLogin: a name and a password against the user table. On success it sets the logged-in
// user and says so; the main window then shows the user, the level and the Settings menu. Its
// messages' timers count `clock`.
class LoginWindow : public QDialog {
  Q_OBJECT
 public:
  LoginWindow(UserTable& users, const PasswordHasher& hasher, bool unicode_mode,
              const platform::Clock& clock, QWidget* parent = nullptr);
  // The same with failed logins slowed down and logged through `throttle`, which outlives the
  // window (the console keeps one for its run).
  LoginWindow(UserTable& users, const PasswordHasher& hasher, bool unicode_mode,
              const platform::Clock& clock, LoginThrottle& throttle, QWidget* parent = nullptr);

 signals:
  void LoggedIn(int slot);
  void LoggedOut();

 protected:
  void changeEvent(QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;

 private:
  void OnOk();
  void OnLogout();
  // Shows how long the typed name must still wait; hides the notice when it need not.
  void ShowWait();
  // Grows or shrinks the window to the height its wrapped messages take at its width.
  void FitMessages();

  UserTable& users_;
  const PasswordHasher& hasher_;
  QLineEdit* txtName;
  QLineEdit* txtPass;
  QPushButton* cmdOK;
  QPushButton* cmdCancel;
  QPushButton* cmdLOGOUT;
  QLabel* lblERROR;
  LoopTimer* timeError;
  LoginThrottle* throttle_ = nullptr;
  QLabel* lblWAIT;
  LoopTimer* timeWait;
  QPoint drag_offset_;
  bool was_active_ = false;
};

}  // namespace foundation
