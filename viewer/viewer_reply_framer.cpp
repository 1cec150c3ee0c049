#include "viewer/viewer_reply_framer.h"

#include <algorithm>

#include "console/rundown/event_record_text.h"
#include "console/rundown/playlist_server_protocol.h"

namespace viewer {

namespace {

constexpr int kFramerTagSize = 4;
constexpr std::size_t kRememberedTags = 4;
// Fields of a row record: the length of the trailing text, high byte first.
constexpr int kTrailingLengthAt = 365;
// The console information ends after the file name and four IDs, each closed by a NUL.
constexpr int kConsoleInfoFields = 5;

std::uint8_t FramerAt(QByteArrayView bytes, qsizetype i) {
  return static_cast<std::uint8_t>(bytes[i]);
}

bool KnownReplyCode(std::uint8_t first, std::uint8_t second) {
  switch (first << 8 | second) {
    case 0xFFA1:
    case 0xFFC1:
    case 0x1001:
    case 0x1112:
    case 0xF08C:
    case 0xFF8C:
    case 0xFF7A:
    case 0xFFF1:
    case 0xFFF2:
      return true;
    default:
      return false;
  }
}

}  // namespace

int MinimumReplyLength(QByteArrayView buffer) {
  if (buffer.size() < kReplyHeaderSize) return kReplyHeaderSize;
  switch (FramerAt(buffer, 4) << 8 | FramerAt(buffer, 5)) {
    case 0x1001:
    case 0xF08C:
    case 0xFFC1:
    case 0xFFF1:
    case 0xFFF2:
      return kReplyDataOffset;
    case 0x1112:
      return kReplyHeaderSize;
    case 0xFFA1:
      return kReplyDataOffset + rundown::kChannelStateReplySize;
    case 0xFF8C:
    case 0xFF7A:
      return kReplyDataOffset + rundown::kRecordSizeAnsi;
    default:
      return 0;
  }
}

int ExpectedReplyLength(QByteArrayView buffer) {
  if (buffer.size() < kReplyHeaderSize) return -1;
  const qsizetype size = buffer.size();
  const int minimum = MinimumReplyLength(buffer);
  switch (FramerAt(buffer, 4) << 8 | FramerAt(buffer, 5)) {
    case 0xFF8C:
    case 0xFF7A: {
      // The record, and the trailing text whose length it carries.
      if (size < minimum) return -1;
      const qsizetype at = kReplyDataOffset + kTrailingLengthAt;
      return minimum + FramerAt(buffer, at) * 256 + FramerAt(buffer, at + 1);
    }
    case 0xFFF1:
    case 0xFFF2: {
      constexpr int full = kReplyDataOffset + rundown::kFileSliceSize;
      return size >= full ? full : -1;
    }
    case 0xFFC1: {
      int fields = 0;
      for (qsizetype i = kReplyDataOffset; i < size; ++i) {
        if (buffer[i] == '\0' && ++fields == kConsoleInfoFields) return static_cast<int>(i + 1);
      }
      return -1;
    }
    default:
      // The other known replies are as long as their code requires; unknown ones set nothing.
      return minimum > 0 ? minimum : -1;
  }
}

int RequiredReplyLength(QByteArrayView buffer) {
  const int expected = ExpectedReplyLength(buffer);
  return expected >= 0 ? expected : MinimumReplyLength(buffer);
}

void ViewerReplyFramer::NoteSentTag(QByteArrayView tag) {
  if (tag.size() != kFramerTagSize) return;
  for (const QByteArray& known : recent_tags_) {
    if (known == tag) return;
  }
  recent_tags_.push_back(tag.toByteArray());
  if (recent_tags_.size() > kRememberedTags) recent_tags_.pop_front();
}

void ViewerReplyFramer::Append(QByteArrayView bytes) { buffer_.append(bytes); }

qsizetype ViewerReplyFramer::FindNextReply(qsizetype limit) const {
  // Looked for right behind the first byte: a few bytes of noise before a reply must not hide it.
  // A reply needs its whole header inside the held bytes.
  for (qsizetype p = 1; p + kReplyHeaderSize <= limit; ++p) {
    if (!KnownReplyCode(FramerAt(buffer_, p + 4), FramerAt(buffer_, p + 5))) continue;
    const QByteArrayView tag = QByteArrayView(buffer_).sliced(p, kFramerTagSize);
    for (const QByteArray& known : recent_tags_) {
      if (known == tag) return p;
    }
  }
  return -1;
}

std::optional<QByteArray> ViewerReplyFramer::Next() {
  if (buffer_.size() < kReplyHeaderSize) return std::nullopt;
  const int expected = ExpectedReplyLength(buffer_);
  // A later reply seen to start inside this one ends it, even where its length says otherwise:
  // this one was cut short, and the length read from its record belongs to the bytes after.
  qsizetype end =
      FindNextReply(expected >= 0 ? std::min<qsizetype>(expected, buffer_.size()) : buffer_.size());
  if (end < 0 && expected >= 0 && buffer_.size() >= expected) end = expected;
  if (end < 0 && buffer_.size() > kMaxHeldReply) end = buffer_.size();
  if (end < 0) return std::nullopt;
  QByteArray reply = buffer_.left(end);
  buffer_.remove(0, end);
  return reply;
}

QByteArray ViewerReplyFramer::TakePending() { return std::exchange(buffer_, QByteArray()); }

void ViewerReplyFramer::Clear() {
  buffer_.clear();
  recent_tags_.clear();
}

}  // namespace viewer
