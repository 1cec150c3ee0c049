#pragma once

#include <QDialog>

#include "console/foundation/operator_messages.h"
#include "console/foundation/password_hash.h"
#include "console/foundation/user_management.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace foundation {

// frmSetUsers: edits the twelve user slots and saves them with "Apply And Save".
class UserManagementDialog : public QDialog {
  Q_OBJECT
 public:
  // Opens the dialog for an administrator only: the gate is asked first, so the dialog cannot
  // be reached past the menu. nullptr when refused.
  static UserManagementDialog* Open(UserTable& users, const QString& users_file_path,
                                    const PasswordHasher& hasher, bool unicode_mode,
                                    OperatorMessages& messages, QWidget* parent = nullptr);

 private:
  UserManagementDialog(UserTable& users, const QString& users_file_path,
                       const PasswordHasher& hasher, bool unicode_mode,
                       OperatorMessages& messages, QWidget* parent);
  void ShowSlot(int slot);
  void OnApply();

  UserTable& users_;
  QString users_file_path_;
  const PasswordHasher& hasher_;
  bool unicode_mode_;
  OperatorMessages& messages_;
  UserManagementEdit edit_;
  bool showing_ = false;  // filling the boxes for a slot is no edit

  QComboBox* cmbNUM;
  QLineEdit* txtName;
  QLineEdit* txtPW;
  QComboBox* cmbPriv;
  QPushButton* cmdOK;
  QPushButton* cmdCancel;
};

// Asks for the first administrator of a console that has no users yet.
class FirstAdministratorDialog : public QDialog {
  Q_OBJECT
 public:
  FirstAdministratorDialog(UserTable& users, const QString& users_file_path,
                           const PasswordHasher& hasher, bool unicode_mode,
                           QWidget* parent = nullptr);

 private:
  void OnOk();

  UserTable& users_;
  QString users_file_path_;
  const PasswordHasher& hasher_;
  bool unicode_mode_;
  QLineEdit* txtName;
  QLineEdit* txtPW;
  QLineEdit* txtConfirm;
  QLabel* lblERROR;
};

}  // namespace foundation
