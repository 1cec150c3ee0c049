#pragma once

// Packed dates of the video servers (kill dates): a 16-bit little-endian word of two bytes,
// bits 0-6 the year after 1900, bits 7-10 the month, bits 11-15 the day. So the first byte is
// (year - 1900) + 128 * (month mod 2) and the second (month div 2) + 8 * day.
//
// A date value is a count of days from 30 December 1899 (the OLE Automation date), kept as a
// double; only the calendar day is used.

#include <QByteArray>
#include <QDate>
#include <QString>
#include <cstdint>
#include <optional>

namespace platform {
class Clock;
}

namespace foundation {

// Days from 30 December 1899 to `date` (whole days).
double DateToDateValue(const QDate& date);
// The calendar day of a date value; an invalid date when the value is not finite.
QDate DateValueToDate(double date_value);

// Two bytes, first byte first; empty for an invalid date or one outside 1900..2027.
QByteArray DateToPackedDate(const QDate& date);
// Both bytes 0 unless the date passes the same checks.
void DateToPackedBytes(const QDate& date, std::uint8_t& first, std::uint8_t& second);

// Decodes the first two bytes with calendar roll-over (month 0 is December of the year before,
// day 0 the last day of the month before), so two zero bytes give 30 November 1899. An invalid
// QDate / nullopt for fewer than two bytes.
QDate PackedDateToDate(const QByteArray& packed);
std::optional<double> PackedDateToDateValue(const QByteArray& packed);

// Reads a date the way users and files write it: ISO "yyyy-MM-dd", the system locale's short
// and long forms, and day/month/year with "/", "." or "-". Leading and trailing blanks are
// ignored; a time after the date is allowed. Invalid QDate when the text is not a date.
QDate ReadDateText(const QString& text);

// Whether the date of the text lies before today's local date. nullopt for a text that is not
// blank and not a date; false for a blank text.
std::optional<bool> IsDateBeforeToday(const QString& text, const platform::Clock& clock);
// "True" or "False"; an empty text when the text is neither blank nor a date.
QString IsDateBeforeTodayText(const QString& text, const platform::Clock& clock);

}  // namespace foundation
