#pragma once

// What the control panel sent and the panel reader has not yet taken out. Frames are cut out of
// it by their headers: taking a frame removes it and every byte before it, and a frame whose
// header has arrived but not all its bytes stays for a later read.
//
// Bytes that cannot start a frame are dropped as they reach the front (anything but STX, an STX
// whose next bytes match no frame header, or a whole frame without its ETX), and the text is held
// to a limit, so a line full of noise can neither keep the reader at its fast interval nor grow
// without end.
//
// A frame whose last data byte is STX ends in 02 03, the first two bytes of a key frame. When a
// whole key frame stands from those two bytes on, the frame was a cut header that the key ran
// into: it is no frame, and the key is read. Until the key's bytes have come, or the line has been
// quiet for kPanelQuietMs, the frame waits, so a key whose rest is still on its way is neither
// lost nor read as a T-bar, wheel or key value. Had it not waited, it would have been taken before
// the frames behind it came: those wait until it (and what stands before it) has been taken.
//
// The work is linear in the bytes received: each kind's search goes on where its last one ended,
// as a header found not to be a frame never becomes one.

#include <QByteArray>
#include <QByteArrayView>
#include <array>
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

class PanelReceiveBuffer {
 public:
  using Log = std::function<void(const QString& line)>;

  // `text` is the program-wide receive text (KnobState.PanelBuffer).
  PanelReceiveBuffer(QByteArray& text, Log log) : text_(text), log_(std::move(log)) {}

  // Appends what a read of the port brought at `now_ms` on the console's clock (nothing, too: the
  // quiet time runs from the last read that brought bytes), then drops what cannot start a frame
  // and holds the limit.
  void Append(QByteArrayView bytes, std::int64_t now_ms);
  bool Empty() const { return text_.isEmpty(); }
  qsizetype Size() const { return text_.size(); }

  // Takes out the first complete frame of the kind: its data bytes (from byte 4 up to the byte
  // before ETX); nothing when no such frame stands complete. A frame whose last byte is not ETX
  // is malformed: the search goes on behind its STX, and it goes as noise once at the front.
  bool Take(const PanelFrameKind& kind, QByteArray* data = nullptr);

  // Drops the bytes at the front that cannot start a frame.
  void DropNoise();

  // A frame has all its bytes but waits out the quiet time to see whether its tail begins a key
  // frame: the reader looks again as soon as that time has passed.
  bool WaitsOnATail() const { return EndOfFrameWaitingOnItsTail() > 0; }

 private:
  enum class FrameAt { kNone, kWaiting, kWhole };

  // Whether a frame of the kind stands at `at`: whole, still arriving, or not at all.
  FrameAt StatusAt(qsizetype at, const PanelFrameKind& kind) const;
  // True when the bytes from `at` could still be the start of some frame.
  bool CouldStartFrame(qsizetype at) const;
  // Where the frame ends that has all its bytes but waits to see whether its tail begins a key
  // frame; 0 when none does.
  qsizetype EndOfFrameWaitingOnItsTail() const;
  // Drops bytes from the front.
  void Forget(qsizetype front_bytes);
  bool Quiet() const { return now_ms_ - last_byte_ms_ >= kPanelQuietMs; }

  QByteArray& text_;
  Log log_;
  std::int64_t overflows_ = 0;
  // When the last read was, and the last that brought bytes.
  std::int64_t now_ms_ = 0;
  std::int64_t last_byte_ms_ = 0;
  // Where a frame ends that waited on its tail until later bytes showed it whole (0: none). Without
  // the wait it would have been taken before they came, so no frame behind it is taken before it.
  qsizetype held_end_ = 0;
  // For each kind (in the order of the reader's takes), where its next search starts: no frame of
  // the kind starts before it.
  std::array<qsizetype, 5> searched_{};
};

}  // namespace devices
