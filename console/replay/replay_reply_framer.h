#pragma once

// Cuts the replay peer link's replies out of the TCP byte stream. The server writes each reply
// in one piece, but a stream read may hold part of a reply or several, and a reply the server
// cut short is followed by its whole repeat once the unanswered frame is sent again (a repeated
// tag gets the same bytes back). A reply is a 4-byte tag ("10" and the counter 10..99 as this
// console's client sends them), a 2-byte code and its data:
//   FF A1  00 00 and a flag    F0 C1  00 00    10 01  2 bytes    11 12  none
//   FF C2  bank, clip and angle bytes, then the fields up to and including the first 0x1E
//   FF C1  bank, 00, the name: up to the next reply's head
// Only whole replies are handed over. Where a reply's head is seen before the reply in front of
// it has reached its end, that one was cut short by its sender: it is dropped, and so are bytes
// that start no reply. A head found inside other bytes must show what no reply to this console
// lacks: a counter of 10..99, a code this console can be sent, 00 00 behind A1 and C1 codes, a
// bank and a clip of 0..99 and an angle of 1..4. No realistic text of a clip or a name holds
// that (a wide text would need such characters as U+3031 beside U+A1FF or U+C1FF); the bytes
// right behind a reply taken whole need only a counter and a known code.
//
// A bank name carries no length and no end mark, and silence does not end it either: the network
// may hold back its second half. Its end is the next reply's head, which is usually the server's
// repeat of it. A name followed by a repeat that runs on past it was cut short: the repeat is
// taken instead. One whose repeat has shown as much as the name is taken once the next reply's
// head follows, or a quiet moment says that nothing more follows for now.
//
// The work is linear in the bytes received: every position is looked at once for a head, the
// held bytes are never searched again from their start.

#include <QByteArray>
#include <QByteArrayView>
#include <vector>

namespace replay {

class ReplayReplyFramer {
 public:
  // The longest reply the format carries: a clip angle's group or a bank name in the largest
  // record the bank file holds, behind the reply's head. Anything longer is no reply.
  static constexpr qsizetype kMaxReplyLength = 9 + 65535;
  // The bytes held never pass this (a reply and the start of its repeat fit well within it).
  static constexpr qsizetype kMaxHeld = 256 * 1024;

  // Adds bytes read from the stream; returns the whole replies they completed, in order.
  std::vector<QByteArray> Append(QByteArrayView bytes);
  // The stream has been quiet for a moment: a bank name followed by a repeat that has shown as
  // much as the name, and no more, is taken (it was whole).
  std::vector<QByteArray> Settle();
  // The stream has been quiet for a long while: what is held ends where it stands. A bank name
  // is taken as it stands; anything that is not whole is given up.
  std::vector<QByteArray> Flush();
  bool Holding() const { return Held() > 0; }
  qsizetype Held() const { return buffer_.size() - start_; }
  void Clear();

 private:
  enum class Quiet { kNo, kMoment, kLong };
  enum class Verdict { kWait, kTake, kDrop };
  struct Step {
    Verdict verdict = Verdict::kWait;
    qsizetype length = 0;
  };

  std::vector<QByteArray> Take(Quiet quiet);
  // The first position after the head where a reply's head is or may be (the end of the held
  // bytes when there is none).
  qsizetype NextHead();
  Step MeasureFixed(qsizetype length, bool ended);
  Step MeasureName(Quiet quiet);
  Step MeasureClip(bool ended);
  void Advance(qsizetype length, bool whole);

  QByteArray buffer_;
  qsizetype start_ = 0;  // the head: where the next reply starts or noise begins
  // Positions after the head and before `scan_` hold no head of a reply.
  qsizetype scan_ = 1;
  // The head follows a reply taken whole (or the stream's start).
  bool in_step_ = true;
  // For the reply at the head: where its clip fields have been searched up to for their end,
  // and how many bytes of a bank name's repeat have been found equal to the name.
  qsizetype clip_searched_ = 0;
  qsizetype repeat_matched_ = 0;
};

}  // namespace replay
