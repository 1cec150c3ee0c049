#include "console/devices/panel_receive.h"

#include <algorithm>
#include <array>

namespace devices {
namespace {

constexpr std::array<const PanelFrameKind*, 5> kKinds = {
    &kPanelKeyFrame, &kPanelTBarFrame, &kPanelWheelFrame, &kPanelShortFrame4, &kPanelShortFrame5};

// A key frame standing from the last two bytes of a key frame starts this far behind it.
constexpr qsizetype kKeyStep = kPanelKeyFrame.length - 2;

// The most Decide leaves undecided: a key frame, the key standing from its tail and all but the
// last byte of the key standing from that one's. Appending in slices of the room left keeps the
// text within its limit.
constexpr qsizetype kMostUndecided = 2 * kKeyStep + kPanelKeyFrame.length - 1;
static_assert(kMostUndecided < kPanelReceiveLimit);

}  // namespace

PanelReceiveBuffer::Bytes PanelReceiveBuffer::BytesAt(qsizetype at,
                                                      const PanelFrameKind& kind) const {
  const qsizetype available = text_.size() - at;
  for (qsizetype i = 0; i < 3 && i < available; ++i) {
    if (text_[at + i] != kind.header[i]) return Bytes::kNone;
  }
  if (available < kind.length) return Bytes::kArriving;
  return text_[at + kind.length - 1] == 0x03 ? Bytes::kWhole : Bytes::kNone;
}

PanelReceiveBuffer::Bytes PanelReceiveBuffer::FrameAt(qsizetype at,
                                                      const PanelFrameKind** kind) const {
  // The kinds' headers differ in their first three bytes, so at most one kind is whole here;
  // before its third byte has come, a place may still become one of several.
  Bytes found = Bytes::kNone;
  for (const PanelFrameKind* k : kKinds) {
    const Bytes bytes = BytesAt(at, *k);
    if (bytes == Bytes::kWhole) {
      *kind = k;
      return bytes;
    }
    if (bytes == Bytes::kArriving) found = bytes;
  }
  return found;
}

PanelReceiveBuffer::Tail PanelReceiveBuffer::TailAt(qsizetype last_two) const {
  switch (BytesAt(last_two, kPanelKeyFrame)) {
    case Bytes::kNone:
      return Tail::kStands;
    case Bytes::kArriving:
      // A key still arriving may yet be whole, until the line has been quiet.
      return QuietFor(kPanelQuietMs) ? Tail::kStands : Tail::kWaits;
    case Bytes::kWhole:
      break;
  }
  // The key is read in the frame's stead unless it stands in turn on the bytes of a whole key
  // behind it; one look that far settles a run of look-alikes of any length.
  switch (BytesAt(last_two + kKeyStep, kPanelKeyFrame)) {
    case Bytes::kNone:
      return Tail::kCut;
    case Bytes::kArriving:
      return QuietFor(kPanelQuietMs) ? Tail::kCut : Tail::kWaits;
    case Bytes::kWhole:
      break;
  }
  return Tail::kStands;
}

void PanelReceiveBuffer::Decide() {
  waits_on_a_tail_ = false;
  qsizetype front = 0;
  while (front < text_.size()) {
    const PanelFrameKind* kind = nullptr;
    const Bytes bytes = FrameAt(front, &kind);
    if (bytes == Bytes::kArriving) {
      // A frame still short of its length holds everything behind it, until its rest is lost.
      if (!QuietFor(kPanelStalledMs)) break;
    } else if (bytes == Bytes::kWhole) {
      const Tail tail = TailAt(front + kind->length - 2);
      if (tail == Tail::kWaits) {
        waits_on_a_tail_ = true;
        break;
      }
      if (tail == Tail::kStands) {
        decided_.push_back({kind, text_.mid(front + 3, kind->length - 4)});
        front += kind->length;
        continue;
      }
    }
    // No frame starts here (noise, a frame given up, the cut head of a key): the next byte may.
    ++front;
  }
  text_.remove(0, front);
}

void PanelReceiveBuffer::Append(QByteArrayView bytes, std::int64_t came_ms) {
  // Bytes are appended in the order they came; the clock never runs back.
  now_ms_ = std::max(now_ms_, came_ms);
  Decide();
  if (bytes.isEmpty()) return;
  last_byte_ms_ = now_ms_;
  while (!bytes.isEmpty()) {
    const QByteArrayView slice = bytes.first(std::min(bytes.size(), kPanelReceiveLimit - Size()));
    text_.append(slice.data(), slice.size());
    bytes = bytes.sliced(slice.size());
    Decide();
  }
}

bool PanelReceiveBuffer::Take(PanelFrame* frame) {
  if (decided_.empty()) return false;
  if (frame != nullptr) *frame = std::move(decided_.front());
  decided_.pop_front();
  return true;
}

}  // namespace devices
