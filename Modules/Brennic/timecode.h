#pragma once

// The library's packed time code: four BCD bytes in one 32-bit word (frames in the low byte,
// then seconds, minutes, hours), bit 6 the drop-frame flag. All bits of 0x3F7F7F3F set mean no
// time code. Frames are counted with the weight table of the video standard.

#include <cstdint>
#include <string_view>

namespace brennic {

inline constexpr std::uint32_t kNoTimecode = 0x3F7F7F3F;
inline constexpr std::uint32_t kDropFrameBit = 0x40;

// Frames per digit, hour tens down to frame units.
using TimecodeWeights = std::uint32_t[8];
extern const TimecodeWeights kWeights625;
extern const TimecodeWeights kWeights525;
extern const TimecodeWeights kWeights525Drop;

// -1 (all ones) for no time code. Standard 2 uses the 625 table; standard 1 the drop-frame
// table when bit 6 is set and `non_drop` is false, else the non-drop one; any other standard
// the caller's `table`.
std::int64_t TimecodeToFrames(std::uint32_t timecode, std::int32_t standard, bool non_drop = false,
                              const TimecodeWeights* table = nullptr);
// -1 gives no time code.
std::uint32_t FramesToTimecode(std::int64_t frames, std::int32_t standard, bool drop_frame);
// "HH:MM:SS:FF" packed digit by digit.
std::uint32_t TimecodeFromText(std::string_view text, std::int32_t standard, bool drop_frame);

// The number HHMMSSFF the digits form, for comparing two time codes.
std::uint32_t TimecodeOrder(std::uint32_t timecode);

// The word in its four wire bytes (frames, seconds, minutes, hours) and back.
void TimecodeToBytes(std::uint32_t timecode, std::uint8_t* out);
std::uint32_t TimecodeFromBytes(const std::uint8_t* in);

}  // namespace brennic
