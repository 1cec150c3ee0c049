#pragma once

// The receive side of the iNews and KTRX connections: bytes gathered into frames whose header
// starts with a 2-byte big-endian payload count and carries a fixed type byte.
//
// In step, at a frame boundary, a frame is taken by its count as soon as it is whole. Neither
// what it holds nor what follows it is looked at, so a frame is read whatever its command byte
// and payload (header look-alikes included), and a frame followed by a short tail is answered at
// once. Only a boundary without the type byte puts the reader out of step. Out of step it looks
// for the way back: the first place with the type byte whose count ends exactly where the bytes
// received end, or on another type byte. Clients send letters as commands, so where the place
// itself has no letter, the place it ends on must show one. Each place is judged once, as soon
// as the bytes that decide it are there, so the work stays linear however the bytes arrive.
//
// A frame still unfinished when the connection has been quiet for kStuckFrameMs is given up:
// its bytes are looked through for frames behind it, and what cannot be finished is dropped.
// The next byte after such a quiet is read as the start of a frame. The reader never holds more
// than the longest frame and the few bytes behind it that tell where the next one starts.

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <queue>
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
  enum class Verdict { kYes, kNo, kWait };
  // A place out of step that has the type byte but whose end is not yet decided.
  struct Place {
    qsizetype start = 0;  // offsets in the stream of bytes received, not in buffer_
    qsizetype end = 0;
    // Its own command byte is no letter, so the place it ends on must show one.
    bool needs_letter = false;
    bool settled = false;
  };
  using Due = std::pair<qsizetype, qsizetype>;  // stream offset that decides it, place id

  qsizetype At(qsizetype offset) const { return offset - base_; }
  qsizetype StreamSize() const { return base_ + buffer_.size(); }
  qsizetype FrameLength(qsizetype index) const;
  // Whether a frame that ends at stream offset `end` ends where another can start; `final`
  // once no more bytes are coming for it.
  Verdict JudgeEnd(qsizetype end, bool needs_letter, bool final) const;
  // The stream offset from which a place can be judged.
  qsizetype DueAt(const Place& place) const;
  // Out of step: the buffer index of the way back, or -1 while there is none yet.
  qsizetype FindWayBack(bool final);
  void LoseStep(qsizetype scan_from);
  void Drop(qsizetype to_index);
  QList<QByteArray> Read(bool final);
  QList<QByteArray> GiveUpAfterQuiet();

  LinkFrameRule rule_;
  QByteArray buffer_;
  // buffer_ from front_ on is held; base_ is the stream offset of buffer_[0].
  qsizetype front_ = 0;
  qsizetype base_ = 0;
  bool in_step_ = true;
  // Out of step: the stream offset of the next place not yet looked at, the places still
  // undecided in stream order (the first of id first_place_id_), and when each can be decided.
  qsizetype scan_ = 0;
  std::deque<Place> places_;
  qsizetype first_place_id_ = 0;
  std::priority_queue<Due, std::vector<Due>, std::greater<>> due_;
  std::optional<std::int64_t> last_byte_ms_;
  qsizetype dropped_ = 0;
  int given_up_ = 0;
};

}  // namespace newsroom
