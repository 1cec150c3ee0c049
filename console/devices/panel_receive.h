#pragma once

// What the control panel sent and the panel reader has not yet taken out. Frames are taken in
// the order they came, whatever their kinds: the front of the text is decided first, and no frame
// behind it is taken while it may still become a frame (its header is there but not yet all its
// bytes). Taking a frame removes it and the bytes before it, which held no frame, and nothing
// behind it. A frame of any kind is found by its header and taken whole by its length once its
// bytes have come and its last one is ETX.
//
// Bytes that cannot start a frame go as noise once they reach the front (anything but STX, an STX
// whose next bytes match no frame header, or a whole frame without its ETX), and the text is held
// to a limit, so a line full of noise can neither keep the reader at its fast interval nor grow
// without end.
//
// A frame whose last data byte is STX ends in 02 03, the first two bytes of a key frame. When a
// key frame stands from those two bytes on, the format cannot tell whether the frame is whole
// with four stray bytes behind it, or a header cut short that the key ran into. The key is read
// when it is itself taken; a key that is in turn the cut head of a key frame behind it is not
// taken, and the frame before it stands whole. Along a run of such frames, each standing from the
// last two bytes of the one before, every second one is taken, counting back from the last: a
// key behind a header cut short is read, and a frame with two stray bytes behind it is not lost
// to the key frame those bytes make with the next key's first two. Until the bytes that tell have
// come, or the line has been quiet for kPanelQuietMs, the frame waits, so a key whose rest is
// still on its way is neither lost nor read as a T-bar, wheel or key value.
//
// The work is linear in the bytes received: the front moves only forwards, and the run of key
// frames behind a waiting frame is followed from where its last look ended.

#include <QByteArray>
#include <QByteArrayView>
#include <cstdint>
#include <functional>

namespace devices {

// The most the receive text holds; older bytes beyond it are dropped (with a log line).
inline constexpr qsizetype kPanelReceiveLimit = 1024;

// How long the line must bring nothing before a frame that may be the cut head of a key frame is
// taken as it stands. A USB serial adapter passes on what it has received when its latency timer
// runs out, 16 ms by default on the common ones, so the rest of a frame cut between two of its
// deliveries comes up to 16 ms behind the head, and the host polls the adapter about every 1 ms
// on top of that. 20 ms covers both and is shorter than the reader's 33 ms idle interval, so a
// frame that waits for it is taken at the reader's first idle tick after its last byte.
inline constexpr std::int64_t kPanelQuietMs = 20;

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
  using Log = std::function<void(const QString& line)>;

  // `text` is the program-wide receive text (KnobState.PanelBuffer); it changes only through
  // this object.
  PanelReceiveBuffer(QByteArray& text, Log log) : text_(text), log_(std::move(log)) {}

  // Appends what a read of the port brought at `now_ms` on the console's clock (nothing, too: the
  // quiet time runs from the last read that brought bytes), then drops what cannot start a frame
  // and holds the limit.
  void Append(QByteArrayView bytes, std::int64_t now_ms);
  bool Empty() const { return text_.isEmpty(); }
  qsizetype Size() const { return text_.size(); }

  // Takes out the first frame of the text, of whatever kind, once it is decided; false while
  // none is (the text is empty, or its front is still arriving or waits to see its tail).
  bool Take(PanelFrame* frame = nullptr);

  // A frame has all its bytes but waits out the quiet time to see whether its tail begins a key
  // frame: the reader looks again as soon as that time has passed.
  bool WaitsOnATail() const { return DecideAt(0) == FrameAt::kWaitingOnItsTail; }

 private:
  enum class FrameAt { kNone, kArriving, kWaitingOnItsTail, kWhole };

  // Whether the bytes from `at` are a whole frame of the kind by its header, length and ETX,
  // could still become one, or are none.
  FrameAt BytesAt(qsizetype at, const PanelFrameKind& kind) const;
  // What the bytes from `at` are, its tail decided too; `kind` gets the kind they begin.
  FrameAt DecideAt(qsizetype at, const PanelFrameKind** kind = nullptr) const;
  // For a whole frame whose last two bytes, at `first`, begin a key frame: whether it stands
  // whole, is the cut head of that key, or waits.
  FrameAt DecideTail(qsizetype first) const;
  // Drops the bytes at the front that cannot start a frame.
  void DropNoise();
  // Drops bytes from the front.
  void Forget(qsizetype front_bytes);
  bool Quiet() const { return now_ms_ - last_byte_ms_ >= kPanelQuietMs; }

  QByteArray& text_;
  Log log_;
  std::int64_t overflows_ = 0;
  // When the last read was, and the last that brought bytes.
  std::int64_t now_ms_ = 0;
  std::int64_t last_byte_ms_ = 0;
  // The run of key frames followed behind a waiting frame so far: the keys at run_first_,
  // run_first_ + 4, ... up to run_stop_ are whole, and each ends as the next begins; what stands
  // at run_stop_ was not yet seen whole. Positions in the text; only a cache of what its bytes
  // say, so a look from any frame whose tail key lies on the run goes on from run_stop_.
  mutable qsizetype run_first_ = 0;
  mutable qsizetype run_stop_ = 0;
};

}  // namespace devices
