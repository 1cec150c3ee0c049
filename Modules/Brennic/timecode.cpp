/*
 * Converts between packed BCD time codes, frame counts, text and wire bytes. The conversions go
 * digit by digit through the same shift and mask tables, so the eight weights of a standard line
 * up with the eight digit fields. Frame counts come from a weighted sum, and the way back divides
 * by the weights from the largest down.
 */
#include "Modules/Brennic/timecode.h"

#include "Modules/Brennic/standards.h"

namespace brennic {
namespace {

// Digit fields, hour tens down to frame units: shift and mask.
constexpr int kShift[8] = {28, 24, 20, 16, 12, 8, 4, 0};
// Tens of hours and of frames have two bits, tens of minutes and seconds three; the bits left
// over, such as the drop-frame flag, stay out of the digits.
constexpr std::uint32_t kMask[8] = {3, 15, 7, 15, 7, 15, 3, 15};

}  // namespace

const TimecodeWeights kWeights625 = {900000, 90000, 15000, 1500, 250, 25, 10, 1};
const TimecodeWeights kWeights525 = {1080000, 108000, 18000, 1800, 300, 30, 10, 1};
// Ten drop-frame minutes are 17982 frames, 18 fewer than 18000, as nine of the ten minutes skip
// two numbers.
const TimecodeWeights kWeights525Drop = {1078920, 107892, 17982, 1798, 300, 30, 10, 1};

std::int64_t TimecodeToFrames(std::uint32_t timecode, std::int32_t standard, bool non_drop,
                              const TimecodeWeights* table) {
  if ((timecode & kNoTimecode) == kNoTimecode) return -1;
  const std::uint32_t* weights = kWeights525;
  if (standard == kStandard625) {
    weights = kWeights625;
  } else if (standard == kStandard525) {
    if ((timecode & kDropFrameBit) != 0 && !non_drop) weights = kWeights525Drop;
  } else if (table != nullptr) {
    // With a null table an unknown standard keeps the 525 weights set above.
    weights = *table;
  }
  std::int64_t frames = 0;
  for (int i = 0; i < 8; ++i) frames += ((timecode >> kShift[i]) & kMask[i]) * weights[i];
  return frames;
}

std::uint32_t FramesToTimecode(std::int64_t frames, std::int32_t standard, bool drop_frame) {
  if (frames == -1) return kNoTimecode;
  const std::uint32_t* weights = kWeights625;
  std::uint32_t flags = 0;
  if (standard == kStandard625) {
    frames %= 2160000;
  } else {
    weights = kWeights525;
    if (drop_frame) {
      const std::int64_t d = frames % 17982;
      // Adds the skipped numbers back, 18 per ten minutes and 2 per further minute. Frame 1800
      // gives (1800 - 2) / 1798 = 1, so 1802, which reads 00:01:00:02.
      frames += 2 * (9 * (frames / 17982) + (d < 1800 ? 0 : (d - 2) / 1798));
      flags = kDropFrameBit;
    }
    frames %= 2592000;
  }
  // The remainder keeps the sign of a negative count, so such counts end up as zero.
  if (frames < 0) frames = 0;
  std::uint32_t word = 0;
  for (int i = 0; i < 8; ++i) {
    const std::int64_t digit = frames / weights[i];
    frames -= digit * weights[i];
    word |= (static_cast<std::uint32_t>(digit) & kMask[i]) << kShift[i];
  }
  return word | flags;
}

std::uint32_t TimecodeFromText(std::string_view text, std::int32_t standard, bool drop_frame) {
  constexpr int kPositions[8] = {0, 1, 3, 4, 6, 7, 9, 10};
  std::uint32_t word = 0;
  for (int i = 0; i < 8; ++i) {
    // Text that is too short reads as zeros. The mask turns an ASCII digit into its value: '5' is
    // 0x35, and 0x35 & 7 is 5.
    const auto c = static_cast<std::uint32_t>(static_cast<unsigned char>(
        kPositions[i] < static_cast<int>(text.size()) ? text[kPositions[i]] : '0'));
    word |= (c & kMask[i]) << kShift[i];
  }
  if (standard == kStandard525 && drop_frame) word |= kDropFrameBit;
  return word;
}

std::uint32_t TimecodeOrder(std::uint32_t timecode) {
  std::uint32_t n = 0;
  for (int i = 0; i < 8; ++i) n = n * 10 + ((timecode >> kShift[i]) & kMask[i]);
  return n;
}

void TimecodeToBytes(std::uint32_t timecode, std::uint8_t* out) {
  for (int i = 0; i < 4; ++i) out[i] = static_cast<std::uint8_t>(timecode >> (8 * i));
}

std::uint32_t TimecodeFromBytes(const std::uint8_t* in) {
  // The top byte is widened first, because shifting an int of 128 or more by 24 would reach the
  // sign bit.
  return in[0] | (in[1] << 8) | (in[2] << 16) | (static_cast<std::uint32_t>(in[3]) << 24);
}

}  // namespace brennic
