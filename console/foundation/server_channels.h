#pragma once

// Server channel numbers as the console's tables index them: 1..kServerChannelCount, and 0
// where a table keeps a slot for "no channel".

#include "console/foundation/settings_store.h"

namespace foundation {

inline bool ValidServerChannel(int channel) {
  return channel >= 1 && channel <= kServerChannelCount;
}

inline bool ValidServerChannelOrNone(int channel) {
  return channel >= 0 && channel <= kServerChannelCount;
}

}  // namespace foundation
