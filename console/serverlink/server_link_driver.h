#pragma once

// Runs a ServerLink in the console: the 1 ms timer drives the round robin and the link's
// timers, and the transport's datagrams go to the link's reception. While nothing waits and no
// poll or timer falls due within the next tick, the 1 ms timer rests until one does.

#include <QObject>
#include <QTimer>
#include <cstdint>

#include "console/foundation/pump_pacer.h"
#include "console/serverlink/server_link.h"
#include "console/serverlink/time_data.h"
#include "console/serverlink/udp_server_transport.h"

namespace serverlink {

class ServerLinkDriver : public QObject {
  Q_OBJECT
 public:
  ServerLinkDriver(ServerLink& link, UdpServerTransport& transport);
  ~ServerLinkDriver() override;
  // The PC clock follower runs on the same tick.
  void SetPcClockSync(PcClockSync* sync) { pc_clock_ = sync; }
  void Start();
  void Stop();

  foundation::PumpPacer& pacer() { return pacer_; }

 private:
  void Pass();
  std::int64_t NextDueMs();

  ServerLink& link_;
  PcClockSync* pc_clock_ = nullptr;
  QTimer timer_;
  foundation::PumpPacer pacer_;
};

}  // namespace serverlink
