#pragma once

// The receive side of the iNews and KTRX connections: bytes gathered into frames whose header
// starts with a 2-byte big-endian payload count and carries a fixed type byte.
//
// In step, at a frame boundary, a frame is taken by its count as soon as it is whole and its
// count ends on another header's type byte, where the bytes received end, too close to that end
// to tell, or on a few bytes too short to hold a type byte that are followed by a frame. Neither
// its command byte nor its payload is looked at, so a frame is read whatever it holds, header
// look-alikes included, and a frame with a short tail is answered at once. Its inside is looked
// through for a repeat of its own header, the sign of a copy cut short and sent again: while
// the repeat is still arriving the frame waits, and once the repeat is whole the copy is
// dropped and the repeat read in its place.
//
// A whole frame whose count ends anywhere else may be one whose count runs too long, into the
// frames behind it. Its inside is searched in stream order, and the first place with a whole
// chain of counts (below) decides: it wins when its frame ends inside this one, when this
// frame's end cuts its header, or when it starts inside this frame's header. A header whose
// payload this frame's end falls in belongs to this frame's payload; then, or where no place
// has a chain, the frame is taken by its count, and what follows it starts none.
//
// Out of step, and inside a frame in doubt, a place is taken on a chain: its count lands on a
// type byte whose own count lands on another, and so on, to exactly where the bytes received
// end (or, once the connection is quiet, to a short tail). A chain that ends just where the
// bytes received end is not taken while a header inside one of its headers is still arriving:
// the bytes behind it decide. Out of step, a chain whose last count ends on bytes that start no
// frame is a run of frames followed by stray bytes: its frames are taken once no place inside
// them can be a frame. Places are decided in stream order: while an earlier one may still be a
// frame, no later one is taken, so a frame still arriving holds the frames found inside it. A
// chain left open by a read goes on from where it stopped, and one that breaks marks every
// place on it, so each place is judged once and the work stays linear however the bytes arrive.
//
// A frame still unfinished when the connection has been quiet for kStuckFrameMs is given up:
// its bytes are looked through for frames behind it, and what cannot be finished is dropped.
// The next byte after such a quiet is read as the start of a frame. The reader never holds
// more than Bound(): a place whose chain is still open there is taken on the steps it has
// shown, a frame whose repeat is still arriving gives way to it, and a frame whose inside is
// still in doubt is taken by its count.

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <cstdint>
#include <deque>
#include <optional>
#include <utility>
#include <vector>

namespace newsroom {

// How long a connection may be quiet while a frame waits unfinished. A client sends a frame in
// one go and waits for its answer, so a frame still short after this never completes.
inline constexpr std::int64_t kStuckFrameMs = 3000;

struct LinkFrameRule {
  int header_size = 0;
  int type_offset = 0;
  char type = 0;
  // Where clients put their command letter, right after the type byte.
  int command_offset = 0;
};

class LinkFrameReader {
 public:
  explicit LinkFrameReader(LinkFrameRule rule) : rule_(rule) {}

  // Appends bytes that arrived at `now_ms` and takes out the whole frames they complete. When
  // the connection was quiet for kStuckFrameMs before them, what waited is given up first.
  QList<QByteArray> Append(QByteArrayView bytes, std::int64_t now_ms);
  // Once the connection has been quiet for kStuckFrameMs, the unfinished frame is given up;
  // returns the whole frames found behind it. Nothing is left waiting.
  QList<QByteArray> Expire(std::int64_t now_ms);
  void Clear();

  qsizetype Buffered() const { return buffer_.size() - front_; }
  // An unfinished frame waits, or bytes that may start one.
  bool Waiting() const { return Buffered() > 0; }
  // The bytes dropped (given up ones included) since the last TakeDropped, for the link's log.
  qsizetype Dropped() const { return dropped_; }
  qsizetype TakeDropped() { return std::exchange(dropped_, 0); }
  // Frames given up since the last call.
  int TakeGivenUp() { return std::exchange(given_up_, 0); }
  // The most the reader holds between calls.
  qsizetype Bound() const { return rule_.header_size + 0xFFFF + rule_.command_offset + 1; }

 private:
  enum class Mode {
    kInStep,     // buffer_[front_] starts a frame
    kDoubt,      // the frame at front_ is whole, but its count ends on no header
    kOutOfStep,  // looking for the way back from scan_
  };
  enum class Chain { kWhole, kOpen, kBroken };

  qsizetype At(qsizetype offset) const { return offset - base_; }
  qsizetype StreamSize() const { return base_ + buffer_.size(); }
  bool TypeAt(qsizetype offset) const {
    return buffer_[At(offset) + rule_.type_offset] == rule_.type;
  }
  qsizetype EndOf(qsizetype offset) const;
  // Follows the counts from `place` (which has the type byte) as far as the bytes received
  // allow; `final` once no more bytes are coming.
  Chain Judge(qsizetype place, bool final);
  // Whether a place inside a header of the chain just judged whole starts a frame that is still
  // arriving.
  bool ArrivingInsideChainHeaders(bool final);
  // Whether the bytes at `place` repeat the header of the frame at `start`, as far as they have
  // come.
  bool RepeatsHeader(qsizetype start, qsizetype place) const;
  // Looks inside the whole frame [start, end) for a repeat of its header: kWhole when the
  // repeat (at repeat_at_) is whole, kOpen while it is still arriving, kBroken when there is
  // none.
  Chain Repeat(qsizetype start, qsizetype end, bool final);
  // The frames on the broken chain from `place`, up to where a count ends on bytes that start
  // no frame, into pending_; false when the chain does not end so.
  bool PendingChain(qsizetype place, bool final);
  void EnterDoubt(qsizetype start, qsizetype end);
  // Whether a place inside the frame in doubt may be read in its place.
  bool MayWinInDoubt(qsizetype place) const;
  // One decision; false while the reader must wait for more bytes.
  bool Step(bool final, QList<QByteArray>& frames);
  bool StepInStep(bool final, QList<QByteArray>& frames);
  bool StepInDoubt(bool final, QList<QByteArray>& frames);
  bool StepOutOfStep(bool final, QList<QByteArray>& frames);
  // At the bound, the decision that waits is taken on what the bytes have shown; false when
  // there is none to take.
  bool Force(QList<QByteArray>& frames);
  void Take(qsizetype end, QList<QByteArray>& frames);
  void LoseStep(qsizetype from);
  void Drop(qsizetype to_offset);
  QList<QByteArray> Read(bool final);
  QList<QByteArray> GiveUpAfterQuiet();

  LinkFrameRule rule_;
  QByteArray buffer_;
  // One byte per byte of buffer_: set where a chain of counts from that place is broken.
  QByteArray broken_;
  // buffer_ from front_ on is held; base_ is the stream offset of buffer_[0].
  qsizetype front_ = 0;
  qsizetype base_ = 0;
  Mode mode_ = Mode::kInStep;
  // Stream offsets: the next place to look at, out of step or inside a frame in doubt, and the
  // start and the end by the count of the frame in doubt.
  qsizetype scan_ = 0;
  qsizetype doubt_start_ = 0;
  qsizetype doubt_end_ = 0;
  // The places of the chain last judged, from the place itself to the last one reached.
  std::deque<qsizetype> chain_;
  // For the chain whose first place is arriving_for_: the places inside its headers before
  // arriving_checked_ start no frame that is still arriving.
  qsizetype arriving_for_ = -1;
  qsizetype arriving_checked_ = 0;
  // The search for a repeat inside the whole frame at repeat_for_: the next place to look at,
  // and the repeat found (-1 for none).
  qsizetype repeat_for_ = -1;
  qsizetype repeat_scan_ = 0;
  qsizetype repeat_at_ = -1;
  // Out of step, the frames of a chain whose last count ends on bytes that start no frame, and
  // where that count ends: taken once nothing inside them can be a frame.
  std::vector<qsizetype> pending_;
  qsizetype pending_end_ = 0;
  std::optional<std::int64_t> last_byte_ms_;
  qsizetype dropped_ = 0;
  int given_up_ = 0;
};

}  // namespace newsroom
