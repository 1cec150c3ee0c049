/*
 * Carries VTR and router commands to the device server as UDP datagrams, one exchange at a time on
 * each network card's row, and applies the VTR answers. A command gets its header and waits in the
 * row's queue; Serve sends the head through Transmit, or lets PollIdleVtr ask a shown VTR when the
 * queue is empty. Transmit arms the resend timer, Tick runs it, and a matching reply in OnDatagram
 * or the last resend frees the row for the next Serve. All rows share one sequence digit.
 * ApplyVtrReply passes answers on to the status table and the window views.
 */
#include "console/devices/device_server_link.h"

#include "console/devices/nine_pin.h"
#include "console/foundation/bcd_time.h"
#include "console/foundation/settings_store.h"
#include "platform/clock.h"

namespace devices {
namespace {

constexpr int kFirstCardRow = 1;
constexpr int kLastCardRow = 4;
constexpr int kPollWaitingSlots = 8;
constexpr std::int64_t kLogEvery = 1000;

bool IsCardRow(int row) { return row >= kFirstCardRow && row <= kLastCardRow; }

// Blanks count as no message.
bool IsFree(const QByteArray& message) {
  // An empty message is free; a queued one starts with the header's "1", so even a payload of
  // blanks keeps its slot.
  for (char c : message) {
    if (c != ' ' && c != '\t' && c != '\r' && c != '\n' && c != '\v' && c != '\f') return false;
  }
  return true;
}

QString DeviceName(int device_type, int index) {
  return (device_type == kDeviceTypeRouter ? QStringLiteral("router %1") : QStringLiteral("VTR %1"))
      .arg(index);
}

}  // namespace

DeviceServerLink::DeviceServerLink(const foundation::SettingsStore& settings,
                                   const platform::Clock& clock, DeviceServerTransport& transport,
                                   const VtrWindowTables& windows, VtrStatusTable& vtrs,
                                   VtrViewSink& views, DeviceLog log)
    : settings_(settings),
      clock_(clock),
      transport_(transport),
      windows_(windows),
      vtrs_(vtrs),
      views_(views),
      log_(std::move(log)) {}

std::int64_t DeviceServerLink::DigitiseSendTime(int window) const {
  return window >= 1 && window <= kDigitiseWindowCount
             ? digitise_send_time_[static_cast<size_t>(window)]
             : 0;
}

void DeviceServerLink::Log(const QString& line) const {
  if (log_) log_(line);
}

QByteArray DeviceServerLink::BuildDeviceServerHeader(int index, int tag) {
  // Steps before use, so the first message carries 1 and 9 is followed by 0. Each header uses up a
  // digit: build it once per message and not again for a resend, whose reply is matched on it.
  sequence_ = static_cast<std::int16_t>(sequence_ >= 9 ? 0 : sequence_ + 1);
  QByteArray header(4, '1');
  header[1] = static_cast<char>(tag);
  header[2] = static_cast<char>(index);
  header[3] = static_cast<char>('0' + sequence_);
  return header;
}

void DeviceServerLink::SendDeviceServerCommand(int device_type, int index, QByteArrayView payload,
                                               int tag) {
  const bool has_payload = !payload.isEmpty();
  int row = 0;
  int unit = 0;
  if (device_type == kDeviceTypeVtr || device_type == kDeviceTypeRouter) {
    const int count = device_type == kDeviceTypeVtr ? kVtrCount : foundation::kRouterCount;
    if (index < 1 || index > count) {
      if (has_payload) {
        ++counters_.undeliverable;
        Log(QStringLiteral("Device server message for %1 dropped: no such device")
                .arg(DeviceName(device_type, index)));
      }
      return;
    }
    if (device_type == kDeviceTypeVtr) {
      row = settings_.VtrSettings[static_cast<size_t>(index)].NicCard;
      unit = settings_.VtrSettings[static_cast<size_t>(index)].Number;
    } else {
      row = settings_.RouterSettings[static_cast<size_t>(index)].NicCard;
      unit = settings_.RouterSettings[static_cast<size_t>(index)].Number;
    }
    if (!IsCardRow(row)) {
      if (has_payload) {
        ++counters_.undeliverable;
        Log(QStringLiteral("Device server message for %1 dropped: its network card %2 is not 1 "
                           "to 4")
                .arg(DeviceName(device_type, index))
                .arg(row));
      }
      return;
    }
    if (has_payload) {
      // For example, play for VTR 2, unit 5, as the first message is "1", 0, 2, "1", 1, 5, then 20
      // 01 21.
      QByteArray message = BuildDeviceServerHeader(index, tag);
      message += static_cast<char>(device_type);
      message += static_cast<char>(unit);
      message += payload;
      Enqueue(row, device_type, index, std::move(message));
    }
  } else {
    // Only the pump names a row; a payload without a device has nowhere to go.
    if (has_payload) {
      ++counters_.undeliverable;
      Log(QStringLiteral("Device server message of device type %1 dropped: no such device type")
              .arg(device_type));
    }
    if (device_type != 0) return;
    row = index;
    if (!IsCardRow(row)) return;
  }
  Serve(row);
}

void DeviceServerLink::Enqueue(int row, int device_type, int index, QByteArray message) {
  DeviceServerQueueRow& queue = rows_[Row(row)].queue;
  int slot = kDeviceServerOverflowSlot;
  // Slot 0 is skipped even when free; the Serve that follows moves the message up. With slots 1 to
  // 8 taken, slot 9 holds just the newest arrival.
  for (int k = 1; k <= kPollWaitingSlots; ++k) {
    if (IsFree(queue[static_cast<size_t>(k)].Message)) {
      slot = k;
      break;
    }
  }
  DeviceServerQueueSlot& target = queue[static_cast<size_t>(slot)];
  if (slot == kDeviceServerOverflowSlot && !IsFree(target.Message)) {
    ++counters_.lost_overflow;
    // Names the device of the message being pushed out, so it must run before the slot is
    // overwritten.
    Log(QStringLiteral("Device server queue of network card %1 full: a message for %2 was lost")
            .arg(row)
            .arg(DeviceName(target.DeviceType, target.Index)));
  }
  target = {static_cast<std::int16_t>(device_type), static_cast<std::int16_t>(index),
            std::move(message)};
  // The message is already in its slot here, so a NextSendDueMs called from the hook answers now.
  if (wake_up_) wake_up_();
}

void DeviceServerLink::Serve(int row) {
  RowState& state = rows_[Row(row)];
  DeviceServerQueueRow& queue = state.queue;
  // Compaction: while the head is free, everything moves up one slot, at most nine times. The
  // moves are made at once, by the number of free slots before the first message.
  int first = 0;
  // With slot 0 free and slots 1 to 3 taken, first is 1: they move to 0 to 2, and the last slot is
  // cleared. An all-free row leaves first at 10 and moves nothing.
  while (first < kDeviceServerSlotCount && IsFree(queue[static_cast<size_t>(first)].Message)) {
    ++first;
  }
  if (first > 0 && first < kDeviceServerSlotCount) {
    for (int k = first; k < kDeviceServerSlotCount; ++k) {
      queue[static_cast<size_t>(k - first)] = std::move(queue[static_cast<size_t>(k)]);
    }
    // A move leaves the old type and index behind, so the vacated tail is reset.
    for (int k = kDeviceServerSlotCount - first; k < kDeviceServerSlotCount; ++k) {
      queue[static_cast<size_t>(k)] = DeviceServerQueueSlot{};
    }
  }
  // Compaction runs before this test, so a row that awaits its reply still closes its gap and
  // keeps room for arrivals. Commands and polls alike hold the row.
  if (state.pending_resends > 0) return;
  if (IsFree(queue[0].Message)) {
    PollIdleVtr(row);
    return;
  }
  DeviceServerQueueSlot head = std::move(queue[0]);
  queue[0] = DeviceServerQueueSlot{};
  QString host;
  quint16 port = 0;
  Destination(head.DeviceType, head.Index, &host, &port);
  // Stamped when the command leaves, not when it is queued, and not by resends. Tag 13 gives entry
  // 3.
  const auto tag = static_cast<std::uint8_t>(head.Message[1]);
  if (tag >= kDigitiseFirstTag && tag <= kDigitiseLastTag) {
    digitise_send_time_[tag - 10u] = clock_.MonotonicMs();
  }
  Transmit(row, host, port, head.Message);
}

// Picks by round robin: VTRs after the last polled one, then those before it, then that one again.
// With VTRs 1 and 2 shown and 2 polled last, 3 to 16 are tried first and 1 is chosen. Before the
// first poll last is 0, which no VTR has.
void DeviceServerLink::PollIdleVtr(int row) {
  RowState& state = rows_[Row(row)];
  const int last = state.last_polled_vtr;
  auto qualifies = [&](int v) {
    return v >= 1 && v <= kVtrCount &&
           settings_.VtrSettings[static_cast<size_t>(v)].NicCard == row && windows_.Shows(v);
  };
  int chosen = 0;
  for (int v = last + 1; v <= kVtrCount && chosen == 0; ++v) {
    if (qualifies(v)) chosen = v;
  }
  for (int v = 1; v <= last - 1 && chosen == 0; ++v) {
    if (qualifies(v)) chosen = v;
  }
  if (chosen == 0 && qualifies(last)) chosen = last;
  if (chosen == 0) return;

  state.last_polled_vtr = static_cast<std::int16_t>(chosen);
  // Each VTR has its own toggle, starting at false, so its first poll asks status. It flips on
  // sending, so a poll that stays unanswered is followed by the other kind.
  bool& toggle = poll_toggle_[static_cast<size_t>(chosen)];
  const QByteArray& poll = toggle ? kNinePinTimeSense : kNinePinStatusSense;
  toggle = !toggle;
  QByteArray message = BuildDeviceServerHeader(chosen, 0);
  message += static_cast<char>(kDeviceTypeVtr);
  message += static_cast<char>(settings_.VtrSettings[static_cast<size_t>(chosen)].Number);
  message += poll;
  QString host;
  quint16 port = 0;
  Destination(kDeviceTypeVtr, chosen, &host, &port);
  ++counters_.polls;
  Transmit(row, host, port, message);
}

// Writes nothing for an unknown device, so callers preset host and port to empty and 0, which
// Transmit takes as no address.
bool DeviceServerLink::Destination(int device_type, int index, QString* host, quint16* port) const {
  const foundation::DeviceLinkSettings* device = nullptr;
  if (device_type == kDeviceTypeVtr && index >= 1 && index <= kVtrCount) {
    device = &settings_.VtrSettings[static_cast<size_t>(index)];
  } else if (device_type == kDeviceTypeRouter && index >= 1 && index <= foundation::kRouterCount) {
    device = &settings_.RouterSettings[static_cast<size_t>(index)];
  } else {
    return false;
  }
  *host = device->IpAddress.text().trimmed();
  *port = device->Port.value();
  return !host->isEmpty() && *port != 0;
}

void DeviceServerLink::Transmit(int row, const QString& host, quint16 port,
                                const QByteArray& message) {
  RowState& state = rows_[Row(row)];
  // A message that cannot be sent is still recorded: its resends try again and then the row
  // moves on, as for a device server that does not answer.
  if (!host.isEmpty() && port != 0) transport_.Send(row, host, port, message);
  ++counters_.datagrams_sent;
  state.last_sent = message;
  state.host = host;
  state.port = port;
  // Sent at 1000 ms with no answer, and Tick punctual: resends at 1050, 1100, 1150 and 1200, then
  // the timer goes off at 1250.
  state.pending_resends = kDeviceResendCount;
  state.resend_due = clock_.MonotonicMs() + kDeviceResendIntervalMs;
}

void DeviceServerLink::Pump() {
  for (int row = kFirstCardRow; row <= kLastCardRow; ++row) SendDeviceServerCommand(0, row, {}, 0);
}

// A waiting message means now even while its row awaits a reply, so the result is the earliest
// possible moment, not a promise that something leaves.
std::int64_t DeviceServerLink::NextSendDueMs() const {
  const std::int64_t now = clock_.MonotonicMs();
  std::int64_t due = -1;
  for (int row = kFirstCardRow; row <= kLastCardRow; ++row) {
    const RowState& state = rows_[static_cast<size_t>(row)];
    for (const DeviceServerQueueSlot& slot : state.queue) {
      if (!IsFree(slot.Message)) return now;
    }
    if (state.resend_due >= 0 && (due < 0 || state.resend_due < due)) due = state.resend_due;
  }
  // A shown VTR is polled on every pass its row is free.
  for (int v = 1; v <= kVtrCount; ++v) {
    if (IsCardRow(settings_.VtrSettings[static_cast<size_t>(v)].NicCard) && windows_.Shows(v)) {
      return now;
    }
  }
  return due;
}

void DeviceServerLink::Tick() {
  const std::int64_t now = clock_.MonotonicMs();
  for (int row = kFirstCardRow; row <= kLastCardRow; ++row) {
    RowState& state = rows_[static_cast<size_t>(row)];
    if (state.resend_due < 0 || now < state.resend_due) continue;
    // After the fourth resend the count is 0 and the row may already send; this last expiry only
    // ends AwaitsReply.
    if (state.pending_resends <= 0) {
      state.resend_due = -1;
      continue;
    }
    --state.pending_resends;
    if (!state.host.isEmpty() && state.port != 0) {
      transport_.Send(row, state.host, state.port, state.last_sent);
    }
    ++counters_.resends;
    // Counted from now, not from the old due time, so a late Tick sends one resend and not a
    // burst.
    state.resend_due = now + kDeviceResendIntervalMs;
  }
}

bool DeviceServerLink::FromDeviceServer(int network_card, int device_type, int index,
                                        const QHostAddress& source, quint16 source_port) const {
  if (source_port == 0) return false;
  auto matches = [&](const foundation::DeviceLinkSettings& device) {
    if (device.NicCard != network_card || device.Port.value() != source_port) return false;
    const QHostAddress& configured = device.IpAddress.value();
    // An IPv4 source may be reported in its IPv6-mapped form; the conversion makes it equal to the
    // plain address. A device with no address matches nothing.
    return !configured.isNull() && configured.isEqual(source, QHostAddress::ConvertV4MappedToIPv4);
  };
  // The device the reply names is the usual answer; any other device server of the card will do.
  if (device_type == kDeviceTypeVtr && index >= 1 && index <= kVtrCount) {
    if (matches(settings_.VtrSettings[static_cast<size_t>(index)])) return true;
  }
  for (int v = 1; v <= kVtrCount; ++v) {
    if (matches(settings_.VtrSettings[static_cast<size_t>(v)])) return true;
  }
  for (int r = 1; r <= foundation::kRouterCount; ++r) {
    if (matches(settings_.RouterSettings[static_cast<size_t>(r)])) return true;
  }
  return false;
}

void DeviceServerLink::OnDatagram(int network_card, const QHostAddress& source, quint16 source_port,
                                  const QByteArray& datagram) {
  const int device_type = datagram.size() >= 5 ? static_cast<std::uint8_t>(datagram[4]) : 0;
  const int index = datagram.size() >= 3 ? static_cast<std::uint8_t>(datagram[2]) : 0;
  if (!IsCardRow(network_card) ||
      !FromDeviceServer(network_card, device_type, index, source, source_port)) {
    ++counters_.foreign_source;
    // Logs the first dropped datagram, then the 1000th, the 2000th and so on, so a steady stream
    // cannot flood the log.
    if (counters_.foreign_source == 1 || counters_.foreign_source % kLogEvery == 0) {
      Log(QStringLiteral("Device server reply from %1:%2 on network card %3 dropped: not a device "
                         "server of the card (%4 so far)")
              .arg(source.toString())
              .arg(source_port)
              .arg(network_card)
              .arg(counters_.foreign_source));
    }
    return;
  }
  ++counters_.replies;
  RowState& state = rows_[static_cast<size_t>(network_card)];
  // The match covers "1", tag, index and digit; an answer to the request before carries another
  // digit and leaves the timer running.
  if (datagram.size() >= 4 && state.last_sent.size() >= 4 &&
      QByteArrayView(datagram).first(4) == QByteArrayView(state.last_sent).first(4)) {
    state.pending_resends = 0;
    state.resend_due = -1;
    ++counters_.acknowledged;
  }
  // A late or repeated answer frees nothing but is applied all the same.
  if (datagram.size() < 5 || device_type != kDeviceTypeVtr) return;
  // A datagram of five bytes passes the test above; mid(6) then gives an empty payload, which
  // ApplyVtrReply ignores.
  ApplyVtrReply(static_cast<std::uint8_t>(datagram[1]), index, datagram.mid(6));
}

void DeviceServerLink::ApplyVtrReply(int tag, int vtr, const QByteArray& payload) {
  if (vtr < 1 || vtr > kVtrCount || payload.isEmpty()) return;
  const auto code = static_cast<std::uint8_t>(payload[0]);
  if (code == 0x7B && payload.size() >= 2 && static_cast<std::uint8_t>(payload[1]) == 0x20) {
    vtrs_.StoreVtrStatusBytes(vtr, QByteArrayView(payload).sliced(2));
    // A tagged status reply updates the table without redrawing; polls carry tag 0. The time
    // branch below makes no such difference.
    if (tag != 0) return;
    for (int w = 1; w <= kVtrWindowCount; ++w) {
      if (windows_.VtrWindowVtr[static_cast<size_t>(w)] == vtr) {
        RefreshVtrWindowButtons(w, vtr, vtrs_, views_);
      }
    }
    return;
  }
  if (code != 0x74) return;
  // -1 stands for a missing byte and matches neither test; such a reply goes on with no time
  // bytes.
  const int second = payload.size() >= 2 ? static_cast<std::uint8_t>(payload[1]) : -1;
  if (second == 0x20) return;  // status data in the time form, not a time
  if (second == 0xFF) {
    // The server holds no time: the windows keep showing the last one.
    vtrs_.SetVtrTimecode(vtr, QString());
    return;
  }
  // The four bytes run from frames to hours: 10 20 30 01 becomes 01:30:20;10. A cut-off reply such
  // as 74 04 05 yields an empty time and blanks the windows.
  const QString timecode = foundation::BcdToTimecode(payload.mid(2, 4));
  vtrs_.SetVtrTimecode(vtr, timecode);
  const TimecodeLabels labels = SplitTimecodeLabels(timecode);
  for (int w = 1; w <= kVtrWindowCount; ++w) {
    if (windows_.VtrWindowVtr[static_cast<size_t>(w)] == vtr)
      views_.ShowVtrWindowTimecode(w, labels);
  }
  for (int w = 1; w <= kDigitiseWindowCount; ++w) {
    if (windows_.DigitiseWindowVtr[static_cast<size_t>(w)] == vtr) {
      views_.ShowDigitiseWindowTimecode(w, labels);
    }
  }
}

}  // namespace devices
