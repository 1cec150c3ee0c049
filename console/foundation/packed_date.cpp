/*
 * Converts calendar days to and from two-byte packed dates and day-count values, and reads dates
 * from text. Packing refuses what the two bytes cannot hold, while unpacking accepts any two bytes
 * and rolls odd months and days over. The text functions build on each other:
 * IsDateBeforeTodayText() words the answer of IsDateBeforeToday(), which compares the day found by
 * ReadDateText() with the local day of the clock.
 */
#include "console/foundation/packed_date.h"

#include <QLocale>
#include <QRegularExpression>
#include <cmath>

#include "console/foundation/timecode.h"

namespace foundation {
namespace {

constexpr qint64 kDateValueEpochJulianDay = 2415019;  // 30 December 1899

// Seven bits hold a year offset of 0 to 127, hence 1900 to 2027.
bool PacksInto(const QDate& date) {
  return date.isValid() && date.year() >= 1900 && date.year() <= 2027;
}

// Year, month and day with roll-over of months and days past either end, as a date is built
// from its three parts.
QDate DateFromParts(int year, int month, int day) {
  // Counts months from zero so that division finds the year: month 0 of 1900 is 22799, which gives
  // year 1899 and month 12.
  const int months = year * 12 + (month - 1);
  // Integer division cuts toward zero, so a negative count is lowered by 11 first to round down.
  const int rolled_year = months >= 0 ? months / 12 : (months - 11) / 12;
  const int rolled_month = months - rolled_year * 12 + 1;
  // Starting from the first of the month lets day 0 step back one day and day 31 run on into the
  // next month.
  return QDate(rolled_year, rolled_month, 1).addDays(day - 1);
}

QDate TryFormats(const QString& text, const QStringList& formats) {
  for (const QString& format : formats) {
    QDate date = QDate::fromString(text, format);
    if (!date.isValid()) continue;
    // Two-digit years mean 1930 to 2029, as the system's date reading takes them.
    if (!format.contains(QStringLiteral("yyyy")) && date.year() < 1930) date = date.addYears(100);
    return date;
  }
  return QDate();
}

}  // namespace

double DateToDateValue(const QDate& date) {
  return double(date.toJulianDay() - kDateValueEpochJulianDay);
}

QDate DateValueToDate(double date_value) {
  // Must come before the cast below, because converting a double that does not fit into qint64 is
  // undefined.
  if (!std::isfinite(date_value) || std::fabs(date_value) > 1e9) return QDate();
  return QDate::fromJulianDay(kDateValueEpochJulianDay + qint64(std::floor(date_value)));
}

QByteArray DateToPackedDate(const QDate& date) {
  // Without this check a refused date would come out as two zero bytes, which unpack to a real
  // day.
  if (!PacksInto(date)) return QByteArray();
  std::uint8_t first = 0, second = 0;
  DateToPackedBytes(date, first, second);
  QByteArray out(2, '\0');
  out[0] = char(first);
  out[1] = char(second);
  return out;
}

void DateToPackedBytes(const QDate& date, std::uint8_t& first, std::uint8_t& second) {
  first = 0;
  second = 0;
  if (!PacksInto(date)) return;
  // 15 March 2024 gives 124 + 128 = 252 here and 1 + 8 * 15 = 121 below.
  first = std::uint8_t((date.year() - 1900) + 128 * (date.month() % 2));
  second = std::uint8_t(date.month() / 2 + 8 * date.day());
}

QDate PackedDateToDate(const QByteArray& packed) {
  if (packed.size() < 2) return QDate();
  // Going through an unsigned byte keeps 0xFC at 252; a signed char would make it -4.
  const int first = std::uint8_t(packed[0]);
  const int second = std::uint8_t(packed[1]);
  const int year = 1900 + (first & 0x7F);
  const int month = (second & 7) * 2 + first / 128;
  const int day = second / 8;
  return DateFromParts(year, month, day);
}

std::optional<double> PackedDateToDateValue(const QByteArray& packed) {
  const QDate date = PackedDateToDate(packed);
  if (!date.isValid()) return std::nullopt;
  return DateToDateValue(date);
}

QDate ReadDateText(const QString& text) {
  QString trimmed = text.trimmed();
  if (trimmed.isEmpty()) return QDate();
  // A time of day after the date does not change which day it is.
  const QRegularExpression trailing_time(
      QStringLiteral("\\s+\\d{1,2}:\\d{2}(:\\d{2})?(\\s*[AaPp][Mm])?$"));
  trimmed.remove(trailing_time);

  const QLocale system = QLocale::system();
  // The order matters where a text fits several forms: the first that gives a valid date wins, so
  // the locale's own forms go before the day-first ones below.
  QDate date = TryFormats(
      trimmed, {QStringLiteral("yyyy-MM-dd"), QStringLiteral("yyyy/M/d"),
                system.dateFormat(QLocale::ShortFormat), system.dateFormat(QLocale::LongFormat)});
  if (date.isValid()) return date;
  date = TryFormats(trimmed, {QStringLiteral("d/M/yyyy"), QStringLiteral("d.M.yyyy"),
                              QStringLiteral("d-M-yyyy"), QStringLiteral("d MMMM yyyy"),
                              QStringLiteral("d MMM yyyy"), QStringLiteral("MMMM d, yyyy")});
  return date;
}

std::optional<bool> IsDateBeforeToday(const QString& text, const platform::Clock& clock) {
  if (text.trimmed().isEmpty()) return false;
  const QDate date = ReadDateText(text);
  if (!date.isValid()) return std::nullopt;
  return date < LocalWallClock(clock).date();
}

QString IsDateBeforeTodayText(const QString& text, const platform::Clock& clock) {
  const std::optional<bool> before = IsDateBeforeToday(text, clock);
  if (!before) return QString();
  return *before ? QStringLiteral("True") : QStringLiteral("False");
}

}  // namespace foundation
