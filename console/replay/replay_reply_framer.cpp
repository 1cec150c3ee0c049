#include "console/replay/replay_reply_framer.h"

#include <algorithm>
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
  return ReplyMayStartAt(bytes, at);
}

bool ReplayReplyFramer::ReplyMayStartAt(QByteArrayView bytes, qsizetype at) {
  const qsizetype available = std::min<qsizetype>(bytes.size() - at, kHeadSize);
  if (at < 0 || available <= 0) return false;
  if (bytes[at] != '1' || (available > 1 && bytes[at + 1] != '0')) return false;
  for (qsizetype i = 2; i < available && i < kTagSize; ++i) {
    if (!Digit(bytes[at + i])) return false;
  }
  if (available == kHeadSize) return KnownCode(CodeAt(bytes, at));
  if (available == kTagSize + 1) {
    const auto high = static_cast<std::uint8_t>(bytes[at + kTagSize]);
    return high == 0xFF || high == 0xF0 || high == 0x10 || high == 0x11;
  }
  return true;
}

qsizetype ReplayReplyFramer::CompleteLength() const {
  if (buffer_.size() < kHeadSize) return 0;
  const std::uint16_t code = CodeAt(buffer_, 0);
  const bool name = code == 0xFFC1;
  // Where the next reply starts: it ends this one, whatever this one's shape says (a reply cut
  // short by its sender, bytes that start no reply, a bank name, an unknown reply).
  qsizetype next = 0;
  for (qsizetype at = name ? kHeadSize + 2 : 1; at + kHeadSize <= buffer_.size(); ++at) {
    if (ReplyStartsAt(buffer_, at)) {
      next = at;
      break;
    }
  }
  const qsizetype fixed = FixedLength(code);
  if (fixed > 0) {
    if (next > 0 && next < fixed) return next;
    // A reply whose head has only begun to arrive inside this one's length: the head tells.
    for (qsizetype at = 1; at < fixed && at < buffer_.size(); ++at) {
      if (at + kHeadSize > buffer_.size() && ReplyMayStartAt(buffer_, at)) return 0;
    }
    return buffer_.size() >= fixed ? fixed : 0;
  }
  // A repeat of the name just taken is as long as that name, unless a reply starts inside it.
  if (name && !last_name_.isEmpty() && buffer_.startsWith(last_name_) &&
      (next == 0 || next >= last_name_.size())) {
    return last_name_.size();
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
