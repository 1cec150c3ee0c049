#pragma once

// Cuts the replay peer link's replies out of the TCP byte stream. The server writes each reply
// in one piece, but a stream read may hold part of a reply or several: each reply is taken by
// its shape, so a split, joined or resent reply is handled once and whole. A reply is a 4-byte
// tag ("10" and two digits, as this console's client sends them), a 2-byte code and its data:
//   FF A1  3 bytes          F0 C1, 10 01  2 bytes          11 12  none
//   FF C2  bank, clip and angle bytes, then the fields up to and including the first 0x1E
//   FF C1  bank, 00, the name: up to the next reply's start
// A bank name carries no length and no end mark, and silence does not end it either: the network
// may hold back its second half. Its end is where the next reply starts, and that is the server's
// repeat of it once the unanswered frame is sent again (a repeated tag gets the same bytes back,
// in order behind the first copy); a repeat of the name just taken is as long as that name.
// Any other code runs to the next reply's start or until the stream has been quiet for a moment
// (Flush). A reply with an end waits for it; only when nothing more comes for a long while is it
// handed over as it stands.
// Wherever a reply is seen to start, the bytes before it end there as one piece: a reply cut
// short by its sender keeps its length from taking the next one's head, and bytes that start no
// reply, however few, hand over the reply behind them at once.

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
  // What is held ends only when the stream goes quiet (an unknown reply).
  bool HoldingOpenEnded() const;
  void Clear() {
    buffer_.clear();
    last_name_.clear();
  }

  // True when `bytes` at `at` look like the start of a reply: a "10dd" tag and a known code.
  static bool ReplyStartsAt(QByteArrayView bytes, qsizetype at);
  // True when what has come from `at` on agrees with such a start as far as it goes.
  static bool ReplyMayStartAt(QByteArrayView bytes, qsizetype at);
  qsizetype Held() const { return buffer_.size(); }

 private:
  // The length of the reply at the start of the buffer; 0 while its end has not arrived.
  qsizetype CompleteLength() const;

  QByteArray buffer_;
  // The bank-name reply taken last, while its repeats may still follow.
  QByteArray last_name_;
};

}  // namespace replay
