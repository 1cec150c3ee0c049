/*
 * Both peers do their receiving in signal handlers, so nothing is recorded or answered unless the
 * event loop runs, which WaitUntil does while a test waits. Incoming bytes are recorded first and
 * then handed to the responder, whose non-empty result goes back on the same socket. TCP clients
 * are known by their index in clients_, which only grows, so an index keeps its meaning after that
 * client disconnects.
 */
#include "testing/loopback_peer.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QNetworkDatagram>
#include <QTest>

namespace testing_peers {

bool WaitUntil(const std::function<bool()>& done, int timeout_ms) {
  return QTest::qWaitFor(done, timeout_ms);
}

UdpPeer::UdpPeer() {
  socket_.bind(QHostAddress::LocalHost, 0);
  connect(&socket_, &QUdpSocket::readyRead, this, &UdpPeer::OnReadyRead);
}

bool UdpPeer::WaitForDatagrams(std::size_t count, int timeout_ms) {
  return WaitUntil([&] { return received_.size() >= count; }, timeout_ms);
}

void UdpPeer::SendTo(const QByteArray& data, const QHostAddress& host, quint16 port) {
  socket_.writeDatagram(data, host, port);
}

void UdpPeer::OnReadyRead() {
  // One readyRead can stand for several datagrams, so the socket is drained here.
  while (socket_.hasPendingDatagrams()) {
    QNetworkDatagram d = socket_.receiveDatagram();
    Datagram got{d.data(), d.senderAddress(), static_cast<quint16>(d.senderPort())};
    received_.push_back(got);
    if (responder_) {
      QByteArray reply = responder_(got);
      if (!reply.isEmpty()) socket_.writeDatagram(reply, got.sender, got.sender_port);
    }
  }
}

TcpPeer::TcpPeer() {
  server_.listen(QHostAddress::LocalHost, 0);
  connect(&server_, &QTcpServer::newConnection, this, [this] {
    while (QTcpSocket* s = server_.nextPendingConnection()) {
      const int index = static_cast<int>(clients_.size());
      clients_.push_back({s, {}});
      // The handler keeps the index, not a reference to the entry, because a later push_back may
      // reallocate clients_ and move every Client.
      connect(s, &QTcpSocket::readyRead, this, [this, index] {
        Client& c = clients_[static_cast<std::size_t>(index)];
        QByteArray chunk = c.socket->readAll();
        c.received += chunk;
        if (responder_) {
          // The responder gets just the bytes of this read: TCP may split or join the client's
          // writes, so a chunk need not be a whole message.
          QByteArray reply = responder_(index, chunk);
          if (!reply.isEmpty()) c.socket->write(reply);
        }
      });
    }
  });
}

QByteArray TcpPeer::ReceivedFrom(int client) const {
  if (client < 0 || client >= client_count()) return {};
  return clients_[static_cast<std::size_t>(client)].received;
}

bool TcpPeer::WaitForClients(int count, int timeout_ms) {
  return WaitUntil([&] { return client_count() >= count; }, timeout_ms);
}

bool TcpPeer::WaitForBytes(int client, qsizetype count, int timeout_ms) {
  // A client that has not connected yet reads as empty, so with a positive count this also waits
  // for its connection.
  return WaitUntil([&] { return ReceivedFrom(client).size() >= count; }, timeout_ms);
}

void TcpPeer::SendTo(int client, const QByteArray& data) {
  if (client < 0 || client >= client_count()) return;
  clients_[static_cast<std::size_t>(client)].socket->write(data);
}

void TcpPeer::Disconnect(int client) {
  if (client < 0 || client >= client_count()) return;
  clients_[static_cast<std::size_t>(client)].socket->disconnectFromHost();
}

}  // namespace testing_peers
