#pragma once

// The playlist server's sockets: one listener per network card with an address, and the
// accepted connections on client entries 5..40. Each connection buffers what arrives until it
// holds a whole request (a viewer request is 9 bytes, a replay peer's 8, its change request 6),
// so a request split over several reads is answered once. Bytes that arrive after the request
// in the same read are its optional data and are dropped: clients send their next request only
// after reading the reply. A partial request that stays incomplete for `partial_request_ms` of
// the console's clock is answered as it stands, its missing bytes reading as 0.

#include <QByteArray>
#include <QHostAddress>
#include <QObject>
#include <QStringList>
#include <array>
#include <functional>
#include <vector>

#include "console/foundation/clock_timer.h"
#include "console/foundation/tcp_listener.h"
#include "console/rundown/playlist_server_protocol.h"

namespace rundown {

inline constexpr quint16 kPlaylistServerPort = 790;
inline constexpr int kFirstConnectionClient = 5;
inline constexpr int kLastConnectionClient = 40;

struct PlaylistServerOptions {
  quint16 port = kPlaylistServerPort;
  // Peers allowed to connect; empty lets everyone in.
  std::vector<QHostAddress> allowed_clients;
  int partial_request_ms = 250;
};

// The length of the request that starts `buffer`, or 0 while its class (and, for a replay peer,
// its command) has not arrived yet.
int PlaylistRequestLength(QByteArrayView buffer);

class PlaylistServer : public QObject {
  Q_OBJECT
 public:
  // Receives one line for the activity log (accepted and refused peers).
  using LogSink = std::function<void(const QString&)>;

  PlaylistServer(PlaylistServerProtocol& protocol, RundownStore& store, ReplayChangeMarks& replay,
                 const platform::Clock& clock, PlaylistServerOptions options, LogSink log,
                 QObject* parent = nullptr);
  ~PlaylistServer() override;

  // Listens on every card 1..4 with a non-empty address. Returns false when any listener failed
  // (each failure is described in `failures`); the others listen all the same.
  bool Listen(const std::array<QString, 5>& card_addresses, QStringList* failures = nullptr);
  void Close();

  // Port of card 1..4's listener; 0 when it does not listen.
  quint16 ListeningPort(int card) const { return listener_.ListeningPort(card); }
  int ConnectionCount() const { return listener_.ConnectionCount(); }

 private:
  void OnAccepted(int client, const QString& peer);
  void OnReceived(int client, QByteArray& buffer);
  void AnswerPartial(int client);
  void OnClosed(int client);
  void Answer(int client, QByteArrayView request);
  void Log(const QString& line) const {
    if (log_) log_(line);
  }

  PlaylistServerProtocol& protocol_;
  RundownStore& store_;
  ReplayChangeMarks& replay_;
  const platform::Clock& clock_;
  LogSink log_;
  foundation::TcpListener listener_;
  // Indexed by client: waits for the rest of a partial request.
  std::array<foundation::ClockTimer, kLastConnectionClient + 1> partial_timers_;
  foundation::ClockTimerDriver partial_driver_;
};

}  // namespace rundown
