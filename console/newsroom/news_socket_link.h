#pragma once

// The listening and connection sockets shared by the iNews and KTRX links. One listener per
// network card with an address; accepted connections take socket indexes from 5 up, reusing
// the first closed one, and the index is also the connection's rundown index. Received bytes
// are cut into frames by the length in their header; every whole frame is handed on and
// whatever follows it waits for the next arrival.
//
// Peers may be limited to an allow-list of hosts, and the number of connections is capped: a
// connection refused for either reason is closed at once. Accepted and refused peers are logged.

#include <QByteArray>
#include <QByteArrayView>
#include <QHostAddress>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>
#include <array>
#include <functional>
#include <memory>
#include <vector>

namespace newsroom {

inline constexpr int kFirstConnectionIndex = 5;
// Rundown entries of the File menu stop at 127, so no connection index may pass it.
inline constexpr int kLastConnectionIndex = 127;

struct SocketLinkOptions {
  quint16 port = 0;
  // Hosts that may connect; empty lets everyone in.
  std::vector<QHostAddress> allowed_hosts;
  int max_connections = 32;
};

class NewsSocketLink : public QObject {
  Q_OBJECT
 public:
  using FrameLength = qsizetype (*)(QByteArrayView buffer);
  using LogSink = std::function<void(const QString&)>;
  struct Handlers {
    std::function<void(int index)> accepted;
    std::function<void(int index, const QByteArray& frame)> frame;
    // The peer closed the connection (not called when an error ended it).
    std::function<void(int index)> closed;
  };

  NewsSocketLink(QString link_name, FrameLength frame_length, SocketLinkOptions options,
                 LogSink log, QObject* parent = nullptr);
  ~NewsSocketLink() override;

  void SetHandlers(Handlers handlers) { handlers_ = std::move(handlers); }
  // The port the next Listen uses (0: one the system picks).
  void SetPort(quint16 port) { options_.port = port; }

  // Listens on every card 1..4 with a non-empty address; false when any listener failed (each
  // failure described in `failures`), the others listening all the same.
  bool Listen(const std::array<QString, 5>& card_addresses, QStringList* failures = nullptr);
  void Close();

  quint16 ListeningPort(int card) const;
  bool IsConnected(int index) const;
  // The highest socket index created so far (4 before the first connection).
  int HighestIndex() const { return static_cast<int>(connections_.size()) - 1; }
  int ConnectionCount() const;
  // Sends on a connected socket; anything else is dropped.
  void Send(int index, const QByteArray& bytes);

 private:
  struct Listener {
    QHostAddress address;
    std::unique_ptr<QTcpServer> server;
  };
  struct Connection {
    QPointer<QTcpSocket> socket;
    QByteArray buffer;
  };

  bool StartListening(Listener& listener, QString* error);
  void OnNewConnection(QTcpServer* server);
  int FreeIndex();
  bool Allowed(const QHostAddress& peer) const;
  void OnReadyRead(int index);
  void OnDisconnected(int index);
  void OnError(int index, QAbstractSocket::SocketError error);
  void Drop(int index);

  QString link_name_;
  FrameLength frame_length_;
  SocketLinkOptions options_;
  LogSink log_;
  Handlers handlers_;
  std::array<Listener, 5> listeners_;
  std::vector<Connection> connections_ = std::vector<Connection>(kFirstConnectionIndex);
};

}  // namespace newsroom
