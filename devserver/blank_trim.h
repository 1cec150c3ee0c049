#pragma once

#include <QByteArray>

namespace devserver {

// The bytes without the blanks (0x20) at either end; commands and caches count as empty when
// nothing else is left.
inline QByteArray TrimBlanks(const QByteArray& bytes) {
  qsizetype begin = 0, end = bytes.size();
  while (begin < end && bytes[begin] == ' ') ++begin;
  while (end > begin && bytes[end - 1] == ' ') --end;
  return bytes.mid(begin, end - begin);
}

inline bool IsBlank(const QByteArray& bytes) {
  for (const char c : bytes) {
    if (c != ' ') return false;
  }
  return true;
}

}  // namespace devserver
