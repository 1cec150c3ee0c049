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

// The bytes behind the code that every head shows, and whether `value` at `at` (6..8) is one of
// them: the request's 00 00 echoed, a bank and a clip of 0..99, an angle.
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

qsizetype HeadLength(std::uint16_t code) {
  switch (code) {
    case 0xFFC2:
      return kClipHeadSize;
    case 0xFFA1:
    case 0xF0C1:
    case 0xFFC1:
      return kNameHeadSize;
    default:
      return kHeadSize;
  }
}

// Whether the head of a reply starts at `bytes` (`available` of them there): kMaybe while what
// has come agrees with one and the rest is still to come. `in_step`: right behind a reply taken
// whole, where 10 01 is a reply too.
Head HeadAt(const char* bytes, qsizetype available, bool in_step) {
  const auto at = [&](qsizetype i) { return ByteOf(bytes, i); };
  if (at(0) != '1') return Head::kNo;
  if (available > 1 && at(1) != '0') return Head::kNo;
  if (available > 2 && (at(2) < '1' || at(2) > '9')) return Head::kNo;
  if (available > 3 && (at(3) < '0' || at(3) > '9')) return Head::kNo;
  if (available > 4) {
    const std::uint8_t high = at(4);
    if (high != 0xFF && high != 0xF0 && high != 0x11 && (!in_step || high != 0x10)) {
      return Head::kNo;
    }
  }
  if (available < kHeadSize) return Head::kMaybe;
  const std::uint16_t code = CodeOf(bytes);
  const bool known = code == 0xFFA1 || code == 0xF0C1 || code == 0xFFC1 || code == 0xFFC2 ||
                     code == 0x1112 || (in_step && code == 0x1001);
  if (!known) return Head::kNo;
  const qsizetype length = HeadLength(code);
  for (qsizetype i = kHeadSize; i < length && i < available; ++i) {
    if (!HeldByEveryReply(code, i, at(i))) return Head::kNo;
  }
  return available >= length ? Head::kYes : Head::kMaybe;
}

// The bytes a head shows, for the reply whose bytes start at `bytes` (all of them while its
// code has not come): a piece of it cut shorter shows none.
qsizetype HeadLengthAt(const char* bytes, qsizetype available) {
  return available >= kHeadSize ? HeadLength(CodeOf(bytes)) : kClipHeadSize;
}

using CopyRun = std::array<bool, ReplayReplyFramer::kMaxCutRun + 1>;

// run[k]: the k bytes in front of `next` (none before `first`) are copies, end to end, of the
// first bytes of the reply whose head stands at `next`, each shorter than that head and than what
// has come of it. A reply cut that short shows no head of its own: these are what the server's
// cut answers to the resends leave in front of the whole one. `arriving`: that head is still
// arriving, and a copy need only agree with what has come of it and with the start of a head.
CopyRun RunOfCopies(const char* data, qsizetype first, qsizetype next, qsizetype end,
                    bool arriving = false) {
  CopyRun run{};
  run[0] = true;
  const qsizetype available = end - next;
  const qsizetype head = HeadLengthAt(data + next, available);
  const qsizetype longest = arriving ? head - 1 : std::min(head - 1, available);
  const qsizetype most = std::min(next - first, ReplayReplyFramer::kMaxCutRun);
  for (qsizetype k = 1; k <= most && available > 0; ++k) {
    bool& copies = run[static_cast<std::size_t>(k)];
    for (qsizetype copy = 1; copy <= std::min(k, longest) && !copies; ++copy) {
      const char* piece = data + next - k;
      copies = run[static_cast<std::size_t>(k - copy)] &&
               std::memcmp(piece, data + next,
                           static_cast<std::size_t>(std::min(copy, available))) == 0 &&
               (copy <= available || HeadAt(piece, copy, false) != Head::kNo);
    }
  }
  return run;
}

}  // namespace

bool ReplayReplyFramer::CopyLengths::Has(qsizetype value) const {
  const qsizetype less = own - value;
  return less >= 0 && less < static_cast<qsizetype>(shorter.size()) &&
         shorter[static_cast<std::size_t>(less)];
}

std::vector<QByteArray> ReplayReplyFramer::Append(QByteArrayView bytes) {
  buffer_.append(bytes.data(), bytes.size());
  return Take(false);
}

std::vector<QByteArray> ReplayReplyFramer::Flush() { return Take(true); }

void ReplayReplyFramer::Clear() {
  buffer_.clear();
  start_ = 0;
  scan_ = 1;
  in_step_ = true;
  run_next_ = 0;
  Advance(0, true);
}

qsizetype ReplayReplyFramer::NextHead() {
  const qsizetype end = buffer_.size();
  const char* data = buffer_.constData();
  scan_ = std::max(scan_, start_ + 1);
  while (scan_ < end && HeadAt(data + scan_, end - scan_, false) == Head::kNo) ++scan_;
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
  clip_scan_ = 0;
  clip_inner_ = 0;
  run_next_ = 0;
  copy_count_ = 0;
  copies_scan_ = 0;
  copies_end_ = 0;
  copies_end_with_stream_ = false;
}

std::vector<QByteArray> ReplayReplyFramer::Take(bool ended) {
  std::vector<QByteArray> replies;
  while (Held() > 0) {
    const char* head = buffer_.constData() + start_;
    const Head check = HeadAt(head, Held(), in_step_);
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
      const Head there = HeadAt(buffer_.constData() + next, end - next, false);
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
    if (code == 0xFFC1) {
      if (!FollowCopies(ended)) break;
      TakeNames(replies);
      continue;
    }
    const Step step = code == 0xFFC2 ? MeasureClip(ended) : MeasureFixed(FixedLength(code), ended);
    if (step.verdict == Verdict::kWait) break;
    if (step.verdict == Verdict::kTake) replies.push_back(buffer_.mid(start_, step.length));
    Advance(step.length, step.verdict == Verdict::kTake);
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
    if (HeadAt(data + next, end - next, false) == Head::kYes) return {Verdict::kDrop, span};
    // Perhaps one, its rest still to come; it decides, unless nothing more comes.
    if (!ended) return {};
    return Held() >= length ? Step{Verdict::kTake, length} : Step{Verdict::kDrop, span};
  }
  if (Held() < length) return ended ? Step{Verdict::kDrop, Held()} : Step{};
  // Whole by its length, unless bytes that start no reply stand between it and the next head
  // and it is itself a copy of that reply cut short, its length made up by their first bytes
  // (a copy cut shorter still, of the same reply).
  if (next == end || span == length || span > length + kMaxCutRun) return {Verdict::kTake, length};
  if (HeadAt(data + next, end - next, false) == Head::kMaybe) {
    return ended ? Step{Verdict::kTake, length} : Step{};
  }
  const CopyRun& run = CopiesBefore(next);
  if (run[static_cast<std::size_t>(span - length)]) return {Verdict::kTake, length};
  // The next reply may not have come as far as the copy runs (an 11 12 reply is whole in fewer
  // bytes than a head of another reply shows): only what has come tells it, and where all of that
  // agrees the rest decides, so it is waited for unless nothing more comes.
  for (qsizetype k = 0; k <= std::min(span - 1, kMaxCutRun); ++k) {
    if (!run[static_cast<std::size_t>(k)] || span - k >= length) continue;
    const qsizetype shown = std::min(span - k, end - next);
    if (std::memcmp(data + start_, data + next, static_cast<std::size_t>(shown)) != 0) continue;
    if (shown == span - k) return {Verdict::kDrop, span};
    if (!ended) return {};
  }
  return {Verdict::kTake, length};
}

ReplayReplyFramer::Step ReplayReplyFramer::MeasureClip(bool ended) {
  const qsizetype end = buffer_.size();
  const char* data = buffer_.constData();
  // Its bytes in stream order, each looked at once, none past the longest clip: its end mark
  // (the bank, clip and angle bytes may be 0x1E themselves; the fields cannot), its own head
  // again (it was cut short, and that is its repeat), or the heads of other replies. One of those
  // may be the clip's own bytes; a second means it was cut short at the first, since read whole
  // it would cost more than the one reply it ran into.
  const qsizetype limit = std::min(end, start_ + kMaxReplyLength);
  qsizetype at = start_ + std::max<qsizetype>(1, clip_scan_);
  for (; at < limit; ++at) {
    if (at - start_ >= kClipHeadSize && data[at] == kEndOfFields) {
      return {Verdict::kTake, at - start_ + 1};
    }
    const qsizetype shown = std::min(kClipHeadSize, end - at);
    const bool own = std::memcmp(data + at, data + start_, static_cast<std::size_t>(shown)) == 0;
    const Head there = HeadAt(data + at, end - at, false);
    if ((own && shown < kClipHeadSize) || there == Head::kMaybe) {
      // Perhaps a head, its rest still to come; it decides, unless nothing more comes.
      if (ended) continue;
      clip_scan_ = at - start_;
      return {};
    }
    if (own) return {Verdict::kDrop, at - start_};
    if (there == Head::kNo) continue;
    if (clip_inner_ > 0) return {Verdict::kDrop, clip_inner_};
    clip_inner_ = at - start_;
  }
  clip_scan_ = at - start_;
  // No end mark within the longest clip, or none before nothing more comes: it was cut short,
  // and a head inside it starts what follows.
  if (ended || clip_scan_ >= kMaxReplyLength) {
    return {Verdict::kDrop, clip_inner_ > 0 ? clip_inner_ : NextHead() - start_};
  }
  return {};
}

bool ReplayReplyFramer::FollowCopies(bool ended) {
  if (copies_end_ > 0) return true;
  const qsizetype end = buffer_.size();
  const char* data = buffer_.constData();
  if (copy_count_ == 0) {
    copies_[0] = 0;
    copy_count_ = 1;
    copies_scan_ = 1;
  }
  for (;;) {
    const qsizetype last = copies_[static_cast<std::size_t>(copy_count_ - 1)];
    qsizetype at = start_ + copies_scan_;
    Head there = Head::kNo;
    while (at < end && (there = HeadAt(data + at, end - at, false)) == Head::kNo) ++at;
    copies_scan_ = at - start_;
    // A copy that runs on past any name is none: the copies end where it starts, or where it
    // passes the bound when it is the first.
    if (copies_scan_ - last > kMaxReplyLength + kMaxCutRun) {
      if (copy_count_ > 1) {
        --copy_count_;
        copies_end_ = last;
      } else {
        copies_end_ = copies_scan_;
      }
      return true;
    }
    if (at == end || there == Head::kMaybe) {
      if (!ended) return false;
      copies_end_ = end - start_;
      copies_end_with_stream_ = true;
      return true;
    }
    // Another reply ends them; so does a copy past the few that are followed or past half the
    // bound of the held bytes (the copies behind start afresh).
    const auto shown = static_cast<std::size_t>(std::min(kNameHeadSize, end - at));
    if (std::memcmp(data + at, data + start_, shown) != 0 || copy_count_ == kMaxCopies ||
        copies_scan_ > kMaxHeld / 2) {
      copies_end_ = copies_scan_;
      return true;
    }
    copies_[static_cast<std::size_t>(copy_count_++)] = copies_scan_;
    ++copies_scan_;
  }
}

ReplayReplyFramer::CopyLengths ReplayReplyFramer::LengthsOf(int copy, int count) const {
  const char* data = buffer_.constData();
  const qsizetype end = buffer_.size();
  const bool last = copy + 1 == count;
  const qsizetype from = start_ + copies_[static_cast<std::size_t>(copy)];
  const qsizetype to = start_ + (last ? copies_end_ : copies_[static_cast<std::size_t>(copy + 1)]);
  CopyLengths lengths;
  lengths.own = to - from;
  lengths.shortest = lengths.own;
  lengths.shorter[0] = true;
  const auto add = [&](qsizetype length) {
    if (length < kNameHeadSize) return;
    lengths.shorter[static_cast<std::size_t>(lengths.own - length)] = true;
    lengths.shortest = std::min(lengths.shortest, length);
  };
  // What follows the copy: the next copy, another reply, or, where the stream ended, perhaps the
  // start of a head that never came whole, itself a piece.
  qsizetype next = to;
  bool arriving = false;
  if (last && copies_end_with_stream_) {
    next = start_ + copies_scan_;
    arriving = true;
    if (next < to) add(next - from);
  }
  if (next == end) return lengths;
  const CopyRun run = RunOfCopies(data, from, next, end, arriving);
  for (qsizetype k = 1; k <= std::min(next - from - kNameHeadSize, kMaxCutRun); ++k) {
    if (run[static_cast<std::size_t>(k)]) add(next - from - k);
  }
  return lengths;
}

void ReplayReplyFramer::TakeNames(std::vector<QByteArray>& replies) {
  const char* data = buffer_.constData();
  int count = copy_count_;
  std::array<CopyLengths, kMaxCopies> lengths;
  std::array<std::array<qsizetype, kMaxCopies>, kMaxCopies> common{};
  for (int i = 0; i < count; ++i) lengths[static_cast<std::size_t>(i)] = LengthsOf(i, count);
  const auto at = [&](int i) { return start_ + copies_[static_cast<std::size_t>(i)]; };
  const auto own = [&](int i) { return lengths[static_cast<std::size_t>(i)].own; };
  for (int i = 0; i < count; ++i) {
    for (int j = i + 1; j < count; ++j) {
      const qsizetype most = std::min(own(i), own(j));
      qsizetype same = kNameHeadSize;
      while (same < most && data[at(i) + same] == data[at(j) + same]) ++same;
      common[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] = same;
      common[static_cast<std::size_t>(j)][static_cast<std::size_t>(i)] = same;
    }
  }
  // Readings of the copies: the name as long as copy `w` less pieces of what follows it, every
  // other copy the whole name too or a first part of it. The fewest cut answers, the most whole
  // copies, the shortest name (the fewest bytes read as its own that may be pieces).
  struct Reading {
    int copy = -1;
    qsizetype length = 0;
    int cut = 0;
    int whole = 0;
  };
  const auto whole_copy = [&](int w, int j, qsizetype length) {
    return j == w || (common[static_cast<std::size_t>(w)][static_cast<std::size_t>(j)] >= length &&
                      lengths[static_cast<std::size_t>(j)].Has(length));
  };
  Reading best;
  for (; count > 0 && best.copy < 0; --count) {
    if (count < copy_count_) {
      // Without the last: the copies end where it starts.
      copies_end_ = copies_[static_cast<std::size_t>(count)];
      copies_end_with_stream_ = false;
      lengths[static_cast<std::size_t>(count - 1)] = LengthsOf(count - 1, count);
      for (int i = 0; i < count - 1; ++i) {
        qsizetype& same = common[static_cast<std::size_t>(i)][static_cast<std::size_t>(count - 1)];
        same = std::min(same, own(count - 1));
        common[static_cast<std::size_t>(count - 1)][static_cast<std::size_t>(i)] = same;
      }
    }
    for (int w = 0; w < count; ++w) {
      const CopyLengths& mine = lengths[static_cast<std::size_t>(w)];
      for (qsizetype less = 0; less < static_cast<qsizetype>(mine.shorter.size()); ++less) {
        const qsizetype length = mine.own - less;
        if (!mine.shorter[static_cast<std::size_t>(less)] || length % 2 != 0 ||
            length > kMaxReplyLength) {
          continue;
        }
        Reading reading{w, length, less > 0 ? 1 : 0, 1};
        for (int j = 0; j < count && reading.copy >= 0; ++j) {
          if (j == w) continue;
          const CopyLengths& other = lengths[static_cast<std::size_t>(j)];
          const qsizetype same = common[static_cast<std::size_t>(w)][static_cast<std::size_t>(j)];
          if (whole_copy(w, j, length)) {
            ++reading.whole;
            reading.cut += other.own != length ? 1 : 0;
          } else if (other.own < length && other.own <= same) {
            reading.cut += 1;
          } else if (other.shortest < length && other.shortest <= same) {
            reading.cut += 2;
          } else {
            reading.copy = -1;
          }
        }
        if (reading.copy < 0) continue;
        if (best.copy < 0 || reading.cut < best.cut ||
            (reading.cut == best.cut &&
             (reading.whole > best.whole ||
              (reading.whole == best.whole && reading.length < best.length)))) {
          best = reading;
        }
      }
    }
    if (best.copy >= 0) break;
  }
  if (best.copy < 0) {
    // Not even the first alone is a name: too short for the bank and its 00, half a character
    // or longer than any name.
    Advance(lengths[0].own, false);
    return;
  }
  for (int j = 0; j < count; ++j) {
    const bool whole = whole_copy(best.copy, j, best.length);
    if (whole) replies.push_back(buffer_.mid(start_, best.length));
    Advance(lengths[static_cast<std::size_t>(j)].own, whole);
  }
}

}  // namespace replay
