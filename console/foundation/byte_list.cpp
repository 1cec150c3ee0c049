#include "console/foundation/byte_list.h"

#include <QStringList>
#include <algorithm>
#include <vector>

#include "console/foundation/settings_rules.h"

namespace foundation {

QString EncodeByteList(const QString& text) {
  QString out;
  out.reserve(text.size() * 8);
  for (qsizetype i = 0; i < text.size(); ++i) {
    const char16_t unit = text.at(i).unicode();
    if (i > 0) out += u'-';
    out += QString::number(unit & 0xFF);
    out += u'-';
    out += QString::number(unit >> 8);
  }
  return out;
}

QString DecodeByteList(const QString& byte_list) {
  if (byte_list.isEmpty()) return QString();
  const QStringList parts = byte_list.split(u'-');
  std::vector<int> bytes;
  bytes.reserve(static_cast<std::size_t>(parts.size()));
  for (const QString& part : parts) {
    const double value = RoundHalfEven(LeadingNumber(part));
    bytes.push_back(static_cast<int>(std::clamp(value, 0.0, 255.0)));
  }
  QString out;
  out.reserve(static_cast<qsizetype>((bytes.size() + 1) / 2));
  for (std::size_t i = 0; i < bytes.size(); i += 2) {
    const int low = bytes[i];
    const int high = i + 1 < bytes.size() ? bytes[i + 1] : 0;
    out += QChar(static_cast<char16_t>(low | (high << 8)));
  }
  return out;
}

}  // namespace foundation
