#pragma once

// The scripted server's own encoder of data-connection records: OSTREL headers of both versions
// with their checksums, written field by field from the wire layout (nothing of the library is
// used), and whole records with their payloads.

#include <array>
#include <cstdint>
#include <cstring>
#include <string>

namespace brennic::testing {

class OstrelHeader {
 public:
  // Version 0 (60 bytes) or 1 (72 bytes) header of a record type.
  OstrelHeader(int version, std::uint32_t type) : size_(version == 1 ? 72 : 60) {
    std::memcpy(bytes_.data(), "OSTREL", 6);
    Set32(8, static_cast<std::uint32_t>(version));
    Set32(12, static_cast<std::uint32_t>(size_));
    Set32(16, type);
  }

  OstrelHeader& Set32(std::size_t offset, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes_[offset + i] = static_cast<std::uint8_t>(value >> (8 * i));
    return *this;
  }
  OstrelHeader& Set64(std::size_t offset, std::uint64_t value) {
    Set32(offset, static_cast<std::uint32_t>(value));
    return Set32(offset + 4, static_cast<std::uint32_t>(value >> 32));
  }
  OstrelHeader& SetByte(std::size_t offset, std::uint8_t value) {
    bytes_[offset] = value;
    return *this;
  }
  std::size_t size() const { return size_; }

  // The header with its checksum; `checksum_error` adds one to the sum.
  std::string Encode(bool checksum_error = false) const {
    std::array<std::uint8_t, 72> out = bytes_;
    const std::size_t checksum_offset = size_ == 72 ? 64 : 56;
    for (int i = 0; i < 4; ++i) out[checksum_offset + i] = 0;
    std::uint32_t sum = 0;
    for (std::size_t i = 0; i <= checksum_offset; i += 4) {
      sum += out[i] | (out[i + 1] << 8) | (out[i + 2] << 16) |
             (static_cast<std::uint32_t>(out[i + 3]) << 24);
    }
    const std::uint32_t checksum = 0u - sum + (checksum_error ? 1u : 0u);
    for (int i = 0; i < 4; ++i) {
      out[checksum_offset + i] = static_cast<std::uint8_t>(checksum >> (8 * i));
    }
    return std::string(reinterpret_cast<const char*>(out.data()), size_);
  }

 private:
  std::array<std::uint8_t, 72> bytes_{};
  std::size_t size_;
};

// Ticks of one field in version-1 headers.
inline std::uint64_t FieldTicks(bool is_50hz, bool drop) {
  return is_50hz ? 14400 : (drop ? 12012 : 12000);
}

struct VideoRecordSpec {
  int version = 1;
  std::uint32_t start_field = 0;  // relative to the transfer's first field
  std::uint32_t field_count = 2;
  bool is_50hz = false;
  std::uint32_t codec = 1;         // bits 0-3 of the flags
  std::uint32_t picture_type = 2;  // bits 22-23
  std::string ancillary2;          // parts 3 and 2 precede the picture, in that order
  std::string ancillary3;
  std::string picture;
};

inline std::string VideoRecord(const VideoRecordSpec& s, bool checksum_error = false) {
  OstrelHeader h(s.version, 0);
  const std::uint32_t flags = (s.codec & 0xF) | ((s.picture_type & 3) << 22);
  if (s.version == 1) {
    const std::uint64_t t = FieldTicks(s.is_50hz, true);
    h.Set64(24, s.start_field * t).Set64(32, s.field_count * t);
    h.Set32(40, flags).Set32(44, static_cast<std::uint32_t>(s.picture.size()));
    h.Set32(52, static_cast<std::uint32_t>(s.ancillary2.size()));
    h.Set32(60, static_cast<std::uint32_t>(s.ancillary3.size()));
  } else {
    h.Set32(24, s.start_field).Set32(28, s.field_count).Set32(32, flags);
    h.Set32(36, static_cast<std::uint32_t>(s.picture.size()));
    h.Set32(44, static_cast<std::uint32_t>(s.ancillary2.size()));
    h.Set32(52, static_cast<std::uint32_t>(s.ancillary3.size()));
  }
  return h.Encode(checksum_error) + s.ancillary3 + s.ancillary2 + s.picture;
}

struct AudioRecordSpec {
  int version = 1;
  std::uint32_t start_field = 0;
  std::uint32_t field_count = 10;
  bool is_50hz = false;
  std::uint32_t bits = 16;
  std::uint32_t channels = 2;
  std::uint32_t bytes_per_channel = 16016;
  std::uint32_t field_offset_v0 = 0;
  std::string payload;  // filled with a pattern when empty
};

inline std::string AudioRecord(const AudioRecordSpec& s) {
  OstrelHeader h(s.version, 1);
  if (s.version == 1) {
    const std::uint64_t t = FieldTicks(s.is_50hz, true);
    h.Set64(24, s.start_field * t).Set64(32, s.field_count * t);
  } else {
    h.Set32(24, s.start_field).Set32(28, s.field_count).Set32(32, s.field_offset_v0);
  }
  h.Set32(40, s.bits & 0x3F).Set32(44, (s.channels >= 32 ? 0xFFFFFFFFu : (1u << s.channels) - 1));
  h.Set32(48, s.bytes_per_channel);
  std::string payload = s.payload;
  if (payload.empty()) {
    payload.resize(static_cast<std::size_t>(s.bytes_per_channel) * s.channels);
    for (std::size_t i = 0; i < payload.size(); ++i) payload[i] = static_cast<char>(i * 13 + 1);
  }
  return h.Encode() + payload;
}

inline std::string ClipInfoRecord(int version, const std::string& part1,
                                  const std::string& part2 = {}) {
  OstrelHeader h(version, 2);
  const std::size_t base = version == 1 ? 40 : 32;
  h.Set32(base, part2.empty() ? 0 : 1).Set32(base + 4, static_cast<std::uint32_t>(part1.size()));
  h.Set32(base + 8, static_cast<std::uint32_t>(part2.size()));
  return h.Encode() + part1 + part2;
}

inline std::string EndRecord(int version) { return OstrelHeader(version, 3).Encode(); }

// A clip-information payload: the clip name (wide, from byte 16), the top-field-first flag
// (bit 22 of the dword at byte 40) and the 50 Hz mark (byte 60 = 2).
inline std::string ClipInfoPayload(const std::string& name, bool top_field_first, bool is_50hz) {
  std::string p(128, '\0');
  for (std::size_t i = 0; i < name.size() && i < 36; ++i) p[16 + 2 * i] = name[i];
  if (top_field_first) p[40 + 2] = 0x40;
  if (is_50hz) p[60] = 2;
  return p;
}

}  // namespace brennic::testing
