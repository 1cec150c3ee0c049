#pragma once

// The serial engine of the device server: each serial port in strict alternation (write one
// command, wait the port's reply wait, read whatever came back), the VTR command queues with
// the idle polling that keeps every VTR's status and time code ready in caches, the router
// command queues with their serial and network passes, and the time-code reader's reads.
//
// Everything runs on the program's one thread; the time comes from a platform::Clock, so a
// test moves it by hand. The engine reads DeviceServerSettings on every use, so a saved dialog
// changes device types, units and protocols at once (line settings and reply waits follow at
// the next start).

#include <QByteArray>
#include <array>
#include <cstdint>
#include <optional>

#include "devserver/device_links.h"
#include "devserver/device_server_settings.h"
#include "devserver/vtr_reply_reader.h"

namespace platform {
class Clock;
}

namespace devserver {

class DeviceServerLog;
class TimecodeReader;

// Slot 0 goes out next; slots 1..10 wait in arrival order.
inline constexpr int kQueueSlots = 11;
using CommandQueue = std::array<QByteArray, kQueueSlots>;

// Sony 9-pin idle polls with their checksums.
inline const QByteArray& StatusSensePoll() {
  static const QByteArray poll("\x61\x20\x0B\x8C", 4);
  return poll;
}
inline const QByteArray& TimeSensePoll() {
  static const QByteArray poll("\x61\x0C\x03\x70", 4);
  return poll;
}

// How many passes of the pump a tag-5 request holds a VTR's idle polling.
inline constexpr std::int16_t kPollHoldPasses = 150;
// Time cache expiry: no reply for this long before a time-sense poll empties it.
inline constexpr std::int64_t kTimeCacheExpiryMs = 3000;
// The one router protocol written a character at a time, and the least gap before each
// character, counted from the moment the previous one was written.
inline constexpr int kPacedRouterProtocol = 19;
inline constexpr std::int64_t kPacedCharacterGapMs = 7;
// The clock reads whole milliseconds: a write late in one millisecond reads as its start, so a
// character goes one reading later than the gap, which keeps the real gap at 7 ms or more.
inline constexpr std::int64_t kPacedCharacterDueMs = kPacedCharacterGapMs + 1;

// The length of the Sony 9-pin reply whose first byte is `cmd1`: the two command bytes, as many
// data bytes as the low four bits of the first one count, and the checksum.
constexpr qsizetype SonyReplyLength(std::uint8_t cmd1) { return 3 + (cmd1 & 0x0F); }
// The status reply, the longest the caches take: a port never holds this much of a reply whose
// rest has not come.
inline constexpr qsizetype kLongestCachedReply = SonyReplyLength(0x7B);
// The most a port holds of replies it has not taken yet: a whole reading that does not hold,
// while the bytes behind it may still show it a cut copy of the next reply, and all but that
// reply's last byte.
inline constexpr qsizetype kMostHeldReplyBytes = 2 * kLongestCachedReply - 2;

// Per VTR unit 0..16.
struct VtrUnitState {
  CommandQueue VtrCommandQueue;
  QByteArray VtrStatusCache;
  QByteArray VtrTimeCache;
  // Monotonic milliseconds, so that midnight never looks like a silent VTR.
  std::int64_t VtrLastReplyTime = 0;
  std::int64_t VtrLastTimePollTime = 0;
  bool VtrPollToggle = false;
  std::int16_t VtrPollHold = 0;
};

class DeviceEngine {
 public:
  DeviceEngine(const DeviceServerSettings& settings, const platform::Clock& clock,
               TimecodeReader& timecode_reader, DeviceServerLog* log);

  // The open serial line of port n (nullptr: not open) and its reply wait in ms.
  void AttachSerialLine(int port, SerialLine* line);
  void SetReplyWaitMs(int port, int ms);
  // Switches every port's reply wait on, as at start-up: the pump takes each port over after
  // its first reply-wait tick.
  void StartAllReplyWaits();
  void AttachNetworkLink(int device, NetworkDeviceLink* link);

  // QueueVtrCommand: the command (unless blank) into the first free slot 1..10, or over slot 10
  // when all are taken; then one pass of the serial pump.
  void QueueVtrCommand(int unit, const QByteArray& command);
  // QueueRouterCommand: the same queueing for a router unit; the next pass sends it.
  void QueueRouterCommand(int unit, const QByteArray& command);

  // One pass over serial ports 1..32: queued commands, idle polls, router commands, arming of
  // time-code readers.
  void PumpSerialQueues();
  // One pass over network devices 1..8: at most one router command each.
  void PumpRouterQueues();
  // The reply-wait ticks that are due, and the next characters of paced router commands.
  void ServiceReplyWaits();
  // One main-loop pass: reply waits, then the serial pump, then the network pump.
  void RunPass();
  // New bytes came in on port n. A router's answers are never looked at, and a router may talk
  // when no take is under way and so no reply wait will read it: its bytes are read and dropped
  // as they come, a lone byte left for the next. Other devices' bytes wait for their reads.
  void BytesArrived(int port);

  // When the next pass has something to do (monotonic ms); nullopt when nothing will happen
  // until a request arrives.
  std::optional<std::int64_t> NextPassDueMs() const;

  VtrUnitState& Vtr(int unit);
  const VtrUnitState& Vtr(int unit) const;
  const CommandQueue& RouterCommandQueue(int unit) const;
  bool ReplyWaitOn(int port) const;
  bool WritingPacedCommand(int port) const;
  // How many bytes of an unfinished VTR reply port n holds for its next read.
  qsizetype HeldReplyBytes(int port) const;

  static bool ValidUnit(int unit) { return unit >= 0 && unit <= kMaxUnit; }

 private:
  struct PortState {
    SerialLine* line = nullptr;
    int reply_wait_ms = 15;
    bool waiting = false;
    std::int64_t wait_due_ms = 0;
    // A command written a character at a time, and when its next character is due.
    QByteArray paced;
    qsizetype paced_sent = 0;
    std::int64_t paced_due_ms = 0;
    // The status and time replies of a VTR on this port, with the start of one whose rest has not
    // come yet.
    VtrReplyReader vtr_replies;
  };

  bool PortOpen(int port) const;
  void ArmReplyWait(PortState& port);
  void PumpVtrPort(int port, PortState& state);
  void PumpRouterPort(int port, PortState& state);
  void WritePacedCharacter(PortState& state);
  void ReadReply(int port, PortState& state);
  void ReadVtrReply(int port, PortState& state);
  // Caches one whole reply; true when it asks the port to rest one more reply wait.
  bool TakeVtrReply(VtrUnitState& vtr, QByteArray reply);
  bool HasImmediateWork() const;

  const DeviceServerSettings& settings_;
  const platform::Clock& clock_;
  TimecodeReader& timecode_reader_;
  DeviceServerLog* log_;
  std::array<PortState, kSerialPortCount + 1> ports_;
  std::array<NetworkDeviceLink*, kNetDeviceCount + 1> links_{};
  std::array<VtrUnitState, kMaxUnit + 1> vtrs_;
  std::array<CommandQueue, kMaxUnit + 1> routers_;
};

}  // namespace devserver
