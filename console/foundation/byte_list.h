#pragma once

// Byte lists: a text's 16-bit code units as their two bytes, low byte first, each byte in
// decimal, joined by "-" ("AB" is "65-0-66-0"). They carry Unicode labels through files that
// are stored in the ANSI code page.

#include <QString>

namespace foundation {

QString EncodeByteList(const QString& text);

// Each "-"-separated part gives one byte: its leading number, rounded half to even; a part
// that is not a number gives 0, and a value outside 0..255 is clamped into it. A lone last
// byte becomes a code unit of its own (high byte 0), so no byte of the list is lost.
QString DecodeByteList(const QString& byte_list);

}  // namespace foundation
