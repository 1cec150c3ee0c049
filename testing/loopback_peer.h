#pragma once

// Loopback peers for protocol tests: they bind an ephemeral port on 127.0.0.1, record what
// arrives, and answer with scripted replies, so a test can talk to the code under test over
// real sockets without fixed ports (tests run in parallel).

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUdpSocket>
#include <functional>
#include <vector>

namespace testing_peers {

struct Datagram {
  QByteArray data;
  QHostAddress sender;
  quint16 sender_port = 0;
};

// Waits (running the event loop) until `done` holds or `timeout_ms` passes; true when it held.
bool WaitUntil(const std::function<bool()>& done, int timeout_ms = 5000);

class UdpPeer : public QObject {
  Q_OBJECT
 public:
  // Returns the reply to send back to the sender, or an empty array for none.
  using Responder = std::function<QByteArray(const Datagram&)>;

  UdpPeer();
  quint16 port() const { return socket_.localPort(); }

  const std::vector<Datagram>& received() const { return received_; }
  void ClearReceived() { received_.clear(); }
  bool WaitForDatagrams(std::size_t count, int timeout_ms = 5000);

  // Replies to every datagram through `responder` (replaces any earlier one).
  void SetResponder(Responder responder) { responder_ = std::move(responder); }
  // Sends bytes to an address, as if the peer spoke first.
  void SendTo(const QByteArray& data, const QHostAddress& host, quint16 port);

 private:
  void OnReadyRead();

  QUdpSocket socket_;
  std::vector<Datagram> received_;
  Responder responder_;
};

// A TCP server that accepts any number of clients and records what each sent.
class TcpPeer : public QObject {
  Q_OBJECT
 public:
  using Responder = std::function<QByteArray(int client, const QByteArray& chunk)>;

  TcpPeer();
  quint16 port() const { return server_.serverPort(); }

  int client_count() const { return static_cast<int>(clients_.size()); }
  // All bytes that client `client` (0-based, in order of connection) has sent so far.
  QByteArray ReceivedFrom(int client) const;
  bool WaitForClients(int count, int timeout_ms = 5000);
  bool WaitForBytes(int client, qsizetype count, int timeout_ms = 5000);

  void SetResponder(Responder responder) { responder_ = std::move(responder); }
  void SendTo(int client, const QByteArray& data);
  void Disconnect(int client);

 private:
  struct Client {
    QTcpSocket* socket;
    QByteArray received;
  };
  QTcpServer server_;
  std::vector<Client> clients_;
  Responder responder_;
};

}  // namespace testing_peers
