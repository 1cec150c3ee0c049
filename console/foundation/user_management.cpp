/*
 * Holds changes to the user slots apart from the live table and brings them over in one step.
 * Setters write to the slot last shown; Apply then hashes the typed passwords, checks all slots,
 * saves a candidate table and only after that updates the live one. Creating the first
 * administrator follows the same order, so a refused check or a failed save leaves the caller's
 * table as it was.
 */
#include "console/foundation/user_management.h"

namespace foundation {
namespace {

QString TooLongText(int slot) {
  return QStringLiteral(
             "The name of user %1 is too long to be stored.  Please enter a shorter name.")
      .arg(slot);
}

}  // namespace

UserManagementEdit::UserManagementEdit(const UserTable& users) : slots_(users.slot) {
  ShowSlot(1);
}

void UserManagementEdit::ShowSlot(int slot) {
  if (slot < 1 || slot > kUserSlotCount) return;
  shown_ = slot;
  UserSlot& s = slots_[static_cast<std::size_t>(slot)];
  // Only a slot that is shown gets this default; one never visited keeps level 0 and is saved with
  // it.
  if (s.privilege == 0) s.privilege = 1;
}

QString UserManagementEdit::ShownName() const {
  return slots_[static_cast<std::size_t>(shown_)].name.trimmed();
}

QString UserManagementEdit::ShownNewPassword() const {
  return new_passwords_[static_cast<std::size_t>(shown_)];
}

int UserManagementEdit::ShownPrivilegeIndex() const {
  const qint16 level = slots_[static_cast<std::size_t>(shown_)].privilege;
  // Level 3 gives 2, while level 5 gives -1, which a combo box shows as no selection.
  return (level >= 1 && level <= 3) ? level - 1 : -1;
}

void UserManagementEdit::SetName(const QString& text) {
  slots_[static_cast<std::size_t>(shown_)].name = text.trimmed();
}

void UserManagementEdit::SetNewPassword(const QString& text) {
  new_passwords_[static_cast<std::size_t>(shown_)] = text.trimmed();
}

void UserManagementEdit::SetPrivilegeIndex(int index) {
  // Without this check an index of -1 would store level 0.
  if (index < 0 || index > 2) return;
  slots_[static_cast<std::size_t>(shown_)].privilege = static_cast<qint16>(index + 1);
}

QString UserManagementEdit::Apply(UserTable& users, const QString& users_file_path,
                                  const PasswordHasher& hasher, bool unicode_mode) {
  // Hashes go into a local copy, so if slot 5 is refused, the new hash of slot 2 is dropped too
  // and made again at the next try.
  std::array<UserSlot, kUserSlotCount + 1> result = slots_;
  for (int s = 1; s <= kUserSlotCount; ++s) {
    UserSlot& slot = result[static_cast<std::size_t>(s)];
    const QString& fresh = new_passwords_[static_cast<std::size_t>(s)];
    // No typed password means keep the stored hash.
    if (!fresh.isEmpty()) slot.password_hash = hasher.Hash(fresh);
    if (!slot.name.isEmpty() && slot.password_hash.isEmpty()) {
      return QStringLiteral("Please enter a password for user %1.").arg(s);
    }
    // The limit applies to the encoded record, which is longer than the name. SaveUsers checks it
    // too but returns only false; testing here lets the message name the slot.
    if (!slot.name.isEmpty() &&
        EncodeUserRecord(slot.name, slot.password_hash, slot.privilege, unicode_mode).size() >
            kMaxUserRecordLength) {
      return TooLongText(s);
    }
  }
  // Starts from the live table so that its other fields, such as the logged-in user, are carried
  // along.
  UserTable candidate = users;
  candidate.slot = result;
  if (!SaveUsers(candidate, users_file_path, hasher, unicode_mode)) {
    return QStringLiteral("The users file could not be saved.");
  }
  users.slot = result;
  return {};
}

QString CreateFirstAdministrator(UserTable& users, const QString& name, const QString& password,
                                 const QString& confirmation, const QString& users_file_path,
                                 const PasswordHasher& hasher, bool unicode_mode) {
  const QString n = name.trimmed();
  const QString p = password.trimmed();
  if (n.isEmpty()) return QStringLiteral("Please enter a user name.");
  if (p.isEmpty()) return QStringLiteral("Please enter a password.");
  // Both sides are trimmed, so blanks around either entry make no difference.
  if (p != confirmation.trimmed()) return QStringLiteral("The two passwords do not match.");
  UserTable candidate = users;
  UserSlot& first = candidate.slot[1];
  first.name = n;
  first.privilege = 3;
  first.password_hash = hasher.Hash(p);
  if (EncodeUserRecord(n, first.password_hash, 3, unicode_mode).size() > kMaxUserRecordLength) {
    return TooLongText(1);
  }
  if (!SaveUsers(candidate, users_file_path, hasher, unicode_mode)) {
    return QStringLiteral("The users file could not be saved.");
  }
  users = candidate;
  return {};
}

}  // namespace foundation
