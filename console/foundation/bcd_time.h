#pragma once

// BCD time data of the server and device messages: four bytes frames, seconds, minutes, hours,
// two BCD digits each, high nibble the tens. Bit 6 of the frames byte is the drop-frame flag;
// bit 7 of every byte and bit 6 of the hours byte are further flags, which the readers clear
// (BcdDurationToTimecode keeps the hours byte whole, as a duration uses all of it).
//
// Byte strings are QByteArray, first byte first. Readers answer an empty text for a string of
// the wrong length.

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <optional>

namespace foundation {

inline constexpr std::uint8_t kBcdDropFrameFlag = 0x40;

// The hex-digit reading of a BCD byte: its hexadecimal digits (no leading zero) read as a
// decimal number up to the first letter. 0x23 -> 23, 0x3A -> 3, 0x0A and 0xA3 -> 0.
int BcdHexDigitValue(std::uint8_t byte);

// 4-byte BCD of the text's fields (no length check; negative fields count as 0). With
// `drop_frame`, 0x40 is added to the frames byte.
QByteArray TimecodeToBcd(const QString& timecode, bool drop_frame);
// 4-byte BCD of four values; empty when a value is 100 or more.
QByteArray HmsfToBcd(std::uint8_t hours, std::uint8_t minutes, std::uint8_t seconds,
                     std::uint8_t frames, bool drop_frame);
// BCD of the frame before the text's time, wrapping from 00:00:00;00 to the last frame of
// 23:59:59. Never sets the drop-frame flag.
QByteArray TimecodeBeforeToBcd(bool is_pal, const QString& timecode);

// Time-code text of 4 BCD bytes with every flag bit cleared; empty for another length.
QString BcdToTimecode(const QByteArray& bcd);
// As BcdToTimecode, but the hours byte is read whole.
QString BcdDurationToTimecode(const QByteArray& bcd);
// Ten bytes: frames, seconds, minutes, hours (tens and units), hundreds of hours; bytes 6 to 10
// are ignored. Empty for another length.
QString LongBcdToTimecode(const QByteArray& bcd);
// The four values of 4 BCD bytes (flags cleared, each byte through BcdToValue). For another
// length the values are left unchanged and false is returned.
bool BcdToHmsf(const QByteArray& bcd, std::uint8_t& frames, std::uint8_t& seconds,
               std::uint8_t& minutes, std::uint8_t& hours);

// Whether 4 BCD bytes, their flags cleared, hold digits that a time of day can have: every units
// digit 0 to 9, the tens of seconds and minutes 0 to 5, of hours 0 to 2, and of frames 0 to 2, as
// no frame rate runs past 30 frames a second. False for another length.
bool BcdTimeDigitsHold(const QByteArray& bcd);

// Up to 0x5F: 10 * high nibble + low nibble (0x1A -> 20); from 0x60 the hex-digit reading.
std::uint8_t BcdToValue(std::uint8_t byte);
// BCD byte of 0 to 99; nullopt for 100 or more.
std::optional<std::uint8_t> ValueToBcd(std::uint8_t value);

}  // namespace foundation
