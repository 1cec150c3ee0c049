#include "console/replay/replay_reply_framer.h"

#include <cstdint>

namespace replay {

namespace {

constexpr qsizetype kTagSize = 4;
constexpr qsizetype kHeadSize = 6;  // tag and code

std::uint16_t CodeAt(QByteArrayView bytes, qsizetype at) {
  return static_cast<std::uint16_t>(static_cast<std::uint8_t>(bytes[at + 4]) << 8 |
                                    static_cast<std::uint8_t>(bytes[at + 5]));
}

bool Digit(char c) { return c >= '0' && c <= '9'; }

// Length of a reply with a fixed shape; 0 for the others.
qsizetype FixedLength(std::uint16_t code) {
  switch (code) {
    case 0xFFA1:
      return kHeadSize + 3;
    case 0xF0C1:
    case 0x1001:
      return kHeadSize + 2;
    case 0x1112:
      return kHeadSize;
    default:
      return 0;
  }
}

bool KnownCode(std::uint16_t code) {
  return FixedLength(code) > 0 || code == 0xFFC1 || code == 0xFFC2;
}

}  // namespace

bool ReplayReplyFramer::ReplyStartsAt(QByteArrayView bytes, qsizetype at) {
  if (at < 0 || bytes.size() - at < kHeadSize) return false;
  return bytes[at] == '1' && bytes[at + 1] == '0' && Digit(bytes[at + 2]) && Digit(bytes[at + 3]) &&
         KnownCode(CodeAt(bytes, at));
}

qsizetype ReplayReplyFramer::CompleteLength() const {
  if (buffer_.size() < kHeadSize) return 0;
  const std::uint16_t code = CodeAt(buffer_, 0);
  const qsizetype fixed = FixedLength(code);
  if (fixed > 0 && buffer_.size() >= fixed) return fixed;
  const bool name = code == 0xFFC1;
  if (name && !last_name_.isEmpty() && buffer_.startsWith(last_name_)) return last_name_.size();
  // Where the next reply starts: the end of this one when nothing else ends it first (a reply
  // cut short by its sender, a bank name, an unknown reply). A bank name is UTF-16LE after the
  // bank and 00 bytes, so the next reply starts an even number of bytes after it.
  qsizetype next = 0;
  for (qsizetype at = name ? kHeadSize + 2 : kTagSize; at + kHeadSize <= buffer_.size();
       at += name ? 2 : 1) {
    if (ReplyStartsAt(buffer_, at)) {
      next = at;
      break;
    }
  }
  if (code == 0xFFC2) {
    // The bank, clip and angle bytes may be 0x1E themselves; the fields cannot.
    const qsizetype end = buffer_.indexOf('\x1E', kHeadSize + 3);
    if (end >= 0 && (next == 0 || end < next)) return end + 1;
  }
  return next;
}

bool ReplayReplyFramer::HoldingOpenEnded() const {
  if (buffer_.size() < kHeadSize) return false;
  const std::uint16_t code = CodeAt(buffer_, 0);
  return !KnownCode(code);
}

std::vector<QByteArray> ReplayReplyFramer::Append(QByteArrayView bytes) {
  std::vector<QByteArray> replies;
  buffer_.append(bytes);
  for (qsizetype length = CompleteLength(); length > 0; length = CompleteLength()) {
    replies.push_back(buffer_.first(length));
    buffer_.remove(0, length);
    if (replies.back().size() >= kHeadSize && CodeAt(replies.back(), 0) == 0xFFC1) {
      last_name_ = replies.back();
    } else {
      last_name_.clear();
    }
  }
  if (buffer_.size() > kMaxHeld) {
    std::vector<QByteArray> rest = Flush();
    replies.insert(replies.end(), rest.begin(), rest.end());
  }
  return replies;
}

std::vector<QByteArray> ReplayReplyFramer::Flush() {
  if (buffer_.isEmpty()) return {};
  // A name taken here may be cut short: its repeats are not measured by it.
  std::vector<QByteArray> replies{buffer_};
  buffer_.clear();
  last_name_.clear();
  return replies;
}

}  // namespace replay
