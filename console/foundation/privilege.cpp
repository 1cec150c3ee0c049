/*
 * Decides whether the logged-in user may go on with a command, names the levels, and finds the
 * slot a typed name and password belong to. All three read the user table or a level and change
 * neither.
 */
#include "console/foundation/privilege.h"

namespace foundation {

QString CheckPrivilege(const UserTable& users, qint16 required, OperatorMessages& messages) {
  if (users.LoggedInPrivilege() >= required) return kPrivilegeGo;
  messages.ShowWarning(kNoPrivilegeText, kWarningTitle);
  return kPrivilegeStop;
}

QString PrivilegeName(qint16 level) {
  switch (level) {
    case kPrivilegeOperator:
      return QStringLiteral("Operator");
    case kPrivilegeMasterOperator:
      return QStringLiteral("Master Operator");
    case kPrivilegeAdministrator:
      return QStringLiteral("Administrator");
    default:
      return {};
  }
}

int FindLoginSlot(const UserTable& users, const QString& typed_name,
                  const QString& typed_password, const PasswordHasher& hasher) {
  const QString name = typed_name.trimmed().toUpper();
  // Unused slots have blank names, so a blank typed name would otherwise match one of them.
  if (name.isEmpty()) return 0;
  for (int s = 1; s <= kUserSlotCount; ++s) {
    const UserSlot& slot = users.slot[static_cast<std::size_t>(s)];
    if (slot.name.trimmed().toUpper() != name) continue;
    // The typed password is trimmed here, so a hash made from text with surrounding blanks can
    // never match.
    return hasher.Verify(slot.password_hash, typed_password.trimmed()) ? s : 0;
  }
  return 0;
}

}  // namespace foundation
