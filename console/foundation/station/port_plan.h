#pragma once

// The console's fixed ports, in one place so tests can bind free loopback ports instead (0 lets
// the system choose).

#include <QtGlobal>

namespace station {

struct PortPlan {
  quint16 playlist_server = 790;      // TCP listeners per card (viewers, peer consoles)
  quint16 device_server_local = 891;  // UDP per card, the device server's replies
  quint16 inews = 6825;               // TCP listeners per card
  quint16 ktrx = 6835;                // TCP listeners per card
  quint16 catalogue_transfer = 3061;  // TCP, any address
  quint16 replay_peer = 790;          // TCP, the peers' playlist servers

  static PortPlan Production() { return {}; }
  // Every listener on a port the system picks; peers still at 790.
  static PortPlan FreePorts() { return {0, 0, 0, 0, 0, 790}; }
};

}  // namespace station
