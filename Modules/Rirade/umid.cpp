/*
 * Builds 64-byte UMID records and converts them to and from hexadecimal text. A generator draws
 * its node once, then gives each record a time that rises strictly within that generator, with
 * fresh random bits beside it. The other functions keep no state and work on the caller's buffers.
 */
#include "Modules/Rirade/umid.h"

#include <chrono>
#include <cstring>

namespace rirade {

UmidGenerator::UmidGenerator(const platform::Clock& clock) : clock_(clock) {
  std::random_device device;
  std::seed_seq seed{device(), device(), device(), device(), device(), device()};
  random_.seed(seed);
  // The low 48 bits of one draw become the six node bytes, lowest first, and stay the same for
  // this generator's life.
  const std::uint64_t node = random_();
  for (int i = 0; i < 6; ++i) node_[i] = static_cast<std::uint8_t>(node >> (8 * i));
  node_[0] |= 0x01;  // marks a node that is no hardware address
}

void UmidGenerator::Create(UmidRecord* record) {
  if (record == nullptr) return;
  // Clears what is not written below: the instance number in bytes 13 to 15 and everything from
  // byte 32 on.
  std::memset(record->bytes, 0, sizeof(record->bytes));
  std::uint64_t ticks = 0;
  std::uint16_t random = 0;
  {
    std::lock_guard lock(mutex_);
    const auto since_epoch = clock_.WallClock().time_since_epoch();
    const auto now =
        static_cast<std::uint64_t>(
            std::chrono::duration_cast<std::chrono::nanoseconds>(since_epoch).count()) /
        100;
    // Counts 100 ns steps and never repeats: after 1000, a second reading of 1000 gives 1001, and
    // a clock set back to 900 gives 1002. The mutex makes this hold across threads.
    ticks = now > last_ticks_ ? now : last_ticks_ + 1;
    last_ticks_ = ticks;
    random = static_cast<std::uint16_t>(random_());
  }
  std::uint8_t* b = record->bytes;
  std::memcpy(b, kUmidLabel, sizeof(kUmidLabel));
  b[10] = 0x0F;  // material type not identified
  b[11] = 0x10;  // SMPTE material number method, instance number by local registration
  b[12] = 0x13;  // a basic UMID: 19 bytes follow
  // bytes 13..15: instance number 0
  for (int i = 0; i < 8; ++i) b[16 + i] = static_cast<std::uint8_t>(ticks >> (56 - 8 * i));
  b[24] = static_cast<std::uint8_t>(random >> 8);
  b[25] = static_cast<std::uint8_t>(random);
  std::memcpy(b + 26, node_, sizeof(node_));
}

bool IsUmidValid(const UmidRecord* record) {
  if (record == nullptr) return false;
  if (std::memcmp(record->bytes, kUmidLabel, sizeof(kUmidLabel)) != 0) return false;
  // Bytes 16 to 23 hold the time, so a record with the label but a time of zero is not valid.
  for (int i = 16; i < 24; ++i) {
    if (record->bytes[i] != 0) return true;
  }
  return false;
}

int UmidToHex(const UmidRecord* record, char16_t* text, int text_units) {
  // A buffer of 64 to 128 units passes but gets cut text and -1; all 128 digits need 129 units
  // with the terminator.
  if (record == nullptr || text == nullptr || text_units < 64) return 0;
  static const char16_t kHex[] = u"0123456789abcdef";
  const int room = text_units - 1;
  int written = 0;
  for (int i = 0; i < 64 && written < room; ++i) {
    text[written++] = kHex[record->bytes[i] >> 4];
    if (written < room) text[written++] = kHex[record->bytes[i] & 0xF];
  }
  text[written] = 0;
  return written == 128 ? 128 : -1;
}

namespace {
int HexValue(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  return -1;
}
}  // namespace

// `count` is in bytes, two digits each, and is capped at 64. Text that ends early leaves the
// remaining bytes as they were.
std::uint8_t* HexToBytes(std::uint8_t* bytes, const char16_t* text, int count) {
  if (bytes == nullptr || text == nullptr || count <= 0) return bytes;
  const int n = count < 64 ? count : 64;
  std::uint8_t last = 0;
  for (int i = 0; i < n; ++i) {
    const char16_t hi_unit = text[2 * i];
    if (hi_unit == 0) break;
    const char16_t lo_unit = text[2 * i + 1];
    if (lo_unit == 0) break;
    const int hi = HexValue(hi_unit);
    const int lo = HexValue(lo_unit);
    // A pair with a bad digit repeats the previous byte, or 0 at the start: "0Azz10" gives 0A 0A
    // 10.
    if (hi >= 0 && lo >= 0) last = static_cast<std::uint8_t>(hi * 16 + lo);
    bytes[i] = last;
  }
  return bytes;
}

// A nonzero direction copies first to second and marks byte 13 with 0xFF; zero copies back and
// clears it. The destination is returned, uncopied if either pointer is null.
UmidRecord* CopyUmidRecord(UmidRecord* first, UmidRecord* second, int direction) {
  if (first == nullptr || second == nullptr) return direction != 0 ? second : first;
  if (direction != 0) {
    std::memmove(second->bytes, first->bytes, sizeof(second->bytes));
    second->bytes[13] = 0xFF;
    return second;
  }
  std::memmove(first->bytes, second->bytes, sizeof(first->bytes));
  first->bytes[13] = 0x00;
  return first;
}

}  // namespace rirade
