#pragma once

// Time-code texts ("HH:MM:SS;FF"), frame counts and the four time fields. This is the one
// place in the console that does frame arithmetic; every other area converts through here.
//
// Every routine that depends on the video standard takes `is_pal` as its first argument: true
// is 25 frames per second (90000 frames an hour), false 30 frames per second. Texts are always
// counted non-drop (108000 frames an hour at 30 fps), also when they carry a drop-frame label;
// drop-frame labels come only from FramesToTimecode in mode 1.
//
// The text routines answer "00:00:00;00" when they have no result. The field routines report an
// overflow (a field that would leave 0..255) by returning false / an empty text; the fields then
// keep what was written before the overflow.

#include <QDateTime>
#include <QString>
#include <cstdint>

namespace platform {
class Clock;
}

namespace foundation {

// The zero time, also the answer of the text routines that have no result.
inline QString ZeroTimecode() { return QStringLiteral("00:00:00;00"); }
inline constexpr int kTimecodeLength = 11;

// Frames per second / minute / hour / day of the selected standard (non-drop).
constexpr int FramesPerSecond(bool is_pal) { return is_pal ? 25 : 30; }
constexpr std::int64_t FramesPerMinute(bool is_pal) { return is_pal ? 1500 : 1800; }
constexpr std::int64_t FramesPerHour(bool is_pal) { return is_pal ? 90000 : 108000; }
constexpr std::int64_t FramesPerDay(bool is_pal) { return is_pal ? 2160000 : 2592000; }

// Drop-frame counting at 30 fps (used only by FramesToTimecode mode 1 and BCD drop flags).
inline constexpr std::int64_t kDropFramesPerTenMinutes = 17982;
inline constexpr std::int64_t kDropFramesPerHour = 107892;

// The four fields of a time-code text as read. They may be negative ("-5") or, in texts longer
// than 11 characters, anything a two-character field can hold.
struct TimecodeFields {
  int hours = 0;
  int minutes = 0;
  int seconds = 0;
  int frames = 0;
  friend bool operator==(const TimecodeFields&, const TimecodeFields&) = default;
};

// The number that the two characters at 1-based `position` begin with, after leading blanks;
// a leading minus gives a negative value, no digit gives 0. Missing characters read as blanks.
int ReadTimecodeField(const QString& text, int position);
// Hours, minutes, seconds and frames from characters 1, 4, 7 and 10. No length check.
TimecodeFields ReadTimecodeFields(const QString& text);
// "HH:MM:SS;FF", each field with at least two digits (all digits when 100 or more).
QString TimecodeFieldsToText(const TimecodeFields& fields);
// Whole hours, minutes, seconds and frames of a non-drop count; a negative count gives zeros.
// Hours are not limited.
TimecodeFields SplitFrameCount(bool is_pal, std::int64_t count);
// SplitFrameCount written as a time-code text.
QString FrameCountToTimecode(bool is_pal, std::int64_t count);

// Non-drop frame count of a time-code text (no length check).
std::int64_t TimecodeToFrameCount(bool is_pal, const QString& timecode);
// The same count in the number-to-text form: a blank before a non-negative number (" 90000"),
// "-" before a negative one.
QString TimecodeToFrames(bool is_pal, const QString& timecode);

// 60000 when hours or minutes are not 0; else seconds * 1000 + frames * 40 (PAL) or
// frames * 33.333 (NTSC).
float TimecodeToMilliseconds(bool is_pal, const QString& timecode);

// `op` is "+" or "-". "-" with a negative difference, a result of 24 hours or more, a text that
// is not exactly 11 characters or an operator that is not one character give "00:00:00;00".
QString AddSubtractTimecode(bool is_pal, const QString& first, const QString& second,
                            const QString& op);
// As AddSubtractTimecode; with `wrap` a negative difference wraps round midnight and a sum of
// 24 hours or more loses one day; without it a negative difference gives "00:00:00;00" and a
// sum keeps its full hours (25:00:00;00).
QString AddSubtractTimecodeWrap(bool is_pal, const QString& first, const QString& second,
                                const QString& op, bool wrap);
// The length of the span from `start` to `end`, one day added to the end when it lies before
// the start. Hours are not folded at 24; a negative span (only from fields beyond their ranges)
// gives zeros, and so does a text that is not exactly 11 characters.
QString TimecodeDuration(bool is_pal, const QString& start, const QString& end);
// Adds or subtracts whole minutes, wrapping once round midnight.
QString AddMinutesToTimecode(bool is_pal, const QString& timecode, std::int32_t minutes,
                             const QString& op);
// Time left from `current` to `mark_out` for a marked span that may pass midnight;
// "00:00:00;00" when the position lies outside the span.
QString RemainingToMarkOut(bool is_pal, const QString& mark_in, const QString& mark_out,
                           const QString& current);

double HmsToFrames(bool is_pal, std::uint8_t hours, std::uint8_t minutes, std::uint8_t seconds,
                   std::uint8_t frames);

// Counts `count` frames up from the fields' entry values and returns HmsfToText of the result.
// Mode 0: 30 fps non-drop; mode 1: 30 fps drop-frame (labels 00 and 01 skipped at the start of
// every minute not divisible by ten, hours wrap at 24); mode 2: 25 fps. Any other mode leaves
// the fields alone. Returns an empty text on overflow (or a count that is not finite).
QString FramesToTimecode(std::uint8_t& frames, std::uint8_t& seconds, std::uint8_t& minutes,
                         std::uint8_t& hours, double count, int mode);
// Plain drop-frame label of a count (FramesToTimecode mode 1 from zero fields).
QString FramesToDropFrameLabel(double count);

// "HH:MM:SS:FF" (colons only, for display).
QString HmsfToText(std::uint8_t hours, std::uint8_t minutes, std::uint8_t seconds,
                   std::uint8_t frames);

// Field arithmetic in place; false on overflow. Each carry is taken at most once per field.
// Without `no_day_check`, hours of 24 or more lose one day with `wrap` or zero all four fields
// without it.
[[nodiscard]] bool AddTimecodeFields(bool is_pal, std::uint8_t& frames, std::uint8_t& seconds,
                                     std::uint8_t& minutes, std::uint8_t& hours,
                                     std::uint8_t add_frames, std::uint8_t add_seconds,
                                     std::uint8_t add_minutes, std::uint8_t add_hours, bool wrap,
                                     bool no_day_check);
// A result that passes midnight keeps its wrapped value with `wrap` and becomes all zeros
// without it.
[[nodiscard]] bool SubtractTimecodeFields(bool is_pal, std::uint8_t& frames, std::uint8_t& seconds,
                                          std::uint8_t& minutes, std::uint8_t& hours,
                                          std::uint8_t sub_frames, std::uint8_t sub_seconds,
                                          std::uint8_t sub_minutes, std::uint8_t sub_hours,
                                          bool wrap);

// The clock's wall clock as a local date and time.
QDateTime LocalWallClock(const platform::Clock& clock);
// Local time of day of the clock's wall clock in seconds after midnight, as a 32-bit float.
float SecondsSinceMidnight(const platform::Clock& clock);
// "HH:MM:SS:FF" of the current local time of day.
QString TimeOfDayTimecode(bool is_pal, const platform::Clock& clock);
// Seconds from a stored time of day (seconds after midnight) to now, passing midnight at most
// once; equal times count as a whole day.
float SecondsSince(const platform::Clock& clock, float stored_seconds);

}  // namespace foundation
