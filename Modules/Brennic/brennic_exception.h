#pragma once

// The library's one exception. Transfers and server set-up raise it with the failure text; the
// thread loops and the host-facing operations catch it, so it never leaves the library.

#include <exception>
#include <string_view>

namespace brennic {

class CBrennicException : public std::exception {
 public:
  // At most this many characters of the text are kept.
  static constexpr std::size_t kMaxCharacters = 499;

  explicit CBrennicException(std::u16string_view text);
  explicit CBrennicException(const char16_t* text);

  const char16_t* Text() const noexcept { return text_; }
  const char* what() const noexcept override { return "CBrennicException"; }

 private:
  char16_t text_[1000] = {};
};

}  // namespace brennic
