#include "console/foundation/settings_rules.h"

#include <QRegularExpression>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace foundation {
namespace {

bool IsSkippedBlank(QChar c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; }

bool IsDigit(QChar c) { return c >= u'0' && c <= u'9'; }

// Parses an ASCII number text already known to be well formed. Values too large for a double
// become the largest finite double of their sign, so that every result writes back as a
// number; values too small become 0.
double ParseNumberText(const std::string& text, bool negative_exponent) {
  double value = 0;
  const char* first = text.data();
  const char* last = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(first, last, value);
  (void)ptr;
  if (ec == std::errc::result_out_of_range) {
    if (negative_exponent) return 0;
    return text.front() == '-' ? -std::numeric_limits<double>::max()
                               : std::numeric_limits<double>::max();
  }
  if (ec != std::errc()) return 0;
  return value;
}

template <typename T>
T ClampToField(double value) {
  if (std::isnan(value)) return 0;
  constexpr double lo = static_cast<double>(std::numeric_limits<T>::min());
  constexpr double hi = static_cast<double>(std::numeric_limits<T>::max());
  if (value < lo) return std::numeric_limits<T>::min();
  if (value > hi) return std::numeric_limits<T>::max();
  return static_cast<T>(value);
}

}  // namespace

QString TextRule(const QString& text) {
  qsizetype begin = 0;
  qsizetype end = text.size();
  while (begin < end && text.at(begin) == u' ') ++begin;
  while (end > begin && text.at(end - 1) == u' ') --end;
  return text.mid(begin, end - begin);
}

double LeadingNumber(const QString& text) {
  std::string number;
  bool negative_exponent = false;
  qsizetype i = 0;
  const qsizetype n = text.size();
  auto skip_blanks = [&] {
    while (i < n && IsSkippedBlank(text.at(i))) ++i;
  };

  skip_blanks();
  if (i < n && (text.at(i) == u'-' || text.at(i) == u'+')) {
    if (text.at(i) == u'-') number += '-';
    ++i;
  }
  bool any_digit = false;
  bool seen_point = false;
  for (;; ++i) {
    skip_blanks();
    if (i >= n) break;
    const QChar c = text.at(i);
    if (IsDigit(c)) {
      number += static_cast<char>(c.unicode());
      any_digit = true;
    } else if (c == u'.' && !seen_point) {
      number += '.';
      seen_point = true;
    } else {
      break;
    }
  }
  if (!any_digit) return 0;
  // An exponent continues the number only when at least one digit follows it.
  if (i < n && (text.at(i) == u'e' || text.at(i) == u'E')) {
    qsizetype j = i + 1;
    std::string exponent = "e";
    while (j < n && IsSkippedBlank(text.at(j))) ++j;
    if (j < n && (text.at(j) == u'-' || text.at(j) == u'+')) {
      if (text.at(j) == u'-') {
        exponent += '-';
        negative_exponent = true;
      }
      ++j;
    }
    bool exponent_digit = false;
    for (;; ++j) {
      while (j < n && IsSkippedBlank(text.at(j))) ++j;
      if (j >= n || !IsDigit(text.at(j))) break;
      exponent += static_cast<char>(text.at(j).unicode());
      exponent_digit = true;
    }
    if (exponent_digit) {
      number += exponent;
    } else {
      negative_exponent = false;
    }
  }
  return ParseNumberText(number, negative_exponent);
}

double RoundHalfEven(double value) {
  if (!std::isfinite(value)) return value;
  const double floor_value = std::floor(value);
  const double fraction = value - floor_value;
  if (fraction < 0.5) return floor_value;
  if (fraction > 0.5) return floor_value + 1;
  return std::fmod(floor_value, 2.0) == 0 ? floor_value : floor_value + 1;
}

std::int16_t NumberRule(const QString& text) {
  return ClampToField<std::int16_t>(RoundHalfEven(LeadingNumber(text)));
}

std::uint8_t NumberRule8(const QString& text) {
  return ClampToField<std::uint8_t>(RoundHalfEven(LeadingNumber(text)));
}

std::int32_t LongNumberRule(const QString& text) {
  return ClampToField<std::int32_t>(RoundHalfEven(LeadingNumber(text)));
}

bool NumericFlagRule(const QString& text) { return LeadingNumber(TextRule(text)) == 1.0; }

bool TextFlagRule(const QString& text) { return TextRule(text) == QStringLiteral("1"); }

double ColourRule(const QString& text) { return LeadingNumber(text); }

std::optional<std::int16_t> StrictNumberRule(const QString& text) {
  static const QRegularExpression kWholeNumber(
      QStringLiteral(R"(\A[+-]?([0-9]+\.?[0-9]*|\.[0-9]+)([eE][+-]?[0-9]+)?\z)"));
  const QString trimmed = TextRule(text);
  if (!kWholeNumber.match(trimmed).hasMatch()) return std::nullopt;
  return NumberRule(trimmed);
}

QString FlagText(bool flag) { return flag ? QStringLiteral("1") : QStringLiteral("0"); }

QString NumberText(qint64 value) { return QString::number(value); }

QString ColourText(double colour) {
  if (colour == 0 || std::isnan(colour)) return QStringLiteral("0");
  char buffer[64];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, colour);
  if (ec != std::errc()) return QStringLiteral("0");
  return QString::fromLatin1(buffer, end - buffer);
}

}  // namespace foundation
