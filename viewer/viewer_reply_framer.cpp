#include "viewer/viewer_reply_framer.h"

#include <algorithm>
#include <array>
#include <vector>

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
// The most bytes of copies cut within their header, one behind the other, looked through for
// the header that follows them.
constexpr std::int64_t kMostCutBytes = 8 * (kReplyHeaderSize - 1);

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

bool ViewerReplyFramer::LaterByForm(std::int64_t at) const {
  if (!by_form_ || FormAt(at) != Header::kYes) return false;
  // Not of the head's own request, nor of a request as old as it by its bytes' arrival.
  if (BytesAt(at, kFramerTagSize) == BytesAt(start_, kFramerTagSize)) return false;
  const Seen seen = Classified(at);
  return seen.header != Header::kYes || seen.seq > head_seq_;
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
  // Where the head's tag is no recent one, a header of the viewer's form is a later reply's.
  if (by_form_ && FormAt(at) == Header::kMaybe) return true;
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
  return IsLaterAt(at) ? Bound::kYes : Bound::kNo;
}

ViewerReplyFramer::Stop ViewerReplyFramer::StopAt(std::int64_t at, bool open_next) const {
  const std::int64_t end = End();
  for (std::int64_t junk = 0; junk <= kMostCutBytes && at + junk <= end; ++junk) {
    // Every header starts with "1", and so does a copy cut within one.
    if (junk > 0 && ByteAt(at) != '1') break;
    const Bound bound = BoundAt(at + junk);
    if (bound == Bound::kNo) continue;
    if (junk == 0) return bound == Bound::kYes ? Stop{Bound::kYes, at} : Stop{Bound::kMaybe};
    // The bytes before it are copies cut within their header, its own or the head's.
    if (!CutWithinHeader(at, at + junk, start_, at + junk)) {
      // The header behind them still coming may yet show them its own copies cut short.
      if (open_next && bound == Bound::kMaybe &&
          CutWithinHeader(at, at + junk, start_, at + junk, true)) {
        return {Bound::kMaybe};
      }
      continue;
    }
    if (bound != Bound::kYes) return {Bound::kMaybe};
    return {Bound::kYes, at + junk};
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

bool ViewerReplyFramer::CutWithinHeader(std::int64_t from, std::int64_t to, std::int64_t first,
                                        std::int64_t second, bool second_open) const {
  // Each of them is the first bytes of the header at `first` or at `second` (-1: none) as far as
  // its bytes go, short of a whole header; a few of them at most.
  const std::int64_t gap = to - from;
  if (gap > kMostCutBytes) return false;
  const auto known = [this](std::int64_t at) {
    return at < 0 ? 0 : std::min<std::int64_t>(End() - at, kReplyHeaderSize - 1);
  };
  const std::int64_t first_bytes = known(first);
  const std::int64_t second_bytes = known(second);
  std::array<bool, kMostCutBytes + 1> ends{};
  ends[0] = true;
  for (std::int64_t i = 0; i < gap; ++i) {
    if (!ends[static_cast<std::size_t>(i)]) continue;
    bool one = first_bytes > 0;
    bool other = second_bytes > 0;
    for (std::int64_t n = 1; i + n <= gap && (one || other); ++n) {
      const std::uint8_t byte = ByteAt(from + i + n - 1);
      one = one && n <= first_bytes && byte == ByteAt(first + n - 1);
      other = other && n < kReplyHeaderSize &&
              (n <= second_bytes ? byte == ByteAt(second + n - 1) : second_open);
      if (one || other) ends[static_cast<std::size_t>(i + n)] = true;
    }
  }
  return ends[static_cast<std::size_t>(gap)];
}

ViewerReplyFramer::Compared ViewerReplyFramer::CompareCopy(std::int64_t at, std::int64_t limit,
                                                           std::int64_t from) const {
  const std::int64_t end = End();
  std::int64_t k = from;
  while (k < limit && at + k < end && ByteAt(at + k) == ByteAt(start_ + k)) ++k;
  if (k == limit) return {Match::kWhole, k};
  if (at + k == end) return {Match::kPending, k};
  // It differs: a copy that was cut short stops where another copy or a later reply starts,
  // which may be a few bytes back when that one's first bytes equal the head's there (and may
  // not have come whole yet).
  if (const std::int64_t back = StartsJustBefore(at + k, at); back >= 0) {
    return {Match::kCut, back - at, back};
  }
  for (std::int64_t back = std::max(at + kReplyHeaderSize, at + k - kReplyHeaderSize + 1);
       back < at + k; ++back) {
    if (BoundAt(back) == Bound::kMaybe) return {Match::kPending, k};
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

std::int64_t ViewerReplyFramer::ReplyLengthAt(std::int64_t at) const {
  switch (ShapeOf(ByteAt(at + 4), ByteAt(at + 5))) {
    case Shape::kFixed:
      return MinimumReplyLength(BytesAt(at, kReplyHeaderSize));
    case Shape::kRow:
      if (End() - at < kRowWithRecord) return -1;
      return kRowWithRecord + ByteAt(at + kReplyDataOffset + kTrailingLengthAt) * 256 +
             ByteAt(at + kReplyDataOffset + kTrailingLengthAt + 1);
    case Shape::kInfo:
      // Its NULs are counted where they are needed, each only once.
    case Shape::kChunk:
      return -1;
  }
  return -1;
}

std::int64_t ViewerReplyFramer::LaterLength(std::int64_t at) {
  if (ShapeOf(ByteAt(at + 4), ByteAt(at + 5)) != Shape::kInfo) return ReplyLengthAt(at);
  // The console information's NULs, counted on from where the last read left them.
  if (later_at_ != at) {
    later_at_ = at;
    later_searched_ = at + kReplyDataOffset;
    later_nuls_ = 0;
  }
  for (; later_searched_ < End() && later_nuls_ < kConsoleInfoFields; ++later_searched_) {
    if (ByteAt(later_searched_) == 0) ++later_nuls_;
  }
  return later_nuls_ == kConsoleInfoFields ? later_searched_ - at : -1;
}

std::int64_t ViewerReplyFramer::InsideOf(std::int64_t limit, bool settled) {
  const std::int64_t end = End();
  if (inside_end_ == end && inside_by_form_ == by_form_ && inside_settled_ == settled) {
    return inside_;
  }
  inside_pending_ = false;
  const std::int64_t s = start_;
  // The NULs inside it, found once for all the console information headers in it (which come in
  // order): the fifth behind a header's first nine bytes ends that one.
  std::vector<std::int64_t> nuls;
  std::int64_t nul_scan = s;
  std::size_t nul_first = 0;
  const auto info_length = [&](std::int64_t at) -> std::int64_t {
    while (nul_first < nuls.size() && nuls[nul_first] < at + kReplyDataOffset) ++nul_first;
    while (nuls.size() < nul_first + kConsoleInfoFields && nul_scan < limit) {
      if (nul_scan >= at + kReplyDataOffset && ByteAt(nul_scan) == 0) nuls.push_back(nul_scan);
      ++nul_scan;
    }
    if (nuls.size() < nul_first + kConsoleInfoFields) return -1;
    return nuls[nul_first + kConsoleInfoFields - 1] + 1 - at;
  };
  // A reply inside reads as one when it may run on past the end of this one (and so reads the
  // bytes behind it), or is whole and followed by a copy of it or a later reply.
  const auto reads = [&](std::int64_t at) {
    const std::int64_t length = ShapeOf(ByteAt(at + 4), ByteAt(at + 5)) == Shape::kInfo
                                    ? info_length(at)
                                    : ReplyLengthAt(at);
    return length < 0 || at + length > limit || StopAt(at + length).bound == Bound::kYes;
  };
  std::int64_t first = -1;
  std::int64_t earliest = -1;
  const auto consider = [&](std::int64_t at) {
    if (earliest < 0) earliest = at;
    if (reads(at)) first = at;
  };
  if (!by_form_) {
    // Its copies, later replies and replies of its request with another code, as classified.
    // Right behind a reply taken whole, one with another code is its text (a request is answered
    // with one reply, and a resend with its bytes), unless it starts right behind its header, has
    // come whole and stands where a reply may: the head was a stray header of that tag.
    const QByteArrayView head = BytesAt(s, kReplyHeaderSize);
    const auto other_code = [&](std::int64_t at) {
      const std::int64_t length = LaterReplyLength(at);
      const bool open = length >= 0 && at + length == end && length < kWholeChunk &&
                        ShapeOf(ByteAt(at + 4), ByteAt(at + 5)) == Shape::kChunk;
      if (length < 0 || at + length > end || open) return Bound::kMaybe;
      const std::int64_t next = at + length;
      if (next == end) return settled ? Bound::kYes : Bound::kMaybe;
      if (end - next < kReplyHeaderSize) return Bound::kMaybe;
      return BytesAt(next, kReplyHeaderSize) == BytesAt(at, kReplyHeaderSize) || IsLaterAt(next)
                 ? Bound::kYes
                 : Bound::kNo;
    };
    auto it = std::upper_bound(headers_.begin(), headers_.end(), s,
                               [](std::int64_t a, const Found& f) { return a < f.at; });
    for (; it != headers_.end() && it->at < limit && first < 0; ++it) {
      if (it->seq < floor_seq_ || it->seq < head_seq_) continue;
      if (it->seq == head_seq_ && in_step_ && BytesAt(it->at, kReplyHeaderSize) != head) {
        if (it->at != s + kReplyHeaderSize) continue;
        const Bound stands = other_code(it->at);
        if (stands == Bound::kMaybe) inside_pending_ = true;
        if (stands != Bound::kYes) continue;
        earliest = earliest < 0 ? it->at : earliest;
        first = it->at;
        continue;
      }
      consider(it->at);
    }
  } else {
    // Its tag no recent one: its copies, and any header of the viewer's form.
    const QByteArrayView head = BytesAt(s, kReplyHeaderSize);
    for (std::int64_t at = s + 1; at < limit && at + kReplyHeaderSize <= end && first < 0; ++at) {
      if (BytesAt(at, kReplyHeaderSize) == head || LaterByForm(at)) consider(at);
    }
  }
  inside_end_ = end;
  inside_by_form_ = by_form_;
  inside_settled_ = settled;
  inside_ = first;
  inside_earliest_ = earliest;
  return first;
}

bool ViewerReplyFramer::LaterMayStart(std::int64_t limit) const {
  const std::int64_t end = End();
  for (std::int64_t at = std::max(start_ + 1, end - kReplyHeaderSize + 1); at < limit; ++at) {
    const std::int64_t tag_bytes = std::min<std::int64_t>(end - at, kFramerTagSize);
    if (HeaderAt(at).header != Header::kMaybe) continue;
    for (const SentTag& known : recent_tags_) {
      if (known.seq > head_seq_ && known.seq >= floor_seq_ &&
          QByteArrayView(known.bytes).first(tag_bytes) == BytesAt(at, tag_bytes)) {
        return true;
      }
    }
  }
  return false;
}

bool ViewerReplyFramer::TailMayStart(std::int64_t limit) const {
  for (std::int64_t at = std::max(start_ + 1, limit - kReplyHeaderSize + 1); at < limit; ++at) {
    if (MayStartRelevant(at)) return true;
  }
  return false;
}

std::optional<QByteArray> ViewerReplyFramer::Next() { return Take(false); }

std::optional<QByteArray> ViewerReplyFramer::Settle() { return Take(true); }

bool ViewerReplyFramer::QuietWouldMove() {
  if (!HasPending()) return false;
  const Header head = HeadHeader();
  if (head != Header::kYes) return head == Header::kNo;
  return Measure(true).verdict != Verdict::kWait;
}

std::optional<QByteArray> ViewerReplyFramer::Take(bool settled) {
  while (HasPending()) {
    const Header head = HeadHeader();
    if (head == Header::kNo) {
      // Right behind a reply taken whole, copies of it cut within its header in front of another
      // copy of it keep the step.
      const std::int64_t next = NextHeaderAfter(start_);
      const bool cut_copies =
          in_step_ && next + kReplyHeaderSize <= End() && last_taken_.size() >= kReplyHeaderSize &&
          BytesAt(next, kReplyHeaderSize) == QByteArrayView(last_taken_).first(kReplyHeaderSize) &&
          CutWithinHeader(start_, next, -1, next);
      Advance(next - start_, false, cut_copies);
      continue;
    }
    if (head == Header::kMaybe) return std::nullopt;
    const Step step = Measure(settled);
    if (step.verdict == Verdict::kWait) return std::nullopt;
    if (step.verdict == Verdict::kDrop) {
      Advance(step.length, false, step.keep_step);
      continue;
    }
    // A reply shorter than its code allows is no reply (a row the console could not write is its
    // first nine bytes).
    const Shape shape = ShapeOf(ByteAt(start_ + 4), ByteAt(start_ + 5));
    const std::int64_t least = shape == Shape::kRow || shape == Shape::kChunk
                                   ? kReplyDataOffset
                                   : MinimumReplyLength(BytesAt(start_, kReplyHeaderSize));
    if (step.length < least) {
      Advance(step.length, false, false);
      continue;
    }
    QByteArray reply = BytesAt(start_, step.length).toByteArray();
    Advance(step.length, true, false);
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

ViewerReplyFramer::Step ViewerReplyFramer::Measure(bool settled) {
  // Behind a late answer, whose tag is no recent one, or a reply held while its tag has gone
  // from the recent ones, the tags of the replies behind it may have gone too: a header of the
  // viewer's form there is a later reply's.
  by_form_ =
      head_seq_ == 0 || std::none_of(recent_tags_.begin(), recent_tags_.end(),
                                     [this](const SentTag& tag) { return tag.seq == head_seq_; });
  if (in_step_ && !dup_refuted_) {
    if (std::optional<Step> step = MeasureDuplicate(settled)) return *step;
  }
  for (;;) {
    if (std::optional<Step> step = MeasureHead(settled)) return *step;
  }
}

std::optional<ViewerReplyFramer::Step> ViewerReplyFramer::MeasureHead(bool settled) {
  const std::int64_t s = start_;
  const std::int64_t end = End();
  const std::int64_t held = end - s;
  const Shape shape = ShapeOf(ByteAt(s + 4), ByteAt(s + 5));
  const bool chunk = shape == Shape::kChunk;
  const std::int64_t length = ReadingLength();
  // Its whole length has come (for a chunk, a whole chunk's).
  const bool there = length >= 0 && held >= length;
  const std::int64_t extent = length >= 0 ? s + length : end;
  const std::int64_t inside_end = std::min(extent, end);
  const QByteArrayView head = BytesAt(s, kReplyHeaderSize);

  // Inside it, the first copy of it or reply to a later request.
  std::int64_t copy = -1;
  Compared match;
  for (;;) {
    copy = first_copy_;
    match = first_match_;
    if (copy >= 0) {
      if (const std::optional<Step> step = MeasureSetCopy(length, there, settled)) return *step;
      if (first_copy_ >= 0) break;
      // The copy read no further than a look-alike does: the search goes on behind it.
      continue;
    }
    // The first reply to a later request inside it, as its bytes were classified on arrival,
    // and the first copy of it, told by its own header.
    walk_at_ = std::max(walk_at_, s + 1);
    auto it = std::lower_bound(headers_.begin(), headers_.end(), walk_at_,
                               [](const Found& f, std::int64_t a) { return f.at < a; });
    while (it != headers_.end() && it->at < inside_end &&
           !(it->seq > head_seq_ && it->seq >= floor_seq_)) {
      ++it;
    }
    const std::int64_t later = it != headers_.end() && it->at < inside_end ? it->at : -1;
    walk_at_ = std::min(inside_end, it != headers_.end() ? it->at : header_scan_);
    // Where the head's tag is no recent one, a header of the viewer's form is a later reply's.
    own_scan_ = std::max(own_scan_, s + 1);
    while (own_scan_ < inside_end && own_scan_ + kReplyHeaderSize <= end &&
           BytesAt(own_scan_, kReplyHeaderSize) != head && !LaterByForm(own_scan_)) {
      ++own_scan_;
    }
    const bool found_one = own_scan_ < inside_end && own_scan_ + kReplyHeaderSize <= end;
    const bool own = found_one && BytesAt(own_scan_, kReplyHeaderSize) == head;
    std::int64_t later_at = later;
    if (found_one && !own && (later < 0 || own_scan_ < later)) later_at = own_scan_;
    if (later_at >= 0 && (!own || later_at < own_scan_)) {
      const std::int64_t before = later_at - s;
      // Inside a late reply right behind one taken whole, whose length its bytes have told, a
      // later reply may be a look-alike in its bytes: its whole length tells once it has come,
      // and a quiet short of it that it was cut short. Right behind a row's first nine bytes,
      // inside a chunk or a reply still short of the bytes that tell its length, or behind bytes
      // that started no reply, a later reply ends that one.
      if (in_step_ && !chunk && length >= 0 &&
          !(shape == Shape::kRow && before == kReplyDataOffset)) {
        const std::int64_t later_length = LaterLength(later_at);
        if (there && later_length >= 0 && later_at + later_length == s + length) {
          // One that ends where this one does is its last bytes only when a copy of this one (the
          // answer to the resent request) follows; the next bytes tell, or at a quiet the later
          // reply is one.
          const Stop after = StopAt(s + length);
          if (after.bound == Bound::kYes && BytesAt(after.next, kReplyHeaderSize) == head) {
            return MeasureWhole(length, settled);
          }
          if (after.bound == Bound::kMaybe && !settled) return Step{};
        } else if (there) {
          // Whole by its length, with nothing behind it that shows it cut: a later reply inside
          // is its text.
          return MeasureWhole(length, settled);
        } else if (!settled || !LaterReplyStands(later_at)) {
          // Short of its length: it may still come whole, unless the later reply inside it is
          // whole and stands where a reply may, which shows it cut.
          return Step{};
        }
      }
      // A reply to a later request: this one stopped where that starts. A chunk of some
      // length was the last of its file, unless its whole length is followed by a copy of it or
      // a later reply; a row nine bytes long had no record; anything else was cut short.
      if (chunk && before >= kReplyDataOffset) {
        if (there && StopBehind(length).bound == Bound::kYes) return Step{Verdict::kTake, length};
        return Step{Verdict::kTake, before};
      }
      if (shape == Shape::kRow && before == kReplyDataOffset) return Step{Verdict::kTake, before};
      return Step{Verdict::kDrop, before};
    }
    if (!own) break;
    // Its own header inside it starts a copy of it when what follows agrees with it as far as
    // both go; otherwise it is a look-alike in its data.
    const std::int64_t at = own_scan_;
    const std::int64_t before = at - s;
    const Compared c = CompareCopy(at, before, copy_at_ == at ? copy_matched_ : kReplyHeaderSize);
    if (c.match == Match::kDiffers) {
      // It agrees with it up to where copies cut within their header sit right before it: this
      // one was cut short there, as the copy runs on past that.
      if (CutWithinHeader(s + c.length, at, s, -1)) return Step{Verdict::kDrop, before};
      ++own_scan_;
      continue;
    }
    if (c.match == Match::kPending) {
      copy_at_ = at;
      copy_matched_ = c.length;
      const bool nine = shape == Shape::kRow && before == kReplyDataOffset;
      // A reply whose whole length has come reads whole or not by what follows it.
      if (!nine && !chunk && there) return MeasureWhole(length, settled);
      // At a quiet, nothing more comes: a copy of a row's first nine bytes was cut at the end
      // of the bytes.
      if (!nine || !settled || at + c.length != end) return Step{};
      copy = at;
      match = {Match::kCut, c.length, end};
      break;
    }
    first_copy_ = at;
    first_match_ = c;
  }
  if (copy >= 0) {
    const std::int64_t before = copy - s;
    const bool variable = chunk || (shape == Shape::kRow && before == kReplyDataOffset);
    if (!variable) {
      // A copy cut short itself may be the last bytes of a whole reply and a copy of it or a
      // later reply behind them: the whole length tells, once it has come, unless it is read from
      // the copies' bytes. Short of that length, a reply right behind one taken whole waits for
      // it (a cut copy's repeat brings it); behind bytes that started none it may be a
      // look-alike, whose length nothing will fill.
      if (!LengthInCopy(copy)) {
        if (there) return MeasureWhole(length, settled);
        // At a quiet, a copy cut short where a later reply starts that has come whole shows it
        // cut short; a run of copies of its header alone shows nothing.
        const bool later_whole = settled && match.match == Match::kCut && IsLaterAt(match.next) &&
                                 LaterReplyStands(match.next);
        if (in_step_ && !later_whole) return Step{};
      } else if (match.match != Match::kWhole) {
        // A copy that stops short of the bytes before it is cut short itself, its repeat behind
        // it, or a look-alike, when the copies cut short behind it end in none that agrees with
        // it. Then the head's own length tells once it has come, and a quiet short of it gives
        // it up; until the last of them has shown which, the next bytes tell.
        const Match last = CutCopiesEnd(copy, match);
        if (last == Match::kPending && !settled) return Step{};
        if (last != Match::kWhole && last != Match::kPending) {
          if (there) return MeasureWhole(length, settled);
          if (!settled) return Step{};
        }
      }
      return Step{Verdict::kDrop, before};
    }
    // A whole chunk's length followed by a whole copy of all of it is a whole chunk, whatever
    // look-alikes its data hold: a last chunk's copies never line up so.
    if (chunk && there && end - s >= 2 * length &&
        CompareCopy(s + length, length, 0).match == Match::kWhole) {
      return Step{Verdict::kTake, length};
    }
    // A row whose record starts with its own first nine bytes is read whole by its length
    // first: only when that fails is it a row of nine bytes followed by its copies.
    if (!chunk && there && StopBehind(length).bound == Bound::kYes) {
      return Step{Verdict::kTake, length};
    }
    // A chunk or a row of nine bytes was whole unless a copy of it runs on past it.
    const Step step = MeasureRun(copy, match, settled, first_copy_ == copy);
    if (!chunk && step.cut) return RowOverCopy(length, there, settled, copy);
    if (step.false_copy) {
      // A copy behind it that differs from it: its first copy was a look-alike in its data, and
      // the search goes on behind that.
      own_scan_ = copy + 1;
      copy_at_ = -1;
      first_copy_ = -1;
      first_match_ = {};
      run_at_ = -1;
      run_match_ = {};
      return std::nullopt;
    }
    if (!chunk || !step.cut) return step;
    // A whole chunk whose data repeat its first bytes reads so too: its whole length tells once
    // it has come (unless a later reply starts inside it, which no chunk runs past), or, short of
    // it, the bytes stopping.
    if (there && !LaterBehind(copy, s + length)) return MeasureRepeating(length, step);
    return settled || there ? step : Step{};
  }
  if (there) return MeasureWhole(length, settled);
  // A reply that is no reply's start keeps the next reply's start at the bound.
  if (held > kMaxHeldReply) return Step{Verdict::kDrop, NextHeaderAfter(s) - s};
  return Step{};
}

bool ViewerReplyFramer::IsLaterAt(std::int64_t at) const {
  if (LaterByForm(at)) return true;
  const Seen seen = Classified(at);
  return seen.header == Header::kYes && seen.seq > head_seq_ && seen.seq >= floor_seq_;
}

std::int64_t ViewerReplyFramer::HeaderWithin(std::int64_t from, std::int64_t to,
                                             std::int64_t of) const {
  // A copy of the reply at `of`, or a reply to a later request, as classified on arrival.
  const std::int64_t stop = std::min(to, End() - kReplyHeaderSize + 1);
  auto it = std::lower_bound(headers_.begin(), headers_.end(), from,
                             [](const Found& f, std::int64_t a) { return f.at < a; });
  for (; it != headers_.end() && it->at < stop; ++it) {
    if (it->seq >= floor_seq_ && (it->seq > head_seq_ || BytesAt(it->at, kReplyHeaderSize) ==
                                                             BytesAt(of, kReplyHeaderSize))) {
      return it->at;
    }
  }
  return -1;
}

std::int64_t ViewerReplyFramer::LaterReplyLength(std::int64_t at) {
  const std::int64_t end = End();
  const std::int64_t held = end - at;
  switch (ShapeOf(ByteAt(at + 4), ByteAt(at + 5))) {
    case Shape::kFixed:
      return MinimumReplyLength(BytesAt(at, kReplyHeaderSize));
    case Shape::kRow:
      // A row the console could not write is its first nine bytes alone.
      if (held == kReplyDataOffset) return kReplyDataOffset;
      if (held >= kReplyDataOffset + kReplyHeaderSize && IsLaterAt(at + kReplyDataOffset)) {
        return kReplyDataOffset;
      }
      return ReplyLengthAt(at);
    case Shape::kInfo:
      return LaterLength(at);
    case Shape::kChunk: {
      // A whole chunk, or the last of its file ending where the next reply or its copy starts,
      // or where the bytes end.
      const std::int64_t next = HeaderWithin(at + kReplyDataOffset, at + kWholeChunk, at);
      if (next >= 0) return next - at;
      if (held >= kWholeChunk) return kWholeChunk;
      return held >= kReplyDataOffset ? held : -1;
    }
  }
  return -1;
}

bool ViewerReplyFramer::LaterReplyStands(std::int64_t at) {
  const std::int64_t end = End();
  if (end - at < kReplyHeaderSize || !IsLaterAt(at)) return false;
  const std::int64_t length = LaterReplyLength(at);
  if (length >= 0 && at + length <= end) return true;
  // Or it is a copy cut short, and its repeat has started: the repeat's first bytes are the
  // cut copy's, compared once.
  const std::int64_t limit = length >= 0 ? std::min(at + length, end) : end;
  const std::int64_t copy = HeaderWithin(at + 1, limit, at);
  if (copy < 0 || BytesAt(copy, kReplyHeaderSize) != BytesAt(at, kReplyHeaderSize)) return false;
  if (stands_copy_ != copy || stands_at_ != at) {
    stands_copy_ = copy;
    stands_at_ = at;
    stands_agrees_ =
        copy + (copy - at) <= end && BytesAt(copy, copy - at) == BytesAt(at, copy - at);
  }
  return stands_agrees_;
}

ViewerReplyFramer::Match ViewerReplyFramer::CutCopiesEnd(std::int64_t first, Compared match) const {
  // A few copies cut short one behind the other, each stopping where the next starts: how the
  // last of them compares with the head, as far as the bytes before the first go.
  const QByteArrayView head = BytesAt(start_, kReplyHeaderSize);
  const std::int64_t before = first - start_;
  for (int copies = 0; copies < 8 && match.match == Match::kCut; ++copies) {
    const std::int64_t next = match.next;
    if (next + kReplyHeaderSize > End()) return Match::kPending;
    if (BytesAt(next, kReplyHeaderSize) != head) return Match::kDiffers;
    match = CompareCopy(next, before, kReplyHeaderSize);
  }
  return match.match;
}

bool ViewerReplyFramer::LaterBehind(std::int64_t at, std::int64_t before) {
  later_behind_ = std::max(later_behind_, at + 1);
  auto it = std::lower_bound(headers_.begin(), headers_.end(), later_behind_,
                             [](const Found& f, std::int64_t a) { return f.at < a; });
  for (; it != headers_.end(); ++it) {
    if (it->seq > head_seq_ && it->seq >= floor_seq_) return it->at < before;
  }
  later_behind_ = header_scan_;
  return false;
}

bool ViewerReplyFramer::LengthInCopy(std::int64_t copy) const {
  // A row's record, or the console information's fifth NUL, which no copy of it holds before
  // its own ninth byte.
  const Shape shape = ShapeOf(ByteAt(start_ + 4), ByteAt(start_ + 5));
  return shape == Shape::kInfo || (shape == Shape::kRow && copy - start_ < kRowWithRecord);
}

std::optional<ViewerReplyFramer::Step> ViewerReplyFramer::MeasureSetCopy(std::int64_t length,
                                                                         bool there, bool settled) {
  const std::int64_t s = start_;
  const std::int64_t end = End();
  const std::int64_t copy = first_copy_;
  const Shape shape = ShapeOf(ByteAt(s + 4), ByteAt(s + 5));
  const bool variable =
      shape == Shape::kChunk || (shape == Shape::kRow && copy - s == kReplyDataOffset);
  // Only a copy that agrees with a reply of a set length all along the bytes before it is
  // weighed here; the rest go on below.
  if (variable || first_match_.match != Match::kWhole) return std::nullopt;
  // A copy starting before the bytes that give its length gives it a length of the copy's
  // bytes: it was cut short, unless the row read whole by that length stands.
  if (LengthInCopy(copy)) {
    if (shape == Shape::kRow) return RowOverCopy(length, there, settled, copy);
    return Step{Verdict::kDrop, copy - s};
  }
  // It was cut short where the copy starts, or it is whole and its data repeat its first bytes:
  // whichever of the two readings ends first tells, by what follows that end.
  const std::int64_t copy_length = ReplyLengthAt(copy);
  const std::int64_t copy_end = copy_length >= 0 ? copy + copy_length : -1;
  const std::int64_t own_end = there ? s + length : -1;
  if (own_end >= 0 && copy_end == own_end) return Step{Verdict::kDrop, copy - s};
  if (own_end >= 0 && (copy_end < 0 || copy_end > own_end)) return std::nullopt;
  if (copy_end < 0 || copy_end > end) {
    // Neither has ended yet; a later reply behind the copy shows that every copy has come, and
    // the copy goes next.
    return LaterBehind(copy, end) ? Step{Verdict::kDrop, copy - s} : Step{};
  }
  switch (StopAt(copy_end).bound) {
    case Bound::kYes:
      return Step{Verdict::kDrop, copy - s};
    case Bound::kNo:
      // Followed by bytes that start nothing: a look-alike in its data.
      own_scan_ = copy + 1;
      copy_at_ = -1;
      first_copy_ = -1;
      first_match_ = {};
      return std::nullopt;
    default:
      // Nothing more has come behind the copy for a moment: it is the whole reply.
      return settled ? Step{Verdict::kDrop, copy - s} : Step{};
  }
}

ViewerReplyFramer::Step ViewerReplyFramer::RowOverCopy(std::int64_t length, bool there,
                                                       bool settled, std::int64_t copy) {
  const Step cut{Verdict::kDrop, copy - start_};
  // Read whole by its length, it stands when what follows starts a copy of it or a later reply,
  // or nothing more comes; bytes behind it that start nothing show it a copy cut short, and so
  // does a length read from the copy that the bytes have not filled.
  if (!there) return cut;
  switch (StopBehind(length).bound) {
    case Bound::kYes:
      return {Verdict::kTake, length};
    case Bound::kNo:
      return cut;
    default:
      return settled ? Step{Verdict::kTake, length} : Step{};
  }
}

ViewerReplyFramer::Step ViewerReplyFramer::MeasureRepeating(std::int64_t length, const Step& cut) {
  const std::int64_t s = start_;
  const QByteArrayView head = BytesAt(s, kReplyHeaderSize);
  // Copies of a last chunk cut short may end with its whole copy right at a whole chunk's
  // length, and agree with it as far as the first of them goes: only a copy behind that agrees
  // with it all along, or a later reply, shows it whole; no quiet does.
  if (behind_at_ < 0) {
    const Stop stop = StopAt(s + length);
    if (stop.bound != Bound::kYes || BytesAt(stop.next, kReplyHeaderSize) != head) {
      return MeasureWhole(length, false);
    }
    behind_at_ = stop.next;
    behind_matched_ = kReplyHeaderSize;
  }
  for (;;) {
    const Compared c = CompareCopy(behind_at_, length, behind_matched_);
    switch (c.match) {
      case Match::kPending:
        behind_matched_ = c.length;
        return {};
      case Match::kWhole:
        return {Verdict::kTake, length};
      case Match::kDiffers:
        return cut;
      case Match::kCut:
        // A copy cut short tells nothing; the next one may.
        if (BytesAt(c.next, kReplyHeaderSize) != head) return {Verdict::kTake, length};
        behind_at_ = c.next;
        behind_matched_ = kReplyHeaderSize;
        continue;
    }
  }
}

ViewerReplyFramer::Stop ViewerReplyFramer::StopBehind(std::int64_t length) const {
  Stop stop = StopAt(start_ + length);
  // A copy of it behind it agrees with it as far as both go; a look-alike of its header in the
  // bytes of a copy or reply it ran into does not.
  if (stop.bound == Bound::kYes &&
      BytesAt(stop.next, kReplyHeaderSize) == BytesAt(start_, kReplyHeaderSize) &&
      CompareCopy(stop.next, length, kReplyHeaderSize).match == Match::kDiffers) {
    stop.bound = Bound::kNo;
  }
  return stop;
}

ViewerReplyFramer::Step ViewerReplyFramer::MeasureWhole(std::int64_t length, bool settled) {
  const std::int64_t s = start_;
  const std::int64_t limit = s + length;
  const Stop stop = StopBehind(length);
  if (stop.bound == Bound::kYes) return {Verdict::kTake, length};
  const std::int64_t inside = InsideOf(limit, settled);
  // The bytes behind it start nothing: it is whole, unless a reply starting inside it reads as
  // one; then it was cut short (or is a look-alike), and the first place inside that may start a
  // reply goes next, or a copy that agrees with it as far as both go, before which everything is
  // its cut copy.
  if (stop.bound == Bound::kNo && inside >= 0) {
    // A copy of it or a later reply may be starting in its last bytes: their next bytes tell.
    if (End() - limit < kReplyHeaderSize && TailMayStart(limit)) return {};
    const std::int64_t copy = first_copy_ >= 0 && first_match_.match == Match::kWhole ? first_copy_
                              : copy_at_ >= 0                                         ? copy_at_
                                              : inside_earliest_;
    return {Verdict::kDrop, copy - s};
  }
  // Whether a reply inside it is one, or a copy of it or a later reply starts in its last bytes,
  // the next bytes tell, or a quiet moment says nothing more comes; but a later reply's header
  // still coming inside it tells that it was cut short, once the rest of that header is there.
  const bool may_read_inside = stop.bound != Bound::kNo && inside >= 0;
  // A reply of its request with another code inside it, not whole yet: its rest tells.
  if (!settled && inside < 0 && inside_pending_) return {};
  if (!settled && LaterMayStart(limit)) return {};
  if (settled || (!may_read_inside && !TailMayStart(limit))) return {Verdict::kTake, length};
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
        // Copies cut within their header in front of the next copy or a later reply: it is as
        // long as the reply before it, and they go as bytes that start nothing.
        switch (StopAt(s + taken, true).bound) {
          case Bound::kYes:
            return Step{Verdict::kTake, taken};
          case Bound::kNo:
            break;
          default:
            return Step{};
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
  const auto longer = [&](std::int64_t at) {
    Step step{Verdict::kDrop, at - s};
    step.cut = true;
    return step;
  };
  std::int64_t at = store && run_at_ >= 0 ? run_at_ : first;
  Compared match = store && run_at_ >= 0 ? run_match_ : first_match;
  // A copy as long as this reply that runs on, where a look-alike of its header a few bytes back
  // was tried as the next copy.
  std::int64_t ran_on = store && run_at_ >= 0 ? run_ran_on_ : -1;
  // The copies behind this reply are all cut from the same bytes, any of them may be cut, and
  // the longest is whole: this one was whole unless one of them runs on past it.
  for (;;) {
    if (match.match == Match::kPending) match = CompareCopy(at, before, match.length);
    if (store) {
      run_at_ = at;
      run_match_ = match;
      run_ran_on_ = ran_on;
    }
    switch (match.match) {
      case Match::kPending:
        // Nothing more has come: no copy has shown more than this reply, unless what stops it
        // may yet be a header. A chunk is the last of its file only once a copy as long as it
        // or a later reply has come.
        if (chunk || !settled || at + match.length != end) return {};
        return whole;
      case Match::kDiffers: {
        // It agrees with this one up to where copies cut within their header sit right before
        // the first copy: this one was cut short there.
        if (CutWithinHeader(s + match.length, first, s, -1)) return longer(first);
        // The look-alike tried behind a copy as long as this one is in that copy's data: the
        // copy runs on past this reply.
        if (ran_on >= 0) return longer(ran_on);
        // No copy of it differs from it: the copies so far were look-alikes.
        Step step;
        step.false_copy = true;
        return step;
      }
      case Match::kCut: {
        // A cut copy: the next copy, if one starts where it stops, may still run on past it.
        const std::int64_t next = match.next;
        if (next >= end || BytesAt(next, kReplyHeaderSize) != head) return whole;
        at = next;
        ran_on = -1;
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
        ran_on = -1;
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
        // Unless the next copy or a later reply started a few bytes back, its first bytes equal
        // to this one's last: then this copy was cut there.
        if (const std::int64_t back = StartsJustBefore(at + before, at); back >= 0) {
          if (BytesAt(back, kReplyHeaderSize) != head) return whole;
          ran_on = at;
          at = back;
          match = {Match::kPending, kReplyHeaderSize};
          continue;
        }
        return longer(at);
    }
  }
}

void ViewerReplyFramer::Advance(std::int64_t length, bool whole, bool keep_step) {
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
  inside_end_ = -1;
  later_at_ = -1;
  later_behind_ = 0;
  behind_at_ = -1;
  behind_matched_ = 0;
  stands_copy_ = -1;
  while (!headers_.empty() && headers_.front().at < start_) headers_.pop_front();
  ScanHeaders();
  qsizetype relative = static_cast<qsizetype>(start_ - base_);
  qsizetype scan = relative;
  foundation::ReleaseTakenFront(buffer_, relative, scan);
  base_ = start_ - relative;
}

}  // namespace viewer
