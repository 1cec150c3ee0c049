#include "console/newsroom/link_frame_reader.h"

namespace newsroom {

namespace {

bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

}  // namespace

QList<QByteArray> LinkFrameReader::Append(QByteArrayView bytes, std::int64_t now_ms) {
  buffer_.append(bytes);
  return Read(now_ms, 0);
}

QList<QByteArray> LinkFrameReader::Expire(std::int64_t now_ms) {
  if (waiting_since_ < 0 || now_ms - waiting_since_ < kStuckFrameMs) return {};
  ++given_up_;
  return Read(now_ms, buffer_.size());
}

void LinkFrameReader::Clear() {
  buffer_.clear();
  waiting_since_ = -1;
  dropped_ = 0;
  given_up_ = 0;
}

bool LinkFrameReader::CouldStart(qsizetype at) const {
  const qsizetype left = buffer_.size() - at;
  if (left > rule_.type_offset && buffer_[at + rule_.type_offset] != rule_.type) return false;
  return left <= rule_.command_offset || IsLetter(buffer_[at + rule_.command_offset]);
}

qsizetype LinkFrameReader::FrameLength(qsizetype at) const {
  return rule_.header_size + ((static_cast<unsigned char>(buffer_[at]) << 8) |
                              static_cast<unsigned char>(buffer_[at + 1]));
}

LinkFrameReader::Reading LinkFrameReader::Judge(qsizetype start, qsizetype end) {
  const qsizetype size = buffer_.size();
  ends_there_.assign(static_cast<std::size_t>(end - start), 0);
  bool inner_start = false;
  for (qsizetype at = end - 1; at > start; --at) {
    if (!CouldStart(at)) continue;
    inner_start = true;
    if (at + 1 >= size) continue;
    const qsizetype next = at + FrameLength(at);
    if (next == end) {
      ends_there_[static_cast<std::size_t>(at - start)] = 1;
    } else if (next < end && ends_there_[static_cast<std::size_t>(next - start)] != 0) {
      return Reading::kDrop;
    }
  }
  const qsizetype follow = size - end;
  if (!inner_start || follow == 0) return Reading::kTake;
  if (!CouldStart(end)) return Reading::kDrop;
  return follow > rule_.command_offset ? Reading::kTake : Reading::kWait;
}

QList<QByteArray> LinkFrameReader::Read(std::int64_t now_ms, qsizetype stale_end) {
  QList<QByteArray> frames;
  const qsizetype size = buffer_.size();
  qsizetype front = 0;
  while (front < size) {
    Reading reading = Reading::kWait;
    if (!CouldStart(front)) {
      reading = Reading::kDrop;
    } else if (size - front >= 2 && front + FrameLength(front) <= size) {
      reading = Judge(front, front + FrameLength(front));
    }
    // What still waits after its time is given up.
    if (reading == Reading::kWait && front < stale_end) reading = Reading::kDrop;
    if (reading == Reading::kWait) {
      if (waiting_since_ < 0) waiting_since_ = now_ms;
      break;
    }
    if (reading == Reading::kTake) {
      const qsizetype length = FrameLength(front);
      frames.append(buffer_.mid(front, length));
      front += length;
    } else {
      ++front;
      ++dropped_;
    }
    // Another frame is in front now: its wait starts afresh.
    waiting_since_ = -1;
  }
  buffer_.remove(0, front);
  return frames;
}

}  // namespace newsroom
