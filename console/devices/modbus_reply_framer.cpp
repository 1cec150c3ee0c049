#include "console/devices/modbus_reply_framer.h"

#include <cstdint>

#include "console/foundation/taken_front.h"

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

void ModbusReplyFramer::Clear() {
  buffer_.clear();
  base_ = 0;
  front_ = 0;
  first_filed_.fill(-1);
  last_filed_.fill(-1);
}

std::vector<QByteArray> ModbusReplyFramer::Append(QByteArrayView bytes) {
  std::vector<QByteArray> replies;
  const std::int64_t from = base_ + buffer_.size();
  buffer_.append(bytes);
  // As if the bytes came one by one: each tells the length at the place one or two before it,
  // and ends the replies filed under the place behind it.
  for (std::int64_t at = from; at < from + bytes.size(); ++at) {
    length_[Slot(at)] = 0;
    File(at - 2, at + 1);
    File(at - 1, at + 1);
    TakeEndingAt(at + 1, replies);
    DropDecidedFront(at + 1);
  }
  qsizetype start = static_cast<qsizetype>(front_ - base_);
  qsizetype scan = start;
  foundation::ReleaseTakenFront(buffer_, start, scan);
  base_ = front_ - start;
  return replies;
}

void ModbusReplyFramer::File(std::int64_t place, std::int64_t upto) {
  if (place < front_ || length_[Slot(place)] != 0) return;
  const QByteArrayView held = QByteArrayView(buffer_).first(static_cast<qsizetype>(upto - base_));
  const qsizetype length = ReplyLengthAt(held, static_cast<qsizetype>(place - base_));
  if (length == 0) return;
  length_[Slot(place)] = length;
  if (length < 0) return;
  // Places are filed in their order, so each end lists its places earliest first.
  const std::size_t end = Slot(place + length);
  next_filed_[Slot(place)] = -1;
  if (last_filed_[end] < 0) {
    first_filed_[end] = place;
  } else {
    next_filed_[Slot(last_filed_[end])] = place;
  }
  last_filed_[end] = place;
}

void ModbusReplyFramer::TakeEndingAt(std::int64_t end, std::vector<QByteArray>& replies) {
  const std::size_t slot = Slot(end);
  std::int64_t place = first_filed_[slot];
  first_filed_[slot] = -1;
  last_filed_[slot] = -1;
  for (; place >= 0; place = next_filed_[Slot(place)]) {
    if (place < front_) continue;  // taken or dropped with what went before
    ++checked_;
    const qsizetype length = static_cast<qsizetype>(end - place);
    const QByteArrayView frame =
        QByteArrayView(buffer_).sliced(static_cast<qsizetype>(place - base_), length);
    if (ModbusCrc16(crc_table_, frame.first(length - 2)) == frame.last(2)) {
      replies.push_back(frame.toByteArray());
      front_ = end;
      return;
    }
  }
}

void ModbusReplyFramer::DropDecidedFront(std::int64_t upto) {
  // A front byte whose reply has come whole without a good CRC, or that no reply starts with,
  // is a left-over.
  while (front_ < upto) {
    const qsizetype length = length_[Slot(front_)];
    if (length == 0 || (length > 0 && front_ + length > upto)) return;
    ++front_;
  }
}

}  // namespace devices
