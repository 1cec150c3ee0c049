#pragma once

// The privilege gate every operator command passes first.

#include <QString>

#include "console/foundation/operator_messages.h"
#include "console/foundation/users.h"

namespace foundation {

enum PrivilegeLevel : qint16 {
  kPrivilegeNone = 0,
  kPrivilegeOperator = 1,
  kPrivilegeMasterOperator = 2,
  kPrivilegeAdministrator = 3,
};

inline const QString kPrivilegeGo = QStringLiteral("GO");
inline const QString kPrivilegeStop = QStringLiteral("STOP");

inline const QString kWarningTitle = QStringLiteral("Warning!");
inline const QString kNoPrivilegeText = QStringLiteral(
    "You currently do not have the privilege to perform this function.  Contact your "
    "administrator.");

// "GO" when the logged-in user's level is at least `required` (nobody logged in counts 0);
// otherwise the refusal is shown through `messages` and the answer is "STOP". The level is read
// at every call, so a change in the user management counts from the next command on.
QString CheckPrivilege(const UserTable& users, qint16 required, OperatorMessages& messages);

// "Operator", "Master Operator", "Administrator"; empty for any other level.
QString PrivilegeName(qint16 level);

// The slot (1..12) that the typed name and password log in to, or 0. The name matches without
// regard to case and surrounding blanks, and the first slot with that name decides; the
// password, without surrounding blanks, must match that slot's hash. An empty name or password
// never logs in.
int FindLoginSlot(const UserTable& users, const QString& typed_name,
                  const QString& typed_password, const PasswordHasher& hasher);

}  // namespace foundation
