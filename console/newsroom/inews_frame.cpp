/*
 * Converts between the iNews link's raw bytes and INewsFrame, by fixed positions in both
 * directions. Replies are frames with empty identifiers and no payload.
 */
#include "console/newsroom/inews_frame.h"

#include "console/newsroom/link_bytes.h"

namespace newsroom {

namespace {

// Identifiers are cut or padded with NULs to exactly four bytes, or the fields after them would
// shift: "AB" becomes A, B, NUL, NUL.
QByteArray FourBytes(const QByteArray& bytes) {
  QByteArray id = bytes.left(kINewsIdWidth);
  id.append(QByteArray(kINewsIdWidth - id.size(), '\0'));
  return id;
}

}  // namespace

INewsFrame ParseINewsFrame(QByteArrayView frame) {
  INewsFrame f;
  // Too short for a header: the result keeps Type and Command at 0, which matches no command
  // letter.
  if (frame.size() < kINewsHeaderSize) return f;
  f.Type = static_cast<std::uint8_t>(frame[2]);
  f.Command = static_cast<std::uint8_t>(frame[3]);
  f.IdA = IdText(frame.sliced(4, 4));
  f.IdB = IdText(frame.sliced(8, 4));
  f.IdC = IdText(frame.sliced(12, 4));
  f.Payload = frame.sliced(kINewsHeaderSize).toByteArray();
  return f;
}

QByteArray BuildINewsFrame(char command, const QByteArray& id_a, const QByteArray& id_b,
                           const QByteArray& id_c, const QByteArray& payload) {
  // The length counts the payload alone: a frame with 10 payload bytes is 26 bytes long.
  QByteArray frame = Value16ToBytes(static_cast<int>(payload.size()));
  frame.append(kINewsFrameType);
  frame.append(command);
  frame.append(FourBytes(id_a));
  frame.append(FourBytes(id_b));
  frame.append(FourBytes(id_c));
  frame.append(payload);
  return frame;
}

QByteArray BuildINewsReply(char letter) { return BuildINewsFrame(letter, {}, {}, {}, {}); }

}  // namespace newsroom
