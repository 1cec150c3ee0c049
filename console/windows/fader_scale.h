#pragma once

// The audio faders' scale and command: a knob stands at a top between 315 (full level) and 2235
// (silence) in 129 steps of 15 twips, and the levels of every audio channel go to the server in
// one level command.

#include <QByteArray>
#include <array>
#include <cstdint>

namespace windows {

inline constexpr int kFaderTopFull = 315;
inline constexpr int kFaderTopSilent = 2235;

// The level 0..65535 of a knob top: the nearest of the 129 steps (halves to even) times 512,
// with 65536 taken as 65535.
std::int32_t FaderTopToLevel(double top);

// The level command for `audio_channel_count` (2, 4 or 8) audio channels: C4, C8 or CF, then 52
// while the channel passes its input through (full E-E) or 53, then the levels of audio channels
// 1..count (rounded; halved for 2 channels; after the count byte 10 for 8). Empty for another
// count.
QByteArray BuildFaderLevelCommand(int audio_channel_count, bool full_ee,
                                  const std::array<double, 9>& levels);

}  // namespace windows
