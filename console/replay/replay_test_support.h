#pragma once

// Small fixtures of the replay tests: clips with texts beyond Latin-1, hex helpers.

#include <QByteArray>
#include <QString>
#include <ostream>

#include "console/replay/replay_banks.h"

namespace replay {

inline QByteArray FromHex(const char* hex) { return QByteArray::fromHex(QByteArray(hex)); }
inline QString Hex(QByteArrayView bytes) {
  return QString::fromLatin1(bytes.toByteArray().toHex(' ').toUpper());
}

// An angle with every field filled; `seed` tells angles apart. Wide fields hold Greek, CJK and
// a character outside the basic plane; narrow ones a Windows-1252 letter.
// Readable failure messages.
inline void PrintTo(const ReplayClipAngle& a, std::ostream* os) {
  *os << "{";
  for (int field = 1; field <= 11; ++field) *os << AngleTextField(a, field)->toStdString() << "|";
  *os << int(a.Rating) << "}";
}
inline void PrintTo(const ReplayClip& c, std::ostream* os) {
  *os << (c.InUse ? "in use " : "empty ");
  for (int angle = 1; angle <= kAngleCount; ++angle) PrintTo(c.Angle(angle), os);
}

inline ReplayClipAngle SampleAngle(int seed) {
  ReplayClipAngle a;
  a.Id = QStringLiteral("CAM%1").arg(seed, 5, 10, QLatin1Char('0'));
  a.LongId = QStringLiteral("Ελλάδα κάμερα %1 \U0001F3A5").arg(seed);
  a.MarkIn = QStringLiteral("10:00:%1;05").arg(seed % 60, 2, 10, QLatin1Char('0'));
  a.MarkOut = QStringLiteral("10:01:%1;10").arg(seed % 60, 2, 10, QLatin1Char('0'));
  a.Description = QStringLiteral("Tor für %1 — 日本").arg(seed);
  a.Agency = QStringLiteral("Agência");
  a.UserField1 = QStringLiteral("one");
  a.UserField2 = QStringLiteral("two");
  a.UserField3 = QString();
  a.UserField4 = QStringLiteral("Čtyři");
  a.SavedTime = QStringLiteral("12:34:%1").arg(seed % 60, 2, 10, QLatin1Char('0'));
  a.Rating = static_cast<std::uint8_t>(seed % 4);
  return a;
}

inline ReplayClip SampleClip(int seed) {
  ReplayClip clip;
  clip.InUse = true;
  for (int angle = 1; angle <= kAngleCount; ++angle)
    clip.Angle(angle) = SampleAngle(seed * 10 + angle);
  return clip;
}

}  // namespace replay
