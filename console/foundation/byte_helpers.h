#pragma once

// Nibbles, bit sets and multi-byte numbers of message fields. Multi-byte numbers go high byte
// first, 24-bit values low byte first.

#include <QByteArray>
#include <QString>
#include <array>
#include <cstdint>

namespace foundation {

// Element k is bit k of the byte.
using BitFlags = std::array<bool, 8>;

void SplitNibbles(std::uint8_t value, std::uint8_t& high, std::uint8_t& low);
// A nibble above 15 counts as 0.
std::uint8_t JoinNibbles(std::uint8_t high, std::uint8_t low);

// Eight characters, bit 7 first ("00000101" for 5). Only the low eight bits are shown.
QString ByteToBitString(int value);
BitFlags ByteToFlags(std::uint8_t value);

// High and low byte of 0..65535; false (and the bytes unchanged) outside that range.
[[nodiscard]] bool SplitWord(std::int32_t value, std::uint8_t& high, std::uint8_t& low);
// Two bytes, high byte first; empty outside 0..65535.
QByteArray WordToBytes(std::int32_t value);
// Three bytes, low byte first. The high byte stops at 255 (further 65536s are dropped);
// fractions are cut off and a negative (or not finite) value counts as 0. Never fails.
QByteArray Value24ToBytes(double value);

}  // namespace foundation
