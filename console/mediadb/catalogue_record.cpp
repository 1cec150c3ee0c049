/*
 * Converts between calendar dates, their text form and the day numbers the catalogue stores. Text
 * and clock readings both go through MakeCatalogueDate, which checks the day and joins it with the
 * time as a fraction; formatting takes the same number apart again. Input that is no valid date
 * ends as 0, the empty date.
 */
#include "console/mediadb/catalogue_record.h"

#include <QDateTime>
#include <cmath>

namespace mediadb {
namespace {

// Days from 1970-01-01 of a proleptic Gregorian date (H. Hinnant's civil algorithm).
qint64 DaysFromCivil(int y, int m, int d) {
  // Years are counted from March, so January and February belong to the year before and a leap day
  // comes last.
  y -= m <= 2;
  const qint64 era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // For 1970-01-01 the shifted year is 1969, era 4, doe 135080: 4 * 146097 + 135080 - 719468 = 0.
  return era * 146097 + static_cast<qint64>(doe) - 719468;
}

void CivilFromDays(qint64 z, int* y, int* m, int* d) {
  z += 719468;
  // Rounds down for negative values too, which keeps doe between 0 and 146096.
  const qint64 era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  *d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  *m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  *y = static_cast<int>(yoe + era * 400 + (*m <= 2));
}

constexpr qint64 kEpochOffset = 25569;  // 1899-12-30 .. 1970-01-01

bool ValidDay(int y, int m, int d) {
  // The month is checked before it indexes the table below.
  if (y < 100 || y > 9999 || m < 1 || m > 12 || d < 1) return false;
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
  return d <= kDays[m - 1] + (m == 2 && leap ? 1 : 0);
}

// Reads exactly `width` digits at `pos`; -1 when they are not all digits.
int Digits(const QString& text, qsizetype pos, int width) {
  // Accepts plain digits only, with no sign or space, so -1 can never be a real value.
  if (pos + width > text.size()) return -1;
  int value = 0;
  for (int i = 0; i < width; ++i) {
    const char16_t c = text[pos + i].unicode();
    if (c < u'0' || c > u'9') return -1;
    value = value * 10 + (c - u'0');
  }
  return value;
}

}  // namespace

CatalogueDate MakeCatalogueDate(int year, int month, int day, int hour, int minute, int second) {
  // Only the day is checked here; callers must pass a time of day that is in range.
  if (!ValidDay(year, month, day)) return 0;
  const double days = static_cast<double>(DaysFromCivil(year, month, day) + kEpochOffset);
  return days + (hour * 3600 + minute * 60 + second) / 86400.0;
}

CatalogueDate ParseCatalogueDate(const QString& input) {
  const QString text = input.trimmed();
  // Fixing the length first makes the character accesses below valid. The three sizes are date,
  // date with minutes, and date with seconds.
  if (text.size() != 10 && text.size() != 16 && text.size() != 19) return 0;
  if (text[4] != u'-' || text[7] != u'-') return 0;
  const int y = Digits(text, 0, 4), m = Digits(text, 5, 2), d = Digits(text, 8, 2);
  if (y < 0 || m < 0 || d < 0) return 0;
  // These zeros remain for parts the text leaves out, so a 16-character text means second 0.
  int h = 0, mi = 0, s = 0;
  if (text.size() > 10) {
    if (text[10] != u' ' || text[13] != u':') return 0;
    h = Digits(text, 11, 2);
    mi = Digits(text, 14, 2);
    if (text.size() == 19) {
      if (text[16] != u':') return 0;
      s = Digits(text, 17, 2);
    }
    if (h < 0 || h > 23 || mi < 0 || mi > 59 || s < 0 || s > 59) return 0;
  }
  return MakeCatalogueDate(y, m, d, h, mi, s);
}

CatalogueDate CatalogueDateFromWallClock(std::chrono::system_clock::time_point moment) {
  const qint64 ms =
      std::chrono::duration_cast<std::chrono::milliseconds>(moment.time_since_epoch()).count();
  const QDateTime local = QDateTime::fromMSecsSinceEpoch(ms).toLocalTime();
  const QDate d = local.date();
  const QTime t = local.time();
  return MakeCatalogueDate(d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second());
}

bool CatalogueDateParts(CatalogueDate date, int* year, int* month, int* day) {
  if (date == 0 || !std::isfinite(date)) return false;
  // Floor, not truncation, because days before 1899-12-30 are negative: -0.25 is 18:00 on
  // 1899-12-29, day -1 plus 0.75.
  CivilFromDays(static_cast<qint64>(std::floor(date)) - kEpochOffset, year, month, day);
  return true;
}

QString FormatCatalogueDate(CatalogueDate date) {
  int y = 0, m = 0, d = 0;
  if (!CatalogueDateParts(date, &y, &m, &d)) return {};
  QString text = QStringLiteral("%1-%2-%3")
                     .arg(y, 4, 10, QLatin1Char('0'))
                     .arg(m, 2, 10, QLatin1Char('0'))
                     .arg(d, 2, 10, QLatin1Char('0'));
  // The fraction is inexact in binary, so it is rounded to whole seconds; the modulo keeps
  // 24:00:00 from being printed. For example, 52200 seconds prints as 14:30:00.
  const qint64 seconds = std::llround((date - std::floor(date)) * 86400.0) % 86400;
  if (seconds != 0) {
    text += QStringLiteral(" %1:%2:%3")
                .arg(seconds / 3600, 2, 10, QLatin1Char('0'))
                .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
                .arg(seconds % 60, 2, 10, QLatin1Char('0'));
  }
  return text;
}

}  // namespace mediadb
