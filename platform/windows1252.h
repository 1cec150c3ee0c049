#pragma once

// The ANSI code page of the station's PCs. Every ANSI file and message of the suite is in it.

#include <string>
#include <string_view>

namespace platform {

// Every byte maps to one UTF-16 unit; the five bytes the code page leaves undefined map to the
// control characters of the same value, as the system's own conversion does, so any byte string
// survives a round trip.
std::u16string DecodeWindows1252(std::string_view bytes);

// Units with no byte in the code page become '?'.
std::string EncodeWindows1252(std::u16string_view text);

char16_t Windows1252ToUnit(unsigned char byte);

}  // namespace platform
