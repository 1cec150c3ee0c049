#pragma once

// Cuts the GPI box's replies out of what its serial line delivers. A Modbus RTU reply tells its
// own length: a read (functions 01 to 04) carries its byte count, a write (05, 06, 0F, 10) comes
// back as its 8-byte echo, an exception (the function with bit 7 set) is 5 bytes, and its CRC
// closes each.
//
// The places that may start a reply are decided in the order they came: the earliest is taken
// whole by its length once its bytes are there and its CRC holds, or passed over a byte when it
// does not, and only then is the next place looked at. So a reply is taken whole whatever its
// data holds, and a stray byte, a cut reply or a wrong byte count costs at most the reply it runs
// into. A reply found inside a reading whose bytes have not all come waits for it: until the
// line has been quiet a poll interval, the box may still be sending the longer one.
//
// The box answers each poll after it went out, so a reading begun before a poll that runs past it
// is either the earlier answer, late, or a cut copy that the poll's answer repeats: a whole reply
// with a good CRC from the first byte after the poll is that answer, and the readings across the
// poll give way to it.
//
// Each place's CRC is checked at most once, however the line cuts the bytes into reads.

#include <QByteArray>
#include <QByteArrayView>
#include <array>
#include <cstdint>
#include <vector>

#include "console/devices/modbus.h"

namespace devices {

class ModbusReplyFramer {
 public:
  // An RTU frame is at most 256 bytes; a reply that would be longer starts nowhere. The held
  // bytes stay below it, but for a reading across a poll waiting for the poll's answer: below
  // twice it then.
  static constexpr qsizetype kMaxFrame = 256;
  static constexpr qsizetype kMinFrame = 5;

  explicit ModbusReplyFramer(const ModbusCrcTable& crc_table) : crc_table_(crc_table) { Clear(); }

  // Adds bytes read from the line; returns the replies they completed, in order.
  std::vector<QByteArray> Append(QByteArrayView bytes);
  // A poll went out: its answer starts with the next byte. Returns the replies that no longer
  // wait for the answer to an earlier poll.
  std::vector<QByteArray> PollSent();
  // The line has been quiet a poll interval: what has not come whole is not coming. Returns the
  // whole replies that waited behind it, and holds nothing after.
  std::vector<QByteArray> Quiet();
  // Drops what is held: the port changed.
  void Clear();
  qsizetype Held() const { return static_cast<qsizetype>(received_ - front_); }
  // How many places that may start a reply have had their CRC checked (each at most once).
  std::int64_t Checked() const { return checked_; }

  // The length of the reply whose unit byte stands at `at`: 0 while the bytes that tell it have
  // not come, -1 when no reply starts so.
  static qsizetype ReplyLengthAt(QByteArrayView bytes, qsizetype at);

 private:
  // The places held lie within twice the longest frame of the newest byte.
  static constexpr std::int64_t kRing = 2 * kMaxFrame + 2;
  static std::size_t Slot(std::int64_t place) { return static_cast<std::size_t>(place % kRing); }

  void Decide(std::vector<QByteArray>& replies);
  // Decides the places before `end` as if nothing came from `end` on: what runs past it is cut.
  void DecideBefore(std::int64_t end, std::vector<QByteArray>& replies);
  qsizetype LengthAt(std::int64_t place) const;
  bool Good(std::int64_t place, qsizetype length);
  void Take(std::int64_t place, qsizetype length, std::vector<QByteArray>& replies);
  void ReleaseFront();

  const ModbusCrcTable& crc_table_;
  // The bytes from `base_` (a count of the bytes read since the last Clear) on; those before
  // `front_`, the earliest place not decided yet, are taken or dropped and let go of now and then.
  QByteArray buffer_;
  std::int64_t base_ = 0;
  std::int64_t front_ = 0;
  std::int64_t received_ = 0;
  // Where the last poll's answer starts while readings from before it wait for it; -1: none.
  std::int64_t poll_ = -1;
  // Per held place, its CRC check once made: the place and whether the CRC held.
  struct Verdict {
    std::int64_t place = -1;
    bool good = false;
  };
  std::array<Verdict, kRing> verdict_{};
  std::int64_t checked_ = 0;
};

}  // namespace devices
