#pragma once

// The conversion rules that turn a settings value (always text) into a stored field, and the
// forms in which fields are written back. Every section of the settings file uses these.

#include <QString>
#include <cstdint>
#include <optional>

namespace foundation {

// The text rule: the value with leading and trailing blanks removed.
QString TextRule(const QString& text);

// The value of the text's leading decimal number: blanks are skipped, a period is the decimal
// point, an exponent may follow, and reading stops at the first character that cannot continue
// the number. A text without a leading number gives 0.
double LeadingNumber(const QString& text);

// Rounds to a whole number with halves going to the even neighbour (2.5 -> 2, 3.5 -> 4).
double RoundHalfEven(double value);

// Number rule into a 16-bit field: leading number, rounded half to even, clamped to
// -32768..32767 when it does not fit.
std::int16_t NumberRule(const QString& text);
// Number rule into an 8-bit field, clamped to 0..255.
std::uint8_t NumberRule8(const QString& text);
// Number rule into a 32-bit field ("long number"), clamped to its range.
std::int32_t LongNumberRule(const QString& text);

// Set when the leading number of the trimmed text is exactly 1 ("1", "01", "1.0", " 1 ").
bool NumericFlagRule(const QString& text);
// Set when the trimmed text is exactly "1".
bool TextFlagRule(const QString& text);

// The leading number as a double, not rounded.
double ColourRule(const QString& text);

// The trimmed text converted as a whole: an optional sign, digits with an optional decimal
// part and an optional exponent, nothing else. Rounded half to even and clamped to 16 bits.
// nullopt for an empty text or one holding anything else.
std::optional<std::int16_t> StrictNumberRule(const QString& text);

// Writer forms.
QString FlagText(bool flag);        // "1" / "0"
QString NumberText(qint64 value);   // decimal, "-" when negative, no blanks
QString ColourText(double colour);  // shortest decimal text that reads back to the same number

}  // namespace foundation
