#include "console/foundation/settings_parsed_text.h"

#include "console/foundation/settings_rules.h"

namespace foundation {

quint16 PortNumberOf(const QString& text) {
  const std::int32_t port = LongNumberRule(text);
  return port >= 1 && port <= 65535 ? static_cast<quint16>(port) : 0;
}

QHostAddress HostAddressOf(const QString& text) { return QHostAddress(text.trimmed()); }

}  // namespace foundation
