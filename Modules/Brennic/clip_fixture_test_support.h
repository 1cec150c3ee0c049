/*
 * Turns a short description of a clip into the FakeClip that the scripted server hands out, so a
 * test sets only the values it cares about. A test fills a ClipSpec, may add format bits with
 * SetFormatBit, and passes it to MakeClip, which writes the values at the byte offsets
 * clip_record.cpp reads back.
 */
#pragma once

// Clips of the scripted server as the tests describe them: the ID data, flags, fields and audio
// of one clip, written in the server's wire form.

#include <cstdint>
#include <cstring>
#include <string>

#include "Modules/Brennic/fake_media_server_test_support.h"

namespace brennic::testing {

struct ClipSpec {
  std::string key = "CLIP0001";
  std::string name = "Clip one";
  std::string source_key;  // the parent's key; empty: none
  std::uint8_t kind = 1;   // essence kind, bit 4 16:9
  std::uint8_t gop_n = 15;
  std::uint8_t gop_m = 3;
  std::uint32_t start_timecode = 0;
  std::uint32_t duration = 250;
  std::uint8_t audio_channels = 2;
  std::string name_field;   // bytes 47-72
  std::string type_marker;  // bytes 73-88
  std::uint16_t flags = 0;
  std::uint8_t audio_bits = 16;
  std::uint32_t audio_mask = 3;
  std::uint32_t format_bits[4] = {0, 0, 0, 0};  // field 4
  std::uint8_t adjust[3] = {0, 0, 0};
  std::uint16_t adjust_word = 0;
};

// The mask is four 32-bit words, lowest bit first, so bit must stay below 128. Bit 35 lands in
// word 1 as 1 << 3, which DecodeFormatMask reads as rate 3, raster 2.
inline void SetFormatBit(ClipSpec& desc, std::uint32_t bit) {
  desc.format_bits[bit / 32] |= 1u << (bit % 32);
}

inline FakeClip MakeClip(const ClipSpec& s) {
  FakeClip c;
  c.key = KeyOf(s.key);
  c.name = s.name;
  // Bytes 0-7 carry the parent's key when there is one; LoadIdRecord compares them with the
  // requested key to set HasParent.
  std::memcpy(c.id_data.data(), (s.source_key.empty() ? s.key : s.source_key).c_str(),
              std::min<std::size_t>(8, (s.source_key.empty() ? s.key : s.source_key).size()));
  c.id_data[8] = s.kind;
  c.id_data[9] = s.gop_n;
  c.id_data[10] = s.gop_m;
  for (int i = 0; i < 4; ++i) {
    c.id_data[12 + i] = static_cast<std::uint8_t>(s.start_timecode >> (8 * i));
    c.id_data[16 + i] = static_cast<std::uint8_t>(s.duration >> (8 * i));
  }
  c.id_data[23] = s.adjust[0];
  c.id_data[24] = s.adjust[1];
  c.id_data[25] = s.adjust[2];
  c.id_data[26] = static_cast<std::uint8_t>(s.adjust_word >> 8);  // big-endian on the wire
  c.id_data[27] = static_cast<std::uint8_t>(s.adjust_word);
  c.id_data[34] = s.audio_channels;
  // At most 26 bytes, so a long name ends at byte 72 and cannot run into the marker at 73.
  std::memcpy(c.id_data.data() + 47, s.name_field.data(),
              std::min<std::size_t>(26, s.name_field.size()));
  std::memcpy(c.id_data.data() + 73, s.type_marker.data(),
              std::min<std::size_t>(16, s.type_marker.size()));
  c.status_value = s.flags;
  c.audio_bits = s.audio_bits;
  c.audio_mask = s.audio_mask;
  std::string mask(16, '\0');
  for (int w = 0; w < 4; ++w) {
    for (int i = 0; i < 4; ++i) mask[w * 4 + i] = static_cast<char>(s.format_bits[w] >> (8 * i));
  }
  c.fields[4] = mask;
  return c;
}

}  // namespace brennic::testing
