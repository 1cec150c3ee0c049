/*
 * Links the viewer client to a TCP socket without blocking: Connect only starts the attempt, and
 * State tells how far it has come. Received bytes are passed on in whatever pieces the socket
 * yields, so a message may arrive split or joined to another.
 */
#include "viewer/tcp_viewer_transport.h"

namespace viewer {

TcpViewerTransport::TcpViewerTransport(QObject* parent) : QObject(parent) {
  socket_.setSocketOption(QAbstractSocket::LowDelayOption, 1);
  connect(&socket_, &QTcpSocket::readyRead, this, [this] {
    const QByteArray bytes = socket_.readAll();
    // Bytes that arrive while no handler is set are read and dropped.
    if (on_data && !bytes.isEmpty()) on_data(bytes);
  });
  // A refused or lost connection leaves the socket closed; the client finds it so on its next
  // request.
  connect(&socket_, &QTcpSocket::errorOccurred, this,
          [this](QAbstractSocket::SocketError) { socket_.abort(); });
}

LinkState TcpViewerTransport::State() const {
  switch (socket_.state()) {
    case QAbstractSocket::HostLookupState:
      return LinkState::kHostLookup;
    case QAbstractSocket::ConnectingState:
      return LinkState::kConnecting;
    case QAbstractSocket::ConnectedState:
      return LinkState::kConnected;
    case QAbstractSocket::ClosingState:
      return LinkState::kClosing;
    default:
      return LinkState::kUnconnected;
  }
}

void TcpViewerTransport::Connect(const QString& host, quint16 port) {
  // A socket still connecting or connected would refuse a new connectToHost, so the old link is
  // dropped first, along with any unsent bytes.
  socket_.abort();
  socket_.connectToHost(host, port);
}

void TcpViewerTransport::Close() { socket_.abort(); }

void TcpViewerTransport::Send(const QByteArray& bytes) { socket_.write(bytes); }

}  // namespace viewer
