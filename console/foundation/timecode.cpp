/*
 * Converts between time-code texts, frame counts and separate hour, minute, second and frame
 * fields, and does arithmetic on them. Text routines read fixed character positions into
 * TimecodeFields, weigh these into one non-drop count, calculate on the count and split it back
 * into text. Byte-field routines change the caller's fields in place, mostly through Step, which
 * refuses to leave 0..255; a failed call can therefore leave earlier fields already changed.
 * Drop-frame labels have their own counter, which moves up from the entry fields in falling
 * strides. The clock routines build on LocalWallClock and keep no state between calls.
 */
#include "console/foundation/timecode.h"

#include <chrono>
#include <cmath>

#include "platform/clock.h"

namespace foundation {
namespace {

// Counts beyond this are not whole numbers in a double any more; no real time gets near it.
constexpr double kLargestExactCount = 9007199254740992.0;  // 2^53

bool IsBlank(QChar c) { return c == u' ' || c == u'\t'; }

// Appends a field with at least two digits.
void AppendField(QString& out, int value) {
  if (value >= 0 && value < 10) {
    out.append(QChar(u'0'));
    out.append(QChar(char16_t(u'0' + value)));
  } else if (value >= 10 && value < 100) {
    out.append(QChar(char16_t(u'0' + value / 10)));
    out.append(QChar(char16_t(u'0' + value % 10)));
  } else {
    // Negative values and values of 100 or more end here. Padding never cuts, so -5 gives "-5" and
    // 145 gives "145".
    out.append(QString::number(value).rightJustified(2, u'0'));
  }
}

// Shared by both text forms, which differ only in the mark before the frames: ';' in time-code
// texts, ':' for display.
QString FieldsText(int hours, int minutes, int seconds, int frames, char16_t last_separator) {
  QString out;
  out.reserve(kTimecodeLength);
  AppendField(out, hours);
  out.append(QChar(u':'));
  AppendField(out, minutes);
  out.append(QChar(u':'));
  AppendField(out, seconds);
  out.append(QChar(last_separator));
  AppendField(out, frames);
  return out;
}

// Adds `delta` to a byte field; false (field untouched) when it would leave 0..255.
bool Step(std::uint8_t& field, int delta) {
  // Added as int, so the range test sees 260 for 250 + 10 and not a byte that has already wrapped
  // to 4.
  const int value = int(field) + delta;
  if (value < 0 || value > 255) return false;
  field = std::uint8_t(value);
  return true;
}

// Counts whole `unit`s of `count` into a byte field, as repeated subtraction would.
bool CountUnits(double& count, double unit, std::uint8_t& field) {
  // A count below one unit, negative ones included, leaves the field alone and passes on unchanged
  // to the next smaller unit.
  if (count < unit) return true;
  // The division rounds, so its floor can be one off close to a multiple. The two loops correct it
  // until the remainder lies from 0 up to, but not including, one unit.
  double whole = std::floor(count / unit);
  while (count - whole * unit < 0) whole -= 1;
  while (count - whole * unit >= unit) whole += 1;
  // An overflowing field is left at 255, where counting one at a time would have stopped, and
  // count is not reduced. Ten more hours on 250 end at 255.
  if (double(field) + whole > 255) {
    field = 255;
    return false;
  }
  field = std::uint8_t(field + int(whole));
  count -= whole * unit;
  return true;
}

// Adds to the entry hours, minutes and seconds but replaces the entry frames, and nothing carries
// upwards afterwards. At 25 fps, 76 frames on 01:59:59:10 are three seconds and one frame, which
// gives 01:59:62:01.
bool NonDropCount(double& count, std::uint8_t& frames, std::uint8_t& seconds, std::uint8_t& minutes,
                  std::uint8_t& hours, int fps) {
  if (!CountUnits(count, fps * 3600.0, hours)) return false;
  if (!CountUnits(count, fps * 60.0, minutes)) return false;
  if (!CountUnits(count, fps, seconds)) return false;
  // Rounding waits until the whole seconds are gone, so a fraction can only change the frame
  // field.
  const double rounded = std::nearbyint(count);  // ties to even
  // A negative count such as -1 takes no units above and is refused here, before frames is
  // written.
  if (!(rounded >= 0 && rounded <= 255)) return false;
  frames = std::uint8_t(rounded);
  return true;
}

// The limit of 50 keeps out-of-range minutes such as 60 from counting as a tenth minute.
bool IsTenthMinute(std::uint8_t minutes) { return minutes <= 50 && minutes % 10 == 0; }

// Takes whole hours, then ten-minute blocks, then minutes, then runs of frames. Hours and
// ten-minute blocks have a fixed length in drop-frame counting, so they need no look at the minute
// field; the length of a single minute depends on it.
bool DropFrameCount(double count, std::uint8_t& frames, std::uint8_t& seconds,
                    std::uint8_t& minutes, std::uint8_t& hours) {
  // Whole hours: the first one literally (the hours may start out of range), the rest modulo a
  // day, which is what one-at-a-time counting with the wrap at 24 gives.
  if (count >= kDropFramesPerHour) {
    double whole = std::floor(count / kDropFramesPerHour);
    while (count - whole * kDropFramesPerHour < 0) whole -= 1;
    while (count - whole * kDropFramesPerHour >= kDropFramesPerHour) whole += 1;
    count -= whole * kDropFramesPerHour;
    if (!Step(hours, 1)) return false;
    if (hours > 23) hours = 0;
    // With 24 whole hours from hour 0, the step above gives 1, this adds 23, and the fold below
    // turns 24 into 0.
    hours = std::uint8_t((hours + std::fmod(whole - 1, 24.0)));
    if (hours > 23) hours = std::uint8_t(hours - 24);
  }
  // Less than an hour of frames is left, so this runs at most five times.
  while (count >= kDropFramesPerTenMinutes) {
    count -= kDropFramesPerTenMinutes;
    if (!Step(minutes, 10)) return false;
    if (minutes > 59) {
      minutes = std::uint8_t(minutes - 60);
      if (!Step(hours, 1)) return false;
    }
    if (hours > 23) hours = 0;
  }
  // A fraction above zero still costs a full step, so 0.5 moves one frame on. Zero and negative
  // counts leave the fields as they are, and the call still succeeds.
  while (count > 0) {
    // A minute divisible by ten has all 1800 labels; the others lack labels 00 and 01 and so last
    // 1798 frames.
    const double minute_frames = IsTenthMinute(minutes) ? 1800 : 1798;
    if (count >= minute_frames) {
      count -= minute_frames;
      if (!Step(minutes, 1)) return false;
    } else if (frames >= 1 && frames <= 28 && seconds <= 59 && minutes <= 59 && hours <= 23) {
      // Frames inside one second need no carry and never meet the drop rule, so a run of them
      // is taken at once; the result is the same as stepping one at a time.
      const double run = std::min<double>(29 - frames, std::ceil(count));
      count -= run;
      frames = std::uint8_t(frames + int(run));
      continue;
    } else {
      // Frames 0 and 29 and fields outside their ranges go singly: a step from 0 may land on a
      // dropped label, and one from 29 has to carry.
      count -= 1;
      if (!Step(frames, 1)) return false;
    }
    // Carries run from frames up to hours, so one pass settles a chain that reaches through
    // several fields.
    if (frames > 29) {
      frames = 0;
      if (!Step(seconds, 1)) return false;
    }
    if (seconds > 59) {
      seconds = 0;
      if (!Step(minutes, 1)) return false;
    }
    if (minutes > 59) {
      minutes = 0;
      if (!Step(hours, 1)) return false;
    }
    if (hours > 23) hours = 0;
    // Comes after the carries because it needs the final minute: 00:00:59:29 plus one carries to
    // 00:01:00:00 and is then relabelled 00:01:00:02. The skip uses up no count, since no frames
    // are lost, only labels.
    if (minutes % 10 != 0 && seconds == 0 && frames < 2) frames = 2;
  }
  return true;
}

// Fields are weighed without range checks, so excess and negative values simply add up: 30 frames
// at 25 fps count the same as one second and five frames.
std::int64_t FieldsToCount(bool is_pal, const TimecodeFields& f) {
  return f.hours * FramesPerHour(is_pal) + f.minutes * FramesPerMinute(is_pal) +
         std::int64_t(f.seconds) * FramesPerSecond(is_pal) + f.frames;
}

// Orders positions only, so the same weights serve both standards.
std::int64_t PositionKey(const QString& text) {
  // At 25 fps a key is not a frame count, as one second weighs 30, but fields within their ranges
  // still sort correctly.
  const TimecodeFields f = ReadTimecodeFields(text);
  return f.hours * std::int64_t(108000) + f.minutes * std::int64_t(1800) +
         std::int64_t(f.seconds) * 30 + f.frames;
}

// Serves both public forms; wrap has an effect only when wrap_variant is set. The plain form gives
// zero time for a negative difference or for 24 hours and more.
QString AddSubtract(bool is_pal, const QString& first, const QString& second, const QString& op,
                    bool wrap_variant, bool wrap) {
  // The operator's length is tested before trimming, so " -" is refused here, while a single blank
  // trims to nothing and falls to the last branch.
  if (first.size() != kTimecodeLength || second.size() != kTimecodeLength || op.size() != 1) {
    return ZeroTimecode();
  }
  std::int64_t a = TimecodeToFrameCount(is_pal, first);
  const std::int64_t b = TimecodeToFrameCount(is_pal, second);
  std::int64_t result = 0;
  const QString trimmed = op.trimmed();
  if (trimmed == u"-") {
    if (a < b) {
      if (!wrap_variant || !wrap) return ZeroTimecode();
      // Lends one day: at 25 fps, 00:00:10;00 minus 00:00:20;00 becomes 2160250 - 500 = 2159750,
      // which is 23:59:50;00.
      a += FramesPerDay(is_pal);
    }
    result = a - b;
  } else if (trimmed == u"+") {
    result = a + b;
  } else {
    return ZeroTimecode();
  }
  TimecodeFields fields = SplitFrameCount(is_pal, result);
  if (!wrap_variant) {
    if (fields.hours > 23) return ZeroTimecode();
  } else if (wrap && fields.hours > 23) {
    // One day is enough when both operands are below 24 hours, since their sum stays below 48.
    fields.hours -= 24;
  }
  return TimecodeFieldsToText(fields);
}

}  // namespace

int ReadTimecodeField(const QString& text, int position) {
  const qsizetype begin = position - 1;
  // The scan is held to two characters and to the end of the text, so a short or empty text leaves
  // nothing to scan and reads 0.
  const qsizetype end = std::min<qsizetype>(begin + 2, text.size());
  if (begin < 0) return 0;
  qsizetype i = begin;
  while (i < end && IsBlank(text[i])) ++i;
  bool negative = false;
  // A sign uses up one of the two characters, so a signed field has at most one digit.
  if (i < end && (text[i] == u'-' || text[i] == u'+')) {
    negative = text[i] == u'-';
    ++i;
  }
  int value = 0;
  // Stops at the first character that is no digit, without reporting it: "5:" gives 5 and ":0"
  // gives 0.
  while (i < end && text[i] >= u'0' && text[i] <= u'9') {
    value = value * 10 + (text[i].unicode() - u'0');
    ++i;
  }
  return negative ? -value : value;
}

// Characters 3, 6 and 9 are not looked at, so texts with ';' and with ':' before the frames read
// alike.
TimecodeFields ReadTimecodeFields(const QString& text) {
  return {ReadTimecodeField(text, 1), ReadTimecodeField(text, 4), ReadTimecodeField(text, 7),
          ReadTimecodeField(text, 10)};
}

QString TimecodeFieldsToText(const TimecodeFields& fields) {
  return FieldsText(fields.hours, fields.minutes, fields.seconds, fields.frames, u';');
}

TimecodeFields SplitFrameCount(bool is_pal, std::int64_t count) {
  TimecodeFields f;
  // Callers rely on these zeros: a difference that stays negative after one day was added comes
  // out as "00:00:00;00".
  if (count < 0) return f;
  // Each remainder feeds the next smaller unit. At 25 fps, 91526 leaves 1526 after one hour and 26
  // after one minute, giving 01:01:01;01.
  f.hours = int(count / FramesPerHour(is_pal));
  count %= FramesPerHour(is_pal);
  f.minutes = int(count / FramesPerMinute(is_pal));
  count %= FramesPerMinute(is_pal);
  f.seconds = int(count / FramesPerSecond(is_pal));
  f.frames = int(count % FramesPerSecond(is_pal));
  return f;
}

QString FrameCountToTimecode(bool is_pal, std::int64_t count) {
  return TimecodeFieldsToText(SplitFrameCount(is_pal, count));
}

std::int64_t TimecodeToFrameCount(bool is_pal, const QString& timecode) {
  return FieldsToCount(is_pal, ReadTimecodeFields(timecode));
}

QString TimecodeToFrames(bool is_pal, const QString& timecode) {
  const std::int64_t count = TimecodeToFrameCount(is_pal, timecode);
  QString text = QString::number(count);
  if (count >= 0) text.prepend(QChar(u' '));
  return text;
}

float TimecodeToMilliseconds(bool is_pal, const QString& timecode) {
  const TimecodeFields f = ReadTimecodeFields(timecode);
  // Tests for not 0 rather than above 0, so a negative hour or minute field also gives the cap.
  if (f.hours != 0 || f.minutes != 0) return 60000.0f;
  const double frame_ms = is_pal ? 40.0 : 33.333;
  return float(f.seconds * 1000.0 + f.frames * frame_ms);
}

QString AddSubtractTimecode(bool is_pal, const QString& first, const QString& second,
                            const QString& op) {
  return AddSubtract(is_pal, first, second, op, false, false);
}

QString AddSubtractTimecodeWrap(bool is_pal, const QString& first, const QString& second,
                                const QString& op, bool wrap) {
  return AddSubtract(is_pal, first, second, op, true, wrap);
}

QString TimecodeDuration(bool is_pal, const QString& start, const QString& end) {
  if (start.size() != kTimecodeLength || end.size() != kTimecodeLength) return ZeroTimecode();
  const std::int64_t from = TimecodeToFrameCount(is_pal, start);
  std::int64_t to = TimecodeToFrameCount(is_pal, end);
  // Equal positions are not moved and span nothing, while an end one frame before the start gives
  // a day less one frame.
  if (to < from) to += FramesPerDay(is_pal);
  return FrameCountToTimecode(is_pal, to - from);
}

QString AddMinutesToTimecode(bool is_pal, const QString& timecode, std::int32_t minutes,
                             const QString& op) {
  if (timecode.size() != kTimecodeLength || op.size() != 1) return ZeroTimecode();
  const std::int64_t a = TimecodeToFrameCount(is_pal, timecode);
  const std::int64_t b = std::int64_t(minutes) * FramesPerMinute(is_pal);
  const std::int64_t day = FramesPerDay(is_pal);
  std::int64_t result = 0;
  const QString trimmed = op.trimmed();
  if (trimmed == u"-") {
    // One day is lent at most. Ten minutes past midnight less 1460 minutes is still ten minutes
    // short after that, and the negative count prints as zero time.
    result = a >= b ? a - b : day - (b - a);
  } else if (trimmed == u"+") {
    result = a + b;
    if (result >= day) result -= day;
  } else {
    return ZeroTimecode();
  }
  return FrameCountToTimecode(is_pal, result);
}

QString RemainingToMarkOut(bool is_pal, const QString& mark_in, const QString& mark_out,
                           const QString& current) {
  if (mark_in.size() != kTimecodeLength || mark_out.size() != kTimecodeLength ||
      current.size() != kTimecodeLength) {
    return ZeroTimecode();
  }
  const std::int64_t in = PositionKey(mark_in);
  const std::int64_t out = PositionKey(mark_out);
  const std::int64_t cur = PositionKey(current);
  const QString minus = QStringLiteral("-");
  // A mark-in after the mark-out means that the span passes midnight. Before midnight the current
  // position is larger than the mark-out and the subtraction must wrap; after midnight a plain
  // subtraction is enough.
  if (in > out) {
    if (cur >= in) return AddSubtractTimecodeWrap(is_pal, mark_out, current, minus, true);
    if (cur <= out) return AddSubtractTimecode(is_pal, mark_out, current, minus);
    return ZeroTimecode();
  }
  // Both ends belong to the span. At the mark-out the remainder is zero, the same text as for a
  // position outside.
  if (in <= cur && cur <= out) return AddSubtractTimecode(is_pal, mark_out, current, minus);
  return ZeroTimecode();
}

double HmsToFrames(bool is_pal, std::uint8_t hours, std::uint8_t minutes, std::uint8_t seconds,
                   std::uint8_t frames) {
  return double(FieldsToCount(is_pal, {hours, minutes, seconds, frames}));
}

// Fields are passed frames first here but hours first to HmsfToText. All are bytes, so the
// compiler will not notice a swap.
QString FramesToTimecode(std::uint8_t& frames, std::uint8_t& seconds, std::uint8_t& minutes,
                         std::uint8_t& hours, double count, int mode) {
  // Other modes do not look at count at all and only format the fields.
  if (mode == 0 || mode == 1 || mode == 2) {
    // Must come before the counters: infinity and NaN have no whole units to take, and single
    // steps are not exact at such sizes.
    if (!std::isfinite(count) || std::fabs(count) >= kLargestExactCount) return QString();
    const bool ok = mode == 1
                        ? DropFrameCount(count, frames, seconds, minutes, hours)
                        : NonDropCount(count, frames, seconds, minutes, hours, mode == 2 ? 25 : 30);
    if (!ok) return QString();
  }
  return HmsfToText(hours, minutes, seconds, frames);
}

QString FramesToDropFrameLabel(double count) {
  std::uint8_t frames = 0, seconds = 0, minutes = 0, hours = 0;
  return FramesToTimecode(frames, seconds, minutes, hours, count, 1);
}

QString HmsfToText(std::uint8_t hours, std::uint8_t minutes, std::uint8_t seconds,
                   std::uint8_t frames) {
  return FieldsText(hours, minutes, seconds, frames, u':');
}

bool AddTimecodeFields(bool is_pal, std::uint8_t& frames, std::uint8_t& seconds,
                       std::uint8_t& minutes, std::uint8_t& hours, std::uint8_t add_frames,
                       std::uint8_t add_seconds, std::uint8_t add_minutes, std::uint8_t add_hours,
                       bool wrap, bool no_day_check) {
  const int fps = FramesPerSecond(is_pal);
  if (!Step(frames, add_frames)) return false;
  // The carry goes in before add_seconds, so one test against 60 covers both additions. Minutes
  // and hours follow the same order.
  if (frames >= fps) {
    frames = std::uint8_t(frames - fps);
    if (!Step(seconds, 1)) return false;
  }
  if (!Step(seconds, add_seconds)) return false;
  if (seconds >= 60) {
    seconds = std::uint8_t(seconds - 60);
    if (!Step(minutes, 1)) return false;
  }
  if (!Step(minutes, add_minutes)) return false;
  if (minutes >= 60) {
    minutes = std::uint8_t(minutes - 60);
    if (!Step(hours, 1)) return false;
  }
  if (!Step(hours, add_hours)) return false;
  // Going past the day counts as a result and not as a failure, so true is returned in either
  // case.
  if (!no_day_check && hours >= 24) {
    if (wrap) {
      hours = std::uint8_t(hours - 24);
    } else {
      frames = seconds = minutes = hours = 0;
    }
  }
  return true;
}

bool SubtractTimecodeFields(bool is_pal, std::uint8_t& frames, std::uint8_t& seconds,
                            std::uint8_t& minutes, std::uint8_t& hours, std::uint8_t sub_frames,
                            std::uint8_t sub_seconds, std::uint8_t sub_minutes,
                            std::uint8_t sub_hours, bool wrap) {
  bool passed_midnight = false;
  // The borrows chain upwards: a field at 0 goes to its highest value and borrows from the next,
  // and an hour field at 0 marks the passage of midnight.
  auto borrow_hour = [&] {
    if (hours == 0) {
      hours = 23;
      passed_midnight = true;
    } else {
      --hours;
    }
  };
  auto borrow_minute = [&] {
    if (minutes == 0) {
      minutes = 59;
      borrow_hour();
    } else {
      --minutes;
    }
  };
  auto borrow_second = [&] {
    if (seconds == 0) {
      seconds = 59;
      borrow_minute();
    } else {
      --seconds;
    }
  };
  // Takes `sub` from a field with `range` values, borrowing from the next field when needed.
  auto take = [](std::uint8_t& field, int sub, int range, bool& borrowed) {
    // The borrowed range and the subtrahend are applied as one delta, so Step sees only the final
    // value and refuses only if that is out of range.
    borrowed = field < sub;
    return Step(field, borrowed ? range - sub : -sub);
  };

  bool borrowed = false;
  // Goes from the smallest field up, so each borrow has already lowered the next field when that
  // field's own subtrahend is taken.
  if (!take(frames, sub_frames, FramesPerSecond(is_pal), borrowed)) return false;
  if (borrowed) borrow_second();
  if (!take(seconds, sub_seconds, 60, borrowed)) return false;
  if (borrowed) borrow_minute();
  if (!take(minutes, sub_minutes, 60, borrowed)) return false;
  if (borrowed) borrow_hour();
  if (!take(hours, sub_hours, 24, borrowed)) return false;
  if (borrowed) passed_midnight = true;

  // Waits until the hours are done, because midnight can be passed by a borrow or by the hour
  // subtraction itself.
  if (passed_midnight && !wrap) frames = seconds = minutes = hours = 0;
  return true;
}

QDateTime LocalWallClock(const platform::Clock& clock) {
  const auto ms =
      std::chrono::duration_cast<std::chrono::milliseconds>(clock.WallClock().time_since_epoch())
          .count();
  // Without a time zone argument Qt gives local time; parts of a millisecond were cut by the cast.
  return QDateTime::fromMSecsSinceEpoch(ms);
}

float SecondsSinceMidnight(const platform::Clock& clock) {
  // Late in the day neighbouring floats lie 1/128 second apart, so single milliseconds are lost
  // here.
  return float(LocalWallClock(clock).time().msecsSinceStartOfDay() / 1000.0);
}

QString TimeOfDayTimecode(bool is_pal, const platform::Clock& clock) {
  // Whole milliseconds rather than a float of the seconds: a float cannot tell the last
  // milliseconds of the day from midnight, and frame steps of 40 or 33 ms divide exactly.
  const int ms = LocalWallClock(clock).time().msecsSinceStartOfDay();
  const int seconds_of_day = ms / 1000;
  const int frame_ms = is_pal ? 40 : 33;
  // At 30 fps, 999 / 33 is 30, one past the last frame, so the limit holds it at 29. At 25 fps,
  // 999 / 40 is 24 and needs no limit.
  const int frames = std::min((ms % 1000) / frame_ms, FramesPerSecond(is_pal) - 1);
  return FieldsText(seconds_of_day / 3600, seconds_of_day / 60 % 60, seconds_of_day % 60, frames,
                    u':');
}

float SecondsSince(const platform::Clock& clock, float stored_seconds) {
  const float now = SecondsSinceMidnight(clock);
  // Strictly greater, so equal times take the branch that adds a day.
  if (now > stored_seconds) return now - stored_seconds;
  return now + 86400.0f - stored_seconds;
}

}  // namespace foundation
