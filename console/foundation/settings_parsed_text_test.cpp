#include "console/foundation/settings_parsed_text.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "console/foundation/settings_store.h"

namespace foundation {
namespace {

TEST(SettingsParsedText, PortIsTheTextsNumberWhenItNamesAPort) {
  struct Case {
    const char* text;
    quint16 port;
  };
  const Case cases[] = {
      {"331", 331}, {" 890 ", 890}, {"12abc", 12}, {"330.5", 330}, {"65535", 65535},
      {"65536", 0}, {"0", 0},       {"-331", 0},   {"abc", 0},     {"", 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PortText(QString::fromLatin1(c.text)).value(), c.port) << c.text;
  }
}

TEST(SettingsParsedText, AddressIsParsedWithoutItsBlanks) {
  EXPECT_EQ(AddressText(QStringLiteral(" 10.1.2.3 ")).value(),
            QHostAddress(QStringLiteral("10.1.2.3")));
  EXPECT_TRUE(AddressText(QStringLiteral("server-a")).value().isNull());
  EXPECT_TRUE(AddressText().value().isNull());
}

TEST(SettingsParsedText, ValueFollowsEveryWayTheTextIsSet) {
  ServerChannelSettings channel;
  EXPECT_EQ(channel.Port.value(), 0);
  channel.Port = QStringLiteral("331");
  EXPECT_EQ(channel.Port.value(), 331);
  channel.Port = QStringLiteral("x");
  EXPECT_EQ(channel.Port.value(), 0);
  channel.Port = QString::number(20331);
  const ServerChannelSettings copy = channel;
  EXPECT_EQ(copy.Port.value(), 20331);
  // It reads as its text.
  EXPECT_EQ(copy.Port, QStringLiteral("20331"));
  EXPECT_EQ(copy.Port.text(), QStringLiteral("20331"));
  const QString& text = copy.Port;
  EXPECT_EQ(text, QStringLiteral("20331"));
  EXPECT_TRUE(copy == channel);

  // And a load sets it like any other text.
  QTemporaryDir dir;
  SettingsStore store;
  LoadSettings(store, dir.filePath(QStringLiteral("missing.INI")));
  EXPECT_EQ(store.ServerChannelSettings[5].Port.value(), 331);
  EXPECT_EQ(store.VtrSettings[2].Port.value(), 890);
  EXPECT_EQ(store.ServerChannelSettings[5].IpAddress.value(),
            QHostAddress(DefaultChannelGroupAddress(2)));
  EXPECT_TRUE(store.ServerChannelSettings[5].IpAddress2.value().isNull());
}

}  // namespace
}  // namespace foundation
