#pragma once

// The reader of what a VTR sends on its serial port (protocol 1): the bytes of each read go in,
// and out come the whole status and time replies that the caches take, in the order they came.
//
// Such a reply begins 7B 20 (status), 7A 20 (ten status bytes) or 74 (time), is as long as its
// first byte says and ends in the 9-pin checksum; a time reply's digits are BCD. Acknowledges,
// error replies and line noise come between them, so a reply is looked for at every byte, and each
// place is decided in the order the bytes came. A place where a reply may begin but whose rest has
// not come waits, and nothing behind it is taken meanwhile, not even a whole reply inside it: the
// status bytes of a deck are free to look like a time reply. Once its bytes are there it is taken
// whole if its checksum and digits hold; only when they do not are the bytes after its first byte
// looked at. A reply still unfinished once the line has been quiet for kStuckReplyMs is given up:
// the bytes held are looked through as they stand, and what cannot be finished is dropped. What
// waits is always shorter than the longest reply.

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
  // How many bytes of an unfinished reply wait for the next read.
  qsizetype HeldBytes() const { return held_.size(); }

 private:
  // Decides the places of `bytes` from `at` on; with `more_may_come`, an unfinished reply waits.
  void Scan(const QByteArray& bytes, qsizetype at, bool more_may_come,
            std::vector<QByteArray>& taken);

  QByteArray held_;
  std::int64_t last_bytes_ms_ = 0;
};

}  // namespace devserver
