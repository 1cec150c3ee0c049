#pragma once

// The reader of what a VTR sends on its serial port (protocol 1): the bytes of each read go in,
// and out come the whole status and time replies that the caches take, in the order they came.
//
// Such a reply begins 7B 20 (status), 7A 20 (ten status bytes) or 74 (time), is as long as its
// first byte says and ends in the 9-pin checksum; a time reply's second byte names a time and
// its digits are BCD. Acknowledges, error replies and line noise come between them, so a reply
// is looked for at every byte, and each place is decided in the order the bytes came. A place
// where a reply may begin but whose rest has not come waits, and nothing behind it is taken
// meanwhile, not even a whole reply inside it: the status bytes of a deck are free to look like
// a time reply. Once its bytes are there it is taken whole if its checksum and time hold, unless
// those bytes show it a cut copy: a deck that was cut off sends its reply again whole, so when
// the bytes of a place up to a later one inside it copy the head of a whole reply that holds
// there, they are a cut copy of that reply and it is the next place. A reading that holds and
// is followed by a reply's head is never read so: a reply and the next are read as they came. A
// reading that does not hold waits while the rest of such a repeat may come, and only when it is
// no cut copy are the bytes after its first byte looked at. A place still undecided once the
// line has been quiet for kStuckReplyMs is decided as the bytes stand, and a reply that cannot
// be finished is given up. What waits is never more than kMostHeldReplyBytes: a reading and all
// but the last byte of its repeat.

#include <QByteArray>
#include <cstdint>
#include <vector>

namespace devserver {

// How long the line may be quiet, counted from the read that brought the last bytes, while a
// reply waits unfinished. A deck sends a reply in one go, but a loaded line can hold the rest of
// one back for tens of milliseconds; one still short after this never completes.
inline constexpr std::int64_t kStuckReplyMs = 100;

class VtrReplyReader {
 public:
  // The bytes of one read, taken at `now_ms` (monotonic). An empty read is a quiet moment: once
  // the line has been quiet for kStuckReplyMs, what waits is given up.
  std::vector<QByteArray> Read(const QByteArray& bytes, std::int64_t now_ms);
  void Clear() { held_.clear(); }
  // How many bytes of a place still undecided wait for the next read.
  qsizetype HeldBytes() const { return held_.size(); }

 private:
  // Decides the places of `bytes` from `at` on; with `more_may_come`, an unfinished reply waits.
  void Scan(const QByteArray& bytes, qsizetype at, bool more_may_come,
            std::vector<QByteArray>& taken);

  QByteArray held_;
  std::int64_t last_bytes_ms_ = 0;
};

}  // namespace devserver
