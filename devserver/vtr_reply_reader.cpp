#include "devserver/vtr_reply_reader.h"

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

// The 9-pin checksum: the last byte is the low eight bits of the sum of those before it.
bool ChecksumHolds(const QByteArray& bytes, qsizetype at, qsizetype length) {
  unsigned sum = 0;
  for (qsizetype i = at; i < at + length - 1; ++i) sum += At(bytes, i);
  return (sum & 0xFF) == At(bytes, at + length - 1);
}

// A time reply carries frames, seconds, minutes and hours as BCD, with flags in the high bits.
// A digit out of its range shows a chance frame that passed the eight-bit checksum, as a noisy
// line with a silent deck makes often, and not a reply. A 74 20 carries no time and is not
// looked at.
bool TimeDigitsHold(const QByteArray& bytes, qsizetype at) {
  if (At(bytes, at) != 0x74 || At(bytes, at + 1) == 0x20) return true;
  return foundation::BcdTimeDigitsHold(bytes.mid(at + 2, 4));
}

}  // namespace

std::vector<QByteArray> VtrReplyReader::Read(const QByteArray& bytes, std::int64_t now_ms) {
  std::vector<QByteArray> taken;
  if (bytes.isEmpty()) {
    if (!held_.isEmpty() && now_ms - last_bytes_ms_ >= kStuckReplyMs) {
      // The first place was the one waiting: it is given up, and the rest is decided as it stands.
      Scan(std::exchange(held_, QByteArray()), 1, false, taken);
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
    if (!ChecksumHolds(bytes, at, length) || !TimeDigitsHold(bytes, at)) {
      ++at;
      continue;
    }
    taken.push_back(bytes.mid(at, length));
    at += length;
  }
}

}  // namespace devserver
