/*
 * Accepts connections from up to four card listeners into one shared set of slots and passes their
 * events to the owner's handlers. A new peer goes through the allow list, then the search for a
 * slot, and only then gets its signals connected. Those signals carry the slot number, so each
 * socket must be cut off from them before its slot is reused; Drop does this for every way a
 * connection ends. On a close or an error the slot is emptied first and the handler called
 * afterwards.
 */
#include "console/foundation/tcp_listener.h"

#include <algorithm>
#include <utility>

namespace foundation {

TcpListener::TcpListener(TcpListenerOptions options, QObject* parent)
    : QObject(parent), options_(std::move(options)) {
  // Each limit builds on the one before: slots 5..3 become 5..5, and the cap is then held to 1.
  options_.first_slot = std::max(options_.first_slot, 0);
  options_.last_slot = std::max(options_.last_slot, options_.first_slot);
  options_.max_connections =
      std::clamp(options_.max_connections, 1, options_.last_slot - options_.first_slot + 1);
  // Slots index this directly, so slots 1..4 need five entries.
  connections_.resize(static_cast<std::size_t>(options_.last_slot) + 1);
  highest_slot_ = options_.first_slot - 1;
}

TcpListener::~TcpListener() { Close(); }

std::vector<ListenFailure> TcpListener::Listen(const std::array<QString, 5>& card_addresses) {
  std::vector<ListenFailure> failures;
  for (int card = 1; card <= 4; ++card) {
    const QString text = card_addresses[static_cast<std::size_t>(card)].trimmed();
    if (text.isEmpty()) continue;
    Listener& listener = listeners_[static_cast<std::size_t>(card)];
    // Only a literal address parses here; a host name gives a null address and is reported as a
    // failure.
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
        // A server that is still listening refuses to listen again, so it is closed first.
        failed.server->close();
        QString ignored;
        StartListening(failed, &ignored);
      });
      StartListening(listener, &error);
    }
    if (!error.isEmpty()) failures.push_back({card, error});
  }
  return failures;
}

bool TcpListener::StartListening(Listener& listener, QString* error) {
  if (listener.server->listen(listener.address, options_.port)) return true;
  *error = listener.server->errorString();
  return false;
}

void TcpListener::Close() {
  for (Listener& listener : listeners_) {
    if (listener.server) listener.server->close();
    listener.server.reset();
  }
  // Drop disconnects the sockets before aborting them, which is why no handler hears of this.
  for (int slot = options_.first_slot; slot <= options_.last_slot; ++slot) Drop(slot);
}

quint16 TcpListener::ListeningPort(int card) const {
  if (card < 1 || card > 4) return 0;
  const Listener& listener = listeners_[static_cast<std::size_t>(card)];
  // Asks the server rather than the options, since with port 0 the system picked the number.
  return listener.server && listener.server->isListening() ? listener.server->serverPort() : 0;
}

bool TcpListener::HasConnection(int slot) const {
  // The range check comes first and guards the index.
  return slot >= options_.first_slot && slot <= options_.last_slot &&
         connections_[static_cast<std::size_t>(slot)].socket;
}

bool TcpListener::IsConnected(int slot) const {
  return HasConnection(slot) && connections_[static_cast<std::size_t>(slot)].socket->state() ==
                                    QAbstractSocket::ConnectedState;
}

int TcpListener::ConnectionCount() const {
  return static_cast<int>(std::count_if(connections_.begin(), connections_.end(),
                                        [](const Connection& c) { return !c.socket.isNull(); }));
}

void TcpListener::Send(int slot, const QByteArray& bytes) {
  if (bytes.isEmpty() || !IsConnected(slot)) return;
  connections_[static_cast<std::size_t>(slot)].socket->write(bytes);
}

QByteArray TcpListener::TakeBuffered(int slot) {
  if (!HasConnection(slot)) return {};
  return std::exchange(connections_[static_cast<std::size_t>(slot)].buffer, QByteArray());
}

bool TcpListener::Allowed(const QHostAddress& peer) const {
  if (options_.allowed_hosts.empty()) return true;
  return std::any_of(options_.allowed_hosts.begin(), options_.allowed_hosts.end(),
                     [&peer](const QHostAddress& allowed) {
                       // An IPv4 peer may be reported in its IPv6-mapped form; the conversion lets
                       // it match a plain IPv4 entry.
                       return allowed.isEqual(peer, QHostAddress::ConvertV4MappedToIPv4);
                     });
}

// Reuses the lowest emptied slot before opening a new one, and returns 0 when there is none. With
// slots 1..4 and a cap of 3, if 1 and 2 were taken and 1 has closed, the next peer gets 1 and the
// one after it 3.
int TcpListener::FreeSlot() {
  if (ConnectionCount() >= options_.max_connections) return 0;
  for (int slot = options_.first_slot; slot <= highest_slot_; ++slot) {
    if (!connections_[static_cast<std::size_t>(slot)].socket) return slot;
  }
  if (highest_slot_ >= options_.last_slot) return 0;
  return ++highest_slot_;
}

void TcpListener::OnNewConnection(QTcpServer* server) {
  // Takes every waiting connection, as several may have queued up by the time this runs.
  while (server->hasPendingConnections()) {
    QTcpSocket* socket = server->nextPendingConnection();
    const QString peer = socket->peerAddress().toString();
    int slot = 0;
    if (!Allowed(socket->peerAddress())) {
      if (handlers_.refused) handlers_.refused(peer);
    } else {
      slot = FreeSlot();
      if (slot == 0 && handlers_.full) handlers_.full(peer);
    }
    if (slot == 0) {
      socket->abort();
      socket->deleteLater();
      continue;
    }
    Connection& connection = connections_[static_cast<std::size_t>(slot)];
    // The socket starts as a child of its server; moving it here keeps the connection when that
    // server is destroyed.
    socket->setParent(this);
    connection.socket = socket;
    connection.buffer.clear();
    connect(socket, &QTcpSocket::readyRead, this, [this, slot] { OnReadyRead(slot); });
    connect(socket, &QTcpSocket::disconnected, this, [this, slot] { OnDisconnected(slot); });
    connect(socket, &QTcpSocket::errorOccurred, this,
            [this, slot](QAbstractSocket::SocketError error) { OnError(slot, error); });
    // Called last, when the slot is fully set up, so the handler can already send on it.
    if (handlers_.accepted) handlers_.accepted(slot, peer);
  }
}

void TcpListener::OnReadyRead(int slot) {
  Connection& connection = connections_[static_cast<std::size_t>(slot)];
  if (!connection.socket) return;
  // Arrivals add up: a 10-byte message that comes as 6 and 4 bytes is seen as 6, then as 10 if the
  // handler left the first part.
  connection.buffer.append(connection.socket->readAll());
  if (handlers_.received) handlers_.received(slot, connection.buffer);
}

void TcpListener::OnDisconnected(int slot) {
  if (!HasConnection(slot)) return;
  Drop(slot);
  if (handlers_.closed) handlers_.closed(slot);
}

void TcpListener::OnError(int slot, QAbstractSocket::SocketError error) {
  // A peer that closes is reported as this error first; its close follows.
  if (error == QAbstractSocket::RemoteHostClosedError || !HasConnection(slot)) return;
  // The text is read before Drop, which lets go of the socket.
  const QString text = connections_[static_cast<std::size_t>(slot)].socket->errorString();
  Drop(slot);
  if (handlers_.failed) handlers_.failed(slot, text);
}

void TcpListener::Drop(int slot) {
  Connection& connection = connections_[static_cast<std::size_t>(slot)];
  if (connection.socket) {
    // Must come before abort, which can emit `disconnected` and would report a close for a slot
    // being dropped.
    connection.socket->disconnect(this);
    connection.socket->abort();
    // Deleted later because Drop may be running inside one of this socket's own signals.
    connection.socket->deleteLater();
  }
  connection.socket = nullptr;
  connection.buffer.clear();
}

}  // namespace foundation
