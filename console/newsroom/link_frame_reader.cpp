#include "console/newsroom/link_frame_reader.h"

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
  mode_ = Mode::kDoubt;
  doubt_end_ = end;
  scan_ = start + 1;
  return true;
}

LinkFrameReader::Chain LinkFrameReader::ScanTo(qsizetype limit, bool final) {
  for (; scan_ < limit; ++scan_) {
    if (!TypeAt(scan_)) continue;
    const Chain chain = Judge(scan_, final);
    if (chain != Chain::kBroken) return chain;
  }
  return Chain::kBroken;
}

bool LinkFrameReader::StepInDoubt(bool final, QList<QByteArray>& frames) {
  switch (ScanTo(doubt_end_, final)) {
    case Chain::kWhole:
      // The frame was cut short, and its count ran into the one found here.
      Drop(scan_);
      mode_ = Mode::kInStep;
      return true;
    case Chain::kOpen:
      return false;
    case Chain::kBroken:
      break;
  }
  // No header inside it can be a frame: it is one, followed by bytes that start none.
  Take(doubt_end_, frames);
  return true;
}

bool LinkFrameReader::StepOutOfStep(bool final) {
  const qsizetype size = StreamSize();
  switch (ScanTo(size - rule_.type_offset, final)) {
    case Chain::kWhole:
      Drop(scan_);
      mode_ = Mode::kInStep;
      return true;
    case Chain::kOpen:
      Drop(scan_);
      return false;
    case Chain::kBroken:
      break;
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
      return StepOutOfStep(final);
  }
  return false;
}

bool LinkFrameReader::Force(QList<QByteArray>& frames) {
  switch (mode_) {
    case Mode::kInStep: {
      // Whole, the frame waited for a frame behind a short tail to prove its chain.
      const qsizetype start = base_ + front_;
      if (!TypeAt(start) || EndOf(start) > StreamSize()) return false;
      Take(EndOf(start), frames);
      return true;
    }
    case Mode::kDoubt:
      Take(doubt_end_, frames);
      return true;
    case Mode::kOutOfStep:
      // Held past the bound, the place's chain has shown at least one step.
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
