#include "console/devices/panel_receive.h"

#include <QString>
#include <algorithm>
#include <array>
#include <string_view>

namespace devices {
namespace {

constexpr std::array<const PanelFrameKind*, 5> kKinds = {
    &kPanelKeyFrame, &kPanelTBarFrame, &kPanelWheelFrame, &kPanelShortFrame4, &kPanelShortFrame5};

}  // namespace

PanelReceiveBuffer::FrameAt PanelReceiveBuffer::StatusAt(qsizetype at,
                                                         const PanelFrameKind& kind) const {
  const qsizetype available = text_.size() - at;
  for (qsizetype i = 0; i < 3 && i < available; ++i) {
    if (text_[at + i] != kind.header[i]) return FrameAt::kNone;
  }
  if (available < kind.length) return FrameAt::kWaiting;
  if (text_[at + kind.length - 1] != 0x03) return FrameAt::kNone;
  if (text_[at + kind.length - 2] != kPanelKeyFrame.header[0]) return FrameAt::kWhole;
  // Its last two bytes may be the start of a key frame that a cut header ran into. Only the
  // key's letter and its ETX tell, so the frame waits for them (or for the line to go quiet).
  const qsizetype key = at + kind.length - 2;
  const qsizetype key_available = text_.size() - key;
  if (key_available > 2 && text_[key + 2] != kPanelKeyFrame.header[2]) return FrameAt::kWhole;
  if (key_available >= kPanelKeyFrame.length) {
    return text_[key + kPanelKeyFrame.length - 1] == 0x03 ? FrameAt::kNone : FrameAt::kWhole;
  }
  return Quiet() ? FrameAt::kWhole : FrameAt::kWaiting;
}

bool PanelReceiveBuffer::CouldStartFrame(qsizetype at) const {
  for (const PanelFrameKind* kind : kKinds) {
    if (StatusAt(at, *kind) != FrameAt::kNone) return true;
  }
  return false;
}

qsizetype PanelReceiveBuffer::EndOfFrameWaitingOnItsTail() const {
  // Such a frame has all its bytes and at most the three after them that begin a key frame, so
  // it starts within the last nine bytes.
  for (qsizetype at = std::max<qsizetype>(0, text_.size() - 9); at < text_.size(); ++at) {
    for (const PanelFrameKind* kind : kKinds) {
      if (text_.size() - at >= kind->length && StatusAt(at, *kind) == FrameAt::kWaiting) {
        return at + kind->length;
      }
    }
  }
  return 0;
}

void PanelReceiveBuffer::Forget(qsizetype front_bytes) {
  text_.remove(0, front_bytes);
  held_end_ = std::max<qsizetype>(0, held_end_ - front_bytes);
  for (qsizetype& s : searched_) s = std::max<qsizetype>(0, s - front_bytes);
}

void PanelReceiveBuffer::Append(QByteArrayView bytes, std::int64_t now_ms) {
  now_ms_ = now_ms;
  const qsizetype waiting_end = bytes.isEmpty() ? 0 : EndOfFrameWaitingOnItsTail();
  if (!bytes.isEmpty()) last_byte_ms_ = now_ms;
  text_.append(bytes.data(), bytes.size());
  if (waiting_end > 0) {
    // What came has shown the waiting frame whole: it had come before these bytes.
    for (const PanelFrameKind* kind : kKinds) {
      const qsizetype at = waiting_end - kind->length;
      if (at >= 0 && StatusAt(at, *kind) == FrameAt::kWhole) held_end_ = waiting_end;
    }
  }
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
  while (keep < text_.size() && !CouldStartFrame(keep)) ++keep;
  if (keep > 0) Forget(keep);
}

bool PanelReceiveBuffer::Take(const PanelFrameKind& kind, QByteArray* data) {
  qsizetype* searched = nullptr;
  for (std::size_t k = 0; k < kKinds.size(); ++k) {
    if (kKinds[k] == &kind) searched = &searched_[k];
  }
  qsizetype unused = 0;
  if (searched == nullptr) searched = &unused;
  const std::string_view header(kind.header, 3);
  const std::string_view text(text_.constData(), static_cast<std::size_t>(text_.size()));
  std::size_t from = static_cast<std::size_t>(*searched);
  while (true) {
    const std::size_t found = text.find(header, from);
    if (found == std::string_view::npos) {
      // A header may yet be completed in the last two bytes.
      *searched = std::max<qsizetype>(static_cast<qsizetype>(from), text_.size() - 2);
      return false;
    }
    const auto at = static_cast<qsizetype>(found);
    // Without their wait the frames up to the held one would have been taken before this one
    // came: they go first.
    if (held_end_ > 0 && at >= held_end_) {
      *searched = at;
      return false;
    }
    const FrameAt status = StatusAt(at, kind);
    if (status == FrameAt::kWaiting) {
      *searched = at;
      return false;
    }
    if (status == FrameAt::kNone) {
      // Not a frame after all, nor will it be: look behind its STX.
      from = found + 1;
      continue;
    }
    if (data != nullptr) *data = text_.mid(at + 3, kind.length - 4);
    Forget(at + kind.length);
    DropNoise();
    return true;
  }
}

}  // namespace devices
