#pragma once

// Cuts the replay peer link's replies out of the TCP byte stream. The server writes each reply
// in one piece, but a stream read may hold part of a reply or several, and the server answers the
// frame and each resend of it with the same reply, any of them cut short (a repeated tag gets the
// same bytes back, or their first part). A reply is a 4-byte tag ("10" and the counter 10..99 as
// this console's client sends them), a 2-byte code and its data:
//   FF A1  00 00 and a flag    F0 C1  00 00    10 01  2 bytes    11 12  none
//   FF C2  bank, clip and angle bytes, then the fields up to and including the first 0x1E
//   FF C1  bank, 00, the name: up to the next reply's head
// Only whole replies are handed over. A head shows what no reply to this console lacks: a counter
// of 10..99, a code this console can be sent, 00 00 behind FF A1 and F0 C1, a bank of 0..99 and
// 00 behind FF C1, a bank and a clip of 0..99 and an angle of 1..4 behind FF C2 (10 01, which
// answers a request this console never sends, is taken only right behind a reply taken whole).
// Bytes that start no reply are dropped.
//
// A fixed reply is as long as its code says; one whose length holds the head of another was cut
// short by its sender and is dropped there. A clip ends at its end mark. A head found in front of
// that ends it where the clip's own head stands again (it was cut short, and that is its repeat);
// another reply's head may be the clip's own bytes, but not two of them (read whole, the clip
// would cost more than the one reply it ran into), and not when no end mark comes within the
// longest clip or before the stream stays quiet for long.
//
// A reply cut shorter than its head shows no head of its own. Such pieces of the next reply's
// first bytes (one for each resend the server answers that short) are dropped wherever they
// stand in front of it.
//
// A bank name carries no length and no end mark, and silence does not end it either: the network
// may hold back its second half. It ends at the next reply's head. When that is the head of the
// name again (the same tag, code and bank), it is another answer to the same frame: the copies
// are followed until another reply's head ends them or the stream stays quiet for long, and only
// then is the name decided, since any copy, however many came alike before it, may be the first
// whole one. Every copy is the whole name or its first part, and each may be followed by pieces
// of the next copy or reply; where the bytes allow more than one reading, the one with the fewest
// cut answers (a piece of a head, a copy cut short) is taken, then the one with the most whole
// copies, then the shortest name. Every whole copy is handed over; copies cut short are dropped.
// So a name's last characters are its own unless a copy of it tells otherwise (U+3031 is the
// bytes 31 30 that start every tag), and so are pieces of the next reply of even length that
// stand behind a name no copy follows.
//
// The work is linear in the bytes received: every position is looked at for a head a bounded
// number of times, and a name's copies are compared once, when they have ended.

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
  // Copies of a reply cut shorter than its head (9 bytes at most) that may stand in front of the
  // next copy or reply: one for each resend the server answers cut.
  static constexpr qsizetype kMaxCutCopies = 4;
  static constexpr qsizetype kMaxCutRun = kMaxCutCopies * 8;
  // The copies of a bank name, cut short or whole, that are followed to find the whole one: a
  // few more than the server sends (an answer to the frame and to each resend).
  static constexpr int kMaxCopies = kMaxCutCopies + 2;

  // Adds bytes read from the stream; returns the whole replies they completed, in order.
  std::vector<QByteArray> Append(QByteArrayView bytes);
  // The stream has been quiet for a long while: what is held ends where it stands. A bank name
  // is decided from the copies that came; anything that is not whole is given up.
  std::vector<QByteArray> Flush();
  bool Holding() const { return Held() > 0; }
  qsizetype Held() const { return buffer_.size() - start_; }
  void Clear();

 private:
  enum class Verdict { kWait, kTake, kDrop };
  struct Step {
    Verdict verdict = Verdict::kWait;
    qsizetype length = 0;
  };
  using CopyRun = std::array<bool, kMaxCutRun + 1>;
  // The lengths one copy of a name may have, longest first: its bytes up to the next copy or
  // reply (`own`), less any run of pieces of that one's head in front of it.
  struct CopyLengths {
    qsizetype own = 0;
    // shorter[k]: `own` - k is one of them (a head still arriving where the stream ended is a
    // piece too, up to 8 bytes more).
    std::array<bool, kMaxCutRun + 10> shorter{};
    qsizetype shortest = 0;
    bool Has(qsizetype value) const;
  };

  std::vector<QByteArray> Take(bool ended);
  // The first position after the head where a reply's head is or may be (the end of the held
  // bytes when there is none).
  qsizetype NextHead();
  Step MeasureFixed(qsizetype length, bool ended);
  Step MeasureClip(bool ended);
  // Follows the copies of the name at the head; true once they have ended.
  bool FollowCopies(bool ended);
  // Decides the name from its copies, hands over the whole ones and drops the rest.
  void TakeNames(std::vector<QByteArray>& replies);
  CopyLengths LengthsOf(int copy, int count) const;
  // Which runs of bytes in front of `next`, back to the head, are copies cut short of the reply
  // whose head stands there.
  const CopyRun& CopiesBefore(qsizetype next);
  void Advance(qsizetype length, bool whole);

  QByteArray buffer_;
  qsizetype start_ = 0;  // the head: where the next reply starts or noise begins
  // Positions after the head and before `scan_` hold no head of a reply.
  qsizetype scan_ = 1;
  // The head follows a reply taken whole (or the stream's start).
  bool in_step_ = true;
  // For a clip at the head, counted from it: how far its bytes have been looked at, and where the
  // first head of another reply stands inside it (0: none).
  qsizetype clip_scan_ = 0;
  qsizetype clip_inner_ = 0;
  CopyRun run_{};
  qsizetype run_next_ = 0;  // the place `run_` was found for (0: none)
  // For a bank name at the head, counted from it: where its copies start, how far the next has
  // been looked for, and where they end (0: not yet).
  std::array<qsizetype, kMaxCopies> copies_{};
  int copy_count_ = 0;
  qsizetype copies_scan_ = 0;
  qsizetype copies_end_ = 0;
  // The copies ended with the stream (quiet for long), not at another reply's head.
  bool copies_end_with_stream_ = false;
};

}  // namespace replay
