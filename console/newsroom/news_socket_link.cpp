#include "console/newsroom/news_socket_link.h"

#include <algorithm>

namespace newsroom {

NewsSocketLink::NewsSocketLink(QString link_name, FrameLength frame_length,
                               SocketLinkOptions options, LogSink log, QObject* parent)
    : QObject(parent),
      link_name_(std::move(link_name)),
      frame_length_(frame_length),
      options_(std::move(options)),
      log_(std::move(log)) {
  options_.max_connections =
      std::clamp(options_.max_connections, 1, kLastConnectionIndex - kFirstConnectionIndex + 1);
}

NewsSocketLink::~NewsSocketLink() { Close(); }

bool NewsSocketLink::Listen(const std::array<QString, 5>& card_addresses, QStringList* failures) {
  bool all_ok = true;
  for (int card = 1; card <= 4; ++card) {
    const QString text = card_addresses[static_cast<std::size_t>(card)].trimmed();
    if (text.isEmpty()) continue;
    Listener& listener = listeners_[static_cast<std::size_t>(card)];
    listener.address = QHostAddress(text);
    QString error;
    if (listener.address.isNull()) {
      error = QStringLiteral("\"%1\" is not an address").arg(text);
    } else {
      listener.server = std::make_unique<QTcpServer>();
      QTcpServer* server = listener.server.get();
      connect(server, &QTcpServer::newConnection, this,
              [this, server] { OnNewConnection(server); });
      // A listener in error is closed and listens again on its card's address.
      connect(server, &QTcpServer::acceptError, this, [this, card](QAbstractSocket::SocketError) {
        Listener& failed = listeners_[static_cast<std::size_t>(card)];
        failed.server->close();
        QString ignored;
        StartListening(failed, &ignored);
      });
      StartListening(listener, &error);
    }
    if (!error.isEmpty()) {
      all_ok = false;
      if (failures != nullptr) {
        failures->append(
            QStringLiteral("%1 link, network card %2: %3").arg(link_name_).arg(card).arg(error));
      }
    }
  }
  return all_ok;
}

bool NewsSocketLink::StartListening(Listener& listener, QString* error) {
  if (listener.server->listen(listener.address, options_.port)) return true;
  *error = listener.server->errorString();
  return false;
}

void NewsSocketLink::Close() {
  for (Listener& listener : listeners_) {
    if (listener.server) listener.server->close();
    listener.server.reset();
  }
  for (int index = kFirstConnectionIndex; index <= HighestIndex(); ++index) Drop(index);
}

quint16 NewsSocketLink::ListeningPort(int card) const {
  if (card < 1 || card > 4) return 0;
  const Listener& listener = listeners_[static_cast<std::size_t>(card)];
  return listener.server && listener.server->isListening() ? listener.server->serverPort() : 0;
}

bool NewsSocketLink::IsConnected(int index) const {
  if (index < kFirstConnectionIndex || index > HighestIndex()) return false;
  const QPointer<QTcpSocket>& socket = connections_[static_cast<std::size_t>(index)].socket;
  return socket && socket->state() == QAbstractSocket::ConnectedState;
}

int NewsSocketLink::ConnectionCount() const {
  int count = 0;
  for (const Connection& c : connections_) count += c.socket ? 1 : 0;
  return count;
}

void NewsSocketLink::Send(int index, const QByteArray& bytes) {
  if (bytes.isEmpty() || !IsConnected(index)) return;
  connections_[static_cast<std::size_t>(index)].socket->write(bytes);
}

bool NewsSocketLink::Allowed(const QHostAddress& peer) const {
  if (options_.allowed_hosts.empty()) return true;
  return std::any_of(options_.allowed_hosts.begin(), options_.allowed_hosts.end(),
                     [&peer](const QHostAddress& allowed) {
                       return allowed.isEqual(peer, QHostAddress::ConvertV4MappedToIPv4);
                     });
}

int NewsSocketLink::FreeIndex() {
  if (ConnectionCount() >= options_.max_connections) return 0;
  for (int index = kFirstConnectionIndex; index <= HighestIndex(); ++index) {
    if (!connections_[static_cast<std::size_t>(index)].socket) return index;
  }
  if (HighestIndex() >= kLastConnectionIndex) return 0;
  connections_.emplace_back();
  return HighestIndex();
}

void NewsSocketLink::OnNewConnection(QTcpServer* server) {
  while (server->hasPendingConnections()) {
    QTcpSocket* socket = server->nextPendingConnection();
    const QString peer = socket->peerAddress().toString();
    int index = 0;
    if (!Allowed(socket->peerAddress())) {
      if (log_) log_(QStringLiteral("%1 link refused connection from %2").arg(link_name_, peer));
    } else {
      index = FreeIndex();
      if (index == 0 && log_) {
        log_(QStringLiteral("%1 link full, connection from %2 closed").arg(link_name_, peer));
      }
    }
    if (index == 0) {
      socket->abort();
      socket->deleteLater();
      continue;
    }
    Connection& connection = connections_[static_cast<std::size_t>(index)];
    socket->setParent(this);
    connection.socket = socket;
    connection.buffer.clear();
    connect(socket, &QTcpSocket::readyRead, this, [this, index] { OnReadyRead(index); });
    connect(socket, &QTcpSocket::disconnected, this, [this, index] { OnDisconnected(index); });
    connect(socket, &QTcpSocket::errorOccurred, this,
            [this, index](QAbstractSocket::SocketError error) { OnError(index, error); });
    if (log_) {
      log_(QStringLiteral("%1 link connection from %2 on socket %3")
               .arg(link_name_, peer)
               .arg(index));
    }
    if (handlers_.accepted) handlers_.accepted(index);
  }
}

void NewsSocketLink::OnReadyRead(int index) {
  Connection& connection = connections_[static_cast<std::size_t>(index)];
  if (!connection.socket) return;
  connection.buffer.append(connection.socket->readAll());
  for (;;) {
    const qsizetype length = frame_length_(connection.buffer);
    if (length <= 0) break;
    const QByteArray frame = connection.buffer.left(length);
    connection.buffer.remove(0, length);
    if (handlers_.frame) handlers_.frame(index, frame);
    if (!connections_[static_cast<std::size_t>(index)].socket) return;
  }
}

void NewsSocketLink::OnDisconnected(int index) {
  if (!connections_[static_cast<std::size_t>(index)].socket) return;
  Drop(index);
  if (handlers_.closed) handlers_.closed(index);
}

void NewsSocketLink::OnError(int index, QAbstractSocket::SocketError error) {
  // A peer that closes is reported as this error first; its close follows.
  if (error == QAbstractSocket::RemoteHostClosedError) return;
  if (log_) {
    const QPointer<QTcpSocket>& socket = connections_[static_cast<std::size_t>(index)].socket;
    log_(QStringLiteral("%1 link socket %2 closed after an error: %3")
             .arg(link_name_)
             .arg(index)
             .arg(socket ? socket->errorString() : QString()));
  }
  Drop(index);
}

void NewsSocketLink::Drop(int index) {
  Connection& connection = connections_[static_cast<std::size_t>(index)];
  if (connection.socket) {
    connection.socket->disconnect(this);
    connection.socket->abort();
    connection.socket->deleteLater();
  }
  connection.socket = nullptr;
  connection.buffer.clear();
}

}  // namespace newsroom
