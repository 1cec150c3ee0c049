#pragma once

// Sony 9-pin commands as the console sends them to its VTRs through the device server: the
// command bytes followed by their checksum, the byte sum modulo 256.

#include <QByteArray>
#include <QByteArrayView>

namespace devices {

// The command with its checksum byte appended; empty for an empty command.
QByteArray AppendNinePinChecksum(QByteArrayView command);

// The two idle polls of a VTR, checksum included.
inline const QByteArray kNinePinTimeSense = QByteArrayLiteral("\x61\x0C\x03\x70");
inline const QByteArray kNinePinStatusSense = QByteArrayLiteral("\x61\x20\x06\x87");

}  // namespace devices
