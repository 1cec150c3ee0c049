#pragma once

// The edit state of the user management dialog: its own copy of the twelve slots, so nothing
// reaches the user table before "Apply And Save".

#include <QString>
#include <array>

#include "console/foundation/users.h"

namespace foundation {

class UserManagementEdit {
 public:
  explicit UserManagementEdit(const UserTable& users);

  // Shows slot s (1..12): an unset level becomes Operator in the copy.
  void ShowSlot(int slot);
  int shown_slot() const { return shown_; }

  QString ShownName() const;
  QString ShownNewPassword() const;
  // 0-based position in the list Operator, Master Operator, Administrator; -1 for a level
  // outside 1..3 (kept as it is unless the operator picks one).
  int ShownPrivilegeIndex() const;

  void SetName(const QString& text);
  void SetNewPassword(const QString& text);
  void SetPrivilegeIndex(int index);

  // Hashes the new passwords, checks every slot and, when all is well, copies the slots into
  // `users` and saves them. Returns an empty text on success, else the message for the operator
  // (and then `users` and the file are unchanged).
  QString Apply(UserTable& users, const QString& users_file_path, const PasswordHasher& hasher,
                bool unicode_mode);

 private:
  std::array<UserSlot, kUserSlotCount + 1> slots_;
  std::array<QString, kUserSlotCount + 1> new_passwords_;
  int shown_ = 1;
};

// The first administrator of a console with no users yet: slot 1, level 3. Returns an empty
// text on success, else the message for the operator.
QString CreateFirstAdministrator(UserTable& users, const QString& name, const QString& password,
                                 const QString& confirmation, const QString& users_file_path,
                                 const PasswordHasher& hasher, bool unicode_mode);

}  // namespace foundation
