#pragma once

// The GPI input table: which inputs are active, which channels their tally put on air, and the
// roll and cue requests the inputs leave for the rundown windows' automation. The device area
// fills it from the board, the Modbus box and the windows' check boxes; the rundown automation
// takes the requests. Both read it through the station, so neither area includes the other.

#include <array>
#include <cstdint>

namespace station {

inline constexpr int kGpiInputCount = 32;
inline constexpr int kGpiHardwareInputCount = 16;
inline constexpr int kGpiPlaylistCount = 4;
inline constexpr int kGpiChannelCount = 32;

struct GpiTables {
  // True while input n (1..32) is active, and as it was at the last HandleGpiInputs.
  std::array<bool, kGpiInputCount + 1> GpiInputFlags{};
  std::array<bool, kGpiInputCount + 1> GpiPreviousInputFlags{};
  // Server channels 1..32 that their tally input has put on air.
  std::array<bool, kGpiChannelCount + 1> ChannelTally{};
  // Per playlist 1..4, taken and cleared by the rundown window's automation tick.
  std::array<bool, kGpiPlaylistCount + 1> GpiRollRequest{};
  std::array<bool, kGpiPlaylistCount + 1> GpiCueRequest{};
  std::array<bool, kGpiPlaylistCount + 1> GpiRollTopRequest{};
  std::array<std::int16_t, kGpiPlaylistCount + 1> GpiCueNextChannel{};
};

}  // namespace station
