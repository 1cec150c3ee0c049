#include "Modules/Brennic/brennic_exception.h"

#include <algorithm>

namespace brennic {

CBrennicException::CBrennicException(std::u16string_view text) {
  const std::size_t n = std::min(text.size(), kMaxCharacters);
  std::copy_n(text.data(), n, text_);
  text_[n] = 0;
}

CBrennicException::CBrennicException(const char16_t* text)
    : CBrennicException(text == nullptr ? std::u16string_view() : std::u16string_view(text)) {}

}  // namespace brennic
