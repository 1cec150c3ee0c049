#include "console/devices/modbus_reply_framer.h"

#include <cstdint>
#include <limits>

namespace devices {

qsizetype ModbusReplyFramer::ReplyLengthAt(QByteArrayView bytes, qsizetype at) {
  const qsizetype available = bytes.size() - at;
  if (available < 2) return 0;
  const auto function = static_cast<std::uint8_t>(bytes[at + 1]);
  if ((function & 0x80) != 0) return kMinFrame;  // unit, function, exception code, CRC
  switch (function) {
    case 0x01:
    case 0x02:
    case 0x03:
    case 0x04: {
      if (available < 3) return 0;
      const qsizetype length = 5 + static_cast<std::uint8_t>(bytes[at + 2]);
      return length <= kMaxFrame ? length : -1;
    }
    case 0x05:
    case 0x06:
    case 0x0F:
    case 0x10:
      return 8;
    default:
      return -1;
  }
}

bool ModbusReplyFramer::WholeAndGood(qsizetype at, qsizetype length) const {
  if (length <= 0 || buffer_.size() - at < length) return false;
  const QByteArrayView frame = QByteArrayView(buffer_).sliced(at, length);
  return ModbusCrc16(crc_table_, frame.first(length - 2)) == frame.last(2);
}

std::vector<QByteArray> ModbusReplyFramer::Append(QByteArrayView bytes) {
  buffer_.append(bytes);
  std::vector<QByteArray> replies;
  while (true) {
    // The first to end wins: a reply read whole is not given up for a longer one that a stray
    // byte before it seems to start, even when that one's CRC happens to hold.
    qsizetype best_at = -1;
    qsizetype best_end = std::numeric_limits<qsizetype>::max();
    for (qsizetype at = 0; at + kMinFrame <= buffer_.size() && at + kMinFrame < best_end; ++at) {
      const qsizetype length = ReplyLengthAt(buffer_, at);
      if (at + length < best_end && WholeAndGood(at, length)) {
        best_at = at;
        best_end = at + length;
      }
    }
    if (best_at < 0) break;
    replies.push_back(buffer_.sliced(best_at, best_end - best_at));
    buffer_.remove(0, best_end);
  }
  // A front byte whose reply has come whole without a good CRC, or that no reply starts with,
  // is a left-over.
  qsizetype dead = 0;
  while (dead < buffer_.size()) {
    const qsizetype length = ReplyLengthAt(buffer_, dead);
    if (length == 0 || (length > 0 && buffer_.size() - dead < length)) break;
    ++dead;
  }
  buffer_.remove(0, dead);
  return replies;
}

}  // namespace devices
