/*
 * Converts between time-code text, separate time values and packed BCD bytes. The writers turn
 * each field into a digit pair and lay the four out frames first; the readers check the length,
 * mask the flag bits and then decode. Decoding comes in two kinds: the text readers stop at the
 * first hex letter, while the value reader lets a letter count as 10 to 15 in bytes up to 0x5F. No
 * state is kept between calls.
 */
#include "console/foundation/bcd_time.h"

#include "console/foundation/timecode.h"

namespace foundation {
namespace {

// Decimal digits as hex digits; 0 to 99 give standard BCD. Negative values count as 0; values
// of 100 or more never reach here.
std::uint8_t DecimalToBcd(int value) {
  if (value <= 0) return 0;
  return std::uint8_t((value / 10) * 16 + value % 10);
}

// Text fields hold at most two digits, so 0 to 99 is all a text can give.
int TextFieldForBcd(int value) { return value < 0 ? 0 : value; }

QByteArray FourBytes(std::uint8_t frames, std::uint8_t seconds, std::uint8_t minutes,
                     std::uint8_t hours) {
  QByteArray out(4, '\0');
  out[0] = char(frames);
  out[1] = char(seconds);
  out[2] = char(minutes);
  out[3] = char(hours);
  return out;
}

// Goes through an unsigned byte because char may be signed: 0xD2 must arrive as 210, not as a
// negative number. The index is not checked, so callers test the size first.
std::uint8_t At(const QByteArray& bytes, int index) { return std::uint8_t(bytes[index]); }

// The hours mask is all that separates a time from a duration: 0xD2 masked with 0x3F is 0x12 and
// reads 12, but whole it opens with a letter and reads 0.
QString FourBytesToTimecode(const QByteArray& bcd, std::uint8_t hours_mask) {
  if (bcd.size() != 4) return QString();
  return TimecodeFieldsToText(
      {BcdHexDigitValue(At(bcd, 3) & hours_mask), BcdHexDigitValue(At(bcd, 2) & 0x7F),
       BcdHexDigitValue(At(bcd, 1) & 0x7F), BcdHexDigitValue(At(bcd, 0) & 0x3F)});
}

}  // namespace

int BcdHexDigitValue(std::uint8_t byte) {
  const int high = byte >> 4;
  const int low = byte & 0x0F;
  if (high == 0) return low <= 9 ? low : 0;
  if (high > 9) return 0;
  // With a letter in the units, the tens digit is the whole number read, so it is not multiplied
  // by ten.
  return low <= 9 ? high * 10 + low : high;
}

QByteArray TimecodeToBcd(const QString& timecode, bool drop_frame) {
  const TimecodeFields f = ReadTimecodeFields(timecode);
  std::uint8_t frames = DecimalToBcd(TextFieldForBcd(f.frames));
  // Frames up to 39 leave bit 6 clear, so the addition sets just the flag: 20 gives 0x20 + 0x40 =
  // 0x60.
  if (drop_frame) frames = std::uint8_t(frames + kBcdDropFrameFlag);
  return FourBytes(frames, DecimalToBcd(TextFieldForBcd(f.seconds)),
                   DecimalToBcd(TextFieldForBcd(f.minutes)),
                   DecimalToBcd(TextFieldForBcd(f.hours)));
}

QByteArray HmsfToBcd(std::uint8_t hours, std::uint8_t minutes, std::uint8_t seconds,
                     std::uint8_t frames, bool drop_frame) {
  if (hours >= 100 || minutes >= 100 || seconds >= 100 || frames >= 100) return QByteArray();
  std::uint8_t frames_byte = DecimalToBcd(frames);
  if (drop_frame) frames_byte = std::uint8_t(frames_byte + kBcdDropFrameFlag);
  return FourBytes(frames_byte, DecimalToBcd(seconds), DecimalToBcd(minutes), DecimalToBcd(hours));
}

QByteArray TimecodeBeforeToBcd(bool is_pal, const QString& timecode) {
  TimecodeFields f = ReadTimecodeFields(timecode);
  if (f.frames > 0) {
    --f.frames;
  } else {
    // No frame is left to take, so one is borrowed from the seconds, and onwards while a field is
    // 0: 10:20:00;00 at 30 frames becomes 10:19:59;29.
    f.frames = FramesPerSecond(is_pal) - 1;
    if (f.seconds > 0) {
      --f.seconds;
    } else {
      f.seconds = 59;
      if (f.minutes > 0) {
        --f.minutes;
      } else {
        f.minutes = 59;
        f.hours = f.hours == 0 ? 23 : f.hours - 1;
      }
    }
  }
  return FourBytes(
      DecimalToBcd(TextFieldForBcd(f.frames)), DecimalToBcd(TextFieldForBcd(f.seconds)),
      DecimalToBcd(TextFieldForBcd(f.minutes)), DecimalToBcd(TextFieldForBcd(f.hours)));
}

QString BcdToTimecode(const QByteArray& bcd) { return FourBytesToTimecode(bcd, 0x3F); }

QString BcdDurationToTimecode(const QByteArray& bcd) { return FourBytesToTimecode(bcd, 0xFF); }

QString LongBcdToTimecode(const QByteArray& bcd) {
  if (bcd.size() != 10) return QString();
  // Both hour bytes are read unmasked, as 80 to 99 need bit 7. 0x45 and 0x01 give 45 + 100 * 1 =
  // 145.
  const int hours = BcdHexDigitValue(At(bcd, 3)) + 100 * BcdHexDigitValue(At(bcd, 4));
  return TimecodeFieldsToText({hours, BcdHexDigitValue(At(bcd, 2) & 0x7F),
                               BcdHexDigitValue(At(bcd, 1) & 0x7F),
                               BcdHexDigitValue(At(bcd, 0) & 0x3F)});
}

bool BcdToHmsf(const QByteArray& bcd, std::uint8_t& frames, std::uint8_t& seconds,
               std::uint8_t& minutes, std::uint8_t& hours) {
  if (bcd.size() != 4) return false;
  frames = BcdToValue(At(bcd, 0) & 0x3F);
  seconds = BcdToValue(At(bcd, 1) & 0x7F);
  minutes = BcdToValue(At(bcd, 2) & 0x7F);
  hours = BcdToValue(At(bcd, 3) & 0x3F);
  return true;
}

bool BcdTimeDigitsHold(const QByteArray& bcd) {
  if (bcd.size() != 4) return false;
  struct Digits {
    std::uint8_t mask;
    int most_tens;
  };
  // Frames, seconds, minutes, hours: the masks the readers clear the flags with.
  static constexpr Digits kDigits[4] = {{0x3F, 2}, {0x7F, 5}, {0x7F, 5}, {0x3F, 2}};
  for (int i = 0; i < 4; ++i) {
    const std::uint8_t byte = At(bcd, i) & kDigits[i].mask;
    // Each digit is judged alone, so an hours byte of 0x29 passes; the value as a whole is not
    // compared with 23.
    if ((byte & 0x0F) > 9 || (byte >> 4) > kDigits[i].most_tens) return false;
  }
  return true;
}

std::uint8_t BcdToValue(std::uint8_t byte) {
  // For two decimal digits both branches agree. They part at letters: 0x5A gives 5 * 10 + 10 = 60,
  // but 0x6A gives 6.
  if (byte <= 0x5F) return std::uint8_t((byte >> 4) * 10 + (byte & 0x0F));
  return std::uint8_t(BcdHexDigitValue(byte));
}

std::optional<std::uint8_t> ValueToBcd(std::uint8_t value) {
  // Without this check 100 would become 10 * 16 = 0xA0, which is not BCD.
  if (value >= 100) return std::nullopt;
  return DecimalToBcd(value);
}

}  // namespace foundation
