/*
 * Checks the time-code routines against worked values, mostly as tables of inputs and expected
 * results run in a loop. The byte-field tests pass the same variables as input and output, so
 * their values carry over from call to call unless they are set again. Drop-frame labels are also
 * compared, for each count of a whole hour, with a separate closed formula and its inverse. Tests
 * of the time of day use a manual clock set from a local date and time.
 */
#include "console/foundation/timecode.h"

#include <gtest/gtest.h>

#include <QDateTime>

#include "platform/clock.h"

namespace foundation {
namespace {

// Names for the is_pal argument: true counts 25 frames per second, false 30.
constexpr bool kPal = true;
constexpr bool kNtsc = false;

// Goes from local time to the epoch, the reverse of what LocalWallClock does, so the expected
// texts do not depend on the time zone of the machine. The fixed default date keeps them
// independent of the day of the run.
platform::ManualClock ClockAtLocal(QTime time, QDate date = QDate(2026, 12, 16)) {
  const qint64 ms = QDateTime(date, time).toMSecsSinceEpoch();
  return platform::ManualClock(
      std::chrono::system_clock::time_point(std::chrono::milliseconds(ms)));
}

TEST(TimecodeFields, ReadingTakesTheLeadingNumberOfEachTwoCharacterField) {
  struct Case {
    const char* text;
    TimecodeFields fields;
  };
  const Case cases[] = {
      {"12:34:56;20", {12, 34, 56, 20}},
      {"07:5:: x;-3", {7, 5, 0, -3}},  // "5:" reads 5, " x" reads 0, "-3" is negative
      {" 1: 2: 3; 4", {1, 2, 3, 4}},   // leading blanks are skipped
      {"01:02", {1, 2, 0, 0}},         // missing characters read 0
      {"", {0, 0, 0, 0}},
      {"100:00:00;00", {10, 0, 0, 0}},  // positions are fixed: "10", ":0", ":0", ";0"
  };
  for (const Case& c : cases) {
    // The streamed text names the failing row, since all rows share this one line.
    EXPECT_EQ(ReadTimecodeFields(QString::fromLatin1(c.text)), c.fields) << c.text;
  }
}

TEST(TimecodeFields, WritingPadsToTwoDigitsAndKeepsLongerValues) {
  EXPECT_EQ(TimecodeFieldsToText({1, 2, 3, 4}), "01:02:03;04");
  // Three-digit hours make the text longer than kTimecodeLength; writing does not cut them.
  EXPECT_EQ(TimecodeFieldsToText({145, 30, 20, 10}), "145:30:20;10");
  EXPECT_EQ(HmsfToText(1, 2, 3, 4), "01:02:03:04");
  EXPECT_EQ(SplitFrameCount(kPal, -1), (TimecodeFields{}));
  // 24 hours take 2592000 frames and one minute 1800; the 31 left are one second and one frame.
  // The hours stay at 24.
  EXPECT_EQ(FrameCountToTimecode(kNtsc, 2592000 + 1800 + 31), "24:01:01;01");
}

TEST(TimecodeToFrames, CountsNonDropInBothStandards) {
  struct Case {
    const char* text;
    bool is_pal;
    // Holds the expected text with the blank that stands before a number that is not negative; the
    // second check trims it and compares the value.
    const char* frames;
  };
  const Case cases[] = {
      {"01:00:00;00", kPal, " 90000"},
      {"01:00:00;00", kNtsc, " 108000"},
      {"", kPal, " 0"},
      {"00:01:00;00", kPal, " 1500"},
      {"00:01:00;02", kNtsc, " 1802"},  // a drop-frame label
                                        // still counts non-drop
      {"23:59:59;24", kPal, " 2159999"},
      {"-1:00:00;00", kPal, "-90000"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TimecodeToFrames(c.is_pal, QString::fromLatin1(c.text)), c.frames) << c.text;
    EXPECT_EQ(TimecodeToFrameCount(c.is_pal, QString::fromLatin1(c.text)),
              QString::fromLatin1(c.frames).trimmed().toLongLong())
        << c.text;
  }
}

TEST(TimecodeToMilliseconds, UsesFrameDurationsAndCapsAtOneMinute) {
  EXPECT_FLOAT_EQ(TimecodeToMilliseconds(kPal, "00:00:45;10"), 45400.0f);
  // Ten frames of 33.333 ms make 333.33. The tolerance leaves room for float rounding, as floats
  // near 45333 lie 1/256 apart.
  EXPECT_NEAR(TimecodeToMilliseconds(kNtsc, "00:00:45;10"), 45333.33f, 0.01);
  // One minute is the smallest whole-minute value that takes the capped path.
  EXPECT_FLOAT_EQ(TimecodeToMilliseconds(kPal, "00:01:00;00"), 60000.0f);
  EXPECT_FLOAT_EQ(TimecodeToMilliseconds(kNtsc, "01:00:00;00"), 60000.0f);
  EXPECT_FLOAT_EQ(TimecodeToMilliseconds(kPal, "00:00:00;00"), 0.0f);
}

TEST(AddSubtractTimecode, ResultsAndRefusals) {
  struct Case {
    bool is_pal;
    const char* first;
    const char* second;
    const char* op;
    const char* result;
  };
  // The same texts give different frames by standard: 500 - 255 = 245 is 9 seconds and 20 frames
  // at 25 fps, while 600 - 305 = 295 is 9 seconds and 25 frames at 30 fps. Likewise 23:59:59;24 is
  // the last frame of the day only at 25 fps, so adding one frame reaches 24 hours there and not
  // at 30.
  const Case cases[] = {
      {kPal, "00:00:10;00", "00:00:20;00", "-", "00:00:00;00"},  // negative difference
      {kPal, "00:00:20;00", "00:00:10;05", "-", "00:00:09;20"},
      {kNtsc, "00:00:20;00", "00:00:10;05", "-", "00:00:09;25"},
      {kPal, "23:59:59;24", "00:00:00;01", "+", "00:00:00;00"},  // reaches 24 hours
      {kNtsc, "23:59:59;24", "00:00:00;01", "+", "23:59:59;25"},
      {kNtsc, "00:00:59;29", "00:00:00;01", "+", "00:01:00;00"},  // texts count non-drop
      {kPal, "00:00:10;00", "00:00:20;00", "*", "00:00:00;00"},
      {kPal, "00:00:10;00", "00:00:20;00", "+-", "00:00:00;00"},
      {kPal, "00:00:10;00", "00:00:20;00", " ", "00:00:00;00"},
      {kPal, "00:00:10;0", "00:00:20;00", "+", "00:00:00;00"},  // wrong length
  };
  for (const Case& c : cases) {
    EXPECT_EQ(AddSubtractTimecode(c.is_pal, c.first, c.second, c.op), c.result)
        << c.first << c.op << c.second;
  }
}

TEST(AddSubtractTimecodeWrap, WrapsRoundMidnightOnlyWhenAsked) {
  struct Case {
    bool is_pal;
    const char* first;
    const char* second;
    const char* op;
    bool wrap;
    const char* result;
  };
  // The pairs with and without wrap share their operands, so only the flag explains the
  // difference: 23 plus 2 hours folds to 1 or stays at 25. One frame before midnight shows the
  // highest frame of each standard. An unknown operator gives zero time even with wrap set.
  const Case cases[] = {
      {kPal, "00:00:10;00", "00:00:20;00", "-", true, "23:59:50;00"},
      {kNtsc, "00:00:10;00", "00:00:20;00", "-", true, "23:59:50;00"},
      {kPal, "00:00:10;00", "00:00:20;00", "-", false, "00:00:00;00"},
      {kPal, "23:00:00;00", "02:00:00;00", "+", true, "01:00:00;00"},
      {kPal, "23:00:00;00", "02:00:00;00", "+", false, "25:00:00;00"},
      {kNtsc, "00:00:00;00", "00:00:00;01", "-", true, "23:59:59;29"},
      {kPal, "00:00:00;00", "00:00:00;01", "-", true, "23:59:59;24"},
      {kPal, "00:00:00;00", "00:00:00;01", "x", true, "00:00:00;00"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(AddSubtractTimecodeWrap(c.is_pal, c.first, c.second, c.op, c.wrap), c.result)
        << c.first << c.op << c.second << " wrap " << c.wrap;
  }
}

TEST(AddMinutesToTimecode, WrapsOnceRoundMidnight) {
  // Whole minutes on frame 0 give the same text at both frame rates, so one set of expectations
  // serves both.
  for (bool is_pal : {kPal, kNtsc}) {
    EXPECT_EQ(AddMinutesToTimecode(is_pal, "23:50:00;00", 20, "+"), "00:10:00;00");
    EXPECT_EQ(AddMinutesToTimecode(is_pal, "00:10:00;00", 20, "-"), "23:50:00;00");
    EXPECT_EQ(AddMinutesToTimecode(is_pal, "00:10:00;00", 5, "-"), "00:05:00;00");
    // Only one day is ever taken off or added.
    EXPECT_EQ(AddMinutesToTimecode(is_pal, "00:10:00;00", 1460, "-"), "00:00:00;00");
    // 1380 + 1500 minutes are 2880; less one day that leaves 1440, which prints as 24 hours and
    // not as 0.
    EXPECT_EQ(AddMinutesToTimecode(is_pal, "23:00:00;00", 1500, "+"), "24:00:00;00");
    EXPECT_EQ(AddMinutesToTimecode(is_pal, "23:00:00;00", 1, "/"), "00:00:00;00");
    // Eight characters, so the length check answers before anything is added.
    EXPECT_EQ(AddMinutesToTimecode(is_pal, "23:00:00", 1, "+"), "00:00:00;00");
  }
  // The frame field is kept: 24 + 1500 = 1524 splits into one minute and 24 frames.
  EXPECT_EQ(AddMinutesToTimecode(kPal, "00:00:00;24", 1, "+"), "00:01:00;24");
}

TEST(RemainingToMarkOut, InsideAndAcrossMidnight) {
  struct Case {
    const char* in;
    const char* out;
    const char* current;
    const char* remaining;
  };
  // The first three rows lie inside, after and before a plain span. The next three use a span
  // across midnight, with the position before midnight, after it and outside. The last has a
  // current text that is too short.
  const Case cases[] = {
      {"10:00:00;00", "10:01:00;00", "10:00:30;00", "00:00:30;00"},
      {"10:00:00;00", "10:01:00;00", "10:02:00;00", "00:00:00;00"},
      {"10:00:00;00", "10:01:00;00", "09:59:59;00", "00:00:00;00"},
      {"23:59:00;00", "00:01:00;00", "23:59:30;00", "00:01:30;00"},
      {"23:59:00;00", "00:01:00;00", "00:00:30;00", "00:00:30;00"},
      {"23:59:00;00", "00:01:00;00", "12:00:00;00", "00:00:00;00"},
      {"10:00:00;00", "10:01:00;00", "10:00:30", "00:00:00;00"},
  };
  // The positions lie on whole seconds, so the remainders are the same at both rates.
  for (bool is_pal : {kPal, kNtsc}) {
    for (const Case& c : cases) {
      EXPECT_EQ(RemainingToMarkOut(is_pal, c.in, c.out, c.current), c.remaining)
          << c.in << " " << c.out << " " << c.current;
    }
  }
}

TEST(TimecodeDuration, SpansMidnightCarriesFieldsAndNeverFoldsHours) {
  struct Case {
    bool is_pal;
    const char* start;
    const char* end;
    const char* duration;
  };
  // Fields beyond their range are carried: 30 frames at 25 fps are one second and five frames.
  // From 99 hours to 0, one added day still leaves the span 75 hours negative, so it prints zeros.
  // "ab" has no digits and reads as hour 0, while its length is still accepted.
  const Case cases[] = {
      {kPal, "10:00:00;00", "10:01:30;12", "00:01:30;12"},
      {kPal, "23:59:50;00", "00:00:10;00", "00:00:20;00"},
      {kNtsc, "23:59:50;00", "00:00:10;00", "00:00:20;00"},
      {kNtsc, "00:00:00;00", "00:01:00;00", "00:01:00;00"},
      {kPal, "10:00:00;00", "10:00:00;00", "00:00:00;00"},
      {kPal, "10:00:00;01", "10:00:00;00", "23:59:59;24"},
      {kNtsc, "10:00:00;01", "10:00:00;00", "23:59:59;29"},
      {kPal, "00:00:00;00", "00:00:00;30", "00:00:01;05"},
      {kPal, "00:00:00;00", "30:00:00;00", "30:00:00;00"},
      {kPal, "00:00:00;00", "99:59:59;24", "99:59:59;24"},
      {kPal, "99:00:00;00", "00:00:00;00", "00:00:00;00"},
      {kPal, "", "00:00:10;00", "00:00:00;00"},
      {kPal, "00:00:00;00", "00:00:10", "00:00:00;00"},
      {kNtsc, "ab:00:00;00", "00:00:10;00", "00:00:10;00"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TimecodeDuration(c.is_pal, c.start, c.end), c.duration)
        << c.is_pal << " " << c.start << " " << c.end;
  }
}

TEST(HmsToFrames, WeighsFieldsByStandard) {
  EXPECT_EQ(HmsToFrames(kPal, 0, 1, 0, 5), 1505);
  EXPECT_EQ(HmsToFrames(kNtsc, 0, 1, 0, 5), 1805);
  // Out-of-range bytes are neither refused nor folded: the four weights add up to 109831, and 255
  // times that is 28006905.
  EXPECT_EQ(HmsToFrames(kNtsc, 255, 255, 255, 255), 255.0 * (108000 + 1800 + 30 + 1));
}

// Starts from zero fields and drops them afterwards, so a row depends only on its count and mode.
QString Convert(double count, int mode) {
  std::uint8_t f = 0, s = 0, m = 0, h = 0;
  return FramesToTimecode(f, s, m, h, count, mode);
}

// The modes treat odd counts differently. Drop-frame counting lets a negative count pass with the
// fields unchanged and takes a fraction as a full step; the non-drop modes round what is left
// after the whole seconds, so 24.6 shows frame 25 without a carry.
TEST(FramesToTimecode, ModesFromZeroFields) {
  struct Case {
    double count;
    int mode;
    const char* text;
  };
  // 1799 is the last frame of minute 0, and 1800 starts minute 1 at label 02. That minute lasts
  // 1798 frames, so 3598 starts minute 2. After 1800 + 9 * 1798 = 17982 frames minute 10 begins,
  // which keeps label 00.
  const Case cases[] = {
      {1799, 1, "00:00:59:29"},
      {1800, 1, "00:01:00:02"},
      {3597, 1, "00:01:59:29"},
      {3598, 1, "00:02:00:02"},
      {17982, 1, "00:10:00:00"},
      {107892, 1, "01:00:00:00"},
      {107892 * 24.0, 1, "00:00:00:00"},  // hours wrap in drop-frame counting
      {0.5, 1, "00:00:00:01"},            // a fraction counts as one more frame
      {-3, 1, "00:00:00:00"},
      {2160000, 2, "24:00:00:00"},
      {107999, 0, "00:59:59:29"},
      {2592000 + 31, 0, "24:00:01:01"},
      {12.5, 2, "00:00:00:12"},  // half to even
      {13.5, 2, "00:00:00:14"},
      {24.6, 2, "00:00:00:25"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Convert(c.count, c.mode), c.text) << c.count << " mode " << c.mode;
  }
}

TEST(FramesToTimecode, CountsUpFromTheEntryFields) {
  std::uint8_t f = 10, s = 59, m = 59, h = 1;
  EXPECT_EQ(FramesToTimecode(f, s, m, h, 25 * 3 + 1, 2), "01:59:62:01");  // no carry, frames set
  f = 28, s = 59, m = 9, h = 23;
  // The first step goes to frame 29; the second carries through second 59 into minute 10, where
  // label 00 is not skipped.
  EXPECT_EQ(FramesToTimecode(f, s, m, h, 2, 1), "23:10:00:00");
  f = 1, s = 2, m = 3, h = 4;
  // The count of 100 has no effect here; the fields are only written out.
  EXPECT_EQ(FramesToTimecode(f, s, m, h, 100, 7), "04:03:02:01");  // unknown mode
}

TEST(FramesToTimecode, OverflowKeepsWhatWasWrittenAndAnswersEmpty) {
  std::uint8_t f = 0, s = 0, m = 0, h = 250;
  EXPECT_EQ(FramesToTimecode(f, s, m, h, 108000.0 * 10, 0), "");
  EXPECT_EQ(h, 255);
  f = 7, s = 0, m = 0, h = 0;
  // Only frames is set to a telling value: 7 must survive, as the refusal comes before the frame
  // field is written.
  EXPECT_EQ(FramesToTimecode(f, s, m, h, -1, 2), "");
  EXPECT_EQ(f, 7);
  f = 0, s = 0, m = 250, h = 0;
  // 17982 frames are one ten-minute block, and 250 + 10 does not fit a byte, so the step is
  // refused and the minutes keep their value.
  EXPECT_EQ(FramesToTimecode(f, s, m, h, 17982, 1), "");
  EXPECT_EQ(m, 250);
  // The first two are not finite and the third lies beyond 2^53. Both counters are tried, since
  // the check stands before the choice between them.
  for (double bad : {std::numeric_limits<double>::infinity(), std::nan(""), 1e300}) {
    f = s = m = h = 0;
    EXPECT_EQ(FramesToTimecode(f, s, m, h, bad, 1), "");
    EXPECT_EQ(FramesToTimecode(f, s, m, h, bad, 0), "");
  }
}

// Drop-frame labels by the published rule: 18 labels dropped every ten minutes, two at the start
// of every minute not divisible by ten.
QString ReferenceDropFrameLabel(std::int64_t n) {
  // Finds the label's number in plain 30 fps numbering by adding back the skipped labels: 18 for
  // each full ten minutes, then two for each later minute begun in the block.
  const std::int64_t tens = n / 17982;
  const std::int64_t rest = n % 17982;
  // Taking off 2 puts the first jump at 1800: a rest of 1799 adds nothing, 1800 adds 2 and gives
  // label 1802, or 00:01:00:02, and 3598 adds 4.
  std::int64_t label = n + 18 * tens + (rest > 1 ? 2 * ((rest - 2) / 1798) : 0);
  return HmsfToText(std::uint8_t(label / 108000 % 24), std::uint8_t(label / 1800 % 60),
                    std::uint8_t(label / 30 % 60), std::uint8_t(label % 30));
}

// The way back from a label to its count, written separately from the formula above so that each
// can expose an error in the other.
std::int64_t ReferenceDropFrameCount(const QString& label) {
  const QStringList parts = label.split(u':');
  const int hh = parts[0].toInt(), mm = parts[1].toInt(), ss = parts[2].toInt(),
            ff = parts[3].toInt();
  // minutes - minutes / 10 is the number of minutes begun that dropped two labels. For 00:10:00:00
  // that is 9, so 18000 - 18 = 17982.
  const int minutes = 60 * hh + mm;
  return 108000 * hh + 1800 * mm + 30 * ss + ff - 2 * (minutes - minutes / 10);
}

TEST(FramesToTimecode, DropFrameLabelsOfAWholeHourFollowThePublishedRule) {
  int mismatches = 0;
  // Runs through every count of one hour but stops after five mismatches, so that a broken counter
  // does not flood the output.
  for (std::int64_t n = 0; n < kDropFramesPerHour && mismatches < 5; ++n) {
    const QString label = FramesToDropFrameLabel(double(n));
    const QString expected = ReferenceDropFrameLabel(n);
    // Rests on neither formula: it looks for a label 00 or 01 at second 00 of a minute not
    // divisible by ten, which must not occur. The positions are 0-based.
    const bool dropped_label = label.mid(3, 2).toInt() % 10 != 0 && label.mid(6, 2) == u"00" &&
                               label.mid(9, 2).toInt() < 2;
    // The way back also proves the labels unique within the hour, as two counts with one label
    // could not both return.
    if (label != expected || ReferenceDropFrameCount(label) != n || dropped_label) {
      ADD_FAILURE() << "count " << n << " gave " << label.toStdString() << ", expected "
                    << expected.toStdString();
      ++mismatches;
    }
  }
}

TEST(AddTimecodeFields, CarriesAndTheDayCheck) {
  struct Case {
    bool wrap;
    bool no_day_check;
    TimecodeFields result;
  };
  const Case cases[] = {
      {true, false, {0, 0, 0, 5}},
      {false, false, {0, 0, 0, 0}},
      {false, true, {24, 0, 0, 5}},
  };
  for (const Case& c : cases) {
    // One carry short of midnight in every field: 20 + 10 frames at 25 fps leave 5, and the carry
    // runs through both 59s to hour 24. The fields are set again for each row because the call
    // changes them.
    std::uint8_t f = 20, s = 59, m = 59, h = 23;
    ASSERT_TRUE(AddTimecodeFields(kPal, f, s, m, h, 10, 0, 0, 0, c.wrap, c.no_day_check));
    // The extra parentheses keep the commas inside the braces from splitting the macro's
    // arguments. The fields are given hours first here, but frames first to the routine.
    EXPECT_EQ((TimecodeFields{h, m, s, f}), c.result) << c.wrap << c.no_day_check;
  }
  std::uint8_t f = 20, s = 10, m = 0, h = 0;
  // 20 + 10 is exactly one second at 30 fps, so the carry has to happen at the limit itself and
  // leave frame 0.
  ASSERT_TRUE(AddTimecodeFields(kNtsc, f, s, m, h, 10, 0, 0, 0, false, false));
  EXPECT_EQ((TimecodeFields{h, m, s, f}), (TimecodeFields{0, 0, 11, 0}));
}

TEST(AddTimecodeFields, OverflowStopsAtTheFailingField) {
  std::uint8_t f = 0, s = 0, m = 0, h = 250;
  // Frames, seconds and minutes are added before the hours fail at 250 + 10, so they already hold
  // 5, 6 and 7.
  EXPECT_FALSE(AddTimecodeFields(kPal, f, s, m, h, 5, 6, 7, 10, true, true));
  EXPECT_EQ((TimecodeFields{h, m, s, f}), (TimecodeFields{250, 7, 6, 5}));
  // Only the frames are set again; they are added first, so the call fails before the values left
  // from above matter.
  f = 250;
  EXPECT_FALSE(AddTimecodeFields(kPal, f, s, m, h, 10, 0, 0, 0, true, true));
  EXPECT_EQ(f, 250);
}

TEST(SubtractTimecodeFields, BorrowsAndPassesMidnight) {
  std::uint8_t f = 0, s = 0, m = 0, h = 0;
  // One frame less than zero borrows through all four fields, so each ends at its highest value.
  ASSERT_TRUE(SubtractTimecodeFields(kPal, f, s, m, h, 1, 0, 0, 0, true));
  EXPECT_EQ((TimecodeFields{h, m, s, f}), (TimecodeFields{23, 59, 59, 24}));
  f = s = m = h = 0;
  ASSERT_TRUE(SubtractTimecodeFields(kNtsc, f, s, m, h, 1, 0, 0, 0, true));
  EXPECT_EQ((TimecodeFields{h, m, s, f}), (TimecodeFields{23, 59, 59, 29}));
  f = s = m = h = 0;
  // Passing midnight without wrap clears the fields but still returns true.
  ASSERT_TRUE(SubtractTimecodeFields(kPal, f, s, m, h, 1, 0, 0, 0, false));
  EXPECT_EQ((TimecodeFields{h, m, s, f}), (TimecodeFields{}));
  f = 5, s = 10, m = 30, h = 2;
  // Each field borrows: 5 - 10 gives 20 and leaves second 9, 9 - 20 gives 49 and leaves minute 29,
  // 29 - 40 gives 49 and leaves hour 1, and 1 - 1 is 0. Midnight is not passed, so the missing
  // wrap changes nothing.
  ASSERT_TRUE(SubtractTimecodeFields(kPal, f, s, m, h, 10, 20, 40, 1, false));
  EXPECT_EQ((TimecodeFields{h, m, s, f}), (TimecodeFields{0, 49, 49, 20}));
  f = 0, s = 0, m = 0, h = 1;
  // Here the hour subtraction itself passes midnight, with no borrow from below: 1 + 24 - 3 = 22.
  ASSERT_TRUE(SubtractTimecodeFields(kPal, f, s, m, h, 0, 0, 0, 3, true));
  EXPECT_EQ(h, 22);
  // A subtrahend larger than a whole field cannot be borrowed for.
  f = 3;
  // 3 + 25 - 200 is still below zero, so the frames are refused and stay 3.
  EXPECT_FALSE(SubtractTimecodeFields(kPal, f, s, m, h, 200, 0, 0, 0, true));
  EXPECT_EQ(f, 3);
}

TEST(TimeOfDay, ConvertsTheLocalWallClock) {
  const platform::ManualClock clock = ClockAtLocal(QTime(13, 5, 7, 500));
  // Half a second is 500 / 40 = 12 whole frames here and 500 / 33 = 15 in the next check.
  EXPECT_EQ(TimeOfDayTimecode(kPal, clock), "13:05:07:12");
  EXPECT_EQ(TimeOfDayTimecode(kNtsc, clock), "13:05:07:15");
  // The last millisecond of the day must stay on the last frame and not run on to frame 30 or to
  // midnight.
  EXPECT_EQ(TimeOfDayTimecode(kNtsc, ClockAtLocal(QTime(23, 59, 59, 999))), "23:59:59:29");
  EXPECT_EQ(TimeOfDayTimecode(kPal, ClockAtLocal(QTime(0, 0))), "00:00:00:00");
}

TEST(SecondsSince, PassesMidnightOnce) {
  // From half a second before midnight to half a second after: 0.5 + 86400 - 86399.5 = 1.
  EXPECT_FLOAT_EQ(SecondsSince(ClockAtLocal(QTime(0, 0, 0, 500)), 86399.5f), 1.0f);
  // Halves are exact in a float, so both times are truly equal and give a full day instead of 0.
  EXPECT_FLOAT_EQ(SecondsSince(ClockAtLocal(QTime(0, 0, 0, 500)), 0.5f), 86400.0f);
  EXPECT_FLOAT_EQ(SecondsSince(ClockAtLocal(QTime(10, 0, 0)), 35990.0f), 10.0f);
}

}  // namespace
}  // namespace foundation
