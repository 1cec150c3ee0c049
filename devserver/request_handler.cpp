/*
 * Turns one console datagram into a reply plus, for commands, an entry in the engine's queues.
 * Handle splits off the six-byte header and passes the payload on by device type. The VTR path
 * reads or changes the engine's state for that unit, while the router path first looks up the
 * protocol in the live settings to build the command.
 */
#include "devserver/request_handler.h"

#include "devserver/blank_trim.h"
#include "devserver/device_engine.h"
#include "devserver/device_server_log.h"
#include "devserver/router_takes.h"
#include "platform/text.h"

namespace devserver {
namespace {

// A missing byte reads as 0, so short datagrams need no separate check. The cast keeps bytes from
// 0x80 up positive: 0xC8 is 200, not -56.
int ByteAt(const QByteArray& bytes, qsizetype index) {
  return index < bytes.size() ? static_cast<std::uint8_t>(bytes[index]) : 0;
}

// The size test keeps an absent second byte, read as 0, from matching a `b` of 0.
bool PayloadStarts(const QByteArray& payload, std::uint8_t a, std::uint8_t b) {
  return ByteAt(payload, 0) == a && ByteAt(payload, 1) == b && payload.size() >= 2;
}

}  // namespace

int FindDeviceProtocol(const DeviceServerSettings& settings, int device_type, int unit) {
  // Entries count from 1; index 0 is not consulted.
  for (int n = 1; n <= kSerialPortCount; ++n) {
    const ComPortSettings& c = settings.Com[static_cast<std::size_t>(n)];
    if (c.ComEnabled != 0 && c.ComDeviceType == device_type && c.ComDeviceId == unit) {
      return c.ComProtocol;
    }
  }
  for (int n = 1; n <= kNetDeviceCount; ++n) {
    const NetDeviceSettings& d = settings.Net[static_cast<std::size_t>(n)];
    if (d.NetEnabled != 0 && d.NetDeviceType == device_type && d.NetDeviceId == unit) {
      return d.NetProtocol;
    }
  }
  return 0;
}

RequestHandler::RequestHandler(const DeviceServerSettings& settings, DeviceEngine& engine,
                               DeviceServerLog* log)
    : settings_(settings), engine_(engine), log_(log) {}

std::optional<QByteArray> RequestHandler::Handle(const QByteArray& datagram) {
  const int tag = ByteAt(datagram, 1);
  const int device_type = ByteAt(datagram, 4);
  const int unit = ByteAt(datagram, 5);
  // The tables hold units 0..16; a request for any other unit names no device here.
  if (!DeviceEngine::ValidUnit(unit)) return std::nullopt;
  const QByteArray echo = datagram.left(6);
  const QByteArray payload = datagram.mid(6);
  if (device_type == kDeviceVtr) return HandleVtr(echo, tag, unit, payload);
  if (device_type == kDeviceRouter) return HandleRouter(echo, unit, payload);
  return std::nullopt;
}

std::optional<QByteArray> RequestHandler::HandleVtr(const QByteArray& echo, int tag, int unit,
                                                    const QByteArray& payload) {
  VtrUnitState& vtr = engine_.Vtr(unit);
  // Tag 5 marks the time requests of a digitise: the VTR's own polling is held off meanwhile.
  if (tag == 5) vtr.VtrPollHold = kPollHoldPasses;
  if (PayloadStarts(payload, 0x61, 0x0C)) {
    // A cache of blanks counts as no time.
    return echo + (IsBlank(vtr.VtrTimeCache) ? NoTimeReply() : vtr.VtrTimeCache);
  }
  // With an empty cache the reply is the echo alone.
  if (PayloadStarts(payload, 0x61, 0x20)) return echo + vtr.VtrStatusCache;
  engine_.QueueVtrCommand(unit, payload);
  // A command with another tag ends the hold at once. Time and status requests return earlier and
  // leave it running.
  if (tag != 5) engine_.Vtr(unit).VtrPollHold = 0;
  return echo + AcknowledgeReply();
}

std::optional<QByteArray> RequestHandler::HandleRouter(const QByteArray& echo, int unit,
                                                       const QByteArray& payload) {
  if (payload.isEmpty() || payload[0] != 'C') return std::nullopt;
  const int protocol = FindDeviceProtocol(settings_, kDeviceRouter, unit);
  // Protocol 0 means no enabled router has this unit. That case and protocol 6 queue nothing, yet
  // the console still gets its acknowledgement below.
  if (protocol >= 1 && protocol <= kRouterProtocolCount && protocol != 6) {
    const QByteArray command = BuildRouterTakeCommand(protocol, payload);
    if (protocol == 1 && log_ != nullptr) {
      log_->Write(QStringLiteral("Tirsek Router: ") + platform::FromAnsi(command));
    }
    engine_.QueueRouterCommand(unit, command);
  }
  return echo + AcknowledgeReply();
}

}  // namespace devserver
