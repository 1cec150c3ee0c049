#include "Modules/Rirade/umid.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace rirade {
namespace {

UmidRecord Labelled() {
  UmidRecord r{};
  std::memcpy(r.bytes, kUmidLabel, sizeof(kUmidLabel));
  return r;
}

TEST(UmidTest, ValidityNeedsTheLabelAndAMaterialNumber) {
  struct Case {
    const char* what;
    int byte;
    std::uint8_t value;
    bool valid;
  };
  const Case cases[] = {
      {"material byte 16", 16, 1, true},
      {"material byte 23", 23, 0x80, true},
      {"only byte 24, beyond the checked half", 24, 1, false},
      {"only byte 31", 31, 1, false},
  };
  for (const Case& c : cases) {
    UmidRecord r = Labelled();
    r.bytes[c.byte] = c.value;
    EXPECT_EQ(IsUmidValid(&r), c.valid) << c.what;
    r.bytes[16] = 1;
    for (int i = 0; i < 10; ++i) {
      UmidRecord bad = r;
      bad.bytes[i] ^= 0x01;
      EXPECT_FALSE(IsUmidValid(&bad)) << "label byte " << i;
    }
  }
  EXPECT_FALSE(IsUmidValid(nullptr));
}

TEST(UmidTest, GeneratedUmidsAreValidBasicAndUnique) {
  // The clock stands still: two calls in one tick must still differ.
  platform::ManualClock clock(std::chrono::system_clock::time_point(std::chrono::hours(400000)));
  UmidGenerator generator(clock);
  std::set<std::string> seen;
  UmidRecord r;
  for (int i = 0; i < 100000; ++i) {
    std::memset(r.bytes, 0xAA, sizeof(r.bytes));
    generator.Create(&r);
    ASSERT_TRUE(IsUmidValid(&r)) << i;
    ASSERT_TRUE(seen.insert(std::string(reinterpret_cast<const char*>(r.bytes), 32)).second)
        << "repeated at call " << i;
  }
  EXPECT_EQ(r.bytes[12], 0x13);
  for (int i = 32; i < 64; ++i) EXPECT_EQ(r.bytes[i], 0) << i;
  for (int i = 13; i < 16; ++i) EXPECT_EQ(r.bytes[i], 0) << i;

  // A second generator (another process) has another machine node.
  UmidGenerator other(clock);
  UmidRecord o;
  other.Create(&o);
  EXPECT_NE(std::memcmp(o.bytes + 26, r.bytes + 26, 6), 0);
}

TEST(UmidTest, HexText) {
  UmidRecord r;
  for (int i = 0; i < 64; ++i) r.bytes[i] = static_cast<std::uint8_t>(i * 4 + 3);
  std::u16string expected;
  for (int i = 0; i < 64; ++i) {
    static const char16_t kHex[] = u"0123456789abcdef";
    expected += kHex[r.bytes[i] >> 4];
    expected += kHex[r.bytes[i] & 0xF];
  }
  char16_t text[200];
  std::fill(std::begin(text), std::end(text), u'#');
  EXPECT_EQ(UmidToHex(&r, text, 129), 128);
  EXPECT_EQ(std::u16string(text), expected);

  std::fill(std::begin(text), std::end(text), u'#');
  EXPECT_EQ(UmidToHex(&r, text, 63), 0);
  EXPECT_EQ(text[0], u'#');

  EXPECT_LT(UmidToHex(&r, text, 100), 0);
  EXPECT_EQ(std::u16string(text), expected.substr(0, 99));

  std::uint8_t bytes[64] = {};
  HexToBytes(bytes, expected.c_str(), 100);
  EXPECT_EQ(std::memcmp(bytes, r.bytes, 64), 0);
}

TEST(UmidTest, HexToBytes) {
  struct Case {
    const char16_t* text;
    int count;
    std::vector<std::uint8_t> bytes;  // the first bytes after the call
  };
  const Case cases[] = {
      {u"0aFF", 2, {0x0A, 0xFF, 0xEE}},   {u"0aFF", 1, {0x0A, 0xEE, 0xEE}},
      {u"0aFF", 0, {0xEE, 0xEE}},         {u"0aFF", -3, {0xEE, 0xEE}},
      {u"zz12", 2, {0x00, 0x12}},          // not hex before any valid pair: 0
      {u"34zz56", 3, {0x34, 0x34, 0x56}},  // not hex: the previous byte again
      {u"12", 4, {0x12, 0xEE, 0xEE}},      // the text ends: nothing read beyond it
      {u"123", 4, {0x12, 0xEE, 0xEE}},
  };
  for (const Case& c : cases) {
    std::uint8_t bytes[70];
    std::memset(bytes, 0xEE, sizeof(bytes));
    EXPECT_EQ(HexToBytes(bytes, c.text, c.count), bytes);
    for (std::size_t i = 0; i < c.bytes.size(); ++i) {
      EXPECT_EQ(bytes[i], c.bytes[i]) << std::string(c.text, c.text + 4) << " byte " << i;
    }
  }
  // At most 64 bytes, whatever the count.
  const std::u16string long_text(200, u'1');
  std::uint8_t bytes[70];
  std::memset(bytes, 0xEE, sizeof(bytes));
  HexToBytes(bytes, long_text.c_str(), 100);
  EXPECT_EQ(bytes[63], 0x11);
  EXPECT_EQ(bytes[64], 0xEE);
}

TEST(UmidTest, CopyInEitherDirection) {
  UmidRecord a;
  UmidRecord b;
  std::memset(a.bytes, 0x11, 64);
  std::memset(b.bytes, 0x22, 64);
  EXPECT_EQ(CopyUmidRecord(&a, &b, 1), &b);
  EXPECT_EQ(a.bytes[13], 0x11);
  EXPECT_EQ(b.bytes[13], 0xFF);
  EXPECT_EQ(b.bytes[12], 0x11);
  EXPECT_EQ(b.bytes[63], 0x11);

  std::memset(b.bytes, 0x33, 64);
  EXPECT_EQ(CopyUmidRecord(&a, &b, 0), &a);
  EXPECT_EQ(a.bytes[13], 0x00);
  EXPECT_EQ(a.bytes[14], 0x33);
  EXPECT_EQ(b.bytes[13], 0x33);
}

}  // namespace
}  // namespace rirade
