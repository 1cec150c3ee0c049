#pragma once

// The program's version as the about windows show it.

#include <QString>

#include "console/foundation/settings_store.h"

namespace foundation {

inline constexpr int kProgramVersionRevision = 0;

// "major.minor.revision", each a plain decimal number (4.0.42).
inline QString ProgramVersionText(int major = kProgramVersionMajor,
                                  int minor = kProgramVersionMinor,
                                  int revision = kProgramVersionRevision) {
  return QStringLiteral("%1.%2.%3").arg(major).arg(minor).arg(revision);
}

}  // namespace foundation
