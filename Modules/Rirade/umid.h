#pragma once

// SMPTE 330M UMIDs: a generator of basic UMIDs and the small conversions around a record.

#include <cstdint>
#include <mutex>
#include <random>

#include "Modules/Rirade/shared_interface.h"
#include "platform/clock.h"

namespace rirade {

// The universal label every UMID of ours starts with (bytes 0..9).
inline constexpr std::uint8_t kUmidLabel[10] = {0x06, 0x0A, 0x2B, 0x34, 0x01,
                                                0x01, 0x01, 0x05, 0x01, 0x01};

// Makes basic UMIDs (32 bytes; the source pack stays zero): the label, material type "not
// identified", the SMPTE number-creation method, length 0x13, instance number 0 (a new
// material), and a material number of a time snap (100 ns ticks since 1970, kept strictly
// increasing so two calls in one tick still differ), two random bytes and a six-byte random
// machine node chosen once per generator.
class UmidGenerator {
 public:
  explicit UmidGenerator(const platform::Clock& clock);
  void Create(UmidRecord* record);

 private:
  const platform::Clock& clock_;
  std::mutex mutex_;
  std::mt19937_64 random_;
  std::uint8_t node_[6] = {};
  std::uint64_t last_ticks_ = 0;
};

bool IsUmidValid(const UmidRecord* record);
// 128 lower-case hex digits and a terminator. 0 (buffer untouched) below 64 units; -1 with a cut,
// terminated text from 64 to 128 units; 128 otherwise.
int UmidToHex(const UmidRecord* record, char16_t* text, int text_units);
// min(count, 64) pairs of hex digits into bytes. A pair that is not hex repeats the last valid
// byte (0 before any); conversion stops at the end of the text.
std::uint8_t* HexToBytes(std::uint8_t* bytes, const char16_t* text, int count);
UmidRecord* CopyUmidRecord(UmidRecord* first, UmidRecord* second, int direction);

}  // namespace rirade
