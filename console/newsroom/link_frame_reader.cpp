#include "console/newsroom/link_frame_reader.h"

#include <algorithm>

namespace newsroom {

namespace {

bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

}  // namespace

QList<QByteArray> LinkFrameReader::Append(QByteArrayView bytes, std::int64_t now_ms) {
  if (bytes.isEmpty()) return {};
  QList<QByteArray> frames;
  // The tick may not have come round since the quiet ended: what waited through it is stuck
  // all the same, and must not swallow the client's next frame.
  if (last_byte_ms_ && now_ms - *last_byte_ms_ >= kStuckFrameMs) frames = GiveUpAfterQuiet();
  last_byte_ms_ = now_ms;
  buffer_.append(bytes);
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
  in_step_ = true;
  places_.clear();
  due_ = {};
  return frames;
}

qsizetype LinkFrameReader::FrameLength(qsizetype index) const {
  return rule_.header_size + ((static_cast<unsigned char>(buffer_[index]) << 8) |
                              static_cast<unsigned char>(buffer_[index + 1]));
}

LinkFrameReader::Verdict LinkFrameReader::JudgeEnd(qsizetype end, bool needs_letter,
                                                   bool final) const {
  const qsizetype size = StreamSize();
  if (end == size) return Verdict::kYes;
  if (end > size) return final ? Verdict::kNo : Verdict::kWait;
  const qsizetype shown = needs_letter ? rule_.command_offset : rule_.type_offset;
  if (end + shown >= size) {
    // Too few bytes follow to tell: a short tail once nothing more is coming.
    return final ? Verdict::kYes : Verdict::kWait;
  }
  if (buffer_[At(end) + rule_.type_offset] != rule_.type) return Verdict::kNo;
  return !needs_letter || IsLetter(buffer_[At(end) + rule_.command_offset]) ? Verdict::kYes
                                                                            : Verdict::kNo;
}

qsizetype LinkFrameReader::DueAt(const Place& place) const {
  if (place.end > StreamSize()) return place.end;
  return place.end + (place.needs_letter ? rule_.command_offset : rule_.type_offset) + 1;
}

void LinkFrameReader::LoseStep(qsizetype scan_from) {
  in_step_ = false;
  scan_ = base_ + scan_from;
  places_.clear();
  due_ = {};
}

void LinkFrameReader::Drop(qsizetype to_index) {
  if (to_index <= front_) return;
  dropped_ += to_index - front_;
  front_ = to_index;
}

qsizetype LinkFrameReader::FindWayBack(bool final) {
  const qsizetype size = StreamSize();
  // Places decided by the bytes that came since they were looked at; they all lie before the
  // places not yet looked at, so the first of them that is a way back wins.
  qsizetype found = -1;
  while (!due_.empty() && (final || due_.top().first <= size)) {
    const qsizetype id = due_.top().second;
    due_.pop();
    Place& place = places_[static_cast<std::size_t>(id - first_place_id_)];
    switch (JudgeEnd(place.end, place.needs_letter, final)) {
      case Verdict::kYes:
        if (found < 0 || place.start < found) found = place.start;
        place.settled = true;
        break;
      case Verdict::kNo:
        place.settled = true;
        break;
      case Verdict::kWait:  // its end is there, not yet what shows behind it
        due_.emplace(DueAt(place), id);
        break;
    }
  }
  while (!places_.empty() && places_.front().settled) {
    places_.pop_front();
    ++first_place_id_;
  }
  if (found >= 0) return At(found);

  // A place is looked at once its command byte is there.
  const qsizetype last = buffer_.size() - rule_.command_offset;
  for (qsizetype index = At(scan_); index < last; ++index) {
    if (buffer_[index + rule_.type_offset] != rule_.type) continue;
    const Place place{base_ + index, base_ + index + FrameLength(index),
                      !IsLetter(buffer_[index + rule_.command_offset])};
    const Verdict verdict = JudgeEnd(place.end, place.needs_letter, final);
    if (verdict == Verdict::kYes) {
      scan_ = place.start + 1;
      return index;
    }
    if (verdict == Verdict::kWait) {
      due_.emplace(DueAt(place), first_place_id_ + static_cast<qsizetype>(places_.size()));
      places_.push_back(place);
    }
  }
  scan_ = base_ + std::max(last, At(scan_));
  return -1;
}

QList<QByteArray> LinkFrameReader::Read(bool final) {
  QList<QByteArray> frames;
  const qsizetype size = buffer_.size();
  while (front_ < size) {
    if (!in_step_) {
      const qsizetype way_back = FindWayBack(final);
      if (way_back < 0) break;
      Drop(way_back);
      in_step_ = true;
      places_.clear();
      due_ = {};
      continue;
    }
    const qsizetype left = size - front_;
    if (left <= rule_.type_offset) {
      if (final) Drop(size);
      break;
    }
    if (buffer_[front_ + rule_.type_offset] != rule_.type) {
      LoseStep(front_ + 1);
      continue;
    }
    const qsizetype length = FrameLength(front_);
    if (length <= left) {
      frames.append(buffer_.mid(front_, length));
      front_ += length;
      continue;
    }
    if (!final) break;
    // Given up: frames may start inside it.
    LoseStep(front_ + 1);
  }
  if (!in_step_) {
    // Out of step, only the undecided places and what is not yet looked at are kept.
    const qsizetype keep = places_.empty() ? scan_ : places_.front().start;
    Drop(final ? size : At(keep));
  }
  if (front_ == buffer_.size()) {
    base_ += buffer_.size();
    buffer_.clear();
    front_ = 0;
  } else if (front_ >= buffer_.size() / 2) {
    base_ += front_;
    buffer_.remove(0, front_);
    front_ = 0;
  }
  return frames;
}

}  // namespace newsroom
