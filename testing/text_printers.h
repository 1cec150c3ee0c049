#pragma once

// Readable test failures: texts and lists of texts print as themselves. One definition for every
// test, since test files are compiled together in batches.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <ostream>

inline void PrintTo(const QString& text, std::ostream* os) {
  *os << '"' << text.toStdString() << '"';
}

inline void PrintTo(const QStringList& lines, std::ostream* os) {
  *os << '[' << lines.join(QStringLiteral(" | ")).toStdString() << ']';
}

// Bytes as the tests print them: upper-case hex pairs separated by spaces.
inline QString HexBytes(const QByteArray& bytes) {
  return QString::fromLatin1(bytes.toHex(' ').toUpper());
}
