/*
 * Pins the byte order, the flag handling and both ways of decoding with literal bytes. Wrong
 * lengths and values of three digits must be refused, and tables of cases walk through the borrows
 * and the digit limits. The last test ends by taking 0 to 99 through encoding and back.
 */
#include "console/foundation/bcd_time.h"

#include <gtest/gtest.h>

namespace foundation {
namespace {

// Takes ints so that bytes from 0x80 up can be written in braces without a narrowing error.
QByteArray Bytes(std::initializer_list<int> values) {
  QByteArray out;
  for (int v : values) out.append(char(v));
  return out;
}

TEST(BcdTime, TimecodeToBcdWithAndWithoutDropFrameFlag) {
  EXPECT_EQ(TimecodeToBcd("12:34:56;20", false), Bytes({0x20, 0x56, 0x34, 0x12}));
  EXPECT_EQ(TimecodeToBcd("12:34:56;20", true), Bytes({0x60, 0x56, 0x34, 0x12}));
  // The flag shares its byte with the tens of frames: 0x29 + 0x40 = 0x69.
  EXPECT_EQ(TimecodeToBcd("23:59:59;29", true), Bytes({0x69, 0x59, 0x59, 0x23}));
  EXPECT_EQ(TimecodeToBcd("01:02", false), Bytes({0, 0, 0x02, 0x01}));  // no length check
  EXPECT_EQ(TimecodeToBcd("-1:00:00;00", false), Bytes({0, 0, 0, 0}));
}

TEST(BcdTime, HmsfToBcdRefusesValuesOfThreeDigits) {
  EXPECT_EQ(HmsfToBcd(12, 34, 56, 20, true), Bytes({0x60, 0x56, 0x34, 0x12}));
  EXPECT_EQ(HmsfToBcd(99, 0, 0, 0, false), Bytes({0, 0, 0, 0x99}));
  EXPECT_TRUE(HmsfToBcd(100, 0, 0, 0, false).isEmpty());
  EXPECT_TRUE(HmsfToBcd(0, 0, 0, 255, false).isEmpty());
}

TEST(BcdTime, TimecodeBeforeStepsBackOneFrame) {
  struct Case {
    bool is_pal;
    const char* text;
    QByteArray bytes;
  };
  // The last frame of a second is 24 for PAL and 29 otherwise. 10:00:00;00 borrows through every
  // field and also checks that hour 10 becomes 0x09, not 0x0A.
  const Case cases[] = {
      {true, "00:00:00;00", Bytes({0x24, 0x59, 0x59, 0x23})},
      {false, "00:00:00;00", Bytes({0x29, 0x59, 0x59, 0x23})},
      {true, "10:00:00;00", Bytes({0x24, 0x59, 0x59, 0x09})},
      {false, "10:20:00;00", Bytes({0x29, 0x59, 0x19, 0x10})},
      {true, "10:20:30;00", Bytes({0x24, 0x29, 0x20, 0x10})},
      {true, "10:20:30;15", Bytes({0x14, 0x30, 0x20, 0x10})},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TimecodeBeforeToBcd(c.is_pal, c.text), c.bytes) << c.text;
  }
}

TEST(BcdTime, ReadersClearFlagsAndCheckLength) {
  EXPECT_EQ(BcdToTimecode(Bytes({0x60, 0x56, 0x34, 0x12})), "12:34:56;20");
  // The masks leave 0xE0 as 0x20, 0xD6 as 0x56, 0xB4 as 0x34 and 0xD2 as 0x12.
  EXPECT_EQ(BcdToTimecode(Bytes({0xE0, 0xD6, 0xB4, 0xD2})), "12:34:56;20");  // every flag set
  EXPECT_EQ(BcdDurationToTimecode(Bytes({0x60, 0x56, 0x34, 0xD2})), "00:34:56;20");
  // Masked like a time of day, 0x99 would shrink to 0x19 and read 19 hours.
  EXPECT_EQ(BcdDurationToTimecode(Bytes({0x00, 0x00, 0x00, 0x99})), "99:00:00;00");
  // A letter ends the reading: 0x0A gives 0, 0x3A gives 3 and 0x2A gives 2.
  EXPECT_EQ(BcdToTimecode(Bytes({0x0A, 0x3A, 0x2A, 0x05})), "05:02:03;00");
  EXPECT_EQ(BcdToTimecode(Bytes({0x60, 0x56, 0x34})), "");
  EXPECT_EQ(BcdDurationToTimecode(Bytes({0x60, 0x56, 0x34, 0x12, 0})), "");
  EXPECT_EQ(BcdToTimecode(QByteArray()), "");
}

TEST(BcdTime, TimeDigitsHoldEachInItsOwnRangeWhateverTheFlags) {
  struct Case {
    QByteArray bcd;
    bool holds;
  };
  // Most failing cases spoil one byte and leave the others 0, so a false result can come only from
  // that byte's limit.
  const Case cases[] = {
      {Bytes({0x29, 0x59, 0x59, 0x23}), true},
      {Bytes({0x00, 0x00, 0x00, 0x00}), true},
      {Bytes({0xE9, 0xD9, 0xD9, 0xE3}), true},   // every flag set over 23:59:59;29
      {Bytes({0x30, 0x00, 0x00, 0x00}), false},  // frames 30
      {Bytes({0xF0, 0x00, 0x00, 0x00}), false},  // frames 30 under both flags
      {Bytes({0x0A, 0x00, 0x00, 0x00}), false},
      {Bytes({0x00, 0x60, 0x00, 0x00}), false},  // seconds 60
      {Bytes({0x00, 0x75, 0x00, 0x00}), false},
      {Bytes({0x00, 0xF5, 0x00, 0x00}), false},
      {Bytes({0x00, 0x0B, 0x00, 0x00}), false},
      {Bytes({0x00, 0x00, 0x60, 0x00}), false},  // minutes 60
      {Bytes({0x00, 0x00, 0x0C, 0x00}), false},
      {Bytes({0x00, 0x00, 0x00, 0x30}), false},  // hours 30
      {Bytes({0x00, 0x00, 0x00, 0xF0}), false},
      {Bytes({0x00, 0x00, 0x00, 0x0F}), false},
      {Bytes({0x00, 0x00, 0x00}), false},
      {Bytes({0x00, 0x00, 0x00, 0x00, 0x00}), false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(BcdTimeDigitsHold(c.bcd), c.holds) << c.bcd.toHex(' ').toStdString();
  }
}

TEST(BcdTime, LongBcdReadsHundredsOfHours) {
  // The trailing nines would show up in the text if the ignored bytes were read.
  QByteArray bytes = Bytes({0x10, 0x20, 0x30, 0x45, 0x01, 9, 9, 9, 9, 9});
  EXPECT_EQ(LongBcdToTimecode(bytes), "145:30:20;10");
  // 0x50 loses its flag and reads 10 frames, 0xA0 reads 20 seconds and 0x80 reads 0 minutes. The
  // hours are 99 + 100 * 99 = 9999.
  EXPECT_EQ(LongBcdToTimecode(Bytes({0x50, 0xA0, 0x80, 0x99, 0x99, 0, 0, 0, 0, 0})),
            "9999:00:20;10");
  EXPECT_EQ(LongBcdToTimecode(Bytes({0, 0, 0, 0x05, 0, 0, 0, 0, 0, 0})), "05:00:00;00");
  bytes.chop(1);
  EXPECT_EQ(LongBcdToTimecode(bytes), "");
}

TEST(BcdTime, BcdToHmsfUsesTheValueReading) {
  std::uint8_t f = 1, s = 2, m = 3, h = 4;
  // Seconds 0xD9 lose bit 7 and read 59; hours 0xC6 lose both flags and read 6.
  ASSERT_TRUE(BcdToHmsf(Bytes({0x5A, 0xD9, 0x1A, 0xC6}), f, s, m, h));
  EXPECT_EQ(f, 20);  // 0x5A without its flags is 0x1A
  EXPECT_EQ(s, 59);
  EXPECT_EQ(m, 20);
  EXPECT_EQ(h, 6);
  // Reset to a value that the short string would not give, since its first byte reads 10.
  f = 1;
  EXPECT_FALSE(BcdToHmsf(Bytes({0x10, 0x10, 0x10}), f, s, m, h));
  EXPECT_EQ(f, 1);
}

TEST(BcdTime, SingleByteConversions) {
  struct Case {
    int byte;
    int value;
  };
  // The bytes lie on both sides of 0x5F: 0x0F counts its letter as 15, while 0x6A stops at the
  // letter and gives 6.
  const Case to_value[] = {{0x59, 59}, {0x1A, 20}, {0x0F, 15}, {0x6A, 6},
                           {0x75, 75}, {0x99, 99}, {0xA5, 0},  {0x00, 0}};
  for (const Case& c : to_value) EXPECT_EQ(BcdToValue(std::uint8_t(c.byte)), c.value) << c.byte;
  const Case hex_digits[] = {{0x23, 23}, {0x05, 5}, {0x3A, 3}, {0x0A, 0}, {0xA3, 0}};
  for (const Case& c : hex_digits) EXPECT_EQ(BcdHexDigitValue(std::uint8_t(c.byte)), c.value);

  EXPECT_EQ(ValueToBcd(75), 0x75);
  EXPECT_EQ(ValueToBcd(59), 0x59);
  EXPECT_EQ(ValueToBcd(0), 0x00);
  EXPECT_EQ(ValueToBcd(99), 0x99);
  EXPECT_FALSE(ValueToBcd(100).has_value());
  // From 60 on, the way back runs through the hex-digit reading, so the loop covers both branches.
  for (int v = 0; v < 100; ++v) EXPECT_EQ(BcdToValue(*ValueToBcd(std::uint8_t(v))), v);
}

}  // namespace
}  // namespace foundation
