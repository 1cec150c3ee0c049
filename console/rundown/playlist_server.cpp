#include "console/rundown/playlist_server.h"

namespace rundown {

namespace {

constexpr int kViewerRequestLength = 9;
constexpr int kPeerPollLength = 8;
constexpr int kPeerChangeRequestLength = 6;

}  // namespace

int PlaylistRequestLength(QByteArrayView buffer) {
  if (buffer.size() < 5) return 0;
  const auto request_class = static_cast<std::uint8_t>(buffer[4]);
  if (request_class != kClassReplayPeer) return kViewerRequestLength;
  if (buffer.size() < 6) return 0;
  return static_cast<std::uint8_t>(buffer[5]) == 0xC1 ? kPeerChangeRequestLength : kPeerPollLength;
}

PlaylistServer::PlaylistServer(PlaylistServerProtocol& protocol, RundownStore& store,
                               ReplayChangeMarks& replay, PlaylistServerOptions options,
                               LogSink log, QObject* parent)
    : QObject(parent),
      protocol_(protocol),
      store_(store),
      replay_(replay),
      options_(std::move(options)),
      log_(std::move(log)) {}

PlaylistServer::~PlaylistServer() { Close(); }

bool PlaylistServer::Listen(const std::array<QString, 5>& card_addresses, QStringList* failures) {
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
      // A listener that fails listens again at once.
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
        failures->append(QStringLiteral("Network card %1: %2").arg(card).arg(error));
      }
    }
  }
  return all_ok;
}

bool PlaylistServer::StartListening(Listener& listener, QString* error) {
  if (listener.server->listen(listener.address, options_.port)) return true;
  *error = listener.server->errorString();
  return false;
}

void PlaylistServer::Close() {
  for (Listener& listener : listeners_) {
    if (listener.server) listener.server->close();
    listener.server.reset();
  }
  for (Connection& connection : connections_) {
    if (connection.socket) {
      connection.socket->disconnect(this);
      connection.socket->abort();
      connection.socket->deleteLater();
    }
    connection.socket = nullptr;
    connection.buffer.clear();
    connection.partial_timer.reset();
  }
}

quint16 PlaylistServer::ListeningPort(int card) const {
  if (card < 1 || card > 4) return 0;
  const Listener& listener = listeners_[static_cast<std::size_t>(card)];
  return listener.server && listener.server->isListening() ? listener.server->serverPort() : 0;
}

int PlaylistServer::ConnectionCount() const {
  int count = 0;
  for (const Connection& connection : connections_) count += connection.socket ? 1 : 0;
  return count;
}

bool PlaylistServer::Allowed(const QHostAddress& peer) const {
  if (options_.allowed_clients.empty()) return true;
  for (const QHostAddress& allowed : options_.allowed_clients) {
    if (allowed.isEqual(peer, QHostAddress::ConvertV4MappedToIPv4)) return true;
  }
  return false;
}

void PlaylistServer::OnNewConnection(QTcpServer* server) {
  while (server->hasPendingConnections()) {
    QTcpSocket* socket = server->nextPendingConnection();
    const QString peer = socket->peerAddress().toString();
    int client = 0;
    if (Allowed(socket->peerAddress())) {
      for (int c = kFirstConnectionClient; c <= kLastConnectionClient; ++c) {
        if (!connections_[static_cast<std::size_t>(c)].socket) {
          client = c;
          break;
        }
      }
      if (client == 0) {
        if (log_) log_(QStringLiteral("Playlist server full, connection closed: ") + peer);
      }
    } else if (log_) {
      log_(QStringLiteral("Playlist server refused connection from ") + peer);
    }
    if (client == 0) {
      socket->abort();
      socket->deleteLater();
      continue;
    }
    store_.ResetClient(client);
    replay_.ResetClientReplayFlags(client);
    Connection& connection = connections_[static_cast<std::size_t>(client)];
    socket->setParent(this);
    connection.socket = socket;
    connection.buffer.clear();
    connection.partial_timer = std::make_unique<QTimer>();
    connection.partial_timer->setSingleShot(true);
    connect(connection.partial_timer.get(), &QTimer::timeout, this,
            [this, client] { OnPartialTimeout(client); });
    connect(socket, &QTcpSocket::readyRead, this, [this, client] { OnReadyRead(client); });
    connect(socket, &QTcpSocket::disconnected, this, [this, client] { OnDisconnected(client); });
    connect(socket, &QTcpSocket::errorOccurred, this,
            [socket](QAbstractSocket::SocketError) { socket->abort(); });
    if (log_) {
      log_(QStringLiteral("Playlist server connection from %1 on client %2").arg(peer).arg(client));
    }
  }
}

void PlaylistServer::OnReadyRead(int client) {
  Connection& connection = connections_[static_cast<std::size_t>(client)];
  if (!connection.socket) return;
  connection.buffer.append(connection.socket->readAll());
  const int length = PlaylistRequestLength(connection.buffer);
  if (length == 0 || connection.buffer.size() < length) {
    connection.partial_timer->start(options_.partial_request_ms);
    return;
  }
  // Whatever came after the request's fixed bytes in the same read is its optional data, which
  // no command uses. Taking it for a further request would send a stray reply, and a client
  // that reads one reply per request would then read every later reply one request late.
  connection.partial_timer->stop();
  const QByteArray request = std::exchange(connection.buffer, QByteArray()).left(length);
  Answer(client, request);
}

void PlaylistServer::OnPartialTimeout(int client) {
  Connection& connection = connections_[static_cast<std::size_t>(client)];
  if (!connection.socket || connection.buffer.isEmpty()) return;
  const QByteArray request = std::exchange(connection.buffer, QByteArray());
  Answer(client, request);
}

void PlaylistServer::OnDisconnected(int client) {
  Connection& connection = connections_[static_cast<std::size_t>(client)];
  if (connection.socket) {
    connection.socket->disconnect(this);
    connection.socket->deleteLater();
  }
  connection.socket = nullptr;
  connection.buffer.clear();
  if (connection.partial_timer) connection.partial_timer->stop();
}

void PlaylistServer::Answer(int client, QByteArrayView request) {
  Connection& connection = connections_[static_cast<std::size_t>(client)];
  const QByteArray reply = protocol_.HandlePlaylistServerRequest(client, request);
  if (!reply.isEmpty() && connection.socket) connection.socket->write(reply);
}

}  // namespace rundown
