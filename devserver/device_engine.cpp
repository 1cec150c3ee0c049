#include "devserver/device_engine.h"

#include <algorithm>
#include <cstdlib>

#include "devserver/blank_trim.h"
#include "devserver/device_server_log.h"
#include "devserver/timecode_reader.h"
#include "platform/clock.h"

namespace devserver {
namespace {

// Moves the waiting commands down while the head is blank, at most ten times.
void Compact(CommandQueue& queue) {
  for (int i = 0; i < kQueueSlots - 1; ++i) {
    if (!IsBlank(queue[0])) return;
    std::move(queue.begin() + 1, queue.end(), queue.begin());
    queue[kQueueSlots - 1].clear();
  }
}

void Enqueue(CommandQueue& queue, const QByteArray& command) {
  for (int k = 1; k < kQueueSlots; ++k) {
    if (queue[static_cast<std::size_t>(k)].isEmpty()) {
      queue[static_cast<std::size_t>(k)] = command;
      return;
    }
  }
  // A full queue keeps its first nine and the newest command.
  queue[kQueueSlots - 1] = command;
}

bool HasCommand(const CommandQueue& queue) {
  return std::any_of(queue.begin(), queue.end(), [](const QByteArray& c) { return !IsBlank(c); });
}

bool StartsWith(const QByteArray& bytes, std::uint8_t a) {
  return !bytes.isEmpty() && static_cast<std::uint8_t>(bytes[0]) == a;
}
bool StartsWith(const QByteArray& bytes, std::uint8_t a, std::uint8_t b) {
  return bytes.size() >= 2 && static_cast<std::uint8_t>(bytes[0]) == a &&
         static_cast<std::uint8_t>(bytes[1]) == b;
}

// Whether the bytes at `at` can begin a status reply (7B 20, or 7A 20 from a VTR that sends ten
// status bytes) or a time reply (74); a last 7B or 7A may still be followed by its 20.
bool BeginsCachedReply(const QByteArray& bytes, qsizetype at) {
  const auto first = static_cast<std::uint8_t>(bytes[at]);
  if (first == 0x74) return true;
  if (first != 0x7B && first != 0x7A) return false;
  return at + 1 == bytes.size() || static_cast<std::uint8_t>(bytes[at + 1]) == 0x20;
}

// The 9-pin checksum: the last byte is the low eight bits of the sum of those before it.
bool ChecksumHolds(const QByteArray& bytes, qsizetype at, qsizetype length) {
  unsigned sum = 0;
  for (qsizetype i = at; i < at + length - 1; ++i) sum += static_cast<std::uint8_t>(bytes[i]);
  return (sum & 0xFF) == static_cast<std::uint8_t>(bytes[at + length - 1]);
}

// A time reply carries frames, seconds, minutes and hours as BCD, with flags in the high bits
// of each byte; whatever flags are set, a tens digit reads at most 7 once they are cleared, so
// only a units digit can be no digit at all. One above 9 shows a chance frame that passed the
// eight-bit checksum, as a noisy line with a silent deck makes often, and not a reply. A 74 20
// carries no time and is not looked at.
bool TimeDigitsHold(const QByteArray& bytes, qsizetype at) {
  if (static_cast<std::uint8_t>(bytes[at]) != 0x74 ||
      static_cast<std::uint8_t>(bytes[at + 1]) == 0x20) {
    return true;
  }
  for (qsizetype i = at + 2; i < at + 6; ++i) {
    if ((static_cast<std::uint8_t>(bytes[i]) & 0x0F) > 9) return false;
  }
  return true;
}

// Routers' answers are not interpreted; a lone byte waits for the rest.
void DropRouterAnswer(SerialLine& line) {
  if (line.BytesWaiting() >= 2) line.ReadAll();
}

}  // namespace

DeviceEngine::DeviceEngine(const DeviceServerSettings& settings, const platform::Clock& clock,
                           TimecodeReader& timecode_reader, DeviceServerLog* log)
    : settings_(settings), clock_(clock), timecode_reader_(timecode_reader), log_(log) {}

void DeviceEngine::AttachSerialLine(int port, SerialLine* line) {
  if (ValidSerialPort(port)) ports_[static_cast<std::size_t>(port)].line = line;
}

void DeviceEngine::SetReplyWaitMs(int port, int ms) {
  if (ValidSerialPort(port)) ports_[static_cast<std::size_t>(port)].reply_wait_ms = std::max(ms, 1);
}

void DeviceEngine::StartAllReplyWaits() {
  for (int n = 1; n <= kSerialPortCount; ++n) ArmReplyWait(ports_[static_cast<std::size_t>(n)]);
}

void DeviceEngine::AttachNetworkLink(int device, NetworkDeviceLink* link) {
  if (device >= 1 && device <= kNetDeviceCount) links_[static_cast<std::size_t>(device)] = link;
}

VtrUnitState& DeviceEngine::Vtr(int unit) {
  return vtrs_[static_cast<std::size_t>(ValidUnit(unit) ? unit : 0)];
}
const VtrUnitState& DeviceEngine::Vtr(int unit) const {
  return vtrs_[static_cast<std::size_t>(ValidUnit(unit) ? unit : 0)];
}
const CommandQueue& DeviceEngine::RouterCommandQueue(int unit) const {
  return routers_[static_cast<std::size_t>(ValidUnit(unit) ? unit : 0)];
}
bool DeviceEngine::ReplyWaitOn(int port) const {
  return ValidSerialPort(port) && ports_[static_cast<std::size_t>(port)].waiting;
}
bool DeviceEngine::WritingPacedCommand(int port) const {
  return ValidSerialPort(port) && !ports_[static_cast<std::size_t>(port)].paced.isEmpty();
}

qsizetype DeviceEngine::HeldReplyBytes(int port) const {
  return ValidSerialPort(port) ? ports_[static_cast<std::size_t>(port)].vtr_partial.size() : 0;
}

bool DeviceEngine::PortOpen(int port) const {
  const SerialLine* line = ports_[static_cast<std::size_t>(port)].line;
  return line != nullptr && line->IsOpen();
}

void DeviceEngine::ArmReplyWait(PortState& port) {
  port.waiting = true;
  port.wait_due_ms = clock_.MonotonicMs() + port.reply_wait_ms;
}

void DeviceEngine::QueueVtrCommand(int unit, const QByteArray& command) {
  if (!ValidUnit(unit) || IsBlank(command)) return;
  Enqueue(vtrs_[static_cast<std::size_t>(unit)].VtrCommandQueue, command);
  PumpSerialQueues();
}

void DeviceEngine::QueueRouterCommand(int unit, const QByteArray& command) {
  if (!ValidUnit(unit) || IsBlank(command)) return;
  Enqueue(routers_[static_cast<std::size_t>(unit)], command);
}

void DeviceEngine::PumpSerialQueues() {
  for (int n = 1; n <= kSerialPortCount; ++n) {
    PortState& state = ports_[static_cast<std::size_t>(n)];
    if (!PortOpen(n) || state.waiting || !state.paced.isEmpty()) continue;
    switch (settings_.Com[static_cast<std::size_t>(n)].ComDeviceType) {
      case kDeviceVtr:
        PumpVtrPort(n, state);
        break;
      case kDeviceRouter:
        PumpRouterPort(n, state);
        break;
      case kDeviceTimecodeReader:
        // Nothing is written: the reader talks on its own; the wait only paces the reads.
        ArmReplyWait(state);
        break;
      default:
        break;
    }
  }
}

void DeviceEngine::PumpVtrPort(int port, PortState& state) {
  const int unit = settings_.Com[static_cast<std::size_t>(port)].ComDeviceId;
  if (!ValidUnit(unit)) return;
  VtrUnitState& vtr = vtrs_[static_cast<std::size_t>(unit)];
  CommandQueue& queue = vtr.VtrCommandQueue;
  Compact(queue);
  // A write the port refuses leaves everything as it was, so the next pass tries again; the
  // other ports go on meanwhile.
  if (!IsBlank(queue[0])) {
    if (!state.line->Write(queue[0])) return;
    queue[0].clear();
    ArmReplyWait(state);
    return;
  }
  if (vtr.VtrPollHold > 0) {
    --vtr.VtrPollHold;
    return;
  }
  const std::int64_t now = clock_.MonotonicMs();
  if (vtr.VtrPollToggle) {
    if (!state.line->Write(TimeSensePoll())) return;
    vtr.VtrPollToggle = false;
    // A VTR that stopped answering loses its time code, so consoles are told there is none.
    if (std::llabs(vtr.VtrLastReplyTime - vtr.VtrLastTimePollTime) > kTimeCacheExpiryMs) {
      vtr.VtrTimeCache.clear();
    }
    vtr.VtrLastTimePollTime = now;
  } else {
    if (!state.line->Write(StatusSensePoll())) return;
    vtr.VtrPollToggle = true;
  }
  ArmReplyWait(state);
}

void DeviceEngine::PumpRouterPort(int port, PortState& state) {
  const ComPortSettings& com = settings_.Com[static_cast<std::size_t>(port)];
  if (!ValidUnit(com.ComDeviceId)) return;
  CommandQueue& queue = routers_[static_cast<std::size_t>(com.ComDeviceId)];
  Compact(queue);
  if (IsBlank(queue[0])) return;
  if (com.ComProtocol == kPacedRouterProtocol) {
    // This router takes one character at a time. The command leaves the queue now and goes out
    // from the pass, a character per gap, so the thread is never held while it is written.
    state.paced = queue[0];
    state.paced_sent = 0;
    state.paced_due_ms = clock_.MonotonicMs() + kPacedCharacterDueMs;
    queue[0].clear();
    return;
  }
  if (!state.line->Write(queue[0])) return;
  queue[0].clear();
  ArmReplyWait(state);
}

void DeviceEngine::WritePacedCharacter(PortState& state) {
  if (state.line == nullptr || !state.line->IsOpen()) {
    state.paced.clear();
    return;
  }
  if (state.line->Write(state.paced.mid(state.paced_sent, 1))) ++state.paced_sent;
  if (state.paced_sent >= state.paced.size()) {
    state.paced.clear();
    state.paced_sent = 0;
    ArmReplyWait(state);
    return;
  }
  // The gap counts from when the write came back, not from when it was due: a write that came
  // late, or took long on a loaded machine, must not bring the next character closer to it.
  state.paced_due_ms = clock_.MonotonicMs() + kPacedCharacterDueMs;
}

void DeviceEngine::ServiceReplyWaits() {
  const std::int64_t now = clock_.MonotonicMs();
  for (int n = 1; n <= kSerialPortCount; ++n) {
    PortState& state = ports_[static_cast<std::size_t>(n)];
    if (!state.paced.isEmpty() && now >= state.paced_due_ms) WritePacedCharacter(state);
    if (state.waiting && now >= state.wait_due_ms) ReadReply(n, state);
  }
}

void DeviceEngine::ReadReply(int port, PortState& state) {
  const ComPortSettings& com = settings_.Com[static_cast<std::size_t>(port)];
  const qint64 waiting_bytes = PortOpen(port) ? state.line->BytesWaiting() : 0;
  if (com.ComDeviceType != kDeviceVtr) state.vtr_partial.clear();
  switch (com.ComDeviceType) {
    case kDeviceVtr:
      ReadVtrReply(port, state);
      return;
    case kDeviceRouter:
      if (PortOpen(port)) DropRouterAnswer(*state.line);
      break;
    case kDeviceTimecodeReader:
      if (waiting_bytes >= 10) {
        const QByteArray text = state.line->ReadAll();
        if (com.ComProtocol == 1) timecode_reader_.Append(port, text);
      }
      break;
    default:
      break;
  }
  state.waiting = false;
}

void DeviceEngine::BytesArrived(int port) {
  if (!ValidSerialPort(port) || !PortOpen(port)) return;
  if (settings_.Com[static_cast<std::size_t>(port)].ComDeviceType != kDeviceRouter) return;
  DropRouterAnswer(*ports_[static_cast<std::size_t>(port)].line);
}

void DeviceEngine::ReadVtrReply(int port, PortState& state) {
  const ComPortSettings& com = settings_.Com[static_cast<std::size_t>(port)];
  state.waiting = false;
  if (!PortOpen(port) || state.line->BytesWaiting() < 1) {
    // Nothing came for a whole reply wait: a reply begun before it stopped for good, and the
    // next bytes start a reply of their own rather than finish that one.
    state.vtr_partial.clear();
    return;
  }
  const QByteArray bytes = state.vtr_partial + state.line->ReadAll();
  state.vtr_partial.clear();
  if (com.ComProtocol != 1 || !ValidUnit(com.ComDeviceId)) return;
  VtrUnitState& vtr = vtrs_[static_cast<std::size_t>(com.ComDeviceId)];
  // A late reply and the next one can come in one read, a reply can be cut by the end of a
  // wait, and acknowledges, error replies and line noise come between them. A reply the caches
  // take is one whose checksum holds and, for a time reply, whose digits are BCD, wherever it
  // starts, so no stray or short bytes before it can hide it; everything else is passed over a
  // byte at a time, so a chance frame that is passed over hides no reply inside it either.
  bool rest = false;
  std::optional<qsizetype> unfinished;
  qsizetype at = 0;
  while (at < bytes.size()) {
    if (!BeginsCachedReply(bytes, at)) {
      ++at;
      continue;
    }
    const qsizetype length = SonyReplyLength(static_cast<std::uint8_t>(bytes[at]));
    if (bytes.size() - at < length) {
      if (!unfinished) unfinished = at;
      ++at;
      continue;
    }
    if (!ChecksumHolds(bytes, at, length) || !TimeDigitsHold(bytes, at)) {
      ++at;
      continue;
    }
    rest = TakeVtrReply(vtr, bytes.mid(at, length)) || rest;
    // A whole reply over an unfinished one's place shows that one began nowhere.
    unfinished.reset();
    at += length;
  }
  // Only the start of a reply the caches take waits for its rest, so it is shorter than the
  // longest reply; anything else that is left is dropped.
  if (unfinished) state.vtr_partial = bytes.mid(*unfinished);
  if (rest) ArmReplyWait(state);
}

bool DeviceEngine::TakeVtrReply(VtrUnitState& vtr, QByteArray reply) {
  const std::int64_t now = clock_.MonotonicMs();
  if (StartsWith(reply, 0x7B, 0x20)) {
    vtr.VtrLastReplyTime = now;
    vtr.VtrStatusCache = reply;
  } else if (StartsWith(reply, 0x7A, 0x20)) {
    // A VTR that sends ten status bytes: stored in the eleven-byte form consoles expect, its
    // own checksum kept as it came.
    reply[0] = static_cast<char>(0x7B);
    reply.insert(reply.size() - 1, '\0');
    vtr.VtrLastReplyTime = now;
    vtr.VtrStatusCache = reply;
  } else if (StartsWith(reply, 0x74)) {
    vtr.VtrLastReplyTime = now;
    // No time code yet: the port rests one more reply wait before the next exchange.
    if (static_cast<std::uint8_t>(reply[1]) == 0x20) return true;
    vtr.VtrTimeCache = reply;
  }
  return false;
}

void DeviceEngine::PumpRouterQueues() {
  for (int i = 1; i <= kNetDeviceCount; ++i) {
    const NetDeviceSettings& device = settings_.Net[static_cast<std::size_t>(i)];
    if (device.NetEnabled == 0 || device.NetDeviceType != kDeviceRouter) continue;
    if (!ValidUnit(device.NetDeviceId)) continue;
    CommandQueue& queue = routers_[static_cast<std::size_t>(device.NetDeviceId)];
    Compact(queue);
    if (IsBlank(queue[0])) continue;
    NetworkDeviceLink* link = links_[static_cast<std::size_t>(i)];
    if (device.NetPortType != 0) {
      if (link != nullptr) link->SendDatagram(queue[0]);
    } else if (link != nullptr && link->IsConnected()) {
      link->SendOnConnection(queue[0]);
    } else if (log_ != nullptr) {
      log_->Write(QStringLiteral("Router take for unit %1 dropped: network device %2 is not "
                                 "connected")
                      .arg(device.NetDeviceId)
                      .arg(i));
    }
    queue[0].clear();
  }
}

void DeviceEngine::RunPass() {
  ServiceReplyWaits();
  PumpSerialQueues();
  PumpRouterQueues();
}

bool DeviceEngine::HasImmediateWork() const {
  for (int n = 1; n <= kSerialPortCount; ++n) {
    const PortState& state = ports_[static_cast<std::size_t>(n)];
    if (state.waiting || !state.paced.isEmpty() || !PortOpen(n)) continue;
    const ComPortSettings& com = settings_.Com[static_cast<std::size_t>(n)];
    if (com.ComDeviceType == kDeviceTimecodeReader) return true;
    if (!ValidUnit(com.ComDeviceId)) continue;
    // An idle VTR always has a command, a poll or a pass of its poll hold to take.
    if (com.ComDeviceType == kDeviceVtr) return true;
    if (com.ComDeviceType == kDeviceRouter &&
        HasCommand(routers_[static_cast<std::size_t>(com.ComDeviceId)])) {
      return true;
    }
  }
  for (int i = 1; i <= kNetDeviceCount; ++i) {
    const NetDeviceSettings& device = settings_.Net[static_cast<std::size_t>(i)];
    if (device.NetEnabled != 0 && device.NetDeviceType == kDeviceRouter &&
        ValidUnit(device.NetDeviceId) &&
        HasCommand(routers_[static_cast<std::size_t>(device.NetDeviceId)])) {
      return true;
    }
  }
  return false;
}

std::optional<std::int64_t> DeviceEngine::NextPassDueMs() const {
  const std::int64_t now = clock_.MonotonicMs();
  // The main loop's tick is 1 ms: work that can be done now waits for the next tick.
  std::optional<std::int64_t> due;
  if (HasImmediateWork()) due = now + 1;
  const auto earliest = [&due](std::int64_t t) {
    if (!due || t < *due) due = t;
  };
  for (int n = 1; n <= kSerialPortCount; ++n) {
    const PortState& state = ports_[static_cast<std::size_t>(n)];
    if (!state.paced.isEmpty()) earliest(state.paced_due_ms);
    if (state.waiting) earliest(state.wait_due_ms);
  }
  return due;
}

}  // namespace devserver
