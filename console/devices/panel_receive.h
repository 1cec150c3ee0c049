#pragma once

// What the control panel sent and the panel reader has not yet decided, and the frames it has
// decided and not yet handed on. Places are decided in the order the bytes came: the front of the
// text first, and nothing behind it while it may still become a frame (its header is there but
// not yet all its bytes). A frame of any kind is found by its header and taken whole by its
// length once its bytes have come and its last one is ETX; bytes that cannot start a frame (any
// but STX, an STX whose next bytes match no frame header, a whole frame without its ETX) go as
// noise. Frames are decided as the bytes come, however many one read brings, so the text only
// ever holds the few bytes still undecided at its end and a burst past the limit loses no frame.
//
// A frame whose last data byte is STX ends in 02 03, the first two bytes of a key frame. When a
// key frame stands from those two bytes on, the format cannot tell whether the frame is whole
// with four stray bytes behind it, or a header cut short that the key ran into. The key is read,
// so a key behind a cut header is never lost to it, unless the key's own last two bytes begin
// another whole key: then the frame is read, and the key, standing on its bytes and those of the
// next, is not. So two look-alikes settle every frame, the frame with two stray bytes 4B xx and a
// key behind it is read with that key, and a flood of look-alikes never holds a frame back. Until
// the bytes that tell have come, or the line has been quiet for kPanelQuietMs, the frame waits, so
// a key whose rest is still on its way is neither lost nor read as a T-bar, wheel or key value.
//
// The quiet counts the console's clock from when the bytes came, not from when the reader looked:
// bytes are appended with the time they came. A frame whose rest has not come after
// kPanelStalledMs of quiet is given up: its bytes are looked through again for the start of
// another frame, and the next bytes are not read as its rest.
//
// The work is linear in the bytes received: each place is decided from at most the thirteen bytes
// from it on, and the front only moves forwards.

#include <QByteArray>
#include <QByteArrayView>
#include <cstdint>
#include <deque>

namespace devices {

// The most the receive text holds. It only ever holds the undecided bytes at its end, far fewer.
inline constexpr qsizetype kPanelReceiveLimit = 1024;

// How long the line must bring nothing before a frame that may be the cut head of a key frame is
// taken as it stands. A USB serial adapter passes on what it has received when its latency timer
// runs out, 16 ms by default on the common ones, so the rest of a frame cut between two of its
// deliveries comes up to 16 ms behind the head, and the host polls the adapter about every 1 ms
// on top of that. 20 ms covers both and is shorter than the reader's 33 ms idle interval, so a
// frame that waits for it is taken at the reader's first idle tick after its last byte.
inline constexpr std::int64_t kPanelQuietMs = 20;

// How long the line must bring nothing before a frame still short of its length is given up. The
// panel writes a frame in one go, under 2 ms on the line at 38400 baud; its rest can come later
// when the adapter's latency timer and a console busy drawing its windows hold it back, so a
// frame waits far longer than either before its rest counts as lost.
inline constexpr std::int64_t kPanelStalledMs = 250;

// The frames the panel sends, by their first three bytes and their length.
struct PanelFrameKind {
  char header[3];
  int length;
};
inline constexpr PanelFrameKind kPanelKeyFrame = {{0x02, 0x03, 'K'}, 6};
inline constexpr PanelFrameKind kPanelTBarFrame = {{0x02, 0x02, 'T'}, 5};
inline constexpr PanelFrameKind kPanelWheelFrame = {{0x02, 0x02, 'W'}, 5};
inline constexpr PanelFrameKind kPanelShortFrame4 = {{0x02, 0x01, 0x04}, 4};
inline constexpr PanelFrameKind kPanelShortFrame5 = {{0x02, 0x01, 0x05}, 4};

// A frame taken out: its kind and its data bytes (from byte 4 up to the byte before ETX).
struct PanelFrame {
  const PanelFrameKind* kind = nullptr;
  QByteArray data;
};

class PanelReceiveBuffer {
 public:
  // `text` is the program-wide receive text (KnobState.PanelBuffer); it changes only through
  // this object.
  explicit PanelReceiveBuffer(QByteArray& text) : text_(text) {}

  // Appends bytes that came at `came_ms` on the console's clock, once what the line's quiet until
  // then decides is decided; with no bytes, only the clock has reached `came_ms`. The frames the
  // bytes decide wait for Take.
  void Append(QByteArrayView bytes, std::int64_t came_ms);
  // Nothing decided waits and nothing is undecided.
  bool Empty() const { return text_.isEmpty() && decided_.empty(); }
  // The undecided bytes held.
  qsizetype Size() const { return text_.size(); }

  // Takes out the first decided frame, of whatever kind, in the order they came; false while
  // none is.
  bool Take(PanelFrame* frame = nullptr);

  // A frame has all its bytes but waits out the quiet time to see whether its tail begins a key
  // frame: the reader looks again as soon as that time has passed.
  bool WaitsOnATail() const { return waits_on_a_tail_; }

 private:
  enum class Bytes { kNone, kArriving, kWhole };
  enum class Tail { kStands, kCut, kWaits };

  // Whether the bytes from `at` are a whole frame of the kind by its header, length and ETX,
  // could still become one, or are none.
  Bytes BytesAt(qsizetype at, const PanelFrameKind& kind) const;
  // The same for whatever kind the bytes from `at` begin; `kind` gets a whole frame's kind.
  Bytes FrameAt(qsizetype at, const PanelFrameKind** kind) const;
  // For a whole frame whose last two bytes are at `last_two`: whether it stands whole, is the
  // cut head of the key frame standing from them, or waits to see.
  Tail TailAt(qsizetype last_two) const;
  // Decides places from the front on, as far as the bytes and the quiet tell.
  void Decide();
  bool QuietFor(std::int64_t ms) const { return now_ms_ - last_byte_ms_ >= ms; }

  QByteArray& text_;
  std::deque<PanelFrame> decided_;
  bool waits_on_a_tail_ = false;
  // The console's clock as far as the line has been seen, and when the last bytes came.
  std::int64_t now_ms_ = 0;
  std::int64_t last_byte_ms_ = 0;
};

}  // namespace devices
