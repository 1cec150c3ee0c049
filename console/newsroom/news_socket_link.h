#pragma once

// The listening and connection sockets shared by the iNews and KTRX links. One listener per
// network card with an address; accepted connections take socket indexes from 5 up, reusing
// the first closed one, and the index is also the connection's rundown index. Received bytes
// are cut into frames by each connection's frame reader; every whole frame is handed on and an
// unfinished one waits, until the owner's tick finds it stuck. Bytes that start no frame are
// logged as they are dropped, at most one line a connection per kDroppedBytesLogMs, so that a
// peer sending nothing but noise shows in the log and still cannot fill it.
//
// Peers may be limited to an allow-list of hosts, and the number of connections is capped: a
// connection refused for either reason is closed at once. Accepted and refused peers are logged.

#include <QByteArray>
#include <QByteArrayView>
#include <QHostAddress>
#include <QObject>
#include <QStringList>
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "console/foundation/tcp_listener.h"
#include "console/newsroom/link_frame_reader.h"

namespace platform {
class Clock;
}  // namespace platform

namespace newsroom {

inline constexpr int kFirstConnectionIndex = 5;
// Rundown entries of the File menu stop at 127, so no connection index may pass it.
inline constexpr int kLastConnectionIndex = 127;
// A connection logs dropped bytes at most once in this time.
inline constexpr std::int64_t kDroppedBytesLogMs = 10000;

struct SocketLinkOptions {
  quint16 port = 0;
  // Hosts that may connect; empty lets everyone in.
  std::vector<QHostAddress> allowed_hosts;
  int max_connections = 32;
};

class NewsSocketLink : public QObject {
  Q_OBJECT
 public:
  using LogSink = std::function<void(const QString&)>;
  struct Handlers {
    std::function<void(int index)> accepted;
    std::function<void(int index, const QByteArray& frame)> frame;
    // The peer closed the connection (not called when an error ended it).
    std::function<void(int index)> closed;
  };

  NewsSocketLink(QString link_name, LinkFrameRule frame_rule, const platform::Clock& clock,
                 SocketLinkOptions options, LogSink log, QObject* parent = nullptr);
  ~NewsSocketLink() override;

  void SetHandlers(Handlers handlers) { handlers_ = std::move(handlers); }
  // The port the next Listen uses (0: one the system picks).
  void SetPort(quint16 port) { listener_.SetPort(port); }

  // Listens on every card 1..4 with a non-empty address; false when any listener failed (each
  // failure described in `failures`), the others listening all the same.
  bool Listen(const std::array<QString, 5>& card_addresses, QStringList* failures = nullptr);
  void Close() { listener_.Close(); }

  quint16 ListeningPort(int card) const { return listener_.ListeningPort(card); }
  bool IsConnected(int index) const { return listener_.IsConnected(index); }
  // The highest socket index created so far (4 before the first connection).
  int HighestIndex() const { return listener_.HighestSlot(); }
  int ConnectionCount() const { return listener_.ConnectionCount(); }
  // Sends on a connected socket; anything else is dropped.
  void Send(int index, const QByteArray& bytes) { listener_.Send(index, bytes); }

  // The owner's tick: an unfinished frame that has waited too long is given up, and the frames
  // behind it are handed on.
  void ExpireStuckFrames();
  // The received bytes of the connection not yet taken as frames.
  qsizetype Buffered(int index) const;

 private:
  void OnReceived(int index, QByteArray& buffer);
  LinkFrameReader* Reader(int index);
  void HandOn(int index, LinkFrameReader& reader, const QList<QByteArray>& frames);
  // Logs the bytes the reader dropped, unless a line went out too recently; `ending` logs them
  // whatever the time, before the connection's reader is cleared.
  void LogDropped(int index, LinkFrameReader& reader, bool ending = false);
  // Logs what the connection's reader dropped, then empties it for the next connection.
  void ResetReader(int index);
  void Log(const QString& line) const {
    if (log_) log_(line);
  }

  QString link_name_;
  const platform::Clock& clock_;
  LogSink log_;
  Handlers handlers_;
  // Indexed by socket index.
  std::vector<LinkFrameReader> readers_;
  // When each connection last logged dropped bytes.
  std::vector<std::optional<std::int64_t>> dropped_logged_ms_;
  foundation::TcpListener listener_;
};

}  // namespace newsroom
