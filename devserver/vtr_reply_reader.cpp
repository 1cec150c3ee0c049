#include "devserver/vtr_reply_reader.h"

#include <algorithm>
#include <utility>

#include "console/foundation/bcd_time.h"
#include "devserver/device_engine.h"

namespace devserver {
namespace {

std::uint8_t At(const QByteArray& bytes, qsizetype at) {
  return static_cast<std::uint8_t>(bytes[at]);
}

// Whether the bytes at `at` can begin a status reply (7B 20, or 7A 20 from a VTR that sends ten
// status bytes) or a time reply (74); a last 7B or 7A may still be followed by its 20.
bool BeginsCachedReply(const QByteArray& bytes, qsizetype at) {
  const std::uint8_t first = At(bytes, at);
  if (first == 0x74) return true;
  if (first != 0x7B && first != 0x7A) return false;
  return at + 1 == bytes.size() || At(bytes, at + 1) == 0x20;
}

// Whether the bytes there already show that a reply may begin at `at`, with no byte still to
// come that could undo it.
bool ShowsAReplysHead(const QByteArray& bytes, qsizetype at) {
  if (at >= bytes.size()) return false;
  return At(bytes, at) == 0x74 || (at + 1 < bytes.size() && BeginsCachedReply(bytes, at));
}

// The 9-pin checksum: the last byte is the low eight bits of the sum of those before it.
bool ChecksumHolds(const QByteArray& bytes, qsizetype at, qsizetype length) {
  unsigned sum = 0;
  for (qsizetype i = at; i < at + length - 1; ++i) sum += At(bytes, i);
  return (sum & 0xFF) == At(bytes, at + length - 1);
}

// A time reply's second byte says which time it carries: time codes, timers, user bits, in and
// out points and preroll are all below 40, and 20 carries none. A 74 before a byte of 40 or more
// (the head of the reply behind a stray 74, say) is a chance frame and no reply.
constexpr std::uint8_t kFirstNoTimeKind = 0x40;

// A time reply carries frames, seconds, minutes and hours as BCD, with flags in the high bits.
// A digit out of its range shows a chance frame that passed the eight-bit checksum, as a noisy
// line with a silent deck makes often, and not a reply. A 74 20 carries no time and its digits
// are not looked at.
bool TimeHolds(const QByteArray& bytes, qsizetype at) {
  if (At(bytes, at) != 0x74) return true;
  const std::uint8_t kind = At(bytes, at + 1);
  if (kind >= kFirstNoTimeKind) return false;
  return kind == 0x20 || foundation::BcdTimeDigitsHold(bytes.mid(at + 2, 4));
}

// Whether the `length` bytes at `at` are a reply that holds.
bool ReplyHolds(const QByteArray& bytes, qsizetype at, qsizetype length) {
  return TimeHolds(bytes, at) && ChecksumHolds(bytes, at, length);
}

// What the bytes say of the whole reading at `at` (its `length` bytes are there): whether it is
// a cut copy of a whole reply that begins inside it, the bytes before that one being a copy of
// its head. A deck that is cut off sends its reply again whole, and a cut copy with the first
// bytes of its repeat may pass the checksum, or hold a reply of its own among its status bytes;
// either would stand in for the repeat. A reading that holds is a reply unless its bytes already
// show the repeat whole, and stays one when the bytes right after it begin another: a reply and
// the next are read as they came. One that does not hold waits for a repeat whose rest may come.
constexpr qsizetype kNoRepeat = -1;
constexpr qsizetype kRepeatNotShownYet = -2;
qsizetype RepeatAfterCutCopy(const QByteArray& bytes, qsizetype at, qsizetype length, bool holds,
                             bool more_may_come) {
  if (holds && ShowsAReplysHead(bytes, at + length)) return kNoRepeat;
  for (qsizetype repeat = at + 1; repeat < at + length; ++repeat) {
    if (At(bytes, repeat) != At(bytes, at) || !BeginsCachedReply(bytes, repeat)) continue;
    const qsizetype copied = std::min(repeat - at, bytes.size() - repeat);
    if (!std::equal(bytes.begin() + at, bytes.begin() + at + copied, bytes.begin() + repeat)) {
      continue;
    }
    if (bytes.size() - repeat < length) {
      // A later place would need more bytes still, so this one decides.
      return !holds && more_may_come ? kRepeatNotShownYet : kNoRepeat;
    }
    if (ReplyHolds(bytes, repeat, length)) return repeat;
  }
  return kNoRepeat;
}

}  // namespace

std::vector<QByteArray> VtrReplyReader::Read(const QByteArray& bytes, std::int64_t now_ms) {
  std::vector<QByteArray> taken;
  if (bytes.isEmpty()) {
    if (!held_.isEmpty() && now_ms - last_bytes_ms_ >= kStuckReplyMs) {
      // What waits is decided as it stands: no more bytes will finish it.
      Scan(std::exchange(held_, QByteArray()), 0, false, taken);
    }
    return taken;
  }
  last_bytes_ms_ = now_ms;
  Scan(std::exchange(held_, QByteArray()) + bytes, 0, true, taken);
  return taken;
}

void VtrReplyReader::Scan(const QByteArray& bytes, qsizetype at, bool more_may_come,
                          std::vector<QByteArray>& taken) {
  while (at < bytes.size()) {
    if (!BeginsCachedReply(bytes, at)) {
      ++at;
      continue;
    }
    const qsizetype length = SonyReplyLength(At(bytes, at));
    if (bytes.size() - at < length) {
      if (more_may_come) {
        held_ = bytes.mid(at);
        return;
      }
      ++at;
      continue;
    }
    const bool holds = ReplyHolds(bytes, at, length);
    const qsizetype repeat = RepeatAfterCutCopy(bytes, at, length, holds, more_may_come);
    if (repeat == kRepeatNotShownYet) {
      held_ = bytes.mid(at);
      return;
    }
    if (repeat != kNoRepeat) {
      // Everything before the repeat is its cut copy.
      at = repeat;
      continue;
    }
    if (!holds) {
      ++at;
      continue;
    }
    taken.push_back(bytes.mid(at, length));
    at += length;
  }
}

}  // namespace devserver
