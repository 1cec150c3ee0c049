#pragma once

// What a start-up operation is handed, and what it can report back.

#include <QString>
#include <array>
#include <functional>

#include "console/foundation/station/port_plan.h"

namespace station {

struct StartupContext {
  // Local addresses of network cards 1..4, trimmed; empty: the card is not configured.
  std::array<QString, 5> card_addresses;
  PortPlan ports;
  // General_Settings/Allow_Multiple_Apps: no per-card sockets and no catalogue listener.
  bool allow_multiple_apps = false;
  // An operation sets this when a device-server socket found its address unavailable, or a
  // listener failed to bind or listen. The start-up then reports the network problem.
  bool network_problem = false;
  // Set by the single-instance check when another copy runs: no further step runs.
  bool ended = false;
  // The file a file operation reads (ReadReplayBankFile, ReadBankFile).
  QString path;
};

using StartupOperation = std::function<void(StartupContext&)>;

}  // namespace station
