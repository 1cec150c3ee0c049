#include "console/newsroom/link_bytes.h"

#include <algorithm>

#include "platform/text.h"

namespace newsroom {

QByteArray Value16ToBytes(int value) {
  QByteArray bytes(2, '\0');
  bytes[0] = static_cast<char>((value >> 8) & 0xFF);
  bytes[1] = static_cast<char>(value & 0xFF);
  return bytes;
}

int BytesToValue16(QByteArrayView bytes) {
  if (bytes.size() != 2) return 0;
  return (static_cast<std::uint8_t>(bytes[0]) << 8) | static_cast<std::uint8_t>(bytes[1]);
}

QByteArray EncodeLinkText(const QString& text, bool wide) {
  return wide ? platform::ToUtf16Le(text) : platform::ToAnsi(text);
}

QString DecodeLinkText(QByteArrayView bytes, bool wide) {
  return wide ? platform::FromUtf16Le(bytes) : platform::FromAnsi(bytes);
}

QByteArray LengthPrefixedText(const QString& text, bool wide) {
  QByteArray bytes = EncodeLinkText(text, wide);
  // A count holds 16 bits; a longer text is cut on a whole character.
  if (bytes.size() > 0xFFFF) bytes.truncate(wide ? 0xFFFE : 0xFFFF);
  return Value16ToBytes(static_cast<int>(bytes.size())) + bytes;
}

std::uint8_t PayloadReader::Byte() {
  if (pos_ >= payload_.size()) return 0;
  return static_cast<std::uint8_t>(payload_[pos_++]);
}

QByteArray PayloadReader::Bytes(qsizetype count) {
  const qsizetype available = std::max<qsizetype>(0, payload_.size() - pos_);
  const qsizetype n = std::clamp<qsizetype>(count, 0, available);
  QByteArray bytes = payload_.sliced(pos_, n).toByteArray();
  pos_ += n;
  return bytes;
}

QString PayloadReader::Text(bool wide) {
  const int count = BytesToValue16(Bytes(2));
  return DecodeLinkText(Bytes(count), wide);
}

}  // namespace newsroom
