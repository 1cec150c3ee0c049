#include "viewer/viewer_reply_framer.h"

#include <algorithm>

#include "console/foundation/taken_front.h"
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
// A whole chunk of a file; the last one is shorter.
constexpr qsizetype kWholeChunk = kReplyDataOffset + rundown::kFileSliceSize;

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

bool CodeMayStartWith(std::uint8_t first) {
  return first == 0xFF || first == 0xF0 || first == 0x10 || first == 0x11;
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
    case 0xFFF2:
      return size >= kWholeChunk ? static_cast<int>(kWholeChunk) : -1;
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

void ViewerReplyFramer::NoteSentTag(QByteArrayView tag) {
  if (tag.size() != kFramerTagSize) return;
  for (const QByteArray& known : recent_tags_) {
    if (known == tag) return;
  }
  recent_tags_.push_back(tag.toByteArray());
  if (recent_tags_.size() > kRememberedTags) recent_tags_.pop_front();
}

void ViewerReplyFramer::Append(QByteArrayView bytes) { buffer_.append(bytes.data(), bytes.size()); }

void ViewerReplyFramer::Clear() {
  buffer_.clear();
  start_ = 0;
  scan_ = 1;
  in_step_ = true;
  head_is_reply_ = false;
  nul_searched_ = 0;
  nuls_ = 0;
  repeat_matched_ = 0;
  recent_tags_.clear();
}

ViewerReplyFramer::Header ViewerReplyFramer::HeaderAt(qsizetype at, bool strict) const {
  const QByteArrayView bytes = QByteArrayView(buffer_).sliced(at);
  if (bytes[0] != '1') return Header::kNo;
  const qsizetype tag_bytes = std::min<qsizetype>(bytes.size(), kFramerTagSize);
  bool tag = false;
  if (strict) {
    for (const QByteArray& known : recent_tags_) {
      tag = tag || QByteArrayView(known).first(tag_bytes) == bytes.first(tag_bytes);
    }
  } else {
    // "1", "0", the playlist or chunk byte and a digit.
    tag = (tag_bytes < 2 || bytes[1] == '0') &&
          (tag_bytes < 4 || (bytes[3] >= '0' && bytes[3] <= '9'));
  }
  if (!tag) return Header::kNo;
  if (bytes.size() < kFramerTagSize + 1) return Header::kMaybe;
  if (!CodeMayStartWith(FramerAt(bytes, 4))) return Header::kNo;
  if (bytes.size() < kReplyHeaderSize) return Header::kMaybe;
  return KnownReplyCode(FramerAt(bytes, 4), FramerAt(bytes, 5)) ? Header::kYes : Header::kNo;
}

qsizetype ViewerReplyFramer::NextHeader() {
  const qsizetype end = buffer_.size();
  scan_ = std::max(scan_, start_ + 1);
  while (scan_ < end && HeaderAt(scan_) == Header::kNo) ++scan_;
  return std::min(scan_, end);
}

ViewerReplyFramer::Header ViewerReplyFramer::HeadHeader() {
  if (head_is_reply_) return Header::kYes;
  const Header head = HeaderAt(start_, !in_step_);
  head_is_reply_ = head == Header::kYes;
  return head;
}

void ViewerReplyFramer::Advance(qsizetype length, bool whole) {
  start_ += length;
  in_step_ = whole;
  head_is_reply_ = false;
  nul_searched_ = 0;
  nuls_ = 0;
  repeat_matched_ = 0;
  foundation::ReleaseTakenFront(buffer_, start_, scan_);
}

std::optional<QByteArray> ViewerReplyFramer::Next() { return Take(false); }

std::optional<QByteArray> ViewerReplyFramer::Settle() { return Take(true); }

bool ViewerReplyFramer::Settleable() {
  return HasPending() && HeadHeader() == Header::kYes && Measure(true).verdict == Verdict::kTake;
}

std::optional<QByteArray> ViewerReplyFramer::Take(bool settling) {
  while (HasPending()) {
    const Header head = HeadHeader();
    if (head == Header::kNo) {
      Advance(NextHeader() - start_, false);
      continue;
    }
    if (head == Header::kMaybe) return std::nullopt;
    const Step step = Measure(settling);
    if (step.verdict == Verdict::kWait) return std::nullopt;
    if (step.verdict == Verdict::kDrop) {
      Advance(step.length, false);
      continue;
    }
    QByteArray reply = buffer_.mid(start_, step.length);
    Advance(step.length, true);
    return reply;
  }
  return std::nullopt;
}

ViewerReplyFramer::Step ViewerReplyFramer::Measure(bool settling) {
  const qsizetype end = buffer_.size();
  const qsizetype held = end - start_;
  const qsizetype next = NextHeader();
  const bool header_next = next < end && HeaderAt(next) == Header::kYes;
  const qsizetype before = next - start_;
  const QByteArrayView reply = QByteArrayView(buffer_).sliced(start_);
  switch (FramerAt(reply, 4) << 8 | FramerAt(reply, 5)) {
    case 0xFFC1:
      return MeasureConsoleInfo(next, header_next);
    case 0xFFF1:
    case 0xFFF2:
      return MeasureChunk(next, header_next, settling);
    case 0xFF8C:
    case 0xFF7A: {
      // Known once the record has come as far as the length of its trailing text.
      const int length = ExpectedReplyLength(reply);
      if (length >= 0 && before >= length) return {Verdict::kTake, length};
      // Ended by the next header: a row without its record, or one cut short.
      if (header_next) {
        return {before == kReplyDataOffset ? Verdict::kTake : Verdict::kDrop, before};
      }
      if (settling && length >= 0 && held >= length) return {Verdict::kTake, length};
      return {};
    }
    default: {
      const int length = MinimumReplyLength(reply);
      if (before >= length) return {Verdict::kTake, length};
      if (header_next) return {Verdict::kDrop, before};  // cut short by its sender
      // What looked like the next header's start may be this reply's own last bytes.
      if (settling && held >= length) return {Verdict::kTake, length};
      return {};
    }
  }
}

ViewerReplyFramer::Step ViewerReplyFramer::MeasureConsoleInfo(qsizetype next, bool header_next) {
  const qsizetype end = buffer_.size();
  // Its NULs are counted only before the next header, so that no byte is counted twice.
  qsizetype at = start_ + std::max<qsizetype>(kReplyDataOffset, nul_searched_);
  for (; at < next && nuls_ < kConsoleInfoFields; ++at) {
    if (buffer_[at] == '\0') ++nuls_;
  }
  nul_searched_ = std::max(nul_searched_, at - start_);
  if (nuls_ == kConsoleInfoFields) return {Verdict::kTake, nul_searched_};
  if (header_next) return {Verdict::kDrop, next - start_};  // cut short by its sender
  if (end - start_ > kMaxHeldReply) return {Verdict::kDrop, next - start_};
  return {};
}

ViewerReplyFramer::Step ViewerReplyFramer::MeasureChunk(qsizetype next, bool header_next,
                                                        bool settling) {
  const qsizetype end = buffer_.size();
  const qsizetype held = end - start_;
  const qsizetype before = next - start_;
  if (before >= kWholeChunk) return {Verdict::kTake, kWholeChunk};
  if (!header_next) {
    // Nothing ends it yet: the last chunk of the file, once nothing more comes for a moment.
    if (settling && held >= kReplyDataOffset) return {Verdict::kTake, std::min(held, kWholeChunk)};
    return {};
  }
  if (before < kReplyDataOffset) return {Verdict::kDrop, before};
  // The next reply ends the last chunk, unless it is a repeat of this one (the same tag and
  // code) that runs on past it: then this copy was cut short.
  const char* data = buffer_.constData();
  if (QByteArrayView(data + start_, kReplyHeaderSize) !=
      QByteArrayView(data + next, kReplyHeaderSize)) {
    return {Verdict::kTake, before};
  }
  const qsizetype available = std::min(before, end - next);
  while (repeat_matched_ < available &&
         data[next + repeat_matched_] == data[start_ + repeat_matched_]) {
    ++repeat_matched_;
  }
  if (repeat_matched_ < available) return {Verdict::kTake, before};
  const qsizetype after = next + before;
  if (after >= end) return settling ? Step{Verdict::kTake, before} : Step{};
  const Header there = HeaderAt(after);
  if (there == Header::kMaybe && !settling) return {};
  return {there == Header::kNo ? Verdict::kDrop : Verdict::kTake, before};
}

}  // namespace viewer
