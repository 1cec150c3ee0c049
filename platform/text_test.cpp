#include "platform/text.h"

#include <gtest/gtest.h>

#include "platform/windows1252.h"

namespace platform {
namespace {

TEST(TextTest, AnsiMapsTheWindows1252Range) {
  EXPECT_EQ(FromAnsi(QByteArray("\x80\x93\xe9\x81", 4)),
            QString(QChar(0x20AC)) + QChar(0x201C) + QChar(0xE9) + QChar(0x81));
  EXPECT_EQ(ToAnsi(QString(QChar(0x20AC)) + QChar(0x2014) + "A"), QByteArray("\x80\x97" "A"));
  EXPECT_EQ(ToAnsi(QString(QChar(0x4E2D))), QByteArray("?"));
}

TEST(TextTest, EveryAnsiByteSurvivesARoundTrip) {
  QByteArray all;
  for (int i = 0; i < 256; ++i) all.append(static_cast<char>(i));
  EXPECT_EQ(ToAnsi(FromAnsi(all)), all);
}

TEST(TextTest, Utf16ByteOrders) {
  const QString s = QString("A") + QChar(0x4E2D);
  EXPECT_EQ(ToUtf16Le(s), QByteArray("A\x00\x2d\x4e", 4));
  EXPECT_EQ(ToUcs2Be(s), QByteArray("\x00" "A\x4e\x2d", 4));
  EXPECT_EQ(FromUtf16Le(QByteArray("A\x00\x2d\x4e", 4)), s);
  EXPECT_EQ(FromUcs2Be(QByteArray("\x00" "A\x4e\x2d" "\x01", 5)), s);  // odd byte ignored
}

}  // namespace
}  // namespace platform
