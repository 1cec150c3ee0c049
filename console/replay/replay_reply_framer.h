#pragma once

// Cuts the replay peer link's replies out of the TCP byte stream. The server writes each reply
// in one piece, but a stream read may hold part of a reply or several: each reply is taken by
// its shape, so a split, joined or resent reply is handled once and whole. A reply is a 4-byte
// tag ("10" and two digits, as this console's client sends them), a 2-byte code and its data:
//   FF A1  3 bytes          F0 C1, 10 01  2 bytes          11 12  none
//   FF C2  bank, clip and angle bytes, then the fields up to and including the first 0x1E
//   FF C1  bank, 00, the name: up to the next reply's start, or all that is held once the
//          stream has been quiet for a moment (Flush)
// Any other code runs to the next reply's start or the quiet moment as well. A reply whose end
// is fixed waits for it (a slow network may split it); only when nothing more comes for a long
// while is it handed over as it stands.

#include <QByteArray>
#include <QByteArrayView>
#include <vector>

namespace replay {

class ReplayReplyFramer {
 public:
  // More than this held without a reply's end is handed over as it stands.
  static constexpr qsizetype kMaxHeld = 256 * 1024;

  // Adds bytes read from the stream; returns the replies they completed, in order.
  std::vector<QByteArray> Append(QByteArrayView bytes);
  // The stream has been quiet: what is held is one reply (nothing when nothing is held).
  std::vector<QByteArray> Flush();
  bool Holding() const { return !buffer_.isEmpty(); }
  // What is held ends only when the stream goes quiet (a bank name, an unknown reply).
  bool HoldingOpenEnded() const;
  void Clear() { buffer_.clear(); }

  // True when `bytes` at `at` look like the start of a reply: a "10dd" tag and a known code.
  static bool ReplyStartsAt(QByteArrayView bytes, qsizetype at);

 private:
  // The length of the reply at the start of the buffer; 0 while its end has not arrived.
  qsizetype CompleteLength() const;

  QByteArray buffer_;
};

}  // namespace replay
