#include "console/newsroom/news_socket_link.h"

#include "platform/clock.h"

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

NewsSocketLink::NewsSocketLink(QString link_name, LinkFrameRule frame_rule,
                               const platform::Clock& clock, SocketLinkOptions options, LogSink log,
                               QObject* parent)
    : QObject(parent),
      link_name_(std::move(link_name)),
      clock_(clock),
      log_(std::move(log)),
      readers_(kLastConnectionIndex + 1, LinkFrameReader(frame_rule)),
      dropped_logged_ms_(kLastConnectionIndex + 1),
      listener_(ListenerOptions(std::move(options))) {
  foundation::TcpListener::Handlers handlers;
  handlers.accepted = [this](int index, const QString& peer) {
    Log(QStringLiteral("%1 link connection from %2 on socket %3").arg(link_name_, peer).arg(index));
    ResetReader(index);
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
    ResetReader(index);
    if (handlers_.closed) handlers_.closed(index);
  };
  handlers.failed = [this](int index, const QString& error) {
    ResetReader(index);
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

LinkFrameReader* NewsSocketLink::Reader(int index) {
  if (index < kFirstConnectionIndex || index > kLastConnectionIndex) return nullptr;
  return &readers_[static_cast<std::size_t>(index)];
}

qsizetype NewsSocketLink::Buffered(int index) const {
  if (index < kFirstConnectionIndex || index > kLastConnectionIndex) return 0;
  return readers_[static_cast<std::size_t>(index)].Buffered();
}

void NewsSocketLink::OnReceived(int index, QByteArray& buffer) {
  // The reader keeps what waits, so the listener's buffer never holds more than one read.
  const QByteArray bytes = std::exchange(buffer, QByteArray());
  LinkFrameReader* reader = Reader(index);
  if (reader == nullptr) return;
  HandOn(index, *reader, reader->Append(bytes, clock_.MonotonicMs()));
}

void NewsSocketLink::ExpireStuckFrames() {
  const std::int64_t now = clock_.MonotonicMs();
  for (int index = kFirstConnectionIndex; index <= HighestIndex(); ++index) {
    LinkFrameReader* reader = Reader(index);
    if (reader == nullptr || !listener_.HasConnection(index)) continue;
    if (reader->Waiting()) {
      HandOn(index, *reader, reader->Expire(now));
    } else {
      LogDropped(index, *reader);
    }
  }
}

void NewsSocketLink::ResetReader(int index) {
  LinkFrameReader* reader = Reader(index);
  if (reader == nullptr) return;
  LogDropped(index, *reader, true);
  reader->Clear();
  dropped_logged_ms_[static_cast<std::size_t>(index)].reset();
}

void NewsSocketLink::LogDropped(int index, LinkFrameReader& reader, bool ending) {
  if (reader.Dropped() == 0) return;
  const std::int64_t now = clock_.MonotonicMs();
  std::optional<std::int64_t>& logged = dropped_logged_ms_[static_cast<std::size_t>(index)];
  if (!ending && logged && now - *logged < kDroppedBytesLogMs) return;
  logged = now;
  Log(QStringLiteral("%1 link socket %2: %3 bytes that started no frame were dropped")
          .arg(link_name_)
          .arg(index)
          .arg(reader.TakeDropped()));
}

void NewsSocketLink::HandOn(int index, LinkFrameReader& reader, const QList<QByteArray>& frames) {
  // Given up frames need no rate limit of their own: each takes a quiet time.
  if (reader.TakeGivenUp() > 0) {
    Log(QStringLiteral("%1 link socket %2: an unfinished frame had no byte for %3 ms and was "
                       "given up")
            .arg(link_name_)
            .arg(index)
            .arg(kStuckFrameMs));
  }
  LogDropped(index, reader);
  for (const QByteArray& frame : frames) {
    if (handlers_.frame) handlers_.frame(index, frame);
    // The frame's handler may have closed the connection.
    if (!listener_.HasConnection(index)) return;
  }
}

}  // namespace newsroom
