/*
 * Takes numbers apart into nibbles, bits or bytes and joins nibbles again. The two word functions
 * refuse a value outside 0 to 65535, whereas JoinNibbles and Value24ToBytes put a substitute in
 * its place.
 */
#include "console/foundation/byte_helpers.h"

#include <cmath>

namespace foundation {

void SplitNibbles(std::uint8_t value, std::uint8_t& high, std::uint8_t& low) {
  high = std::uint8_t(value / 16);
  low = std::uint8_t(value % 16);
}

std::uint8_t JoinNibbles(std::uint8_t high, std::uint8_t low) {
  // An oversized nibble becomes 0 instead of being masked: 18 and 5 join to 5.
  if (high > 15) high = 0;
  if (low > 15) low = 0;
  return std::uint8_t(high * 16 + low);
}

QString ByteToBitString(int value) {
  QString bits(8, u'0');
  for (int bit = 0; bit < 8; ++bit) {
    // The highest bit comes first in the text, so 5 gives "00000101"; bits above 7 are ignored.
    if (value & (1 << bit)) bits[7 - bit] = u'1';
  }
  return bits;
}

BitFlags ByteToFlags(std::uint8_t value) {
  BitFlags flags{};
  for (int bit = 0; bit < 8; ++bit) flags[bit] = (value >> bit) & 1;
  return flags;
}

bool SplitWord(std::int32_t value, std::uint8_t& high, std::uint8_t& low) {
  if (value < 0 || value > 65535) return false;
  high = std::uint8_t(value / 256);
  low = std::uint8_t(value % 256);
  return true;
}

QByteArray WordToBytes(std::int32_t value) {
  if (value < 0 || value > 65535) return QByteArray();
  QByteArray out(2, '\0');
  // High byte first: 258 gives 1, 2.
  out[0] = char(value / 256);
  out[1] = char(value % 256);
  return out;
}

QByteArray Value24ToBytes(double value) {
  double whole = std::isfinite(value) && value > 0 ? std::floor(value) : 0.0;
  const double high = std::min(std::floor(whole / 65536.0), 255.0);
  whole = std::fmod(whole, 65536.0);
  const int rest = int(whole);
  QByteArray out(3, '\0');
  // Low byte first, unlike WordToBytes: 65538 gives 2, 0, 1.
  out[0] = char(rest % 256);
  out[1] = char(rest / 256);
  out[2] = char(int(high));
  return out;
}

}  // namespace foundation
