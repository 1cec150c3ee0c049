#include "console/devices/panel_receive.h"

#include <QString>
#include <array>

namespace devices {
namespace {

constexpr std::array<const PanelFrameKind*, 5> kKinds = {
    &kPanelKeyFrame, &kPanelTBarFrame, &kPanelWheelFrame, &kPanelShortFrame4, &kPanelShortFrame5};

enum class FrameAt { kNone, kWaiting, kWhole };

// Whether a frame of the kind stands at `at`: whole, still arriving, or not at all.
FrameAt StatusAt(const QByteArray& text, qsizetype at, const PanelFrameKind& kind, bool quiet) {
  const qsizetype available = text.size() - at;
  for (qsizetype i = 0; i < 3 && i < available; ++i) {
    if (text[at + i] != kind.header[i]) return FrameAt::kNone;
  }
  if (available < kind.length) return FrameAt::kWaiting;
  if (text[at + kind.length - 1] != 0x03) return FrameAt::kNone;
  if (text[at + kind.length - 2] == kPanelKeyFrame.header[0]) {
    // Its last two bytes may be the start of a key frame that a cut header ran into.
    if (available > kind.length) {
      return text[at + kind.length] == kPanelKeyFrame.header[2] ? FrameAt::kNone : FrameAt::kWhole;
    }
    return quiet ? FrameAt::kWhole : FrameAt::kWaiting;
  }
  return FrameAt::kWhole;
}

// True when the bytes from `at` could still be the start of some frame.
bool CouldStartFrame(const QByteArray& text, qsizetype at, bool quiet) {
  for (const PanelFrameKind* kind : kKinds) {
    if (StatusAt(text, at, *kind, quiet) != FrameAt::kNone) return true;
  }
  return false;
}

}  // namespace

void PanelReceiveBuffer::Append(QByteArrayView bytes) {
  quiet_ = bytes.isEmpty();
  text_.append(bytes.data(), bytes.size());
  DropNoise();
  if (text_.size() > kPanelReceiveLimit) {
    const qsizetype dropped = text_.size() - kPanelReceiveLimit;
    text_.remove(0, dropped);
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
  while (keep < text_.size() && !CouldStartFrame(text_, keep, quiet_)) ++keep;
  if (keep > 0) text_.remove(0, keep);
}

bool PanelReceiveBuffer::Take(const PanelFrameKind& kind, QByteArray* data) {
  const QByteArrayView header(kind.header, 3);
  qsizetype from = 0;
  while (true) {
    const qsizetype at = text_.indexOf(header, from);
    if (at < 0) return false;
    const FrameAt status = StatusAt(text_, at, kind, quiet_);
    if (status == FrameAt::kWaiting) return false;
    if (status == FrameAt::kNone) {
      // Not a frame after all: look behind its STX.
      from = at + 1;
      continue;
    }
    if (data != nullptr) *data = text_.mid(at + 3, kind.length - 4);
    text_.remove(0, at + kind.length);
    DropNoise();
    return true;
  }
}

}  // namespace devices
