#pragma once

// Cuts the GPI box's replies out of what its serial line delivers. A Modbus RTU reply tells its
// own length: a read (functions 01 to 04) carries its byte count, a write (05, 06, 0F, 10) comes
// back as its 8-byte echo, an exception (the function with bit 7 set) is 5 bytes, and its CRC
// closes each. Of the whole replies with a good CRC that stand in the held bytes, the one that
// ends first is taken, with every byte before it; bytes that no reply can start with any more
// go as they reach the front. So a stray byte, a cut reply or a wrong byte count costs at most
// the reply it touches: the replies behind it are read as they come.

#include <QByteArray>
#include <QByteArrayView>
#include <vector>

#include "console/devices/modbus.h"

namespace devices {

class ModbusReplyFramer {
 public:
  // An RTU frame is at most 256 bytes; a reply that would be longer starts nowhere. A held byte
  // with this many behind it has seen its reply whole or bad, so the held bytes stay below it.
  static constexpr qsizetype kMaxFrame = 256;
  static constexpr qsizetype kMinFrame = 5;

  explicit ModbusReplyFramer(const ModbusCrcTable& crc_table) : crc_table_(crc_table) {}

  // Adds bytes read from the line; returns the replies they completed, in order.
  std::vector<QByteArray> Append(QByteArrayView bytes);
  // Drops what is held: the line went quiet with a reply unfinished, or the port changed.
  void Clear() { buffer_.clear(); }
  qsizetype Held() const { return buffer_.size(); }

  // The length of the reply whose unit byte stands at `at`: 0 while the bytes that tell it have
  // not come, -1 when no reply starts so.
  static qsizetype ReplyLengthAt(QByteArrayView bytes, qsizetype at);

 private:
  bool WholeAndGood(qsizetype at, qsizetype length) const;

  const ModbusCrcTable& crc_table_;
  QByteArray buffer_;
};

}  // namespace devices
