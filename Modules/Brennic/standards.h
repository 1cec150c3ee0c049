#pragma once

// The two process-wide values the command link sets when it connects and the rest of the
// library reads: the video standard of the server and whether it is a low-resolution server.

#include <atomic>
#include <cstdint>

namespace brennic {

inline constexpr std::int32_t kStandard525 = 1;  // 29.97 frames, 59.94 fields a second
inline constexpr std::int32_t kStandard625 = 2;  // 25 frames, 50 fields a second

std::int32_t VideoStandard();
void SetVideoStandard(std::int32_t standard);
bool LowResServer();
// Once set it stays set for the process.
void SetLowResServer();

// Fields of one audio unit: 10 on a 525-line system, 2 on a 625-line system.
inline std::int32_t AudioUnitFields(std::int32_t standard) {
  return standard == kStandard525 ? 10 : 2;
}
// Samples of one audio unit at 48 kHz.
inline std::int32_t AudioUnitSamples(std::int32_t standard) {
  return standard == kStandard525 ? 8008 : 1920;
}

}  // namespace brennic
