#include "console/serverlink/server_link_driver.h"

namespace serverlink {

ServerLinkDriver::ServerLinkDriver(ServerLink& link, UdpServerTransport& transport) : link_(link) {
  transport.SetReceiver([this](const QHostAddress& source, quint16 port, const QByteArray& d) {
    link_.OnDatagram(source, port, d);
  });
  timer_.setTimerType(Qt::PreciseTimer);
  timer_.setInterval(1);
  connect(&timer_, &QTimer::timeout, this, [this] {
    link_.Tick();
    if (pc_clock_ != nullptr) pc_clock_->Tick();
    link_.Pump();
  });
}

void ServerLinkDriver::Start() { timer_.start(); }
void ServerLinkDriver::Stop() { timer_.stop(); }

}  // namespace serverlink
