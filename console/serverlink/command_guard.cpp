/*
 * Decides whether a command may go to a server channel from the channel's key lock, the user's
 * privilege and the link's on-line state.
 */
#include "console/serverlink/command_guard.h"

#include "console/foundation/privilege.h"
#include "console/foundation/settings_store.h"
#include "console/serverlink/server_link.h"

namespace serverlink {

bool CommandGuard::KeyLocked(int channel) const {
  return ValidChannel(channel) &&
         settings_.ServerChannelSettings[static_cast<size_t>(channel)].KeyLock;
}

bool CommandGuard::Online(int channel) const {
  return ValidChannel(channel) && link_.Link(channel).Online != 0;
}

bool CommandGuard::PrivilegeGranted() const {
  return foundation::CheckPrivilege(users_, foundation::kPrivilegeOperator, messages_) ==
         foundation::kPrivilegeGo;
}

bool CommandGuard::Pass(int channel) const {
  // Without this line channel 0 would count as unlocked, and a privilege message could appear
  // before Online refuses it.
  if (!ValidChannel(channel)) return false;
  if (KeyLocked(channel)) return false;
  if (!PrivilegeGranted()) return false;
  return Online(channel);
}

}  // namespace serverlink
