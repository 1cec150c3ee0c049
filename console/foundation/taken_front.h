#pragma once

// A reader of a byte stream keeps what it has taken or dropped at the front of its buffer, up
// to `start`, and lets it go only once it is the whole buffer, or most of it and more than a few
// kilobytes: the bytes still held are then moved a bounded number of times however the stream
// arrives. `scan`, a place past `start`, moves with them.

#include <QByteArray>

namespace foundation {

inline void ReleaseTakenFront(QByteArray& buffer, qsizetype& start, qsizetype& scan) {
  if (start == buffer.size()) {
    buffer.truncate(0);
  } else if (start >= 4096 && start * 2 >= buffer.size()) {
    buffer.remove(0, start);
  } else {
    return;
  }
  scan -= start;
  start = 0;
}

}  // namespace foundation
