#include "console/devices/nine_pin.h"

#include <cstdint>

namespace devices {

QByteArray AppendNinePinChecksum(QByteArrayView command) {
  if (command.isEmpty()) return {};
  std::uint8_t sum = 0;
  for (char c : command) sum = static_cast<std::uint8_t>(sum + static_cast<std::uint8_t>(c));
  QByteArray result = command.toByteArray();
  result.append(static_cast<char>(sum));
  return result;
}

}  // namespace devices
