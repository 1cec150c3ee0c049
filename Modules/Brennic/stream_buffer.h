#pragma once

// One slot of a media streamer's receive ring: the record's header as received, its payload and
// what the socket loop derived from them. The socket loop writes a slot only while it holds
// `writing`; readers read only slots they marked `in_use`.

#include <array>
#include <cstdint>

#include "Modules/Brennic/clip_id.h"

namespace brennic {

inline constexpr std::int32_t kEmptyFieldNumber = 0xFFFFFF;
inline constexpr std::int32_t kEmptyRecordType = 4;

struct StreamBuffer {
  ClipId clip_id;
  bool is_50hz = false;
  std::int32_t field_number = kEmptyFieldNumber;
  std::int32_t relative_field = 0;
  bool filled = false;
  bool writing = false;
  bool in_use = false;
  std::array<std::uint8_t, 72> header{};
  std::uint8_t* data = nullptr;  // from the media allocator
  std::int32_t record_type = kEmptyRecordType;
  std::uint32_t capacity = 0;
  std::uint32_t ancillary_size = 0;
  std::uint32_t payload_size = 0;
  std::uint32_t sample_rate = 0;
  std::uint32_t bits_per_sample = 0;
  std::uint32_t field_count = 0;
  std::uint32_t samples_per_channel = 0;
  std::uint64_t arrival_time = 0;
};

}  // namespace brennic
