#pragma once

// The receive side of the iNews and KTRX connections: bytes gathered into frames whose header
// starts with a 2-byte big-endian payload count and carries a fixed type byte.
//
// In step, at a frame boundary, a frame is taken by its count as soon as it is whole and its
// count ends on another header's type byte, where the bytes received end, too close to that end
// to tell, or on a few bytes too short to hold a type byte that are followed by a frame. Neither
// its command byte nor its payload is looked at, so a frame is read whatever it holds, header
// look-alikes included, and a frame with a short tail is answered at once. A whole frame whose
// count ends anywhere else may be one cut short, its count running into the next: its inside is
// searched for a header, and the first that can be a frame wins; where none can, the frame is
// taken and what follows it starts none. Out of step, and inside a frame in doubt, a place is
// taken only on a chain: its count lands on a type byte whose own count lands on another, and
// so on, to exactly where the bytes received end (or, once the connection is quiet, to a short
// tail). Places are decided in stream order: while an earlier one may still be a frame, no later
// one is taken, so a frame still arriving holds the frames found inside it. A chain left open by
// a read goes on from where it stopped, and one that breaks marks every place on it, so each
// place is judged once and the work stays linear however the bytes arrive.
//
// A frame still unfinished when the connection has been quiet for kStuckFrameMs is given up:
// its bytes are looked through for frames behind it, and what cannot be finished is dropped.
// The next byte after such a quiet is read as the start of a frame. The reader never holds
// more than Bound(): a place whose chain is still open there is taken on the steps it has
// shown, and a frame whose inside is still in doubt is taken by its count.

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <cstdint>
#include <deque>
#include <optional>
#include <utility>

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
  // Judges the places with the type byte from scan_ on, before `limit`, in stream order; stops
  // at the first that is not broken, or at `limit`.
  Chain ScanTo(qsizetype limit, bool final);
  // One decision; false while the reader must wait for more bytes.
  bool Step(bool final, QList<QByteArray>& frames);
  bool StepInStep(bool final, QList<QByteArray>& frames);
  bool StepInDoubt(bool final, QList<QByteArray>& frames);
  bool StepOutOfStep(bool final);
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
  // end by the count of the frame in doubt.
  qsizetype scan_ = 0;
  qsizetype doubt_end_ = 0;
  // The places of the chain last judged, from the place itself to the last one reached.
  std::deque<qsizetype> chain_;
  std::optional<std::int64_t> last_byte_ms_;
  qsizetype dropped_ = 0;
  int given_up_ = 0;
};

}  // namespace newsroom
