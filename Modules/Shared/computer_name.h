// The computer name as the media libraries know it: the first label of the host name, at most
// 15 characters, as a station PC's network name is. One routine, so that every library that
// records or compares the name (calibration results, server registration) agrees on it.
// Header-only, so each module can use it without linking another.

#ifndef MODULES_SHARED_COMPUTER_NAME_H_
#define MODULES_SHARED_COMPUTER_NAME_H_

#include <unistd.h>

#include <cstddef>
#include <string>

namespace modules {

inline constexpr std::size_t kComputerNameMaxLength = 15;

// The first label of `host_name` (up to its first dot), cut to 15 characters.
inline std::string ComputerNameFromHostName(const std::string& host_name) {
  std::string name = host_name.substr(0, host_name.find('.'));
  if (name.size() > kComputerNameMaxLength) name.resize(kComputerNameMaxLength);
  return name;
}

// Empty when the system cannot tell its host name.
inline std::string ComputerName() {
  char buffer[256] = {};
  if (::gethostname(buffer, sizeof(buffer) - 1) != 0) return {};
  return ComputerNameFromHostName(buffer);
}

}  // namespace modules

#endif  // MODULES_SHARED_COMPUTER_NAME_H_
