#pragma once

// The server channel windows' guard is the server link's one (serverlink::CommandGuard).

#include "console/serverlink/command_guard.h"

namespace windows {

using serverlink::CommandGuard;

}  // namespace windows
