/*
 * Owns up to five UDP sockets, number 0 on any address and 1 to 4 on the network cards' own
 * addresses. Bind() must run first, as it creates the sockets and connects their arrival signal.
 * Send() then picks a socket by card number, and ReadPending() hands what arrives on any socket to
 * the one receiver.
 */
#include "console/serverlink/udp_server_transport.h"

#include <QNetworkDatagram>

namespace serverlink {

UdpServerTransport::UdpServerTransport(const std::array<QString, 5>& card_addresses)
    : card_addresses_(card_addresses) {}

bool UdpServerTransport::Bind(QString* error) {
  bool ok = true;
  for (int card = 0; card <= 4; ++card) {
    const QString address = card == 0 ? QString() : card_addresses_[card].trimmed();
    // A card without an address is not an error: its slot stays empty and SocketFor() falls back
    // to socket 0.
    if (card > 0 && address.isEmpty()) continue;
    auto socket = std::make_unique<QUdpSocket>();
    const QHostAddress host = card == 0 ? QHostAddress(QHostAddress::Any) : QHostAddress(address);
    // The address must be numeric, as QHostAddress looks up no names and is null for other text.
    // Port 0 lets the system choose.
    if (host.isNull() || !socket->bind(host, 0)) {
      ok = false;
      // Messages are appended, one line per failed card, and the loop goes on so that one bad card
      // doesn't stop the others.
      if (error != nullptr) {
        *error += QStringLiteral("Network card %1 (%2): %3\n")
                      .arg(card)
                      .arg(address, socket->errorString());
      }
      continue;
    }
    // The plain pointer stays valid after the move below, which hands over ownership but leaves
    // the socket where it is.
    QUdpSocket* raw = socket.get();
    connect(raw, &QUdpSocket::readyRead, this, [this, raw] { ReadPending(raw); });
    sockets_[static_cast<size_t>(card)] = std::move(socket);
  }
  return ok;
}

QUdpSocket* UdpServerTransport::SocketFor(int network_card) {
  if (network_card >= 1 && network_card <= 4 && sockets_[static_cast<size_t>(network_card)]) {
    return sockets_[static_cast<size_t>(network_card)].get();
  }
  return sockets_[0].get();
}

bool UdpServerTransport::Send(int network_card, const QString& host, quint16 port,
                              const QByteArray& datagram) {
  QUdpSocket* socket = SocketFor(network_card);
  const QHostAddress address(host.trimmed());
  // The socket is null when the card has none and socket 0 isn't bound either. True means that the
  // system took the whole datagram, not that it arrived.
  if (socket == nullptr || address.isNull()) return false;
  return socket->writeDatagram(datagram, address, port) == datagram.size();
}

quint16 UdpServerTransport::LocalPort(int network_card) const {
  if (network_card < 0 || network_card > 4) return 0;
  // No fallback here: an unbound card gives 0 even though its datagrams leave through socket 0.
  const auto& socket = sockets_[static_cast<size_t>(network_card)];
  return socket ? socket->localPort() : 0;
}

void UdpServerTransport::ReadPending(QUdpSocket* socket) {
  // One signal can stand for several datagrams, so the loop empties the queue. Each is taken out
  // even without a receiver, and is then dropped.
  while (socket->hasPendingDatagrams()) {
    const QNetworkDatagram d = socket->receiveDatagram();
    if (receiver_) {
      receiver_(d.senderAddress(), static_cast<quint16>(d.senderPort()), d.data());
    }
  }
}

}  // namespace serverlink
