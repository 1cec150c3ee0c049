#pragma once

// Texts of the library: UTF-16 for the host and the log, Windows-1252 on the server's 8-bit
// fields, and printf-style log formats whose placeholders are filled before conversion.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "Modules/Rirade/utf16.h"

namespace brennic {

using rirade::CopyUtf16Bounded;
using rirade::FromUtf8;
using rirade::ToUtf8;
using rirade::Utf16View;

// printf formatting with UTF-8 arguments; the result as UTF-16.
std::u16string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The server's 8-bit text (Windows-1252) and back.
std::u16string FromAnsi(std::string_view bytes);
std::string ToAnsi(std::u16string_view text);

// The text up to its first zero unit (or all of it).
std::u16string_view UpToNul(std::u16string_view text);
std::string_view UpToNul(std::string_view text);

// ASCII case folding, for comparisons that Windows makes without regard to case.
char16_t AsciiLower(char16_t c);
bool EqualsAsciiNoCase(std::u16string_view a, std::u16string_view b);

// UTF-16LE bytes of a text and back (an odd trailing byte is ignored).
std::string ToUtf16LeBytes(std::u16string_view text);
std::u16string FromUtf16LeBytes(std::string_view bytes);

}  // namespace brennic
