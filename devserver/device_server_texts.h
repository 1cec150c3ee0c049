#pragma once

// The device server's user-visible texts, taken by number from its own string table (102 to
// 159) plus a program-wide offset that stays 0, as every window and message of Tannock does.

#include <QString>

namespace devserver {

inline constexpr int kTextOffset = 0;

// The text of `number` (offset added); empty for a number the table does not hold.
QString DeviceServerText(int number);

// The program's version, shown in the caption and the about window.
inline constexpr int kTannockVersionMajor = 4;
inline constexpr int kTannockVersionMinor = 0;

}  // namespace devserver
