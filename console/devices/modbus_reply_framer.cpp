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
  received_ = 0;
  poll_ = -1;
  verdict_.fill(Verdict{});
}

std::vector<QByteArray> ModbusReplyFramer::Append(QByteArrayView bytes) {
  std::vector<QByteArray> replies;
  buffer_.append(bytes);
  received_ += bytes.size();
  Decide(replies);
  ReleaseFront();
  return replies;
}

std::vector<QByteArray> ModbusReplyFramer::PollSent() {
  std::vector<QByteArray> replies;
  // An earlier poll whose answer has not come whole is forgotten: the box answers the last one.
  poll_ = received_;
  Decide(replies);
  ReleaseFront();
  return replies;
}

std::vector<QByteArray> ModbusReplyFramer::Quiet() {
  std::vector<QByteArray> replies;
  DecideBefore(received_, replies);
  Clear();
  return replies;
}

void ModbusReplyFramer::Decide(std::vector<QByteArray>& replies) {
  for (;;) {
    if (poll_ >= 0 && front_ >= poll_) poll_ = -1;  // the poll's answer is read in its turn
    if (poll_ >= 0) {
      const qsizetype length = LengthAt(poll_);
      if (length < 0) {
        poll_ = -1;
      } else if (length > 0 && poll_ + length <= received_) {
        const std::int64_t answer = poll_;
        poll_ = -1;
        if (Good(answer, length)) {
          // What runs past the poll was cut; whole replies before it still count.
          DecideBefore(answer, replies);
          Take(answer, length, replies);
        }
      }
    }
    if (front_ == received_) return;
    const qsizetype length = LengthAt(front_);
    if (length == 0) return;
    if (length < 0) {
      ++front_;
      continue;
    }
    if (front_ + length > received_) return;  // it may still come whole
    if (!Good(front_, length)) {
      ++front_;
      continue;
    }
    if (poll_ >= 0 && front_ + length > poll_) return;  // late, or cut: the answer tells
    Take(front_, length, replies);
  }
}

void ModbusReplyFramer::DecideBefore(std::int64_t end, std::vector<QByteArray>& replies) {
  while (front_ < end) {
    const qsizetype length = LengthAt(front_);
    if (length > 0 && front_ + length <= end && Good(front_, length)) {
      Take(front_, length, replies);
    } else {
      ++front_;
    }
  }
}

qsizetype ModbusReplyFramer::LengthAt(std::int64_t place) const {
  return ReplyLengthAt(buffer_, static_cast<qsizetype>(place - base_));
}

bool ModbusReplyFramer::Good(std::int64_t place, qsizetype length) {
  Verdict& verdict = verdict_[Slot(place)];
  if (verdict.place == place) return verdict.good;
  ++checked_;
  const QByteArrayView frame =
      QByteArrayView(buffer_).sliced(static_cast<qsizetype>(place - base_), length);
  verdict.place = place;
  verdict.good = ModbusCrc16(crc_table_, frame.first(length - 2)) == frame.last(2);
  return verdict.good;
}

void ModbusReplyFramer::Take(std::int64_t place, qsizetype length,
                             std::vector<QByteArray>& replies) {
  replies.push_back(buffer_.mid(static_cast<qsizetype>(place - base_), length));
  front_ = place + length;
}

void ModbusReplyFramer::ReleaseFront() {
  qsizetype start = static_cast<qsizetype>(front_ - base_);
  qsizetype scan = start;
  foundation::ReleaseTakenFront(buffer_, start, scan);
  base_ = front_ - start;
}

}  // namespace devices
