#include "console/replay/replay_reply_framer.h"

#include <algorithm>
#include <cstdint>

#include "console/foundation/taken_front.h"
#include "console/replay/replay_banks.h"

namespace replay {

namespace {

constexpr qsizetype kHeadSize = 6;  // tag and code
constexpr qsizetype kNameHeadSize = 8;
constexpr qsizetype kClipHeadSize = 9;
constexpr char kEndOfFields = static_cast<char>(kRecordSeparator);

enum class Head { kNo, kMaybe, kYes };

std::uint8_t ByteOf(const char* bytes, qsizetype at) {
  return static_cast<std::uint8_t>(bytes[at]);
}

std::uint16_t CodeOf(const char* bytes) {
  return static_cast<std::uint16_t>(ByteOf(bytes, 4) << 8 | ByteOf(bytes, 5));
}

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

// The bytes behind the code that a head inside other bytes must show, and whether `value` at
// `at` (6..8) is one of them: the request's 00 00 echoed, a bank and a clip of 0..99, an angle.
bool HeldByEveryReply(std::uint16_t code, qsizetype at, std::uint8_t value) {
  switch (code) {
    case 0xFFA1:
    case 0xF0C1:
      return value == 0;
    case 0xFFC1:
      return at == 6 ? ValidBank(value) : value == 0;
    case 0xFFC2:
      return at == 8 ? ValidAngle(value) : (at == 6 ? ValidBank(value) : ValidClip(value));
    default:
      return true;
  }
}

qsizetype HeadLength(std::uint16_t code, bool strict) {
  if (code == 0xFFC2) return kClipHeadSize;  // its bank, clip and angle bytes are always read
  if (strict && (code == 0xFFA1 || code == 0xF0C1 || code == 0xFFC1)) return kNameHeadSize;
  return kHeadSize;
}

// Whether the head of a reply starts at `bytes` (`available` of them there): kMaybe while what
// has come agrees with one and the rest is still to come. Strict, the head must be one that no
// reply to this console lacks; otherwise a tag with a counter of 10..99 and a known code do.
Head HeadAt(const char* bytes, qsizetype available, bool strict) {
  const auto at = [&](qsizetype i) { return ByteOf(bytes, i); };
  if (at(0) != '1') return Head::kNo;
  if (available > 1 && at(1) != '0') return Head::kNo;
  if (available > 2 && (at(2) < '1' || at(2) > '9')) return Head::kNo;
  if (available > 3 && (at(3) < '0' || at(3) > '9')) return Head::kNo;
  if (available > 4) {
    const std::uint8_t high = at(4);
    // 10 01 answers only the mark-everything request, which this console never sends.
    if (high != 0xFF && high != 0xF0 && high != 0x11 && (strict || high != 0x10)) {
      return Head::kNo;
    }
  }
  if (available < kHeadSize) return Head::kMaybe;
  const std::uint16_t code = CodeOf(bytes);
  const bool known = code == 0xFFA1 || code == 0xF0C1 || code == 0xFFC1 || code == 0xFFC2 ||
                     code == 0x1112 || (!strict && code == 0x1001);
  if (!known) return Head::kNo;
  const qsizetype length = HeadLength(code, strict);
  for (qsizetype i = kHeadSize; strict && i < length && i < available; ++i) {
    if (!HeldByEveryReply(code, i, at(i))) return Head::kNo;
  }
  return available >= length ? Head::kYes : Head::kMaybe;
}

bool WholeNameLength(qsizetype length) {
  // Bank, 00, then whole UTF-16 units.
  return length >= kNameHeadSize && length % 2 == 0 && length <= ReplayReplyFramer::kMaxReplyLength;
}

}  // namespace

std::vector<QByteArray> ReplayReplyFramer::Append(QByteArrayView bytes) {
  buffer_.append(bytes.data(), bytes.size());
  return Take(Quiet::kNo);
}

std::vector<QByteArray> ReplayReplyFramer::Settle() { return Take(Quiet::kMoment); }

std::vector<QByteArray> ReplayReplyFramer::Flush() { return Take(Quiet::kLong); }

void ReplayReplyFramer::Clear() {
  buffer_.clear();
  start_ = 0;
  scan_ = 1;
  in_step_ = true;
  clip_searched_ = 0;
  repeat_matched_ = 0;
}

qsizetype ReplayReplyFramer::NextHead() {
  const qsizetype end = buffer_.size();
  const char* data = buffer_.constData();
  scan_ = std::max(scan_, start_ + 1);
  while (scan_ < end && HeadAt(data + scan_, end - scan_, true) == Head::kNo) ++scan_;
  return std::min(scan_, end);
}

void ReplayReplyFramer::Advance(qsizetype length, bool whole) {
  start_ += length;
  in_step_ = whole;
  clip_searched_ = 0;
  repeat_matched_ = 0;
}

std::vector<QByteArray> ReplayReplyFramer::Take(Quiet quiet) {
  const bool ended = quiet == Quiet::kLong;
  std::vector<QByteArray> replies;
  while (Held() > 0) {
    const char* head = buffer_.constData() + start_;
    // Behind a reply taken whole the stream is in step: a tag and a known code start the next.
    const Head check = HeadAt(head, Held(), !in_step_);
    if (check == Head::kNo || (check == Head::kMaybe && ended)) {
      Advance(NextHead() - start_, false);
      continue;
    }
    if (check == Head::kMaybe) break;
    const std::uint16_t code = CodeOf(head);
    Step step;
    if (code == 0xFFC1) {
      step = MeasureName(quiet);
    } else if (code == 0xFFC2) {
      step = MeasureClip(ended);
    } else {
      step = MeasureFixed(FixedLength(code), ended);
    }
    if (step.verdict == Verdict::kWait) break;
    if (step.verdict == Verdict::kTake) replies.push_back(buffer_.mid(start_, step.length));
    Advance(step.length, step.verdict == Verdict::kTake);
  }
  foundation::ReleaseTakenFront(buffer_, start_, scan_);
  return replies;
}

ReplayReplyFramer::Step ReplayReplyFramer::MeasureFixed(qsizetype length, bool ended) {
  const qsizetype end = buffer_.size();
  const qsizetype next = NextHead();
  if (next < end && next - start_ < length) {
    // A head inside this reply's length: it was cut short by its sender.
    if (HeadAt(buffer_.constData() + next, end - next, true) == Head::kYes) {
      return {Verdict::kDrop, next - start_};
    }
    // Perhaps one, its rest still to come; it decides, unless nothing more comes.
    if (!ended) return {};
    return Held() >= length ? Step{Verdict::kTake, length} : Step{Verdict::kDrop, next - start_};
  }
  if (Held() >= length) return {Verdict::kTake, length};
  return ended ? Step{Verdict::kDrop, Held()} : Step{};
}

ReplayReplyFramer::Step ReplayReplyFramer::MeasureName(Quiet quiet) {
  const bool ended = quiet == Quiet::kLong;
  const qsizetype end = buffer_.size();
  const char* data = buffer_.constData();
  const qsizetype next = NextHead();
  const qsizetype length = next - start_;
  if (next == end || HeadAt(data + next, end - next, true) == Head::kMaybe) {
    // No end yet, or perhaps one still arriving.
    if (ended) return {WholeNameLength(length) ? Verdict::kTake : Verdict::kDrop, length};
    if (length > kMaxReplyLength) return {Verdict::kDrop, length};
    return {};
  }
  // Too short for the bank and its 00 (a name cut after 6 or 7 bytes), half a character or
  // longer than any name: cut short, or no name.
  if (!WholeNameLength(length)) return {Verdict::kDrop, length};
  // Is the next reply the server's repeat of this one (the same tag, code and bank), and does it
  // run on past this one's length? Then this copy was cut short.
  const qsizetype head = std::min(kNameHeadSize, end - next);
  if (QByteArrayView(data + start_, head) != QByteArrayView(data + next, head)) {
    return {Verdict::kTake, length};
  }
  const qsizetype available = std::min(length, end - next);
  while (repeat_matched_ < available &&
         data[next + repeat_matched_] == data[start_ + repeat_matched_]) {
    ++repeat_matched_;
  }
  if (repeat_matched_ < available) return {Verdict::kTake, length};  // another name after all
  if (available < length) return ended ? Step{Verdict::kTake, length} : Step{};
  // What follows the repeat's copy of this name tells: the next reply's head, or nothing more
  // for a while.
  const qsizetype after = next + length;
  if (after == end) return quiet != Quiet::kNo ? Step{Verdict::kTake, length} : Step{};
  const Head there = HeadAt(data + after, end - after, true);
  if (there == Head::kMaybe && quiet == Quiet::kNo) return {};
  return {there == Head::kNo ? Verdict::kDrop : Verdict::kTake, length};
}

ReplayReplyFramer::Step ReplayReplyFramer::MeasureClip(bool ended) {
  const qsizetype end = buffer_.size();
  const qsizetype next = NextHead();
  // Its end is looked for only before the next head, so that no byte is searched twice. The
  // bank, clip and angle bytes may be 0x1E themselves; the fields cannot.
  const qsizetype from = start_ + std::max(kClipHeadSize, clip_searched_);
  const qsizetype close =
      from < next ? QByteArrayView(buffer_).sliced(from, next - from).indexOf(kEndOfFields) : -1;
  if (close >= 0) {
    clip_searched_ = from + close - start_;
    return {Verdict::kTake, clip_searched_ + 1};
  }
  clip_searched_ = std::max(clip_searched_, next - start_);
  if (next < end && HeadAt(buffer_.constData() + next, end - next, true) == Head::kYes) {
    return {Verdict::kDrop, next - start_};  // cut short by its sender
  }
  if (ended || end - start_ > kMaxReplyLength) return {Verdict::kDrop, next - start_};
  return {};
}

}  // namespace replay
