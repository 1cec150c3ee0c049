#pragma once

#include <QDialog>
#include <QPoint>

#include "console/foundation/password_hash.h"
#include "console/foundation/users.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;

namespace foundation {

// frmLogin: a name and a password against the user table. On success it sets the logged-in
// user and says so; the main window then shows the user, the level and the Settings menu.
class LoginWindow : public QDialog {
  Q_OBJECT
 public:
  LoginWindow(UserTable& users, const PasswordHasher& hasher, bool unicode_mode,
              QWidget* parent = nullptr);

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

  UserTable& users_;
  const PasswordHasher& hasher_;
  QLineEdit* txtName;
  QLineEdit* txtPass;
  QPushButton* cmdOK;
  QPushButton* cmdCancel;
  QPushButton* cmdLOGOUT;
  QLabel* lblERROR;
  QTimer* timeError;
  QPoint drag_offset_;
  bool was_active_ = false;
};

}  // namespace foundation
