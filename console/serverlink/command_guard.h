#pragma once

// The checks an operator command of a window passes before anything is sent to a server
// channel: a key-locked channel refuses silently, a user below Operator is told so, and an
// off-line channel refuses silently, in that order. A refused handler changes nothing at all.
// Every window that drives server channels (server channel windows, the re-stripe dialog, the
// media list player, ...) keeps one.

#include <QString>

namespace foundation {
struct SettingsStore;
struct UserTable;
class OperatorMessages;
}  // namespace foundation

namespace serverlink {

class ServerLink;

class CommandGuard {
 public:
  CommandGuard(const foundation::SettingsStore& settings, const foundation::UserTable& users,
               foundation::OperatorMessages& messages, const ServerLink& link)
      : settings_(settings), users_(users), messages_(messages), link_(link) {}

  // The whole guard: key lock, privilege (with its message), on line.
  bool Pass(int channel) const;

  bool KeyLocked(int channel) const;
  bool Online(int channel) const;
  // CheckPrivilege at Operator level; shows the refusal when it answers "STOP".
  bool PrivilegeGranted() const;
  static bool ValidChannel(int channel) { return channel >= 1 && channel <= 32; }

 private:
  const foundation::SettingsStore& settings_;
  const foundation::UserTable& users_;
  foundation::OperatorMessages& messages_;
  const ServerLink& link_;
};

}  // namespace serverlink
