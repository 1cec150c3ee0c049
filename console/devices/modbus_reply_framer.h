#pragma once

// Cuts the GPI box's replies out of what its serial line delivers. A Modbus RTU reply tells its
// own length: a read (functions 01 to 04) carries its byte count, a write (05, 06, 0F, 10) comes
// back as its 8-byte echo, an exception (the function with bit 7 set) is 5 bytes, and its CRC
// closes each. Of the whole replies with a good CRC that stand in the held bytes, the one that
// ends first is taken, with every byte before it; bytes that no reply can start with any more
// go as they reach the front. So a stray byte, a cut reply or a wrong byte count costs at most
// the reply it touches: the replies behind it are read as they come.
//
// The bytes are read once each, in order, however the line cuts them into reads: every place
// that may start a reply is filed under the place where its reply would end, and its CRC is
// checked once, when that end arrives. The first good one to end there, from the earliest place,
// is the reply that ends first.

#include <QByteArray>
#include <QByteArrayView>
#include <array>
#include <cstdint>
#include <vector>

#include "console/devices/modbus.h"

namespace devices {

class ModbusReplyFramer {
 public:
  // An RTU frame is at most 256 bytes; a reply that would be longer starts nowhere. A held byte
  // with this many behind it has seen its reply whole or bad, so the held bytes stay below it.
  static constexpr qsizetype kMaxFrame = 256;
  static constexpr qsizetype kMinFrame = 5;

  explicit ModbusReplyFramer(const ModbusCrcTable& crc_table) : crc_table_(crc_table) { Clear(); }

  // Adds bytes read from the line; returns the replies they completed, in order.
  std::vector<QByteArray> Append(QByteArrayView bytes);
  // Drops what is held: the line went quiet with a reply unfinished, or the port changed.
  void Clear();
  qsizetype Held() const { return buffer_.size() - (front_ - base_); }
  // How many places that may start a reply have had their CRC checked (each at most once).
  std::int64_t Checked() const { return checked_; }

  // The length of the reply whose unit byte stands at `at`: 0 while the bytes that tell it have
  // not come, -1 when no reply starts so.
  static qsizetype ReplyLengthAt(QByteArrayView bytes, qsizetype at);

 private:
  // The places still undecided lie within the longest frame of the newest byte, and the ends
  // they are filed under within the longest frame after it.
  static constexpr std::int64_t kRing = 2 * kMaxFrame + 2;
  static std::size_t Slot(std::int64_t place) { return static_cast<std::size_t>(place % kRing); }

  void File(std::int64_t place, std::int64_t upto);
  void TakeEndingAt(std::int64_t end, std::vector<QByteArray>& replies);
  void DropDecidedFront(std::int64_t upto);

  const ModbusCrcTable& crc_table_;
  // The bytes from `base_` (a count of the bytes read since the last Clear) on; those before
  // `front_` are taken or dropped and let go of now and then.
  QByteArray buffer_;
  std::int64_t base_ = 0;
  std::int64_t front_ = 0;
  // Per place: the length of the reply it may start (0: not known yet, -1: none), and the next
  // place filed under the same end. Per end: the first and last place filed under it (-1: none).
  std::array<qsizetype, kRing> length_{};
  std::array<std::int64_t, kRing> next_filed_{};
  std::array<std::int64_t, kRing> first_filed_{};
  std::array<std::int64_t, kRing> last_filed_{};
  std::int64_t checked_ = 0;
};

}  // namespace devices
