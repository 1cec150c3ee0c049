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
constexpr std::int64_t kWholeChunk = kReplyDataOffset + rundown::kFileSliceSize;
constexpr std::int64_t kRowWithRecord = kReplyDataOffset + rundown::kRecordSizeAnsi;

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

// How a reply's end is found: by its code alone, by its record, at its fifth NUL, or, for a
// chunk, at its whole length or (the last one) where it stops.
enum class Shape { kFixed, kRow, kInfo, kChunk };

Shape ShapeOf(std::uint8_t first, std::uint8_t second) {
  switch (first << 8 | second) {
    case 0xFF8C:
    case 0xFF7A:
      return Shape::kRow;
    case 0xFFC1:
      return Shape::kInfo;
    case 0xFFF1:
    case 0xFFF2:
      return Shape::kChunk;
    default:
      return Shape::kFixed;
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
  for (const SentTag& known : recent_tags_) {
    if (known.bytes == tag) return;
  }
  recent_tags_.push_back({tag.toByteArray(), next_seq_++});
  if (recent_tags_.size() > kRememberedTags) recent_tags_.pop_front();
}

void ViewerReplyFramer::Append(QByteArrayView bytes) {
  buffer_.append(bytes.data(), bytes.size());
  ScanHeaders();
}

void ViewerReplyFramer::Clear() { *this = ViewerReplyFramer(); }

ViewerReplyFramer::Seen ViewerReplyFramer::HeaderAt(std::int64_t at) const {
  const std::int64_t available = End() - at;
  if (available <= 0 || ByteAt(at) != '1') return {};
  const std::int64_t tag_bytes = std::min<std::int64_t>(available, kFramerTagSize);
  const SentTag* tag = nullptr;
  for (const SentTag& known : recent_tags_) {
    if (QByteArrayView(known.bytes).first(tag_bytes) == BytesAt(at, tag_bytes)) {
      tag = &known;
      break;
    }
  }
  if (tag == nullptr) return {};
  if (available < kFramerTagSize + 1) return {Header::kMaybe};
  if (!CodeMayStartWith(ByteAt(at + 4))) return {};
  if (available < kReplyHeaderSize) return {Header::kMaybe};
  if (!KnownReplyCode(ByteAt(at + 4), ByteAt(at + 5))) return {};
  return {Header::kYes, tag->seq};
}

ViewerReplyFramer::Seen ViewerReplyFramer::Classified(std::int64_t at) const {
  if (at >= header_scan_) return HeaderAt(at);
  const auto it = std::lower_bound(headers_.begin(), headers_.end(), at,
                                   [](const Found& f, std::int64_t a) { return f.at < a; });
  if (it != headers_.end() && it->at == at) return {Header::kYes, it->seq};
  return {};
}

void ViewerReplyFramer::ScanHeaders() {
  const std::int64_t end = End();
  header_scan_ = std::max(header_scan_, start_);
  while (header_scan_ < end) {
    const Seen seen = HeaderAt(header_scan_);
    // The bytes that could still become a header are read again when more have come.
    if (seen.header == Header::kMaybe) break;
    if (seen.header == Header::kYes) headers_.push_back({header_scan_, seen.seq});
    ++header_scan_;
  }
}

ViewerReplyFramer::Header ViewerReplyFramer::HeadHeader() {
  if (head_known_) return Header::kYes;
  const Seen seen = Classified(start_);
  if (seen.header == Header::kYes && seen.seq >= floor_seq_) {
    head_known_ = true;
    head_seq_ = seen.seq;
    return Header::kYes;
  }
  if (seen.header == Header::kMaybe) return Header::kMaybe;
  // An earlier request's header, or no recent tag at all off the step: no reply.
  if (seen.header == Header::kYes || !in_step_) return Header::kNo;
  // A tag of the viewer's form that is no recent one: a late answer, older than every recent
  // tag.
  const Header form = FormAt(start_);
  if (form == Header::kYes) {
    head_known_ = true;
    head_seq_ = 0;
  }
  return form;
}

ViewerReplyFramer::Header ViewerReplyFramer::FormAt(std::int64_t at) const {
  // "1", "0", the playlist or chunk byte, a digit and a known code.
  const std::int64_t available = End() - at;
  if (available <= 0 || ByteAt(at) != '1') return Header::kNo;
  if (available >= 2 && ByteAt(at + 1) != '0') return Header::kNo;
  if (available >= 4 && (ByteAt(at + 3) < '0' || ByteAt(at + 3) > '9')) return Header::kNo;
  if (available < kFramerTagSize + 1) return Header::kMaybe;
  if (!CodeMayStartWith(ByteAt(at + 4))) return Header::kNo;
  if (available < kReplyHeaderSize) return Header::kMaybe;
  return KnownReplyCode(ByteAt(at + 4), ByteAt(at + 5)) ? Header::kYes : Header::kNo;
}

std::int64_t ViewerReplyFramer::NextHeaderAfter(std::int64_t at) const {
  auto it = std::upper_bound(headers_.begin(), headers_.end(), at,
                             [](std::int64_t a, const Found& f) { return a < f.at; });
  for (; it != headers_.end(); ++it) {
    if (it->seq >= floor_seq_) return it->at;
  }
  return std::min(End(), std::max(header_scan_, at + 1));
}

bool ViewerReplyFramer::MayStartRelevant(std::int64_t at) const {
  const std::int64_t available = std::min<std::int64_t>(End() - at, kReplyHeaderSize);
  if (available <= 0) return false;
  // A copy of the head, told by its bytes whether or not its tag is still a recent one.
  if (BytesAt(start_, available) == BytesAt(at, available)) return true;
  // Behind a late answer, a header of the viewer's form is a later reply's.
  if (head_seq_ == 0 && FormAt(at) == Header::kMaybe) return true;
  if (HeaderAt(at).header != Header::kMaybe) return false;
  const std::int64_t tag_bytes = std::min<std::int64_t>(available, kFramerTagSize);
  for (const SentTag& known : recent_tags_) {
    if (known.seq > head_seq_ && known.seq >= floor_seq_ &&
        QByteArrayView(known.bytes).first(tag_bytes) == BytesAt(at, tag_bytes)) {
      return true;
    }
  }
  return false;
}

ViewerReplyFramer::Bound ViewerReplyFramer::BoundAt(std::int64_t at) const {
  const std::int64_t end = End();
  if (at >= end) return at == end ? Bound::kEnd : Bound::kMaybe;
  if (end - at < kReplyHeaderSize) return MayStartRelevant(at) ? Bound::kMaybe : Bound::kNo;
  if (BytesAt(at, kReplyHeaderSize) == BytesAt(start_, kReplyHeaderSize)) return Bound::kYes;
  if (head_seq_ == 0 && FormAt(at) == Header::kYes) return Bound::kYes;
  const Seen seen = Classified(at);
  if (seen.header == Header::kYes && seen.seq > head_seq_ && seen.seq >= floor_seq_) {
    return Bound::kYes;
  }
  return Bound::kNo;
}

ViewerReplyFramer::Stop ViewerReplyFramer::StopAt(std::int64_t at) const {
  const std::int64_t end = End();
  for (std::int64_t junk = 0; junk < kReplyHeaderSize && at + junk <= end; ++junk) {
    // Every header starts with "1", and so does a copy cut within one.
    if (junk > 0 && ByteAt(at) != '1') break;
    const Bound bound = BoundAt(at + junk);
    if (bound == Bound::kNo) continue;
    if (bound != Bound::kYes) return {Bound::kMaybe};
    if (junk == 0) return {Bound::kYes, at};
    if (BytesAt(at, junk) == BytesAt(at + junk, junk)) return {Bound::kYes, at + junk};
  }
  return {};
}

std::int64_t ViewerReplyFramer::StartsJustBefore(std::int64_t at, std::int64_t copy) const {
  for (std::int64_t back = std::max(copy + kReplyHeaderSize, at - kReplyHeaderSize + 1); back < at;
       ++back) {
    if (BoundAt(back) == Bound::kYes) return back;
  }
  return -1;
}

ViewerReplyFramer::Compared ViewerReplyFramer::CompareCopy(std::int64_t at, std::int64_t limit,
                                                           std::int64_t from) const {
  const std::int64_t end = End();
  std::int64_t k = from;
  while (k < limit && at + k < end && ByteAt(at + k) == ByteAt(start_ + k)) ++k;
  if (k == limit) return {Match::kWhole, k};
  if (at + k == end) return {Match::kPending, k};
  // It differs: a copy that was cut short stops where another copy or a later reply starts,
  // which may be a few bytes back when that one's first bytes equal the head's there.
  if (const std::int64_t back = StartsJustBefore(at + k, at); back >= 0) {
    return {Match::kCut, back - at, back};
  }
  const Stop stop = StopAt(at + k);
  switch (stop.bound) {
    case Bound::kYes:
      return {Match::kCut, k, stop.next};
    case Bound::kNo:
      return {Match::kDiffers, k};
    default:
      return {Match::kPending, k};
  }
}

std::optional<QByteArray> ViewerReplyFramer::Next() { return Take(ReplyQuiet::kNone); }

std::optional<QByteArray> ViewerReplyFramer::Settle(ReplyQuiet quiet) { return Take(quiet); }

ReplyQuiet ViewerReplyFramer::QuietNeeded() {
  if (WouldMove(ReplyQuiet::kMoment)) return ReplyQuiet::kMoment;
  if (WouldMove(ReplyQuiet::kResend)) return ReplyQuiet::kResend;
  return ReplyQuiet::kNone;
}

bool ViewerReplyFramer::WouldMove(ReplyQuiet quiet) {
  if (!HasPending()) return false;
  const Header head = HeadHeader();
  if (head != Header::kYes) return head == Header::kNo;
  return Measure(quiet).verdict != Verdict::kWait;
}

std::optional<QByteArray> ViewerReplyFramer::Take(ReplyQuiet quiet) {
  while (HasPending()) {
    const Header head = HeadHeader();
    if (head == Header::kNo) {
      Advance(NextHeaderAfter(start_) - start_, false, false, true);
      continue;
    }
    if (head == Header::kMaybe) return std::nullopt;
    const Step step = Measure(quiet);
    if (step.verdict == Verdict::kWait) return std::nullopt;
    if (step.verdict == Verdict::kDrop) {
      Advance(step.length, false, step.keep_step, step.found);
      continue;
    }
    QByteArray reply = BytesAt(start_, step.length).toByteArray();
    Advance(step.length, true, false, false);
    return reply;
  }
  return std::nullopt;
}

std::int64_t ViewerReplyFramer::ReadingLength() {
  const std::int64_t held = End() - start_;
  switch (ShapeOf(ByteAt(start_ + 4), ByteAt(start_ + 5))) {
    case Shape::kFixed:
      return MinimumReplyLength(BytesAt(start_, kReplyHeaderSize));
    case Shape::kRow:
      if (held < kRowWithRecord) return -1;
      return kRowWithRecord + ByteAt(start_ + kReplyDataOffset + kTrailingLengthAt) * 256 +
             ByteAt(start_ + kReplyDataOffset + kTrailingLengthAt + 1);
    case Shape::kInfo: {
      std::int64_t at = std::max<std::int64_t>(kReplyDataOffset, nul_searched_);
      for (; at < held && nuls_ < kConsoleInfoFields; ++at) {
        if (ByteAt(start_ + at) == 0) ++nuls_;
      }
      nul_searched_ = at;
      return nuls_ == kConsoleInfoFields ? nul_searched_ : -1;
    }
    case Shape::kChunk:
      return kWholeChunk;
  }
  return -1;
}

ViewerReplyFramer::Step ViewerReplyFramer::Measure(ReplyQuiet quiet) {
  const std::int64_t s = start_;
  const std::int64_t end = End();
  const std::int64_t held = end - s;
  const Shape shape = ShapeOf(ByteAt(s + 4), ByteAt(s + 5));
  // A quiet moment tells a reply whole as it stands; a chunk that may be the last waits out the
  // resend time, within which a longer copy of it would have come.
  const bool settled =
      shape == Shape::kChunk ? quiet == ReplyQuiet::kResend : quiet != ReplyQuiet::kNone;

  if (in_step_ && !dup_refuted_) {
    if (std::optional<Step> step = MeasureDuplicate(settled)) return *step;
  }

  const std::int64_t length = ReadingLength();
  const std::int64_t extent =
      shape == Shape::kChunk ? s + kWholeChunk : (length >= 0 ? s + length : end);
  const std::int64_t inside_end = std::min(extent, end);
  const QByteArrayView head = BytesAt(s, kReplyHeaderSize);

  // Inside its reading, the first copy of this reply or reply to a later request ends it.
  std::int64_t copy = first_copy_;
  Compared match = first_match_;
  if (copy < 0) {
    // The first reply to a later request inside it, as its bytes were classified on arrival,
    // and the first copy of it, told by its own header.
    walk_at_ = std::max(walk_at_, s + 1);
    auto it = std::lower_bound(headers_.begin(), headers_.end(), walk_at_,
                               [](const Found& f, std::int64_t a) { return f.at < a; });
    while (it != headers_.end() && it->at < inside_end &&
           !(it->seq > head_seq_ && it->seq >= floor_seq_)) {
      ++it;
    }
    const bool later = it != headers_.end() && it->at < inside_end;
    walk_at_ = std::min(inside_end, it != headers_.end() ? it->at : header_scan_);
    // Behind a late answer, whose tag is no recent one, so are those of the replies behind it:
    // a header of the viewer's form there is a later reply's.
    own_scan_ = std::max(own_scan_, s + 1);
    while (own_scan_ < inside_end && own_scan_ + kReplyHeaderSize <= end &&
           BytesAt(own_scan_, kReplyHeaderSize) != head &&
           !(head_seq_ == 0 && FormAt(own_scan_) == Header::kYes)) {
      ++own_scan_;
    }
    const bool found_one = own_scan_ < inside_end && own_scan_ + kReplyHeaderSize <= end;
    const bool own = found_one && BytesAt(own_scan_, kReplyHeaderSize) == head;
    const std::int64_t later_at = found_one && !own && (!later || own_scan_ < it->at) ? own_scan_
                                  : later                                             ? it->at
                                                                                      : -1;
    if (later_at >= 0 && (!own || later_at < own_scan_)) {
      // A reply to a later request: this one stopped where that starts. A chunk of some
      // length was the last of its file, a row nine bytes long had no record; anything else
      // was cut short.
      const std::int64_t before = later_at - s;
      if (shape == Shape::kChunk && before >= kReplyDataOffset) return {Verdict::kTake, before};
      if (shape == Shape::kRow && before == kReplyDataOffset) return {Verdict::kTake, before};
      return {Verdict::kDrop, before, false, true};
    }
    if (own) {
      // Its own header inside it starts a copy of it: only a reply whose length its bytes do
      // not fix needs the copy compared, as far as it goes.
      const std::int64_t at = own_scan_;
      const std::int64_t before = at - s;
      const bool variable =
          shape == Shape::kChunk || (shape == Shape::kRow && before == kReplyDataOffset);
      const std::int64_t limit = variable ? before : kReplyHeaderSize;
      const Compared c = CompareCopy(at, limit, copy_at_ == at ? copy_matched_ : kReplyHeaderSize);
      copy = at;
      match = c;
      if (c.match == Match::kPending) {
        copy_at_ = at;
        copy_matched_ = c.length;
        // At a quiet, nothing more comes: the copy was cut at the end of the bytes.
        if (!settled || at + c.length != end) return {};
        match = {Match::kCut, c.length, end};
      } else {
        first_copy_ = at;
        first_match_ = c;
      }
    } else {
      // Bytes at the end that may yet become a copy of it or a later reply's header: they
      // tell whether it was cut only once more bytes have come, which TCP brings however long
      // a quiet lasts.
      for (std::int64_t at = std::max(s + 1, end - kReplyHeaderSize + 1);
           at < std::min(inside_end, end); ++at) {
        if (MayStartRelevant(at)) return {};
      }
    }
  }
  if (copy >= 0) {
    const std::int64_t before = copy - s;
    const bool variable =
        shape == Shape::kChunk || (shape == Shape::kRow && before == kReplyDataOffset);
    // A copy starting inside a reply of a set length shows that it was cut short; a chunk or a
    // row of nine bytes was whole unless a copy of it runs on past it.
    if (!variable) return {Verdict::kDrop, before};
    return MeasureRun(copy, match, settled, first_copy_ == copy);
  }
  if (length >= 0 && held >= length) return {Verdict::kTake, length};
  if (shape == Shape::kChunk && settled) {
    // No longer copy has come within the resend time: the file's last chunk.
    return held >= kReplyDataOffset ? Step{Verdict::kTake, held} : Step{Verdict::kDrop, held};
  }
  // A header found behind bytes that started no reply may be a look-alike: once the bytes have
  // stopped short of its length, it is given up for the first header inside it. The next
  // reply's start is kept at the bound, too.
  const std::int64_t next = NextHeaderAfter(s);
  const bool header_inside = next < header_scan_;
  if ((head_found_ && settled && header_inside) || held > kMaxHeldReply) {
    return {Verdict::kDrop, next - s, false, true};
  }
  return {};
}

std::optional<ViewerReplyFramer::Step> ViewerReplyFramer::MeasureDuplicate(bool settled) {
  const std::int64_t s = start_;
  const std::int64_t end = End();
  const std::int64_t taken = last_taken_.size();
  const QByteArrayView head = BytesAt(s, kReplyHeaderSize);
  if (taken < kReplyHeaderSize || QByteArrayView(last_taken_).first(kReplyHeaderSize) != head) {
    dup_refuted_ = true;
    return std::nullopt;
  }
  while (dup_matched_ < taken && s + dup_matched_ < end &&
         ByteAt(s + dup_matched_) ==
             static_cast<std::uint8_t>(last_taken_[static_cast<qsizetype>(dup_matched_)])) {
    ++dup_matched_;
  }
  if (dup_matched_ == taken) {
    const Shape shape = ShapeOf(ByteAt(s + 4), ByteAt(s + 5));
    // A reply that may be shorter than its code allows is told whole by what follows it.
    const bool variable = (shape == Shape::kChunk && taken < kWholeChunk) ||
                          (shape == Shape::kRow && taken == kReplyDataOffset);
    switch (BoundAt(s + taken)) {
      case Bound::kYes:
        return Step{Verdict::kTake, taken};
      case Bound::kEnd:
        if (!variable || settled) return Step{Verdict::kTake, taken};
        return Step{};
      case Bound::kMaybe:
        return Step{};
      case Bound::kNo:
        // Cut short after all, when the next copy or reply started a few bytes back.
        if (const std::int64_t back = StartsJustBefore(s + taken, s); back >= 0) {
          return Step{Verdict::kDrop, back - s, true};
        }
        // It runs on past the reply before it: no copy of that one.
        dup_refuted_ = true;
        return std::nullopt;
    }
  }
  // Short of the reply before it: its rest may come, however long that takes.
  if (s + dup_matched_ == end) return Step{};
  // A copy cut short: another copy or a later reply starts where it stops, or a few bytes
  // back when that one's first bytes equal the reply's there.
  if (const std::int64_t back = StartsJustBefore(s + dup_matched_, s); back >= 0) {
    return Step{Verdict::kDrop, back - s, true};
  }
  const Stop stop = StopAt(s + dup_matched_);
  switch (stop.bound) {
    case Bound::kYes:
      return Step{Verdict::kDrop, stop.next - s, true};
    case Bound::kNo:
      dup_refuted_ = true;
      return std::nullopt;
    default:
      return Step{};
  }
}

ViewerReplyFramer::Step ViewerReplyFramer::MeasureRun(std::int64_t first,
                                                      const Compared& first_match, bool settled,
                                                      bool store) {
  const std::int64_t s = start_;
  const std::int64_t end = End();
  const std::int64_t before = first - s;
  const bool chunk = ShapeOf(ByteAt(s + 4), ByteAt(s + 5)) == Shape::kChunk;
  const QByteArrayView head = BytesAt(s, kReplyHeaderSize);
  const Step whole{Verdict::kTake, before};
  // A copy that runs on past this reply, or differs from it: every copy ahead of it is as long
  // as this one or shorter and agrees with it, so all of them were cut (and any bytes in them
  // where that copy differs are no reply's).
  const auto longer = [&](std::int64_t at) { return Step{Verdict::kDrop, at - s}; };
  std::int64_t at = store && run_at_ >= 0 ? run_at_ : first;
  Compared match = store && run_at_ >= 0 ? run_match_ : first_match;
  // The copies behind this reply are all cut from the same bytes, any of them may be cut, and
  // the longest is whole: this one was whole unless one of them runs on past it.
  for (;;) {
    if (match.match == Match::kPending) match = CompareCopy(at, before, match.length);
    if (store) {
      run_at_ = at;
      run_match_ = match;
    }
    switch (match.match) {
      case Match::kPending:
        // Nothing more has come: no copy has shown more than this reply, unless what stops it
        // may yet be a header.
        if (!settled || at + match.length != end) return {};
        return whole;
      case Match::kDiffers:
        return longer(at);
      case Match::kCut: {
        // A cut copy: the next copy, if one starts where it stops, may still run on past it.
        const std::int64_t next = match.next;
        if (next >= end || BytesAt(next, kReplyHeaderSize) != head) return whole;
        at = next;
        match = {Match::kPending, kReplyHeaderSize};
        continue;
      }
      case Match::kWhole:
        break;
    }
    // As long as this reply: the copies end with a later reply, or the next copy starts here.
    switch (BoundAt(at + before)) {
      case Bound::kYes:
        if (BytesAt(at + before, kReplyHeaderSize) != head) return whole;
        at += before;
        match = {Match::kPending, kReplyHeaderSize};
        continue;
      case Bound::kEnd:
        return settled ? whole : Step{};
      case Bound::kMaybe:
        // Bytes past it that may be the next header's start: once the copy has a whole chunk's
        // length they are its own; else the next bytes tell.
        if (chunk && end - at >= kWholeChunk) return longer(at);
        return {};
      case Bound::kNo:
        // Unless the next copy started a few bytes back, its first bytes equal to this one's
        // last: then this copy was cut there.
        if (const std::int64_t back = StartsJustBefore(at + before, at); back >= 0) {
          at = back;
          match = {Match::kPending, kReplyHeaderSize};
          continue;
        }
        return longer(at);
    }
  }
}

void ViewerReplyFramer::Advance(std::int64_t length, bool whole, bool keep_step, bool found) {
  head_found_ = found;
  if (whole) {
    last_taken_ = BytesAt(start_, length).toByteArray();
    floor_seq_ = std::max(floor_seq_, head_seq_);
    in_step_ = true;
  } else if (!keep_step) {
    in_step_ = false;
  }
  start_ += length;
  head_known_ = false;
  head_seq_ = 0;
  dup_matched_ = 0;
  dup_refuted_ = false;
  walk_at_ = start_ + 1;
  own_scan_ = start_ + 1;
  copy_at_ = -1;
  copy_matched_ = 0;
  first_copy_ = -1;
  first_match_ = {};
  run_at_ = -1;
  run_match_ = {};
  nul_searched_ = 0;
  nuls_ = 0;
  while (!headers_.empty() && headers_.front().at < start_) headers_.pop_front();
  ScanHeaders();
  qsizetype relative = static_cast<qsizetype>(start_ - base_);
  qsizetype scan = relative;
  foundation::ReleaseTakenFront(buffer_, relative, scan);
  base_ = start_ - relative;
}

}  // namespace viewer
