#include "console/devices/panel_receive.h"

#include <QString>
#include <array>

namespace devices {
namespace {

constexpr std::array<const PanelFrameKind*, 5> kKinds = {
    &kPanelKeyFrame, &kPanelTBarFrame, &kPanelWheelFrame, &kPanelShortFrame4, &kPanelShortFrame5};

// A key frame standing from the last two bytes of the one before it starts this far behind it.
constexpr qsizetype kRunStep = kPanelKeyFrame.length - 2;

}  // namespace

PanelReceiveBuffer::FrameAt PanelReceiveBuffer::BytesAt(qsizetype at,
                                                        const PanelFrameKind& kind) const {
  const qsizetype available = text_.size() - at;
  for (qsizetype i = 0; i < 3 && i < available; ++i) {
    if (text_[at + i] != kind.header[i]) return FrameAt::kNone;
  }
  if (available < kind.length) return FrameAt::kArriving;
  return text_[at + kind.length - 1] == 0x03 ? FrameAt::kWhole : FrameAt::kNone;
}

PanelReceiveBuffer::FrameAt PanelReceiveBuffer::DecideAt(qsizetype at,
                                                         const PanelFrameKind** kind) const {
  // The kinds' headers differ in their first three bytes, so at most one kind is whole here.
  for (const PanelFrameKind* k : kKinds) {
    const FrameAt bytes = BytesAt(at, *k);
    if (bytes == FrameAt::kNone) continue;
    if (kind != nullptr) *kind = k;
    if (bytes == FrameAt::kArriving) return bytes;
    const qsizetype tail = at + k->length - 2;
    if (text_[tail] != kPanelKeyFrame.header[0]) return FrameAt::kWhole;
    return DecideTail(tail);
  }
  return FrameAt::kNone;
}

PanelReceiveBuffer::FrameAt PanelReceiveBuffer::DecideTail(qsizetype first) const {
  // The frame's last two bytes begin a key frame, whose own last two may begin another, and so
  // on: the frame is the cut head of the first key when that key is taken, which it is when it
  // is not in turn the cut head of the next, so only the number of whole keys on the run tells.
  // A run found before holds for every frame whose tail key lies on it.
  if (first < run_first_ || first > run_stop_ || (run_stop_ - first) % kRunStep != 0 ||
      run_stop_ + 2 > text_.size()) {
    run_first_ = first;
    run_stop_ = first;
  }
  FrameAt last = BytesAt(run_stop_, kPanelKeyFrame);
  while (last == FrameAt::kWhole && text_[run_stop_ + kRunStep] == kPanelKeyFrame.header[0]) {
    run_stop_ += kRunStep;
    last = BytesAt(run_stop_, kPanelKeyFrame);
  }
  // A key still arriving at the run's end may yet be whole, until the line has been quiet.
  if (last == FrameAt::kArriving && !Quiet()) return FrameAt::kWaitingOnItsTail;
  const qsizetype keys = (run_stop_ - first) / kRunStep + (last == FrameAt::kWhole ? 1 : 0);
  return keys % 2 == 0 ? FrameAt::kWhole : FrameAt::kNone;
}

void PanelReceiveBuffer::Forget(qsizetype front_bytes) {
  text_.remove(0, front_bytes);
  run_first_ -= front_bytes;
  run_stop_ -= front_bytes;
}

void PanelReceiveBuffer::Append(QByteArrayView bytes, std::int64_t now_ms) {
  now_ms_ = now_ms;
  if (!bytes.isEmpty()) last_byte_ms_ = now_ms;
  text_.append(bytes.data(), bytes.size());
  DropNoise();
  if (text_.size() > kPanelReceiveLimit) {
    const qsizetype dropped = text_.size() - kPanelReceiveLimit;
    Forget(dropped);
    DropNoise();
    // The first time, then every hundredth: a noisy line must not flood the log.
    if (overflows_++ % 100 == 0 && log_) {
      log_(QStringLiteral("Control panel input over %1 bytes: %2 bytes dropped")
               .arg(kPanelReceiveLimit)
               .arg(dropped));
    }
  }
}

void PanelReceiveBuffer::DropNoise() {
  qsizetype keep = 0;
  while (keep < text_.size() && DecideAt(keep) == FrameAt::kNone) ++keep;
  if (keep > 0) Forget(keep);
}

bool PanelReceiveBuffer::Take(PanelFrame* frame) {
  DropNoise();
  const PanelFrameKind* kind = nullptr;
  if (text_.isEmpty() || DecideAt(0, &kind) != FrameAt::kWhole) return false;
  if (frame != nullptr) {
    frame->kind = kind;
    frame->data = text_.mid(3, kind->length - 4);
  }
  Forget(kind->length);
  return true;
}

}  // namespace devices
