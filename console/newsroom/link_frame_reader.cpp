#include "console/newsroom/link_frame_reader.h"

#include <algorithm>
#include <cstring>

namespace newsroom {

QList<QByteArray> LinkFrameReader::Append(QByteArrayView bytes, std::int64_t now_ms) {
  if (bytes.isEmpty()) return {};
  QList<QByteArray> frames;
  // The tick may not have come round since the quiet ended: what waited through it is stuck
  // all the same, and must not swallow the client's next frame.
  if (last_byte_ms_ && now_ms - *last_byte_ms_ >= kStuckFrameMs) frames = GiveUpAfterQuiet();
  last_byte_ms_ = now_ms;
  buffer_.append(bytes);
  broken_.append(QByteArray(bytes.size(), '\0'));
  frames += Read(false);
  return frames;
}

QList<QByteArray> LinkFrameReader::Expire(std::int64_t now_ms) {
  if (!last_byte_ms_ || now_ms - *last_byte_ms_ < kStuckFrameMs) return {};
  return GiveUpAfterQuiet();
}

void LinkFrameReader::Clear() { *this = LinkFrameReader(rule_); }

QList<QByteArray> LinkFrameReader::GiveUpAfterQuiet() {
  QList<QByteArray> frames;
  if (Waiting()) {
    ++given_up_;
    frames = Read(true);
  }
  // A client that got no answer starts again with a whole frame.
  mode_ = Mode::kInStep;
  chain_.clear();
  pending_.clear();
  return frames;
}

qsizetype LinkFrameReader::EndOf(qsizetype offset) const {
  const qsizetype index = At(offset);
  return offset + rule_.header_size +
         ((static_cast<unsigned char>(buffer_[index]) << 8) |
          static_cast<unsigned char>(buffer_[index + 1]));
}

LinkFrameReader::Chain LinkFrameReader::Judge(qsizetype place, bool final) {
  if (broken_[At(place)] != 0) return Chain::kBroken;
  // A chain left open by the last read goes on from where it stopped.
  if (chain_.empty() || chain_.front() != place) chain_.assign(1, place);
  const qsizetype size = StreamSize();
  for (;;) {
    const qsizetype end = EndOf(chain_.back());
    if (end == size) return Chain::kWhole;
    if (end > size) {
      if (!final) return Chain::kOpen;
    } else if (end + rule_.type_offset >= size) {
      // Too few bytes follow to show a type byte: a short tail once nothing more is coming.
      return final ? Chain::kWhole : Chain::kOpen;
    } else if (broken_[At(end)] == 0 && TypeAt(end)) {
      chain_.push_back(end);
      continue;
    }
    for (const qsizetype node : chain_) broken_[At(node)] = 1;
    chain_.clear();
    return Chain::kBroken;
  }
}

bool LinkFrameReader::ArrivingInsideChainHeaders(bool final) {
  if (final || chain_.empty()) return false;
  if (arriving_for_ != chain_.front()) {
    arriving_for_ = chain_.front();
    arriving_checked_ = chain_.front() + 1;
  }
  const qsizetype size = StreamSize();
  const qsizetype header = rule_.header_size;
  // Only the headers that end past arriving_checked_ are left to look through.
  auto node = std::upper_bound(chain_.begin(), chain_.end(), arriving_checked_ - header);
  for (; node != chain_.end(); ++node) {
    const qsizetype header_end = std::min(*node + header, size - rule_.type_offset);
    arriving_checked_ = std::max(arriving_checked_, *node + 1);
    for (; arriving_checked_ < header_end; ++arriving_checked_) {
      const qsizetype at = arriving_checked_;
      if (TypeAt(at) && broken_[At(at)] == 0 && EndOf(at) > size) return true;
    }
  }
  return false;
}

bool LinkFrameReader::RepeatsHeader(qsizetype start, qsizetype place) const {
  const qsizetype length = std::min<qsizetype>(rule_.header_size, StreamSize() - place);
  return length > rule_.type_offset &&
         std::memcmp(buffer_.constData() + At(place), buffer_.constData() + At(start),
                     static_cast<std::size_t>(length)) == 0;
}

LinkFrameReader::Chain LinkFrameReader::Repeat(qsizetype start, qsizetype end, bool final) {
  if (repeat_for_ != start) {
    repeat_for_ = start;
    repeat_scan_ = start + 1;
    repeat_at_ = -1;
  }
  const qsizetype size = StreamSize();
  // A repeat matched only as far as the bytes had come may be given the lie by later ones.
  if (repeat_at_ >= 0 && !RepeatsHeader(start, repeat_at_)) {
    repeat_scan_ = repeat_at_ + 1;
    repeat_at_ = -1;
  }
  if (repeat_at_ < 0) {
    const qsizetype limit = std::min(end, size - rule_.type_offset);
    const char first = buffer_[At(start)];
    for (; repeat_scan_ < limit; ++repeat_scan_) {
      if (buffer_[At(repeat_scan_)] == first && TypeAt(repeat_scan_) &&
          RepeatsHeader(start, repeat_scan_)) {
        repeat_at_ = repeat_scan_;
        break;
      }
    }
    if (repeat_at_ < 0) return Chain::kBroken;
  }
  if (EndOf(repeat_at_) <= size) return Chain::kWhole;
  return final ? Chain::kBroken : Chain::kOpen;
}

bool LinkFrameReader::PendingChain(qsizetype place, bool final) {
  // Marks say only that the chain breaks; the frames on it are found by walking it again.
  pending_.clear();
  const qsizetype size = StreamSize();
  qsizetype node = place;
  while (node + rule_.type_offset < size && TypeAt(node) && EndOf(node) <= size) {
    pending_.push_back(node);
    node = EndOf(node);
  }
  const bool ends_on_stray_bytes = node + rule_.type_offset < size && !TypeAt(node);
  // Once no more bytes are coming, a frame that cannot be finished ends the run as well.
  const bool ends_unfinished = final && node + rule_.type_offset < size && EndOf(node) > size;
  if (pending_.empty() || !(ends_on_stray_bytes || ends_unfinished)) {
    pending_.clear();
    return false;
  }
  pending_end_ = node;
  return true;
}

void LinkFrameReader::Take(qsizetype end, QList<QByteArray>& frames) {
  const qsizetype start = base_ + front_;
  frames.append(buffer_.mid(front_, end - start));
  front_ = At(end);
  if (!chain_.empty() && chain_.front() == start) chain_.pop_front();
  mode_ = Mode::kInStep;
}

void LinkFrameReader::LoseStep(qsizetype from) {
  mode_ = Mode::kOutOfStep;
  scan_ = from;
}

void LinkFrameReader::Drop(qsizetype to_offset) {
  const qsizetype to_index = At(to_offset);
  if (to_index <= front_) return;
  dropped_ += to_index - front_;
  front_ = to_index;
}

void LinkFrameReader::EnterDoubt(qsizetype start, qsizetype end) {
  mode_ = Mode::kDoubt;
  doubt_start_ = start;
  doubt_end_ = end;
  scan_ = start + 1;
}

bool LinkFrameReader::MayWinInDoubt(qsizetype place) const {
  // A header whose payload the frame's end falls in belongs to the frame's payload. One whose
  // frame ends inside this one, or whose header this one's end cuts, is a frame this count has
  // run into; one inside this frame's header leaves that header no more certain than itself.
  return place < doubt_start_ + rule_.header_size || place > doubt_end_ - rule_.header_size ||
         EndOf(place) < doubt_end_;
}

bool LinkFrameReader::StepInStep(bool final, QList<QByteArray>& frames) {
  const qsizetype size = StreamSize();
  const qsizetype start = base_ + front_;
  if (size - start <= rule_.type_offset) {
    if (final) Drop(size);
    return false;
  }
  if (!TypeAt(start)) {
    LoseStep(start + 1);
    return true;
  }
  const qsizetype end = EndOf(start);
  if (end > size) {
    if (!final) return false;
    // Given up: frames may start inside it.
    LoseStep(start + 1);
    return true;
  }
  switch (Repeat(start, end, final)) {
    case Chain::kWhole:
      // A copy cut short, sent again: the repeat is read in its place.
      Drop(repeat_at_);
      return true;
    case Chain::kOpen:
      return false;
    case Chain::kBroken:
      break;
  }
  if (end + rule_.type_offset >= size || TypeAt(end)) {
    Take(end, frames);
    return true;
  }
  // Clients may send a few bytes behind a frame, too few to hold a type byte: a frame that
  // starts within them still vouches for this one's count.
  for (qsizetype next = end + 1; next <= end + rule_.type_offset; ++next) {
    if (next + rule_.type_offset >= size) {
      Take(end, frames);
      return true;
    }
    if (!TypeAt(next)) continue;
    const Chain chain = Judge(next, final);
    if (chain == Chain::kOpen) return false;
    if (chain == Chain::kWhole) {
      Take(end, frames);
      return true;
    }
  }
  EnterDoubt(start, end);
  return true;
}

bool LinkFrameReader::StepInDoubt(bool final, QList<QByteArray>& frames) {
  for (; scan_ < doubt_end_; ++scan_) {
    if (!TypeAt(scan_)) continue;
    const Chain chain = Judge(scan_, final);
    if (chain == Chain::kBroken) continue;
    if (chain == Chain::kOpen) return false;
    // The first place with a whole chain decides; one that cannot win is this frame's payload.
    if (!MayWinInDoubt(scan_)) break;
    if (ArrivingInsideChainHeaders(final)) return false;
    // The frame's count ran into the one found here.
    Drop(scan_);
    mode_ = Mode::kInStep;
    return true;
  }
  // No header inside it can be read in its place: it is a frame, followed by bytes that start
  // none.
  Take(doubt_end_, frames);
  return true;
}

bool LinkFrameReader::StepOutOfStep(bool final, QList<QByteArray>& frames) {
  const qsizetype size = StreamSize();
  if (!pending_.empty()) {
    for (; scan_ < pending_end_; ++scan_) {
      if (!TypeAt(scan_)) continue;
      const Chain chain = Judge(scan_, final);
      if (chain == Chain::kBroken) continue;
      if (chain == Chain::kOpen || ArrivingInsideChainHeaders(final)) return false;
      pending_.clear();
      Drop(scan_);
      mode_ = Mode::kInStep;
      return true;
    }
    // Nothing inside them can be a frame: frames followed by bytes that start none.
    for (const qsizetype node : pending_) frames.append(buffer_.mid(At(node), EndOf(node) - node));
    front_ = At(pending_end_);
    pending_.clear();
    return true;
  }
  for (; scan_ < size - rule_.type_offset; ++scan_) {
    if (!TypeAt(scan_)) continue;
    const Chain chain = Judge(scan_, final);
    if (chain == Chain::kBroken) {
      if (!PendingChain(scan_, final)) continue;
      Drop(scan_);
      ++scan_;
      return true;
    }
    Drop(scan_);
    if (chain == Chain::kOpen || ArrivingInsideChainHeaders(final)) return false;
    mode_ = Mode::kInStep;
    return true;
  }
  // What is not yet looked at is kept, unless no more bytes are coming to finish it.
  Drop(final ? size : scan_);
  return false;
}

bool LinkFrameReader::Step(bool final, QList<QByteArray>& frames) {
  switch (mode_) {
    case Mode::kInStep:
      return StepInStep(final, frames);
    case Mode::kDoubt:
      return StepInDoubt(final, frames);
    case Mode::kOutOfStep:
      return StepOutOfStep(final, frames);
  }
  return false;
}

bool LinkFrameReader::Force(QList<QByteArray>& frames) {
  switch (mode_) {
    case Mode::kInStep: {
      const qsizetype start = base_ + front_;
      if (!TypeAt(start) || EndOf(start) > StreamSize()) return false;
      // A repeat still arriving keeps its start; otherwise the whole frame waited for a frame
      // behind a short tail to prove its chain.
      if (repeat_for_ == start && repeat_at_ >= 0) {
        Drop(repeat_at_);
      } else {
        Take(EndOf(start), frames);
      }
      return true;
    }
    case Mode::kDoubt:
      Take(doubt_end_, frames);
      return true;
    case Mode::kOutOfStep:
      // Held past the bound, the place's chain has shown at least one step.
      pending_.clear();
      mode_ = Mode::kInStep;
      return true;
  }
  return false;
}

QList<QByteArray> LinkFrameReader::Read(bool final) {
  QList<QByteArray> frames;
  for (;;) {
    if (Step(final, frames)) continue;
    if (final || Buffered() <= Bound() || !Force(frames)) break;
  }
  if (final) Drop(StreamSize());
  if (front_ == buffer_.size()) {
    base_ += buffer_.size();
    buffer_.clear();
    broken_.clear();
    front_ = 0;
  } else if (front_ >= buffer_.size() / 2) {
    base_ += front_;
    buffer_.remove(0, front_);
    broken_.remove(0, front_);
    front_ = 0;
  }
  return frames;
}

}  // namespace newsroom
