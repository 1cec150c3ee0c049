#include "console/foundation/byte_helpers.h"

#include <gtest/gtest.h>

namespace foundation {
namespace {

QByteArray Bytes(std::initializer_list<int> values) {
  QByteArray out;
  for (int v : values) out.append(char(v));
  return out;
}

TEST(ByteHelpers, NibblesAndBits) {
  std::uint8_t high = 0, low = 0;
  SplitNibbles(0xA7, high, low);
  EXPECT_EQ(high, 0xA);
  EXPECT_EQ(low, 0x7);
  EXPECT_EQ(JoinNibbles(0xA, 0x7), 0xA7);
  EXPECT_EQ(JoinNibbles(16, 3), 3);
  EXPECT_EQ(JoinNibbles(3, 200), 0x30);

  EXPECT_EQ(ByteToBitString(5), "00000101");
  EXPECT_EQ(ByteToBitString(0x80), "10000000");
  EXPECT_EQ(ByteToBitString(255), "11111111");
  const BitFlags flags = ByteToFlags(0x81);
  EXPECT_EQ(flags, (BitFlags{true, false, false, false, false, false, false, true}));
}

TEST(ByteHelpers, WordsHighByteFirst) {
  std::uint8_t high = 9, low = 9;
  ASSERT_TRUE(SplitWord(0x1234, high, low));
  EXPECT_EQ(high, 0x12);
  EXPECT_EQ(low, 0x34);
  EXPECT_FALSE(SplitWord(65536, high, low));
  EXPECT_FALSE(SplitWord(-1, high, low));
  EXPECT_EQ(high, 0x12);

  EXPECT_EQ(WordToBytes(0x1234), Bytes({0x12, 0x34}));
  EXPECT_EQ(WordToBytes(65535), Bytes({0xFF, 0xFF}));
  EXPECT_EQ(WordToBytes(0), Bytes({0, 0}));
  EXPECT_TRUE(WordToBytes(65536).isEmpty());
  EXPECT_TRUE(WordToBytes(-1).isEmpty());
}

TEST(ByteHelpers, Value24LowByteFirstNeverFails) {
  struct Case {
    double value;
    QByteArray bytes;
  };
  const Case cases[] = {
      {1193046, Bytes({0x56, 0x34, 0x12})},
      {16777215, Bytes({0xFF, 0xFF, 0xFF})},
      {16777216 + 0x0102, Bytes({0x02, 0x01, 0xFF})},  // the high byte stops at 255
      {300.7, Bytes({0x2C, 0x01, 0x00})},
      {-5, Bytes({0, 0, 0})},
      {std::nan(""), Bytes({0, 0, 0})},
  };
  for (const Case& c : cases) EXPECT_EQ(Value24ToBytes(c.value), c.bytes) << c.value;
}

}  // namespace
}  // namespace foundation
