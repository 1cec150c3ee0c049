/*
 * Checks the packed form against known bytes, the roll-over of odd bytes, the day count and the
 * comparison with today. Valid dates go both ways through the conversions, so packing and
 * unpacking must agree. The comparison runs on a clock fixed at a chosen day, which keeps the
 * answers independent of the real date.
 */
#include "console/foundation/packed_date.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QLocale>

#include "platform/clock.h"

namespace foundation {
namespace {

// Takes ints so that values above 127 can be written plainly; the cast keeps their low eight bits.
QByteArray PackedBytes(std::initializer_list<int> values) {
  QByteArray out;
  for (int v : values) out.append(char(v));
  return out;
}

TEST(PackedDate, PacksAndUnpacksTheYearsItCanHold) {
  struct Case {
    QDate date;
    QByteArray bytes;
  };
  // The second case is the largest word: 127 is year 2027, month is 6 * 2 + 0 = 12 and day is 254
  // / 8 = 31. An even month leaves the top bit of the first byte clear, as in 0x64 for February
  // 2000.
  const Case cases[] = {
      {QDate(2024, 3, 15), PackedBytes({0xFC, 0x79})},
      {QDate(2027, 12, 31), PackedBytes({0x7F, 0xFE})},
      {QDate(1900, 1, 1), PackedBytes({0x80, 0x08})},
      {QDate(2000, 2, 29), PackedBytes({0x64, 0xE9})},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DateToPackedDate(c.date), c.bytes) << c.date.toString().toStdString();
    std::uint8_t first = 1, second = 1;
    DateToPackedBytes(c.date, first, second);
    EXPECT_EQ(first, std::uint8_t(c.bytes[0]));
    EXPECT_EQ(second, std::uint8_t(c.bytes[1]));
    EXPECT_EQ(PackedDateToDate(c.bytes), c.date);
    EXPECT_EQ(PackedDateToDateValue(c.bytes), DateToDateValue(c.date));
  }
  for (const QDate& outside : {QDate(2028, 1, 1), QDate(1899, 12, 31), QDate()}) {
    EXPECT_TRUE(DateToPackedDate(outside).isEmpty());
    // Starting at 1 shows that the zeros are written by the call and were not there before.
    std::uint8_t first = 1, second = 1;
    DateToPackedBytes(outside, first, second);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 0);
  }
}

TEST(PackedDate, UnpackingRollsOverMonthsAndDays) {
  // Month 0 of 1900 is December 1899, and day 0 is the day before its first.
  EXPECT_EQ(PackedDateToDate(PackedBytes({0, 0})), QDate(1899, 11, 30));
  EXPECT_EQ(PackedDateToDateValue(PackedBytes({0, 0})), -30.0);
  // Month 15 of 2024 is March 2025; day 31 of February 2023 is 3 March.
  EXPECT_EQ(PackedDateToDate(PackedBytes({0x80 + 124, 7 + 8 * 1})), QDate(2025, 3, 1));
  // 123 is year 2023 and 1 + 8 * 31 holds month 2, day 31; thirty days after 1 February is 3
  // March.
  EXPECT_EQ(PackedDateToDate(PackedBytes({123, 1 + 8 * 31})), QDate(2023, 3, 3));
  // Extra bytes are ignored; fewer than two bytes is an error.
  EXPECT_EQ(PackedDateToDate(PackedBytes({0xFC, 0x79, 0x55})), QDate(2024, 3, 15));
  EXPECT_FALSE(PackedDateToDate(PackedBytes({0xFC})).isValid());
  EXPECT_FALSE(PackedDateToDateValue(QByteArray()).has_value());
}

TEST(PackedDate, DateValuesCountFromTheEndOf1899) {
  EXPECT_EQ(DateToDateValue(QDate(1899, 12, 30)), 0.0);
  EXPECT_EQ(DateToDateValue(QDate(2000, 1, 1)), 36526.0);
  // The fraction is a time of day and is dropped.
  EXPECT_EQ(DateValueToDate(36526.75), QDate(2000, 1, 1));
  EXPECT_FALSE(DateValueToDate(std::nan("")).isValid());
}

TEST(PackedDate, IsDateBeforeToday) {
  const QDate today(2026, 12, 16);
  // Built from local time because the code compares local days; nine in the morning is then on the
  // chosen day in the zone of the machine.
  const platform::ManualClock clock(std::chrono::system_clock::time_point(
      std::chrono::milliseconds(QDateTime(today, QTime(9, 0)).toMSecsSinceEpoch())));
  const QString short_format = QLocale::system().dateFormat(QLocale::ShortFormat);
  struct Case {
    QString text;
    QString answer;
  };
  // Blank texts answer "False", while texts that cannot be read answer with an empty string. Today
  // itself is not before today, and a late time on the day before does not carry it over.
  const Case cases[] = {
      {"", "False"},
      {"   ", "False"},
      {today.addDays(-1).toString(Qt::ISODate), "True"},
      {" " + today.addDays(-1).toString(short_format) + " ", "True"},
      {today.toString(Qt::ISODate), "False"},
      {today.toString(short_format), "False"},
      {today.addDays(1).toString(Qt::ISODate), "False"},
      {"15/12/2026", "True"},
      {"2026-12-15 23:59:00", "True"},
      {"not a date", ""},
      {"2026-13-01", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsDateBeforeTodayText(c.text, clock), c.answer) << c.text.toStdString();
  }
  EXPECT_FALSE(IsDateBeforeToday("tomorrow-ish", clock).has_value());
}

}  // namespace
}  // namespace foundation
