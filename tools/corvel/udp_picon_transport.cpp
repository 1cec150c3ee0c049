/*
 * Sends picon datagrams from one UDP socket and hands arriving ones to the receiver, if one is
 * set.
 */
#include "tools/corvel/udp_picon_transport.h"

#include <QNetworkDatagram>

namespace corvel {

UdpPiconTransport::UdpPiconTransport(QObject* parent) : QObject(parent) {
  socket_.bind(QHostAddress::Any, 0);
  connect(&socket_, &QUdpSocket::readyRead, this, &UdpPiconTransport::OnReadyRead);
}

bool UdpPiconTransport::Send(const QByteArray& datagram, const QString& address, quint16 port) {
  const QHostAddress host(address.trimmed());
  // Host names and empty text parse to a null address and are refused; only numeric addresses
  // pass.
  if (host.isNull()) return false;
  return socket_.writeDatagram(datagram, host, port) == datagram.size();
}

void UdpPiconTransport::OnReadyRead() {
  // Emptied in full, since one signal can stand for several waiting datagrams.
  while (socket_.hasPendingDatagrams()) {
    const QNetworkDatagram d = socket_.receiveDatagram();
    if (receiver_) receiver_(d.data(), d.senderAddress(), static_cast<quint16>(d.senderPort()));
  }
}

}  // namespace corvel
