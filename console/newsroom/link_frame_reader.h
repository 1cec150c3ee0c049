#pragma once

// The receive side of the iNews and KTRX connections: bytes gathered into frames whose header
// starts with a 2-byte big-endian payload count and carries a fixed type byte and a command
// letter. One wrong count or stray byte must not cost more than the frame it hits, so the reader
// keeps no byte in front that cannot start a frame, takes a whole frame only when nothing better
// explains its bytes, and gives up an unfinished frame that has waited too long. It never holds
// more than the longest frame and the few bytes behind it that tell whether another can start.
//
// A whole frame is dropped for a better reading when two or more whole frames that start inside
// it run on to exactly its end (its count swallowed them), or when frames start inside it and
// what follows it cannot start one (its count overshot into them or fell short). It waits while
// too little follows it to tell. With nothing inside that could start a frame, the bytes are the
// frame's, whatever follows: a client that sends one frame and a stray byte still gets its answer.

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <cstdint>
#include <utility>
#include <vector>

namespace newsroom {

// How long the first byte of an unfinished frame may wait for the rest. A client sends a frame
// in one go and waits for its answer, so a frame still short after this never completes.
inline constexpr std::int64_t kStuckFrameMs = 3000;

struct LinkFrameRule {
  int header_size = 0;
  int type_offset = 0;
  char type = 0;
  int command_offset = 0;
};

class LinkFrameReader {
 public:
  explicit LinkFrameReader(LinkFrameRule rule) : rule_(rule) {}

  // Appends bytes that arrived at `now_ms` and takes out the whole frames they complete.
  QList<QByteArray> Append(QByteArrayView bytes, std::int64_t now_ms);
  // Once the unfinished frame in front has waited kStuckFrameMs, it and every other unfinished
  // frame that had arrived by then are given up; returns the whole frames found behind them.
  QList<QByteArray> Expire(std::int64_t now_ms);
  void Clear();

  qsizetype Buffered() const { return buffer_.size(); }
  // An unfinished frame waits in front.
  bool Waiting() const { return !buffer_.isEmpty(); }
  // The bytes dropped (given up ones included) since the last call, for the link's log.
  qsizetype TakeDropped() { return std::exchange(dropped_, 0); }
  // Frames given up by Expire since the last call.
  int TakeGivenUp() { return std::exchange(given_up_, 0); }
  // The most the reader holds between calls.
  qsizetype Bound() const { return rule_.header_size + 0xFFFF + rule_.command_offset; }

 private:
  // The bytes from `at` on could be the start of a frame (as far as they go).
  bool CouldStart(qsizetype at) const;
  // The length of the frame at `at`, its count being there.
  qsizetype FrameLength(qsizetype at) const;
  enum class Reading { kTake, kDrop, kWait };
  // What to do with the whole frame from `start` to `end`.
  Reading Judge(qsizetype start, qsizetype end);
  // Takes out every whole frame; an unfinished one that starts before `stale_end` is given up.
  QList<QByteArray> Read(std::int64_t now_ms, qsizetype stale_end);

  LinkFrameRule rule_;
  QByteArray buffer_;
  // When the frame in front started to wait for more bytes; -1 while none waits.
  std::int64_t waiting_since_ = -1;
  qsizetype dropped_ = 0;
  int given_up_ = 0;
  // Per byte of the frame being judged: a whole frame starting there ends where it ends.
  std::vector<char> ends_there_;
};

}  // namespace newsroom
