#pragma once

// Closed captions between the two forms clips carry them: line-21 waveforms (CEA-608 in a
// 720-sample luma line) and caption distribution packets (CEA-708 CDPs, SMPTE 334) in ancillary
// packets of a line of another width. Blocks of lines are VBI line blocks: capacity, entry count,
// one tag per entry ((field << 7) | line), padded to a multiple of 8, then one line per entry.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "Modules/Brennic/services.h"

namespace brennic {

struct CaptionState {
  std::uint32_t word40 = 40;
  std::uint16_t cdp_sequence = 0;
  std::uint32_t packet_sequence = 0;
  bool pending_pen = false;
  std::uint32_t last_pair_class = 3;
  std::uint8_t saved_pair[2] = {0, 0};
  bool window_toggle = true;
  bool is_720p = false;
};

struct CcTriplet {
  bool valid = false;
  std::uint8_t type = 0;
  std::uint8_t data[2] = {0, 0};
};

inline constexpr std::size_t kCdpPacketBytes = 50;
inline constexpr std::size_t kLine21Samples = 720;

// Up to three cc triplets of the first caption packet of a line that names them.
bool ParseCdp(const std::uint8_t* line, std::size_t length, std::vector<CcTriplet>* triplets);
// The pair of a field (0 first, 1 second) of a block; 0x80 0x80 when none.
bool FindCaptionPair(const std::uint8_t* block, std::size_t size, std::uint32_t line_width,
                     int field, std::uint8_t pair[2]);
bool HasFieldOneCaptions(const std::uint8_t* block, std::size_t size, std::uint32_t line_width);

void RenderLine21(const std::uint8_t pair[2], std::uint8_t* line);
// Parity errors are repaired and reported through `services` (may be null).
bool DecodeLine21(const std::uint8_t* line, std::uint8_t* first, std::uint8_t* second,
                  const Services* services);

// The 50-byte packet of a pair (field 0 or 1).
void BuildCdp(CaptionState& state, int field, const std::uint8_t pair[2], std::uint8_t* out);
void Translate608To708(CaptionState& state, std::uint8_t* packet, const std::uint8_t pair[2],
                       int field);
// The stream's blank block: one empty packet in a 1280-wide line; answers its size (2568).
std::uint32_t BuildBlankVanc(CaptionState& state, std::uint8_t* out, std::uint32_t capacity);

bool VancToLine21(const std::uint8_t* block, std::size_t size, std::uint32_t line_width,
                  std::vector<std::uint8_t>* out, const Services* services);
bool Line21ToVanc(CaptionState& state, const std::uint8_t* block, std::size_t size,
                  std::uint32_t line_width, std::vector<std::uint8_t>* out,
                  const Services* services);
bool VancToVanc(CaptionState& state, const std::uint8_t* block, std::size_t size,
                std::uint32_t in_width, std::uint32_t out_width, std::vector<std::uint8_t>* out);

}  // namespace brennic
