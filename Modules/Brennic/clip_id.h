#pragma once

// The 8-byte clip identifier as the server names clips: the clip's short name as 8 single-byte
// characters, sent in memory order. Hosts pass it as two 32-bit words (first byte lowest).

#include <array>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace brennic {

struct ClipId {
  std::array<std::uint8_t, 8> bytes{};

  static ClipId FromWords(std::uint32_t low, std::uint32_t high) {
    ClipId id;
    for (int i = 0; i < 4; ++i) {
      id.bytes[i] = static_cast<std::uint8_t>(low >> (8 * i));
      id.bytes[4 + i] = static_cast<std::uint8_t>(high >> (8 * i));
    }
    return id;
  }
  static ClipId FromBytes(const std::uint8_t* b) {
    ClipId id;
    std::memcpy(id.bytes.data(), b, 8);
    return id;
  }
  // The first eight characters of a text, zero-padded.
  static ClipId FromText(std::string_view text) {
    ClipId id;
    std::memcpy(id.bytes.data(), text.data(), text.size() < 8 ? text.size() : 8);
    return id;
  }

  std::uint32_t low() const {
    return bytes[0] | (bytes[1] << 8) | (bytes[2] << 16) |
           (static_cast<std::uint32_t>(bytes[3]) << 24);
  }
  std::uint32_t high() const {
    return bytes[4] | (bytes[5] << 8) | (bytes[6] << 16) |
           (static_cast<std::uint32_t>(bytes[7]) << 24);
  }
  std::uint64_t value() const { return low() | (static_cast<std::uint64_t>(high()) << 32); }
  bool IsZero() const { return value() == 0; }
  bool operator==(const ClipId&) const = default;
};

}  // namespace brennic
