/*
 * Builds UTF-16 text from printf formats and converts it to and from Windows-1252 and
 * little-endian bytes. The helpers share no state, and the view-taking ones work by length, so
 * embedded zeros survive unless UpToNul cuts them off first.
 */
#include "Modules/Brennic/wide_text.h"

#include <cstdarg>
#include <cstdio>
#include <vector>

#include "platform/windows1252.h"

namespace brennic {

std::u16string Format(const char* format, ...) {
  va_list args;
  va_start(args, format);
  // Measuring consumes an argument list, so it uses a copy and leaves args intact for the real
  // write.
  va_list copy;
  va_copy(copy, args);
  const int needed = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  std::string out;
  // A formatting error (negative) or an empty result skips the write and yields empty text. "abc"
  // measures 3, is written into 4 chars including the terminator, then trimmed to 3.
  if (needed > 0) {
    out.resize(static_cast<std::size_t>(needed) + 1);
    std::vsnprintf(out.data(), out.size(), format, args);
    out.resize(static_cast<std::size_t>(needed));
  }
  va_end(args);
  return FromUtf8(out);
}

std::u16string FromAnsi(std::string_view bytes) { return platform::DecodeWindows1252(bytes); }
std::string ToAnsi(std::u16string_view text) { return platform::EncodeWindows1252(text); }

// Returns a view into the caller's storage, which must outlive it.
std::u16string_view UpToNul(std::u16string_view text) {
  const std::size_t nul = text.find(u'\0');
  return nul == std::u16string_view::npos ? text : text.substr(0, nul);
}

std::string_view UpToNul(std::string_view text) {
  const std::size_t nul = text.find('\0');
  return nul == std::string_view::npos ? text : text.substr(0, nul);
}

char16_t AsciiLower(char16_t c) { return c >= u'A' && c <= u'Z' ? c + (u'a' - u'A') : c; }

bool EqualsAsciiNoCase(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
  }
  return true;
}

std::string ToUtf16LeBytes(std::u16string_view text) {
  std::string out;
  out.reserve(text.size() * 2);
  for (char16_t c : text) {
    out.push_back(static_cast<char>(c & 0xFF));
    out.push_back(static_cast<char>(c >> 8));
  }
  return out;
}

std::u16string FromUtf16LeBytes(std::string_view bytes) {
  std::u16string out;
  out.reserve(bytes.size() / 2);
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
    // Going through unsigned char stops a byte such as 0xE9 from sign-extending over the high
    // half.
    out.push_back(static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                        (static_cast<unsigned char>(bytes[i + 1]) << 8)));
  }
  return out;
}

}  // namespace brennic
