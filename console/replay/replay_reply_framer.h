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
// A reply cut shorter than its head shows no head of its own. Copies that short of the next
// reply's first bytes (one for each resend the server answers cut) are dropped wherever they
// stand in front of it: behind a reply taken whole, where they might make up one, and behind a
// reply of known length cut short whose length they would fill.
//
// A bank name carries no length and no end mark, and silence does not end it either: the network
// may hold back its second half. Its end is the next reply's head, less any such cut copies of
// that reply in front of it, which never become part of the name. The server answers the frame
// and each resend with the same reply, cut short or whole, so the next head is usually a copy of
// the name, and the last copy before another reply is the whole one: a name as long as that copy
// and holding what it holds is taken, any other was cut short and is dropped. A quiet moment ends
// the copies that have come (those before the last stand whole; a last one that is a cut copy of
// the name is waited for, and taken as it stands once the stream has been quiet for long). Where
// the name's own last characters may be cut copies as well (U+3031 is the bytes 31 30 that start
// every tag), the copies tell its length; with none behind it, a name that repeats the one taken
// last keeps that length, and any other is taken without every copy its last bytes may be.
//
// The work is linear in the bytes received: every position is looked at once for a head, the
// held bytes are never searched again from their start, and a name's copies are followed only
// as far as the server sends them and a few more.

#include <QByteArray>
#include <QByteArrayView>
#include <array>
#include <vector>

namespace replay {

class ReplayReplyFramer {
 public:
  // The longest reply the format carries: a clip angle's group or a bank name in the largest
  // record the bank file holds, behind the reply's head. Anything longer is no reply.
  static constexpr qsizetype kMaxReplyLength = 9 + 65535;
  // The bytes held never pass this (a reply and the start of its repeat fit well within it).
  static constexpr qsizetype kMaxHeld = 256 * 1024;
  // Copies of a reply cut shorter than its head (9 bytes at most) that may stand in front of its
  // whole repeat behind a name: one for each resend the server answers cut.
  static constexpr qsizetype kMaxCutCopies = 4;
  static constexpr qsizetype kMaxCutRun = kMaxCutCopies * 8;
  // The copies of a bank name behind it, cut short or whole, that are followed to find the whole
  // one: a few more than the server sends (an answer to the frame and to each resend).
  static constexpr int kMaxCopies = kMaxCutCopies + 2;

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
    qsizetype cut_copies = 0;  // bytes behind a name taken, dropped with it
  };
  // The lengths a name at the head may have, longest first.
  struct NameLengths {
    std::array<qsizetype, kMaxCutRun + 2> length{};
    int count = 0;
  };
  using CopyRun = std::array<bool, kMaxCutRun + 1>;

  std::vector<QByteArray> Take(Quiet quiet);
  // The first position after the head where a reply's head is or may be (the end of the held
  // bytes when there is none).
  qsizetype NextHead();
  Step MeasureFixed(qsizetype length, bool ended);
  Step MeasureName(Quiet quiet);
  // The lengths a name whose bytes start at `from` may have when the reply at `next` ends it:
  // the bytes up to it, less any run of cut copies of that reply's first bytes in front of it.
  void AddLengths(qsizetype from, qsizetype next, NameLengths& lengths);
  // Finds the copies of the name at the head that follow it, from the first at `next`.
  void FollowCopies(qsizetype next);
  Step TakeName(const NameLengths& lengths, qsizetype span) const;
  // Which runs of bytes in front of `next`, back to the head, are copies cut short of the reply
  // whose head stands there.
  const CopyRun& CopiesBefore(qsizetype next);
  Step MeasureClip(bool ended);
  void Advance(qsizetype length, bool whole);

  QByteArray buffer_;
  qsizetype start_ = 0;  // the head: where the next reply starts or noise begins
  // Positions after the head and before `scan_` hold no head of a reply.
  qsizetype scan_ = 1;
  // The head follows a reply taken whole (or the stream's start).
  bool in_step_ = true;
  // For the reply at the head: where its clip fields have been searched up to for their end.
  qsizetype clip_searched_ = 0;
  CopyRun run_{};
  qsizetype run_next_ = 0;  // the place `run_` was found for (0: none)
  // For a bank name at the head, counted from it: where its copies start, how far the next has
  // been looked for, where another reply ends them (0: not yet), and how many bytes of the last
  // have been found equal to the name.
  std::array<qsizetype, kMaxCopies> copies_{};
  int copy_count_ = 0;
  qsizetype copies_scan_ = 0;
  qsizetype copies_end_ = 0;
  qsizetype last_matched_ = 0;
  // The bank name taken last: its repeat may end where a cut copy of the next reply would.
  QByteArray last_name_;
};

}  // namespace replay
