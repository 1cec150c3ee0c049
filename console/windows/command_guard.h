#pragma once

// The checks an operator command of a server channel window passes before anything is sent:
// a key-locked channel refuses silently, a user below Operator is told so, and an off-line
// channel refuses silently, in that order. A refused handler changes nothing at all.

#include <QString>

#include "console/windows/server_window_services.h"

namespace windows {

class CommandGuard {
 public:
  explicit CommandGuard(ServerWindowServices& services) : s_(services) {}

  // The whole guard: key lock, privilege (with its message), on line.
  bool Pass(int channel) const;

  bool KeyLocked(int channel) const;
  bool Online(int channel) const;
  // CheckPrivilege at Operator level; shows the refusal when it answers "STOP".
  bool PrivilegeGranted() const;
  static bool ValidChannel(int channel) { return channel >= 1 && channel <= 32; }

 private:
  ServerWindowServices& s_;
};

}  // namespace windows
