#include "console/foundation/byte_list.h"

#include <gtest/gtest.h>

namespace foundation {
namespace {

TEST(ByteListTest, EncodesCodeUnitsLowByteFirst) {
  EXPECT_EQ(EncodeByteList(QString()), QString());
  EXPECT_EQ(EncodeByteList(QStringLiteral("AB")), QStringLiteral("65-0-66-0"));
  EXPECT_EQ(EncodeByteList(QStringLiteral("Zyrk# 1")),
            QStringLiteral("90-0-121-0-114-0-107-0-35-0-32-0-49-0"));
  EXPECT_EQ(EncodeByteList(QString(QChar(0x20AC))), QStringLiteral("172-32"));
}

TEST(ByteListTest, Decodes) {
  struct Case {
    QString list;
    QString text;
  };
  const Case cases[] = {
      {QStringLiteral("65-0-66-0"), QStringLiteral("AB")},
      {QString(), QString()},
      // A part that is not a number is the byte 0.
      {QStringLiteral("65-0-x-0"), QStringLiteral("A") + QChar(0)},
      {QStringLiteral(" 65 -0"), QStringLiteral("A")},
      {QStringLiteral("65.5-0"), QStringLiteral("B")},
      // Out of byte range clamps; a lone last byte is kept as a unit of its own.
      {QStringLiteral("300-0"), QString(QChar(0xFF))},
      {QStringLiteral("65-0-"), QStringLiteral("A") + QChar(0)},
      {QStringLiteral("65-0-66"), QStringLiteral("AB")},
      // Plain text handed to the decoder does not survive.
      {QStringLiteral("Studio"), QString(QChar(0))},
  };
  for (const Case& c : cases) EXPECT_EQ(DecodeByteList(c.list), c.text) << c.list.toStdString();
}

TEST(ByteListTest, RoundTripsAnyText) {
  const QString text = QStringLiteral("Студия 1 ☃ ") + QString::fromUcs4(U"\U0001F3A5");
  EXPECT_EQ(DecodeByteList(EncodeByteList(text)), text);
}

}  // namespace
}  // namespace foundation
