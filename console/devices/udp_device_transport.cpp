/*
 * Opens a UDP socket for each network card, sends from it, and passes what arrives to the receiver
 * together with the card number. Address, socket and last bind error sit in parallel arrays where
 * the card number is the index, so slot 0 stays unused. A card has to be bound before Send can
 * succeed on it; reading then runs by itself from the socket's readyRead signal.
 */
#include "console/devices/udp_device_transport.h"

#include <QNetworkDatagram>

namespace devices {

UdpDeviceTransport::UdpDeviceTransport(const std::array<QString, 5>& card_addresses,
                                       quint16 local_port)
    : card_addresses_(card_addresses), local_port_(local_port) {
  // The array has no initializer of its own, so its entries would be indeterminate without this
  // fill.
  bind_errors_.fill(QAbstractSocket::UnknownSocketError);
}

bool UdpDeviceTransport::Bind(QString* error) {
  bool ok = true;
  for (int card = 1; card <= 4; ++card) {
    if (card_addresses_[static_cast<size_t>(card)].trimmed().isEmpty()) continue;
    // BindCard stands left of && so that the remaining cards are still tried after one has failed.
    ok = BindCard(card, error) && ok;
  }
  return ok;
}

bool UdpDeviceTransport::BindCard(int network_card, QString* error) {
  if (network_card < 1 || network_card > 4) return false;
  const auto slot = static_cast<size_t>(network_card);
  const QString address = card_addresses_[slot].trimmed();
  auto socket = std::make_unique<QUdpSocket>();
  const QHostAddress host(address);
  // Text that does not parse gives a null host, which never reaches bind, so its error code is set
  // by hand.
  if (host.isNull() || !socket->bind(host, local_port_)) {
    bind_errors_[slot] =
        host.isNull() ? QAbstractSocket::SocketAddressNotAvailableError : socket->error();
    if (error != nullptr) {
      *error += QStringLiteral("Network card %1 (%2, UDP %3): %4\n")
                    .arg(network_card)
                    .arg(address)
                    .arg(local_port_)
                    .arg(host.isNull() ? QStringLiteral("not an address") : socket->errorString());
    }
    // A failed bind also drops the socket of an earlier successful one, so Send returns false
    // until the card is bound again.
    sockets_[slot].reset();
    return false;
  }
  bind_errors_[slot] = QAbstractSocket::UnknownSocketError;
  QUdpSocket* raw = socket.get();
  connect(raw, &QUdpSocket::readyRead, this, [this, network_card] { ReadPending(network_card); });
  sockets_[slot] = std::move(socket);
  return true;
}

bool UdpDeviceTransport::Send(int network_card, const QString& host, quint16 port,
                              const QByteArray& datagram) {
  if (network_card < 1 || network_card > 4) return false;
  QUdpSocket* socket = sockets_[static_cast<size_t>(network_card)].get();
  const QHostAddress address(host.trimmed());
  if (socket == nullptr || address.isNull()) return false;
  // A failed write returns -1, so it never equals the datagram's size.
  return socket->writeDatagram(datagram, address, port) == datagram.size();
}

quint16 UdpDeviceTransport::LocalPort(int network_card) const {
  if (network_card < 1 || network_card > 4) return 0;
  const auto& socket = sockets_[static_cast<size_t>(network_card)];
  return socket ? socket->localPort() : 0;
}

QAbstractSocket::SocketError UdpDeviceTransport::BindError(int network_card) const {
  if (network_card < 1 || network_card > 4) return QAbstractSocket::UnknownSocketError;
  return bind_errors_[static_cast<size_t>(network_card)];
}

void UdpDeviceTransport::ReadPending(int network_card) {
  QUdpSocket* socket = sockets_[static_cast<size_t>(network_card)].get();
  while (socket != nullptr && socket->hasPendingDatagrams()) {
    const QNetworkDatagram d = socket->receiveDatagram();
    // The datagram has already been taken off the socket, so without a receiver it is dropped and
    // the loop still ends.
    if (receiver_) {
      receiver_(network_card, d.senderAddress(), static_cast<quint16>(d.senderPort()), d.data());
    }
  }
}

}  // namespace devices
