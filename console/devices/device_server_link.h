#pragma once

// The console's side of the device-server link. VTRs and routers are never driven directly:
// each command leaves as one UDP datagram to the device server, which owns the serial lines and
// answers at once. Messages wait in one queue row per network card (rows 1..4); each row has at
// most one exchange in flight, resent up to four times 50 ms apart, and an idle row polls the
// status and time code of the VTRs that a VTR or digitise window shows on its card, status
// first, then alternating.
//
// Datagram layout, console to device server (one character per byte):
//   "1", tag, index (the console's VTR 1..16 or router 1..8), sequence digit "0".."9",
//   device type (1 VTR, 2 router), unit (the device's number at the server), payload.
// A reply repeats the first six characters and carries the server's answer after them.
//
// The object keeps no timers: Pump() is the 1 ms pump of rows 1..4 (run after the server
// channels' pump), Tick() runs the resends that are due by the clock. A thin driver calls both
// in the console; tests call them after moving a ManualClock.

#include <QByteArray>
#include <QByteArrayView>
#include <QHostAddress>
#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <utility>

#include "console/devices/vtr_status.h"
#include "console/devices/vtr_views.h"

namespace foundation {
struct SettingsStore;
}
namespace platform {
class Clock;
}

namespace devices {

inline constexpr int kDeviceTypeVtr = 1;
inline constexpr int kDeviceTypeRouter = 2;
inline constexpr int kDeviceServerRowCount = 5;  // rows 0..4; row n is network card n
inline constexpr int kDeviceServerSlotCount = 10;
inline constexpr int kDeviceServerOverflowSlot = 9;
inline constexpr std::int64_t kDeviceResendIntervalMs = 50;
inline constexpr int kDeviceResendCount = 4;
// The console's local UDP port for the device server, on every network card.
inline constexpr quint16 kDeviceServerLocalPort = 891;
inline constexpr std::uint8_t kDigitiseFirstTag = 11;
inline constexpr std::uint8_t kDigitiseLastTag = 18;

// Hands datagrams to the socket of a network card. Returns false when nothing was sent.
class DeviceServerTransport {
 public:
  virtual ~DeviceServerTransport() = default;
  virtual bool Send(int network_card, const QString& host, quint16 port,
                    const QByteArray& datagram) = 0;
};

struct DeviceServerQueueSlot {
  std::int16_t DeviceType = 0;
  std::int16_t Index = 0;
  QByteArray Message;  // empty: a free slot
};

// Slot 0 is the next message to send, 1..8 wait in arrival order, 9 takes the overflow.
using DeviceServerQueueRow = std::array<DeviceServerQueueSlot, kDeviceServerSlotCount>;

struct DeviceServerCounters {
  std::int64_t datagrams_sent = 0;  // first sends and polls
  std::int64_t resends = 0;
  std::int64_t polls = 0;
  std::int64_t replies = 0;         // accepted from a configured device server
  std::int64_t acknowledged = 0;    // replies that freed their row
  std::int64_t foreign_source = 0;  // dropped: not from a device server of the card
  std::int64_t lost_overflow = 0;   // a message pushed out of the overflow slot
  std::int64_t undeliverable = 0;   // no network card 1..4, or no such device
};

using DeviceLog = std::function<void(const QString& line)>;

class DeviceServerLink {
 public:
  DeviceServerLink(const foundation::SettingsStore& settings, const platform::Clock& clock,
                   DeviceServerTransport& transport, const VtrWindowTables& windows,
                   VtrStatusTable& vtrs, VtrViewSink& views, DeviceLog log = {});

  // Queues `payload` for VTR `index` (type 1) or router `index` (type 2) on its network card's
  // row and serves the row. An empty payload only serves the row; type 0 names the row itself
  // (0 with an empty payload is the pump of that row). A message that cannot reach a device
  // server (network card 0 or above 4, no such device) is dropped with a log line.
  void SendDeviceServerCommand(int device_type, int index, QByteArrayView payload, int tag);

  // "1", the tag, the index and the next sequence digit.
  QByteArray BuildDeviceServerHeader(int index, int tag);

  // Serves rows 1 to 4 in order.
  void Pump();
  // Runs the resend timers that are due.
  void Tick();
  // The monotonic ms from which a Pump() or Tick() may next send: now while a message waits or a
  // shown VTR is polled, else the earliest resend (-1: nothing falls due).
  std::int64_t NextSendDueMs() const;
  // Called when a message is queued, so a pump that rests wakes for it.
  void SetWakeUp(std::function<void()> wake_up) { wake_up_ = std::move(wake_up); }

  // A datagram that arrived on the socket of `network_card`. It is used only when it comes from
  // the address and port of a VTR or router configured on that card.
  void OnDatagram(int network_card, const QHostAddress& source, quint16 source_port,
                  const QByteArray& datagram);

  const DeviceServerQueueRow& Queue(int row) const { return rows_[Row(row)].queue; }
  const QByteArray& LastSent(int row) const { return rows_[Row(row)].last_sent; }
  std::int16_t PendingResends(int row) const { return rows_[Row(row)].pending_resends; }
  // The row's exchange in flight waits for its reply: neither answered nor given up after its
  // resends.
  bool AwaitsReply(int row) const { return rows_[Row(row)].resend_due >= 0; }
  std::int16_t LastPolledVtr(int row) const { return rows_[Row(row)].last_polled_vtr; }
  bool VtrPollToggle(int vtr) const { return poll_toggle_[Vtr(vtr)]; }
  std::int16_t DeviceServerSequence() const { return sequence_; }
  // Monotonic milliseconds at which digitise window `window` (1..8) last sent its tagged play.
  std::int64_t DigitiseSendTime(int window) const;
  const DeviceServerCounters& Counters() const { return counters_; }

 private:
  struct RowState {
    DeviceServerQueueRow queue;
    QByteArray last_sent;
    std::int16_t pending_resends = 0;
    std::int16_t last_polled_vtr = 0;
    std::int64_t resend_due = -1;  // -1 while the row's resend timer is off
    QString host;                  // where the last message went
    quint16 port = 0;
  };

  static size_t Row(int row) {
    return row >= 0 && row < kDeviceServerRowCount ? static_cast<size_t>(row) : 0;
  }
  static size_t Vtr(int vtr) { return vtr >= 1 && vtr <= kVtrCount ? static_cast<size_t>(vtr) : 0; }

  void Enqueue(int row, int device_type, int index, QByteArray message);
  void Serve(int row);
  void PollIdleVtr(int row);
  void Transmit(int row, const QString& host, quint16 port, const QByteArray& message);
  bool Destination(int device_type, int index, QString* host, quint16* port) const;
  bool FromDeviceServer(int network_card, int device_type, int index, const QHostAddress& source,
                        quint16 source_port) const;
  void ApplyVtrReply(int tag, int vtr, const QByteArray& payload);
  void Log(const QString& line) const;

  const foundation::SettingsStore& settings_;
  const platform::Clock& clock_;
  DeviceServerTransport& transport_;
  const VtrWindowTables& windows_;
  VtrStatusTable& vtrs_;
  VtrViewSink& views_;
  DeviceLog log_;

  std::array<RowState, kDeviceServerRowCount> rows_{};
  std::array<bool, kVtrCount + 1> poll_toggle_{};
  std::array<std::int64_t, kDigitiseWindowCount + 1> digitise_send_time_{};
  std::int16_t sequence_ = 0;
  DeviceServerCounters counters_;
  std::function<void()> wake_up_;
};

}  // namespace devices
