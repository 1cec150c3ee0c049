/*
 * Carries requests from the sockets to PlaylistServerProtocol and sends its replies back. The
 * listener hands each read to OnReceived, which either answers a whole request or starts that
 * client's timer in partial_timers_. When the timer comes due, partial_driver_ leads to
 * AnswerPartial, which answers whatever has been buffered. Both paths end in Answer. Every change
 * to a partial timer is followed by a Rearm, because the driver takes its next due time from those
 * timers.
 */
#include "console/rundown/playlist_server.h"

#include <utility>

namespace rundown {

namespace {

constexpr int kViewerRequestLength = 9;
constexpr int kPeerPollLength = 8;
constexpr int kPeerChangeRequestLength = 6;

}  // namespace

// Needs 5 bytes to see the class and, for a replay peer, 6 to see the command. Bytes "abcd" E2 C1
// give 6, "abcd" E2 A1 give 8, and any class other than E2 gives 9, so an unknown class also waits
// for 9 bytes or for the timer.
int PlaylistRequestLength(QByteArrayView buffer) {
  if (buffer.size() < 5) return 0;
  const auto request_class = static_cast<std::uint8_t>(buffer[4]);
  if (request_class != kClassReplayPeer) return kViewerRequestLength;
  if (buffer.size() < 6) return 0;
  return static_cast<std::uint8_t>(buffer[5]) == 0xC1 ? kPeerChangeRequestLength : kPeerPollLength;
}

namespace {

foundation::TcpListenerOptions ListenerOptions(PlaylistServerOptions options) {
  foundation::TcpListenerOptions listener;
  listener.port = options.port;
  listener.allowed_hosts = std::move(options.allowed_clients);
  listener.first_slot = kFirstConnectionClient;
  listener.last_slot = kLastConnectionClient;
  // One connection per client entry: 40 - 5 + 1 = 36.
  listener.max_connections = kLastConnectionClient - kFirstConnectionClient + 1;
  return listener;
}

}  // namespace

PlaylistServer::PlaylistServer(PlaylistServerProtocol& protocol, RundownStore& store,
                               ReplayChangeMarks& replay, const platform::Clock& clock,
                               PlaylistServerOptions options, LogSink log, QObject* parent)
    : QObject(parent),
      protocol_(protocol),
      store_(store),
      replay_(replay),
      clock_(clock),
      log_(std::move(log)),
      listener_(ListenerOptions(options)),
      partial_driver_(
          clock, [this] { return foundation::NextDueOf(partial_timers_); },
          [this] {
            // The timer is stopped before the answer, so one wait yields at most one answer until
            // OnReceived starts it again.
            foundation::TickDueTimers(partial_timers_, clock_.MonotonicMs(), [this](int client) {
              partial_timers_[static_cast<std::size_t>(client)].Stop();
              AnswerPartial(client);
            });
          }) {
  partial_timers_.fill(foundation::ClockTimer(options.partial_request_ms));
  foundation::TcpListener::Handlers handlers;
  handlers.accepted = [this](int client, const QString& peer) { OnAccepted(client, peer); };
  handlers.refused = [this](const QString& peer) {
    Log(QStringLiteral("Playlist server refused connection from ") + peer);
  };
  handlers.full = [this](const QString& peer) {
    Log(QStringLiteral("Playlist server full, connection closed: ") + peer);
  };
  handlers.received = [this](int client, QByteArray& buffer) { OnReceived(client, buffer); };
  handlers.closed = [this](int client) { OnClosed(client); };
  handlers.failed = [this](int client, const QString&) { OnClosed(client); };
  listener_.SetHandlers(std::move(handlers));
}

PlaylistServer::~PlaylistServer() { Close(); }

bool PlaylistServer::Listen(const std::array<QString, 5>& card_addresses, QStringList* failures) {
  // Errors are appended to `failures`, which may be null and is not cleared first.
  const std::vector<foundation::ListenFailure> failed = listener_.Listen(card_addresses);
  if (failures != nullptr) {
    for (const foundation::ListenFailure& failure : failed) {
      failures->append(QStringLiteral("Network card %1: %2").arg(failure.card).arg(failure.error));
    }
  }
  return failed.empty();
}

void PlaylistServer::Close() {
  listener_.Close();
  for (foundation::ClockTimer& timer : partial_timers_) timer.Stop();
  partial_driver_.Rearm();
}

void PlaylistServer::OnAccepted(int client, const QString& peer) {
  // Client numbers are used again by later connections. A LastTag left by the previous peer could
  // match the new peer's first tag and bring back the old stored reply, so the entry is reset
  // before any request is read.
  store_.ResetClient(client);
  replay_.ResetClientReplayFlags(client);
  partial_timers_[static_cast<std::size_t>(client)].Stop();
  partial_driver_.Rearm();
  Log(QStringLiteral("Playlist server connection from %1 on client %2").arg(peer).arg(client));
}

void PlaylistServer::OnReceived(int client, QByteArray& buffer) {
  foundation::ClockTimer& timer = partial_timers_[static_cast<std::size_t>(client)];
  const int length = PlaylistRequestLength(buffer);
  if (length == 0 || buffer.size() < length) {
    // Each read of a part waits afresh for the rest.
    timer.Start(clock_.MonotonicMs());
    partial_driver_.Rearm();
    return;
  }
  // Whatever came after the request's fixed bytes in the same read is its optional data, which
  // no command uses. Taking it for a further request would send a stray reply, and a client
  // that reads one reply per request would then read every later reply one request late.
  timer.Stop();
  partial_driver_.Rearm();
  // `buffer` is the listener's own, so emptying it here makes the next read start a new request. A
  // replay peer's 0xC1 request is cut to 6 bytes, so its argument bytes later read as 0.
  const QByteArray request = std::exchange(buffer, QByteArray()).left(length);
  Answer(client, request);
}

void PlaylistServer::AnswerPartial(int client) {
  const QByteArray request = listener_.TakeBuffered(client);
  if (!request.isEmpty()) Answer(client, request);
}

void PlaylistServer::OnClosed(int client) {
  partial_timers_[static_cast<std::size_t>(client)].Stop();
  partial_driver_.Rearm();
}

void PlaylistServer::Answer(int client, QByteArrayView request) {
  listener_.Send(client, protocol_.HandlePlaylistServerRequest(client, request));
}

}  // namespace rundown
