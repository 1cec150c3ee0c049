#include "platform/text.h"

#include "platform/windows1252.h"

namespace platform {

QString FromAnsi(QByteArrayView bytes) {
  QString out(bytes.size(), Qt::Uninitialized);
  QChar* dst = out.data();
  for (qsizetype i = 0; i < bytes.size(); ++i) {
    dst[i] = QChar(Windows1252ToUnit(static_cast<unsigned char>(bytes[i])));
  }
  return out;
}

QByteArray ToAnsi(QStringView text) {
  std::string bytes = EncodeWindows1252(
      std::u16string_view(reinterpret_cast<const char16_t*>(text.utf16()),
                          static_cast<std::size_t>(text.size())));
  return QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

namespace {

QString FromUtf16(QByteArrayView bytes, bool big_endian) {
  const qsizetype n = bytes.size() / 2;
  QString out(n, Qt::Uninitialized);
  QChar* dst = out.data();
  for (qsizetype i = 0; i < n; ++i) {
    const auto a = static_cast<unsigned char>(bytes[2 * i]);
    const auto b = static_cast<unsigned char>(bytes[2 * i + 1]);
    dst[i] = QChar(big_endian ? static_cast<char16_t>((a << 8) | b)
                              : static_cast<char16_t>((b << 8) | a));
  }
  return out;
}

QByteArray ToUtf16(QStringView text, bool big_endian) {
  QByteArray out(text.size() * 2, Qt::Uninitialized);
  for (qsizetype i = 0; i < text.size(); ++i) {
    const char16_t u = text[i].unicode();
    const char hi = static_cast<char>(u >> 8);
    const char lo = static_cast<char>(u & 0xFF);
    out[2 * i] = big_endian ? hi : lo;
    out[2 * i + 1] = big_endian ? lo : hi;
  }
  return out;
}

}  // namespace

QString FromUtf16Le(QByteArrayView bytes) { return FromUtf16(bytes, false); }
QByteArray ToUtf16Le(QStringView text) { return ToUtf16(text, false); }
QString FromUcs2Be(QByteArrayView bytes) { return FromUtf16(bytes, true); }
QByteArray ToUcs2Be(QStringView text) { return ToUtf16(text, true); }

}  // namespace platform
