#pragma once

// The three text encodings that cross the suite's files and wires, in Qt's types:
// ANSI (Windows-1252) files and messages, UTF-16LE files, and UCS-2 big-endian on the MOS link.
// QString holds UTF-16 units, so a fixed-width field of n characters is n units either way.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

namespace platform {

QString FromAnsi(QByteArrayView bytes);
QByteArray ToAnsi(QStringView text);

// Two bytes per unit, low byte first. An odd trailing byte is ignored.
QString FromUtf16Le(QByteArrayView bytes);
QByteArray ToUtf16Le(QStringView text);

// Two bytes per unit, high byte first. An odd trailing byte is ignored.
QString FromUcs2Be(QByteArrayView bytes);
QByteArray ToUcs2Be(QStringView text);

}  // namespace platform
