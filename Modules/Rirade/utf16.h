#pragma once

// UTF-16 texts as the library's callers hand them over: zero-terminated char16_t arrays.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace rirade {

// Units before the terminator; 0 for null.
std::size_t Utf16Length(const char16_t* text);

// The text as a view; empty for null.
std::u16string_view Utf16View(const char16_t* text);

// Copies at most `buffer_units` - 1 units of `text` and a terminator; nothing when the buffer
// holds no unit at all. Answers the units copied.
std::size_t CopyUtf16Bounded(std::u16string_view text, char16_t* buffer, std::size_t buffer_units);

// `limit` units of `text` at most, shortened by one more when the cut would split a surrogate
// pair, so the result never ends in half a character.
std::u16string_view CutUtf16(std::u16string_view text, std::size_t limit);

// UTF-8 <-> UTF-16. Unpaired surrogates and malformed bytes become U+FFFD.
std::string ToUtf8(std::u16string_view text);
std::u16string FromUtf8(std::string_view text);

std::filesystem::path PathFromUtf16(std::u16string_view text);
std::u16string Utf16FromPath(const std::filesystem::path& path);

// ASCII digits, for the log line formats.
std::u16string Utf16Number(std::uint64_t value, int min_digits = 1);
std::u16string Utf16Signed(std::int64_t value);

// Case-insensitive equality as the registry compares names (ASCII letters fold, and so do the
// Latin-1 letters; everything else compares exactly).
bool EqualsIgnoringCase(std::u16string_view a, std::u16string_view b);

}  // namespace rirade
