/*
 * Carries a replay peer link over a TCP socket: bytes go to the sink in whatever pieces they
 * arrive, so the receiver must join split messages itself, and Qt's socket states are reduced to
 * the link's three.
 */
#include "console/replay/qt_replay_peer_socket.h"

namespace replay {

QtReplayPeerSocket::QtReplayPeerSocket(DataSink on_data, QObject* parent)
    : QObject(parent), on_data_(std::move(on_data)) {
  connect(&socket_, &QTcpSocket::readyRead, this, [this] {
    const QByteArray bytes = socket_.readAll();
    if (on_data_ && !bytes.isEmpty()) on_data_(bytes);
  });
}

ReplayPeerSocket::State QtReplayPeerSocket::state() const {
  switch (socket_.state()) {
    case QAbstractSocket::ConnectedState:
      return State::kConnected;
    case QAbstractSocket::HostLookupState:
    case QAbstractSocket::ConnectingState:
      return State::kConnecting;
    // A socket still closing counts as closed too.
    default:
      return State::kClosed;
  }
}

void QtReplayPeerSocket::Connect(const QString& host, quint16 port) {
  // Qt refuses connectToHost() on a socket that is already connecting or connected, so any earlier
  // connection is dropped first.
  socket_.abort();
  socket_.connectToHost(host, port);
}

// Closed at once: a link that closes its socket connects it again in the same step.
void QtReplayPeerSocket::Close() { socket_.abort(); }

void QtReplayPeerSocket::Write(const QByteArray& bytes) { socket_.write(bytes); }

}  // namespace replay
