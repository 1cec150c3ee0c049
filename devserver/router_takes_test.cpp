/*
 * Pins the router commands byte by byte, going in through BuildRouterTakeCommand as a console's
 * take would. Take lays out the text that ParseRouterTake reads, and Hex writes expected commands
 * that hold unprintable bytes. The expected checksums are written out instead of computed, so an
 * error in the shared sum helpers cannot cancel itself out. Separate tests cover short or
 * oversized fields, the list texts and the hexadecimal helper.
 */
#include "devserver/router_takes.h"

#include <gtest/gtest.h>

namespace devserver {
namespace {

// A take text as the console builds it.
QByteArray Take(const char* levels, int source, int destination, const char* source_label = "",
                const char* destination_label = "") {
  // Padding puts each field where the parser looks for it: numbers get leading zeros to four
  // digits, labels trailing blanks to eight characters. Neither call cuts longer input, so a
  // longer value would shift the fields after it.
  return QByteArray("C ") + levels + QByteArray::number(source).rightJustified(4, '0') +
         QByteArray::number(destination).rightJustified(4, '0') +
         QByteArray(source_label).leftJustified(8, ' ') +
         QByteArray(destination_label).leftJustified(8, ' ');
}

// fromHex skips characters that are not hexadecimal digits, so blanks in the expected text are
// free and may group bytes unevenly.
QByteArray Hex(const char* spaced) { return QByteArray::fromHex(QByteArray(spaced)); }

// Each row goes through parsing, the choice of builder and the build, so a wrong case number shows
// up here as well as a wrong byte.
TEST(RouterTakesTest, WorkedExamplesOfEveryFormat) {
  struct Case {
    int protocol;
    QByteArray take;
    QByteArray command;
  };
  // Control bytes are joined with + because a hexadecimal escape swallows the digits after it: STX
  // and "6," in a single literal would be read as one escape.
  const QByteArray cr("\r"), soh("\x01"), syn("\x16"), stx("\x02"), etx("\x03"), eot("\x04"),
      tab("\t");
  // Several rows differ in one point to single out a rule. Protocols 3 and 18 share a take and
  // differ only in the number sent. Protocol 13 with source 200 and destination 17 needs both the
  // high part and a doubled 10, while 128 and 123 sum to 100 hex and give checksum 00. Protocol 8
  // with source 1001 drops its field, because 1000 no longer fits three digits.
  const Case cases[] = {
      // Tirsek: level digits, destination and source less one in hexadecimal.
      {1, Take("10100000", 11, 16), "@ X:02/F,A" + cr},
      {1, Take("00000000", 1, 1), "@ X:/0,0" + cr},
      {2, Take("11100000", 1, 1, "CAM2", "MON1"),
       syn + "31" + stx + "6,   MON1,   CAM2,   CAM2,   CAM2,   CAM2,   CAM2" + etx + "0A11" + cr},
      {2, Take("11100000", 1, 1, "cam2", "MON1"),
       syn + "31" + stx + "6,   MON1,   CAM2,   CAM2,   CAM2,   CAM2,   CAM2" + etx + "0A11" + cr},
      {3, Take("11000000", 5, 12), Hex("014340") + "004011" + cr},
      {18, Take("11000000", 5, 12), Hex("014340") + "005012" + cr},
      {3, Take("00001001", 5, 12), Hex("014049") + "004011" + cr},
      {4, Take("10000000", 5, 10), Hex("100202101000090405DC1003")},
      {4, Take("00100000", 5, 10), Hex("10020212000904 05DA1003")},
      {4, Take("10100000", 5, 10), Hex("100202101000090405DC1003 10020212000904 05DA1003")},
      {13, Take("10000000", 200, 17), Hex("1002020001101047 05A11003")},
      {13, Take("10000000", 128, 123), Hex("100202 00007A7F05001003")},
      {4, Take("00000000", 5, 10), QByteArray()},
      {5, Take("11111111", 3, 4), Hex("020631010122 03049E")},
      {5, Take("11111111", 256, 4), QByteArray()},
      {6, Take("11111111", 3, 4), QByteArray()},
      {7, Take("11100000", 1, 1, "CAM2", "MON1"),
       soh + "N0TD" + tab + "MON1" + tab + "CAM2BA" + eot},
      {17, Take("11100000", 12, 5), soh + "N0TI" + tab + "0004" + tab + "000B3D" + eot},
      {8, Take("11100000", 5, 12), "ZS011004" + cr},
      {8, Take("11100000", 1001, 12), "ZS011" + cr},
      {9, Take("11000000", 12, 5), "H00501201200000023\r\n"},
      {9, Take("10000000", 12, 1005), "HA0501200000000031\r\n"},
      {11, Take("01100000", 3, 4), Hex("02074200 02000300 04AE")},
      {11, Take("10000000", 220, 230), Hex("02074200 0100DC00E6 F4")},
      {11, Take("00000000", 3, 4), Hex("02074200 01000300 04 AF")},
      {11, Take("00001010", 3, 4), Hex("02074200 05000300 04 AB")},
      {12, Take("00000000", 1, 2), Hex("FFFE00F0000520 00010002 16")},
      {12, Take("00000000", 300, 258), Hex("FFFE00F0000520 012C0102 43")},
      {14, Take("11111111", 10, 99), Hex("A10A0A")},
      {14, Take("11111111", 11, 99), QByteArray()},
      {15, Take("11000000", 5, 12), ".SVA12,5" + cr},
      {20, Take("11000000", 5, 12), ".SVAHIJKLMNOPQ12,5" + cr},
      {16, Take("11111111", 130, 5), Hex("FF0200 0401 79")},
      {16, Take("11111111", 128, 128), Hex("FF0200 7F7F 80")},
      {19, Take("11111111", 5, 12), soh + "G@004011" + Hex("22")},
      {0, Take("11111111", 5, 12), QByteArray()},
      {21, Take("11111111", 5, 12), QByteArray()},
  };
  for (const Case& c : cases) {
    // Comparing as spaced hexadecimal keeps control and zero bytes readable when a row fails.
    EXPECT_EQ(BuildRouterTakeCommand(c.protocol, c.take).toHex(' '), c.command.toHex(' '))
        << "protocol " << c.protocol << " take " << c.take.constData();
  }
}

// Covers what the table leaves out: a take with all levels, the last crosspoint that fits,
// oversized labels and truncated takes.
TEST(RouterTakesTest, EdgesOfTheFields) {
  // All eight ProBel levels: eight framed messages, matrix/level bytes 10..17.
  const QByteArray all = BuildRouterTakeCommand(4, Take("11111111", 5, 10));
  // The pair 10 02 occurs just at the start of each message. Level 1's own 10 is doubled and
  // followed by 00, so it adds nothing to the count.
  EXPECT_EQ(all.count(QByteArray("\x10\x02", 2)), 8);
  // Level 8 has index 7, so with matrix 1 its byte is 1 * 16 + 7, or 17 hex; 00 and 09 are the
  // high parts and destination 10 less one.
  EXPECT_TRUE(all.contains(Hex("02170009")));
  // Crosspoints beyond the multiplier's reach build nothing rather than the wrong crosspoint.
  EXPECT_TRUE(BuildRouterTakeCommand(13, Take("10000000", 1025, 1)).isEmpty());
  // 1024 less one is 1023, which splits into 7 and 127, the largest parts the message holds.
  EXPECT_FALSE(BuildRouterTakeCommand(13, Take("10000000", 1024, 1024)).isEmpty());
  // An Image label longer than seven characters cannot be sent.
  EXPECT_TRUE(BuildRouterTakeCommand(2, Take("10000000", 1, 1, "CAMERA12", "MON1")).isEmpty());
  // A short take reads missing fields as empty: no level, numbers 0 (sent as the first
  // crosspoint), no labels.
  EXPECT_EQ(BuildRouterTakeCommand(1, "C 1"), QByteArray("@ X:0/0,0\r"));
  EXPECT_EQ(BuildRouterTakeCommand(8, "C"), QByteArray("ZS000000\r"));
  // The leading blank of the label must go while the one inside stays. Levels 1 and 8 check both
  // ends of the digit field.
  const RouterTakeRequest parsed = ParseRouterTake(Take("10000001", 12, 345, " CAM 1", "MON"));
  EXPECT_TRUE(parsed.levels[0]);
  EXPECT_TRUE(parsed.levels[7]);
  EXPECT_EQ(parsed.source, 12);
  EXPECT_EQ(parsed.destination, 345);
  EXPECT_EQ(parsed.source_label, QByteArray("CAM 1"));
}

// Protocols 0 and 21 lie just outside the list on either side and must give an empty text.
TEST(RouterTakesTest, ProtocolListTextsAndHexHelper) {
  EXPECT_EQ(RouterProtocolText(1), QStringLiteral("Tirsek (Ostrel)"));
  EXPECT_EQ(RouterProtocolText(13), QStringLiteral("ProBel (Matrix 0)"));
  EXPECT_EQ(RouterProtocolText(17), QStringLiteral("GVG Native Protocol"));
  EXPECT_EQ(RouterProtocolText(20), QStringLiteral("Evertz 16 Levels"));
  EXPECT_EQ(RouterProtocolText(0), QString());
  EXPECT_EQ(RouterProtocolText(21), QString());
  struct Case {
    std::int16_t value;
    const char* text;
  };
  // The values cover padding, upper-case letters, the step from three digits to four, and a
  // negative number.
  for (const Case& c : {Case{0, "0000"}, Case{10, "000A"}, Case{511, "01FF"}, Case{4095, "0FFF"},
                        Case{4096, "1000"}, Case{-1, "FFFF"}}) {
    EXPECT_EQ(FormatHex4(c.value), QString::fromLatin1(c.text));
  }
}

}  // namespace
}  // namespace devserver
