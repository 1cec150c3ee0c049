/*
 * Keeps one device reachable over TCP or UDP. The TCP side relies on repeated ReconnectTick calls
 * to come up and recover, while the UDP side sends to a destination stored beforehand; both sends
 * report false when there is nowhere to send.
 */
#include "devserver/network_device_link.h"

#include "console/foundation/settings_rules.h"

namespace devserver {

SocketDeviceLink::SocketDeviceLink() {
  QObject::connect(&tcp_, &QIODevice::readyRead, &tcp_,
                   [this] { tcp_.skip(tcp_.bytesAvailable()); });
}

void SocketDeviceLink::SetDatagramDestination(const QString& address, quint16 port) {
  // Cleared first, so a refused address also removes an earlier destination.
  udp_address_ = QHostAddress();
  udp_port_ = 0;
  QHostAddress parsed;
  if (!parsed.setAddress(address) || port == 0) return;
  udp_address_ = parsed;
  udp_port_ = port;
}

void SocketDeviceLink::ReconnectTick(const QString& address, quint16 port) {
  switch (tcp_.state()) {
    case QAbstractSocket::UnconnectedState:
      tcp_.abort();
      tcp_.connectToHost(address, port);
      break;
    // The abort leaves the socket unconnected; the next tick connects it.
    case QAbstractSocket::ClosingState:
      tcp_.abort();
      break;
    default:
      break;
  }
}

bool SocketDeviceLink::IsConnected() const {
  return tcp_.state() == QAbstractSocket::ConnectedState;
}

bool SocketDeviceLink::SendOnConnection(const QByteArray& bytes) {
  if (!IsConnected()) return false;
  // True means the socket took all the bytes, not that the device received them.
  const bool ok = tcp_.write(bytes) == bytes.size();
  tcp_.flush();
  return ok;
}

bool SocketDeviceLink::SendDatagram(const QByteArray& bytes) {
  if (udp_address_.isNull() || udp_port_ == 0) return false;
  return udp_.writeDatagram(bytes, udp_address_, udp_port_) == bytes.size();
}

quint16 NetDevicePort(const NetDeviceSettings& device) {
  const double v = foundation::LeadingNumber(device.NetIpPort.trimmed());
  // Written as a negation so that NaN is refused too. "70000" gives 0.
  if (!(v >= 1.0 && v <= 65535.0)) return 0;
  return static_cast<quint16>(foundation::RoundHalfEven(v));
}

bool NetDeviceConfigured(const NetDeviceSettings& device) {
  return device.NetEnabled != 0 && !device.NetIpAddress.trimmed().isEmpty() &&
         NetDevicePort(device) > 0;
}

}  // namespace devserver
