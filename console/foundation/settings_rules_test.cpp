#include "console/foundation/settings_rules.h"

#include <gtest/gtest.h>

#include <optional>

namespace foundation {
namespace {

TEST(SettingsRulesTest, NumberRuleTakesLeadingNumberRoundedHalfToEven) {
  struct Case {
    const char* text;
    int expected;
  };
  const Case cases[] = {
      {"2.5", 2},         {"3.5", 4},   {"-2.5", -2},     {"1.5", 2},         {"0.5", 0},
      {"12abc", 12},      {"abc", 0},   {"", 0},          {"  7", 7},         {"+9", 9},
      {"1 2", 12},        {".5", 0},    {"2.6", 3},       {"1.2.3", 1},       {"1e3", 1000},
      {"3e", 3},          {"-", 0},     {"40000", 32767}, {"-40000", -32768}, {"1e400", 32767},
      {"32767.5", 32767}, {"12,5", 12}, {"5.", 5},        {"-.6", -1},        {".", 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(NumberRule(QString::fromLatin1(c.text)), c.expected) << c.text;
  }
}

TEST(SettingsRulesTest, NumberWidthsClampToTheirField) {
  EXPECT_EQ(NumberRule8(QStringLiteral("300")), 255);
  EXPECT_EQ(NumberRule8(QStringLiteral("-1")), 0);
  EXPECT_EQ(NumberRule8(QStringLiteral("4.5")), 4);
  EXPECT_EQ(LongNumberRule(QStringLiteral("70000")), 70000);
  EXPECT_EQ(LongNumberRule(QStringLiteral("-5000000000")), INT32_MIN);
}

TEST(SettingsRulesTest, NumericAndTextFlagsDifferOnLeadingNumbers) {
  struct Case {
    const char* text;
    bool numeric;
    bool text_flag;
  };
  const Case cases[] = {
      {"1", true, true},     {" 1 ", true, true},    {"01", true, false},  {"1.0", true, false},
      {"1e0", true, false},  {"1abc", true, false},  {"-1", false, false}, {"2", false, false},
      {"Yes", false, false}, {"True", false, false}, {"", false, false},   {"0", false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(NumericFlagRule(QString::fromLatin1(c.text)), c.numeric) << c.text;
    EXPECT_EQ(TextFlagRule(QString::fromLatin1(c.text)), c.text_flag) << c.text;
  }
}

TEST(SettingsRulesTest, ColourKeepsFractionAndWritesBackTheSameDigits) {
  EXPECT_EQ(ColourRule(QStringLiteral("   255")), 255.0);
  EXPECT_EQ(ColourRule(QStringLiteral("12.75")), 12.75);
  EXPECT_EQ(ColourRule(QStringLiteral("red")), 0.0);
  for (const char* text : {"16777215", "12632256", "12.75", "0", "-3", "0.1"}) {
    EXPECT_EQ(ColourText(ColourRule(QString::fromLatin1(text))), QString::fromLatin1(text));
  }
}

TEST(SettingsRulesTest, StrictNumberAcceptsOnlyAWholeNumberText) {
  struct Case {
    const char* text;
    std::optional<int> expected;
  };
  const Case cases[] = {
      {"17", 17},
      {" -3 ", -3},
      {"2.5", 2},
      {"3.5", 4},
      {"1e2", 100},
      {"+4", 4},
      {"99999", 32767},
      {"", std::nullopt},
      {"abc", std::nullopt},
      {"12abc", std::nullopt},
      {"1 2", std::nullopt},
      {".", std::nullopt},
  };
  for (const Case& c : cases) {
    const auto got = StrictNumberRule(QString::fromLatin1(c.text));
    ASSERT_EQ(got.has_value(), c.expected.has_value()) << c.text;
    if (got) {
      EXPECT_EQ(*got, *c.expected) << c.text;
    }
  }
}

TEST(SettingsRulesTest, WriterForms) {
  EXPECT_EQ(FlagText(true), QStringLiteral("1"));
  EXPECT_EQ(FlagText(false), QStringLiteral("0"));
  EXPECT_EQ(NumberText(-12), QStringLiteral("-12"));
  EXPECT_EQ(NumberText(70000), QStringLiteral("70000"));
}

}  // namespace
}  // namespace foundation
