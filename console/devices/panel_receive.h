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
// "K" follows, the frame was a cut header and those bytes begin the key: it is no frame, and the
// key is read. When nothing has followed yet, the frame waits until a read of the port brings
// nothing more, so a key whose rest is still on its way is neither lost nor read as a T-bar,
// wheel or key value.

#include <QByteArray>
#include <QByteArrayView>
#include <cstdint>
#include <functional>

namespace devices {

// The most the receive text holds; older bytes beyond it are dropped (with a log line).
inline constexpr qsizetype kPanelReceiveLimit = 1024;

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

  // Appends what a read of the port brought (nothing, too: the line is then quiet), then drops
  // what cannot start a frame and holds the limit.
  void Append(QByteArrayView bytes);
  bool Empty() const { return text_.isEmpty(); }
  qsizetype Size() const { return text_.size(); }

  // Takes out the first complete frame of the kind: its data bytes (from byte 4 up to the byte
  // before ETX); nothing when no such frame stands complete. A frame whose last byte is not ETX
  // is malformed: the search goes on behind its STX, and it goes as noise once at the front.
  bool Take(const PanelFrameKind& kind, QByteArray* data = nullptr);

  // Drops the bytes at the front that cannot start a frame.
  void DropNoise();

 private:
  QByteArray& text_;
  Log log_;
  std::int64_t overflows_ = 0;
  // The last read brought nothing: what has come is all there is for now.
  bool quiet_ = false;
};

}  // namespace devices
