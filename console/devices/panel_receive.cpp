#include "console/devices/panel_receive.h"

#include <QString>
#include <array>

namespace devices {
namespace {

constexpr std::array<const PanelFrameKind*, 5> kKinds = {
    &kPanelKeyFrame, &kPanelTBarFrame, &kPanelWheelFrame, &kPanelShortFrame4, &kPanelShortFrame5};

// True when the bytes from `at` could still be the start of some frame: what has arrived agrees
// with one header, and a frame of that kind that has arrived whole ends with ETX.
bool CouldStartFrame(const QByteArray& text, qsizetype at) {
  const qsizetype available = text.size() - at;
  for (const PanelFrameKind* kind : kKinds) {
    bool agrees = true;
    for (qsizetype i = 0; i < 3 && i < available; ++i) {
      if (text[at + i] != kind->header[i]) {
        agrees = false;
        break;
      }
    }
    if (agrees && available >= kind->length && text[at + kind->length - 1] != 0x03) {
      agrees = false;
    }
    if (agrees) return true;
  }
  return false;
}

}  // namespace

void PanelReceiveBuffer::Append(QByteArrayView bytes) {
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
  while (keep < text_.size() && !CouldStartFrame(text_, keep)) ++keep;
  if (keep > 0) text_.remove(0, keep);
}

bool PanelReceiveBuffer::Take(const PanelFrameKind& kind, QByteArray* data) {
  const QByteArrayView header(kind.header, 3);
  qsizetype from = 0;
  while (true) {
    const qsizetype at = text_.indexOf(header, from);
    if (at < 0 || text_.size() - at < kind.length) return false;
    if (text_[at + kind.length - 1] != 0x03) {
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
