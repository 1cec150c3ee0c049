#pragma once

// Byte helpers shared by the iNews and KTRX frames: 16-bit big-endian counts, identifiers kept
// as texts of one character per byte, and a bounds-checked reader of length-prefixed payload
// texts (a 2-byte big-endian byte count, then the bytes).

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <cstdint>

namespace newsroom {

// The two bytes of a count 0..65535, high byte first; values outside are cut to 16 bits.
QByteArray Value16ToBytes(int value);
// The count of exactly two bytes; 0 for any other length.
int BytesToValue16(QByteArrayView bytes);

// Identifiers compare byte for byte, NULs included, so each byte is one character 0..255.
inline QString IdText(QByteArrayView bytes) { return QString::fromLatin1(bytes); }
inline QByteArray IdBytes(const QString& id) { return id.toLatin1(); }

// A text as the link sends it: UTF-16LE when `wide`, else ANSI.
QByteArray EncodeLinkText(const QString& text, bool wide);
QString DecodeLinkText(QByteArrayView bytes, bool wide);
// The text's bytes behind their 2-byte count.
QByteArray LengthPrefixedText(const QString& text, bool wide);

// Reads forward through a payload; nothing is read beyond its end (a short field reads what
// is there, a missing one reads empty).
class PayloadReader {
 public:
  explicit PayloadReader(QByteArrayView payload) : payload_(payload) {}

  std::uint8_t Byte();
  QByteArray Bytes(qsizetype count);
  QString Text(bool wide);
  bool AtEnd() const { return pos_ >= payload_.size(); }

 private:
  QByteArrayView payload_;
  qsizetype pos_ = 0;
};

}  // namespace newsroom
