#pragma once

// The socket of one network-attached device (wsTX): a TCP connection kept up by the
// once-a-second reconnection, or UDP datagrams to the address set at start-up. What a router
// sends back on the connection is read and dropped as it comes, as a serial router's answers
// are, so none of it piles up however long the connection lasts.

#include <QHostAddress>
#include <QTcpSocket>
#include <QUdpSocket>

#include "devserver/device_links.h"
#include "devserver/device_server_settings.h"

namespace devserver {

class SocketDeviceLink final : public NetworkDeviceLink {
 public:
  SocketDeviceLink();

  // The UDP destination given at start-up; an address that is not an IP address leaves the
  // device without one, and its commands are dropped.
  void SetDatagramDestination(const QString& address, quint16 port);

  // One tick of the reconnection for a TCP device: a closed socket connects again to
  // `address`:`port`, a closing one is closed; a connection under way is left alone.
  void ReconnectTick(const QString& address, quint16 port);

  bool IsConnected() const override;
  bool SendOnConnection(const QByteArray& bytes) override;
  bool SendDatagram(const QByteArray& bytes) override;

  QTcpSocket& tcp() { return tcp_; }

 private:
  QTcpSocket tcp_;
  QUdpSocket udp_;
  QHostAddress udp_address_;
  quint16 udp_port_ = 0;
};

// The port of a network device as the start-up and the reconnection read it: the leading
// number of the text, 0 when it is none or out of range.
quint16 NetDevicePort(const NetDeviceSettings& device);

// Whether a network device is set up at start-up and reconnected: enabled, with an address
// and a port above 0.
bool NetDeviceConfigured(const NetDeviceSettings& device);

}  // namespace devserver
