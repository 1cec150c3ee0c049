#include "console/newsroom/news_socket_link.h"

namespace newsroom {

namespace {

foundation::TcpListenerOptions ListenerOptions(SocketLinkOptions options) {
  foundation::TcpListenerOptions listener;
  listener.port = options.port;
  listener.allowed_hosts = std::move(options.allowed_hosts);
  listener.first_slot = kFirstConnectionIndex;
  listener.last_slot = kLastConnectionIndex;
  listener.max_connections = options.max_connections;
  return listener;
}

}  // namespace

NewsSocketLink::NewsSocketLink(QString link_name, FrameLength frame_length,
                               SocketLinkOptions options, LogSink log, QObject* parent)
    : QObject(parent),
      link_name_(std::move(link_name)),
      frame_length_(frame_length),
      log_(std::move(log)),
      listener_(ListenerOptions(std::move(options))) {
  foundation::TcpListener::Handlers handlers;
  handlers.accepted = [this](int index, const QString& peer) {
    Log(QStringLiteral("%1 link connection from %2 on socket %3").arg(link_name_, peer).arg(index));
    if (handlers_.accepted) handlers_.accepted(index);
  };
  handlers.refused = [this](const QString& peer) {
    Log(QStringLiteral("%1 link refused connection from %2").arg(link_name_, peer));
  };
  handlers.full = [this](const QString& peer) {
    Log(QStringLiteral("%1 link full, connection from %2 closed").arg(link_name_, peer));
  };
  handlers.received = [this](int index, QByteArray& buffer) { OnReceived(index, buffer); };
  handlers.closed = [this](int index) {
    if (handlers_.closed) handlers_.closed(index);
  };
  handlers.failed = [this](int index, const QString& error) {
    Log(QStringLiteral("%1 link socket %2 closed after an error: %3")
            .arg(link_name_)
            .arg(index)
            .arg(error));
  };
  listener_.SetHandlers(std::move(handlers));
}

NewsSocketLink::~NewsSocketLink() { Close(); }

bool NewsSocketLink::Listen(const std::array<QString, 5>& card_addresses, QStringList* failures) {
  const std::vector<foundation::ListenFailure> failed = listener_.Listen(card_addresses);
  if (failures != nullptr) {
    for (const foundation::ListenFailure& failure : failed) {
      failures->append(QStringLiteral("%1 link, network card %2: %3")
                           .arg(link_name_)
                           .arg(failure.card)
                           .arg(failure.error));
    }
  }
  return failed.empty();
}

void NewsSocketLink::OnReceived(int index, QByteArray& buffer) {
  for (;;) {
    const qsizetype length = frame_length_(buffer);
    if (length <= 0) break;
    const QByteArray frame = buffer.left(length);
    buffer.remove(0, length);
    if (handlers_.frame) handlers_.frame(index, frame);
    // The frame's handler may have closed the connection, and its buffer with it.
    if (!listener_.HasConnection(index)) return;
  }
}

}  // namespace newsroom
