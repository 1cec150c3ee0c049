#include "devserver/device_engine.h"

#include <algorithm>
#include <cstdlib>

#include "devserver/blank_trim.h"
#include "devserver/device_server_log.h"
#include "devserver/timecode_reader.h"
#include "devserver/vtr_reply_reader.h"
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
  return ValidSerialPort(port) ? ports_[static_cast<std::size_t>(port)].vtr_replies.HeldBytes() : 0;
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
  if (com.ComDeviceType != kDeviceVtr) state.vtr_replies.Clear();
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
  if (!PortOpen(port)) {
    state.vtr_replies.Clear();
    return;
  }
  // A read that finds nothing still counts: it is how the reader learns that the line is quiet.
  const QByteArray bytes = state.line->BytesWaiting() > 0 ? state.line->ReadAll() : QByteArray();
  if (com.ComProtocol != 1 || !ValidUnit(com.ComDeviceId)) {
    state.vtr_replies.Clear();
    return;
  }
  VtrUnitState& vtr = vtrs_[static_cast<std::size_t>(com.ComDeviceId)];
  bool rest = false;
  for (const QByteArray& reply : state.vtr_replies.Read(bytes, clock_.MonotonicMs())) {
    rest = TakeVtrReply(vtr, reply) || rest;
  }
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
