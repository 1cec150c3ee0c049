#include "console/replay/replay_reply_framer.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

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

// The bytes a head found inside other bytes must show, for the reply whose bytes start at
// `bytes` (all of them while its code has not come): a piece of it cut shorter shows none.
qsizetype StrictHeadLength(const char* bytes, qsizetype available) {
  return available >= kHeadSize ? HeadLength(CodeOf(bytes), true) : kClipHeadSize;
}

bool WholeNameLength(qsizetype length) {
  // Bank, 00, then whole UTF-16 units.
  return length >= kNameHeadSize && length % 2 == 0 && length <= ReplayReplyFramer::kMaxReplyLength;
}

using CopyRun = std::array<bool, ReplayReplyFramer::kMaxCutRun + 1>;

// run[k]: the k bytes in front of `next` (none before `first`) are copies, end to end, of the
// first bytes of the reply whose head stands at `next`, each shorter than that head and than what
// has come of it. A reply cut that short shows no head of its own: these are what the server's
// cut answers to the resends leave in front of the whole one. `agreeing`: copies need only agree
// with what has come of that reply (they may be copies of it).
CopyRun RunOfCopies(const char* data, qsizetype first, qsizetype next, qsizetype end,
                    bool agreeing = false) {
  CopyRun run{};
  run[0] = true;
  const qsizetype available = end - next;
  const qsizetype longest = agreeing
                                ? StrictHeadLength(data + next, available) - 1
                                : std::min(StrictHeadLength(data + next, available) - 1, available);
  const qsizetype most = std::min(next - first, ReplayReplyFramer::kMaxCutRun);
  for (qsizetype k = 1; k <= most && available > 0; ++k) {
    bool& copies = run[static_cast<std::size_t>(k)];
    for (qsizetype copy = 1; copy <= std::min(k, longest) && !copies; ++copy) {
      copies = run[static_cast<std::size_t>(k - copy)] &&
               std::memcmp(data + next - k, data + next,
                           static_cast<std::size_t>(std::min(copy, available))) == 0;
    }
  }
  return run;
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
  run_next_ = 0;
  copy_count_ = 0;
  copies_end_ = 0;
  last_matched_ = 0;
  last_name_.clear();
}

qsizetype ReplayReplyFramer::NextHead() {
  const qsizetype end = buffer_.size();
  const char* data = buffer_.constData();
  scan_ = std::max(scan_, start_ + 1);
  while (scan_ < end && HeadAt(data + scan_, end - scan_, true) == Head::kNo) ++scan_;
  return std::min(scan_, end);
}

const ReplayReplyFramer::CopyRun& ReplayReplyFramer::CopiesBefore(qsizetype next) {
  if (run_next_ != next) {
    run_ = RunOfCopies(buffer_.constData(), start_, next, buffer_.size());
    run_next_ = next;
  }
  return run_;
}

void ReplayReplyFramer::Advance(qsizetype length, bool whole) {
  start_ += length;
  in_step_ = whole;
  clip_searched_ = 0;
  run_next_ = 0;
  copy_count_ = 0;
  copies_end_ = 0;
  last_matched_ = 0;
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
    // Nothing but copies cut short of the reply behind them: none is a reply. While that reply's
    // head is still arriving, bytes that may be such copies wait for it, unless nothing more
    // comes.
    const qsizetype next = NextHead();
    const qsizetype end = buffer_.size();
    const auto span = static_cast<std::size_t>(next - start_);
    if (next - start_ <= kMaxCutRun && next < end) {
      const Head there = HeadAt(buffer_.constData() + next, end - next, true);
      if (there == Head::kYes && CopiesBefore(next)[span]) {
        Advance(next - start_, false);
        continue;
      }
      if (there == Head::kMaybe && !ended &&
          RunOfCopies(buffer_.constData(), start_, next, end, true)[span]) {
        break;
      }
    }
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
    if (step.verdict == Verdict::kTake) {
      replies.push_back(buffer_.mid(start_, step.length));
      if (code == 0xFFC1) last_name_ = replies.back();
    }
    Advance(step.length, step.verdict == Verdict::kTake);
    // Cut copies of the next reply behind a name go with it; that reply's head was found strictly.
    if (step.cut_copies > 0) Advance(step.cut_copies, false);
  }
  const qsizetype taken = start_;
  foundation::ReleaseTakenFront(buffer_, start_, scan_);
  if (start_ != taken) run_next_ = 0;  // its place has moved
  return replies;
}

ReplayReplyFramer::Step ReplayReplyFramer::MeasureFixed(qsizetype length, bool ended) {
  const qsizetype end = buffer_.size();
  const char* data = buffer_.constData();
  const qsizetype next = NextHead();
  const qsizetype span = next - start_;
  if (next < end && span < length) {
    // A head inside this reply's length: it was cut short by its sender.
    if (HeadAt(data + next, end - next, true) == Head::kYes) return {Verdict::kDrop, span};
    // Perhaps one, its rest still to come; it decides, unless nothing more comes.
    if (!ended) return {};
    return Held() >= length ? Step{Verdict::kTake, length} : Step{Verdict::kDrop, span};
  }
  if (Held() < length) return ended ? Step{Verdict::kDrop, Held()} : Step{};
  // Whole by its length, unless bytes that start no reply stand between it and the next head
  // and it is itself a copy of that reply cut short, its length made up by their first bytes
  // (a copy cut shorter still, of the same reply).
  if (next == end || span == length || span > length + kMaxCutRun) return {Verdict::kTake, length};
  if (HeadAt(data + next, end - next, true) == Head::kMaybe) {
    return ended ? Step{Verdict::kTake, length} : Step{};
  }
  const CopyRun& run = CopiesBefore(next);
  if (run[static_cast<std::size_t>(span - length)]) return {Verdict::kTake, length};
  for (qsizetype k = 0; k <= std::min(span - 1, kMaxCutRun); ++k) {
    if (run[static_cast<std::size_t>(k)] && span - k < length &&
        std::memcmp(data + start_, data + next, static_cast<std::size_t>(span - k)) == 0) {
      return {Verdict::kDrop, span};
    }
  }
  return {Verdict::kTake, length};
}

ReplayReplyFramer::Step ReplayReplyFramer::MeasureName(Quiet quiet) {
  const bool ended = quiet == Quiet::kLong;
  const qsizetype end = buffer_.size();
  const char* data = buffer_.constData();
  const qsizetype next = NextHead();
  const qsizetype span = next - start_;
  if (next == end || HeadAt(data + next, end - next, true) == Head::kMaybe) {
    // No end yet, or perhaps one still arriving.
    if (!ended) return span > kMaxReplyLength ? Step{Verdict::kDrop, span} : Step{};
    // Quiet for long: the name ends where it stands, before the start of a reply that never came
    // whole, unless that start is the name's own last character.
    NameLengths lengths;
    if (next < end && WholeNameLength(Held())) lengths.length[lengths.count++] = Held();
    AddLengths(start_, next, lengths);
    return lengths.count > 0 ? TakeName(lengths, span) : Step{Verdict::kDrop, span};
  }
  // Too short for the bank and its 00 (a name cut after 6 or 7 bytes), half a character or
  // longer than any name: cut short, or no name.
  NameLengths lengths;
  AddLengths(start_, next, lengths);
  if (lengths.count == 0) return {Verdict::kDrop, span};
  // Is the next reply a copy of this one (the same tag, code and bank)?
  const qsizetype head = std::min(kNameHeadSize, end - next);
  if (QByteArrayView(data + start_, head) != QByteArrayView(data + next, head)) {
    return TakeName(lengths, span);
  }
  // The server answers the frame and each resend with the same reply, cut short or whole, and
  // the last copy before another reply is whole. This one is whole when it is as long as that
  // copy and holds what the copy holds; a quiet moment ends the copies that have come.
  FollowCopies(next);
  const qsizetype last = start_ + copies_[static_cast<std::size_t>(copy_count_ - 1)];
  const qsizetype closed = copies_end_ > 0 ? start_ + copies_end_ : 0;
  const qsizetype shown = (closed > 0 ? closed : end) - last;
  while (last_matched_ < std::min(span, shown) &&
         data[last + last_matched_] == data[start_ + last_matched_]) {
    ++last_matched_;
  }
  // Copies run on until another reply or a quiet moment ends them, unless the last is longer
  // than any name.
  if (closed == 0 && quiet == Quiet::kNo && shown <= kMaxReplyLength) return {};
  // The lengths the copy from `at` to `stop` may have (as a name whose own bytes may run to
  // `own_end`, 0 for no such end), and whether the one at `i` of this name's is among them with
  // `matched` of the copy's bytes equal to the name's.
  const auto copy_lengths = [&](qsizetype at, qsizetype stop, qsizetype own_end) {
    NameLengths whole;
    if (own_end > 0 && WholeNameLength(own_end - at)) whole.length[whole.count++] = own_end - at;
    AddLengths(at, stop, whole);
    return whole;
  };
  const auto holds = [&](const NameLengths& whole, qsizetype matched, int i) {
    const qsizetype length = lengths.length[static_cast<std::size_t>(i)];
    for (int j = 0; j < whole.count && matched >= length; ++j) {
      if (whole.length[static_cast<std::size_t>(j)] == length) return true;
    }
    return false;
  };
  const auto take = [&](int i) {
    const qsizetype length = lengths.length[static_cast<std::size_t>(i)];
    return Step{Verdict::kTake, length, span - length};
  };
  const qsizetype stop = closed > 0 ? closed : start_ + copies_scan_;
  const NameLengths last_whole = copy_lengths(last, stop, closed == 0 && stop < end ? end : 0);
  if (closed > 0) {
    for (int i = 0; i < lengths.count; ++i) {
      if (holds(last_whole, last_matched_, i)) return take(i);
    }
    return {Verdict::kDrop, span};  // cut short: the whole copy is another length
  }
  // The copies have not ended: a quiet moment, or the last runs on past any name. The copies
  // stand as they are: a length the name may have is its own when one before the last, or the
  // last, holds it as long, and none is where a copy differs within it or runs on past it.
  std::array<bool, kMaxCutRun + 2> possible{};
  std::array<bool, kMaxCutRun + 2> held{};
  possible.fill(true);
  for (int c = 0; c < copy_count_; ++c) {
    const bool is_last = c + 1 == copy_count_;
    const qsizetype at = start_ + copies_[static_cast<std::size_t>(c)];
    const qsizetype to = is_last ? stop : start_ + copies_[static_cast<std::size_t>(c + 1)];
    qsizetype matched = last_matched_;
    if (!is_last) {
      matched = 0;
      while (matched < std::min(span, to - at) && data[at + matched] == data[start_ + matched]) {
        ++matched;
      }
    }
    // How far the copy reaches, cut copies of the one behind it aside (it may be cut itself).
    const NameLengths whole = is_last ? last_whole : copy_lengths(at, to, 0);
    const CopyRun behind = RunOfCopies(data, at, to, end, is_last);
    qsizetype extent = to - at;
    for (qsizetype k = 1; k <= std::min(to - at - 1, kMaxCutRun); ++k) {
      if (behind[static_cast<std::size_t>(k)]) extent = to - at - k;
    }
    for (int i = 0; i < lengths.count; ++i) {
      const qsizetype length = lengths.length[static_cast<std::size_t>(i)];
      if (matched < std::min(length, extent) || (matched >= length && extent > length)) {
        possible[static_cast<std::size_t>(i)] = false;
      }
      if (holds(whole, matched, i)) held[static_cast<std::size_t>(i)] = true;
    }
  }
  for (int i = 0; i < lengths.count; ++i) {
    if (possible[static_cast<std::size_t>(i)] && held[static_cast<std::size_t>(i)]) return take(i);
  }
  // The last, cut copies of what follows it aside, may still come whole: the name waits while it
  // is a cut copy of the name, until nothing more comes; then it ends before any cut copies, as
  // long as that copy at least.
  const CopyRun run = RunOfCopies(data, last, stop, end, true);
  for (qsizetype k = 0; k <= std::min(stop - last, kMaxCutRun); ++k) {
    const qsizetype copy = stop - last - k;
    if (!run[static_cast<std::size_t>(k)] || copy >= lengths.length[0] || last_matched_ < copy) {
      continue;
    }
    if (!ended) return {};
    for (int i = lengths.count - 1; i >= 0; --i) {
      if (possible[static_cast<std::size_t>(i)] &&
          lengths.length[static_cast<std::size_t>(i)] >= copy) {
        return take(i);
      }
    }
    break;
  }
  return {Verdict::kDrop, span};  // cut short: the whole copy is another length
}

void ReplayReplyFramer::FollowCopies(qsizetype next) {
  const qsizetype end = buffer_.size();
  const char* data = buffer_.constData();
  if (copy_count_ == 0) {
    copies_[0] = next - start_;
    copy_count_ = 1;
    copies_scan_ = next - start_ + 1;
  }
  while (copies_end_ == 0) {
    qsizetype at = start_ + copies_scan_;
    Head there = Head::kNo;
    while (at < end && (there = HeadAt(data + at, end - at, true)) == Head::kNo) ++at;
    copies_scan_ = at - start_;
    if (at == end || there == Head::kMaybe) return;
    // As many copies as the server sends and a few more, and no more than the held bytes' bound
    // leaves room for behind them.
    const qsizetype head = std::min(kNameHeadSize, end - at);
    if (copy_count_ == kMaxCopies || at - start_ > kMaxHeld / 2 ||
        QByteArrayView(data + at, head) != QByteArrayView(data + start_, head)) {
      copies_end_ = at - start_;
      return;
    }
    copies_[static_cast<std::size_t>(copy_count_++)] = at - start_;
    copies_scan_ = at - start_ + 1;
    last_matched_ = 0;
  }
}

void ReplayReplyFramer::AddLengths(qsizetype from, qsizetype next, NameLengths& lengths) {
  const qsizetype span = next - from;
  if (span < kNameHeadSize) return;
  // Before a head still arriving, copies need only agree with what has come of it.
  const qsizetype end = buffer_.size();
  const char* data = buffer_.constData();
  const bool arriving = next < end && HeadAt(data + next, end - next, true) == Head::kMaybe;
  const CopyRun run = from == start_ && !arriving ? CopiesBefore(next)
                                                  : RunOfCopies(data, from, next, end, arriving);
  for (qsizetype k = 0; k <= std::min(span - kNameHeadSize, kMaxCutRun); ++k) {
    if (run[static_cast<std::size_t>(k)] && WholeNameLength(span - k)) {
      lengths.length[static_cast<std::size_t>(lengths.count++)] = span - k;
    }
  }
}

ReplayReplyFramer::Step ReplayReplyFramer::TakeName(const NameLengths& lengths,
                                                    qsizetype span) const {
  // Nothing behind tells its length: a copy of the name taken last is that name again, any other
  // ends before every cut copy its last bytes may be.
  qsizetype length = lengths.length[static_cast<std::size_t>(lengths.count - 1)];
  for (int i = 0; i < lengths.count; ++i) {
    const qsizetype candidate = lengths.length[static_cast<std::size_t>(i)];
    if (QByteArrayView(buffer_).sliced(start_).first(std::min(candidate, Held())) == last_name_) {
      length = candidate;
    }
  }
  return {Verdict::kTake, length, std::max<qsizetype>(span - length, 0)};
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
