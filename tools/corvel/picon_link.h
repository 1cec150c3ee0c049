#pragma once

// The picon tool's link to the video server: its own message header ("P", tag, link 1, sequence
// digit, server channel 0) on the console's message layout, a 20-slot queue with one message
// outstanding and four resends 20 ms apart, a 5-second on-line watchdog that moves to another
// configured server, and the walk of the server's full, added and deleted ID lists that feeds
// the picon pass. Timers run on the clock: the owner calls Tick when NextDueMs comes.

#include <QByteArray>
#include <QHostAddress>
#include <QString>
#include <array>
#include <cstdint>
#include <functional>

#include "console/foundation/clock_timer.h"
#include "tools/corvel/picon_pass.h"

namespace platform {
class Clock;
}

namespace corvel {

inline constexpr quint16 kDefaultServerPort = 331;
inline constexpr int kQueueSlots = 20;  // 0 next to send, 1..18 waiting, 19 overflow
inline constexpr int kResends = 4;

inline constexpr std::int64_t kStartDelayMs = 2000;  // timeStart
inline constexpr std::int64_t kPumpMs = 1;           // timeBuffer
inline constexpr std::int64_t kResendMs = 20;        // timeZyrkCTS
inline constexpr std::int64_t kWatchdogMs = 5000;    // timeZyrkONLINE
inline constexpr std::int64_t kListCheckMs = 750;    // timeSB

// The status texts of the "Status" frame.
inline QString NoIdsStatus() { return QStringLiteral("No ID's To Picon"); }
inline QString CheckAddedStatus() { return QStringLiteral("Check Added List"); }
inline QString CheckDeletedStatus() { return QStringLiteral("Check Delete List"); }

// IsPiconFormat: whether the compression code (data byte 9 of the clip information) gets
// picons: MPEG-2, DV, IMX and HD codes do; JPEG, MPEG-1, KRGB and audio only do not.
bool IsPiconFormat(const QByteArray& clip_information);
// ReadClipLength: data bytes 17..19, low byte first; 0 when the data is shorter.
double ReadClipLength(const QByteArray& clip_information);
// IsIdFlagSet: bit 3 of the first flag byte; false without flags.
bool IsIdFlagSet(const QByteArray& flags);

// Where the link's datagrams go; the socket behind it picks its own local port.
class PiconTransport {
 public:
  virtual ~PiconTransport() = default;
  // False when `address` is not a usable network address.
  virtual bool Send(const QByteArray& datagram, const QString& address, quint16 port) = 0;
};

// PiconListMode.
enum class PiconListMode : std::int16_t { kNone = 0, kFull = 1, kAdded = 2, kDeleted = 3 };

class PiconLink {
 public:
  PiconLink(PiconToolState& state, PiconPass& pass, PiconTransport& transport,
            const platform::Clock& clock, quint16 server_port = kDefaultServerPort);

  void SetStatusChanged(std::function<void(const QString&)> changed) {
    status_changed_ = std::move(changed);
  }

  // Starts the timers: the conversation begins kStartDelayMs later.
  void Start();
  void Tick();
  std::int64_t NextDueMs() const;

  // frmMain.wsZyrk_DataArrival: one datagram from `sender`. Only the current server's address
  // and port are heard; anything else is dropped before it counts.
  void OnDatagram(const QByteArray& datagram, const QHostAddress& sender, quint16 sender_port);

  // "Load Full List".
  void LoadFullList();
  // SendPiconServerCommand: queues `command` (two code bytes and data) with `tag` unless empty,
  // then sends the head of the queue when nothing is outstanding.
  void SendPiconServerCommand(const QByteArray& command, int tag);
  // BuildPiconHeader: the first four bytes of a message; advances the sequence digit.
  QByteArray BuildPiconHeader(int tag);

  bool online() const { return online_; }
  int pending_resends() const { return pending_resends_; }
  const QByteArray& last_sent() const { return last_sent_; }
  int sequence() const { return sequence_; }
  const std::array<QByteArray, kQueueSlots>& queue() const { return queue_; }
  PiconListMode list_mode() const { return list_mode_; }
  const PiconRequest& request() const { return request_; }
  std::int32_t picon_count() const { return picon_count_; }
  const QString& status() const { return status_; }
  int ignored_datagrams() const { return ignored_datagrams_; }
  bool list_check_running() const { return list_check_.Enabled(); }
  quint16 server_port() const { return server_port_; }

 private:
  void Pump();
  void Resend();
  void WatchdogExpired();
  void StartConversation();
  void CheckNextList();
  void HandleReply(int tag, std::uint16_t code, const QByteArray& data);
  void SetStatus(const QString& text);
  bool FromCurrentServer(const QHostAddress& sender, quint16 port) const;
  bool HasWork() const;
  std::int64_t Now() const;

  PiconToolState& state_;
  PiconPass& pass_;
  PiconTransport& transport_;
  const platform::Clock& clock_;
  quint16 server_port_;
  std::function<void(const QString&)> status_changed_;

  // PiconLinkState of link 1.
  bool online_ = false;
  int pending_resends_ = 0;
  QByteArray last_sent_;
  int sequence_ = 0;
  QString remote_address_;
  quint16 remote_port_ = 0;

  std::array<QByteArray, kQueueSlots> queue_;
  PiconListMode list_mode_ = PiconListMode::kNone;
  PiconRequest request_;
  std::int32_t picon_count_ = 0;
  QString status_;
  int ignored_datagrams_ = 0;

  foundation::ClockTimer start_{kStartDelayMs};
  foundation::ClockTimer pump_{kPumpMs};
  foundation::ClockTimer resend_{kResendMs};
  foundation::ClockTimer watchdog_{kWatchdogMs};
  foundation::ClockTimer list_check_{kListCheckMs};
};

}  // namespace corvel
