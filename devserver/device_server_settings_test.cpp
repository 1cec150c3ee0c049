#include "devserver/device_server_settings.h"

#include <gtest/gtest.h>

#include <QFileInfo>

#include "devserver/devserver_test_support.h"

namespace devserver {
namespace {

using devserver_test::ReadFile;
using devserver_test::ScratchRoot;

DeviceServerSettings Loaded(const ScratchRoot& scratch, bool* ok = nullptr,
                            QString* error = nullptr) {
  DeviceServerSettings s;
  s.IniPath = scratch.IniPath();
  const bool loaded = LoadDeviceServerSettings(s, error);
  if (ok) *ok = loaded;
  return s;
}

TEST(DeviceServerSettingsTest, MissingFileGivesEveryDefaultAndTheFirstSaveWritesThemAll) {
  ScratchRoot scratch;
  bool ok = false;
  const DeviceServerSettings s = Loaded(scratch, &ok);
  ASSERT_TRUE(ok);
  EXPECT_FALSE(QFileInfo::exists(scratch.IniPath())) << "reading never creates the file";

  EXPECT_EQ(s.CardIp[1], DefaultCard1Address());
  EXPECT_EQ(s.CardIp[2], QString());
  EXPECT_EQ(s.CardPort[4], QStringLiteral("890"));
  const ComPortSettings& p1 = s.Com[1];
  EXPECT_EQ(p1.ComEnabled, kFlagSet);
  EXPECT_EQ(p1.ComDeviceType, kDeviceRouter);
  EXPECT_EQ(BuildComPortSettings(p1.ComBaud, p1.ComDataBits, p1.ComParity, p1.ComStopBits),
            QStringLiteral("9600,n,8,1"));
  EXPECT_EQ(s.Com[2].ComEnabled, kFlagClear);
  EXPECT_EQ(s.Com[2].ComDeviceId, 2);
  for (int n = 3; n <= 18; ++n) {
    const ComPortSettings& c = s.Com[static_cast<std::size_t>(n)];
    EXPECT_EQ(c.ComEnabled, kFlagSet) << n;
    EXPECT_EQ(c.ComDeviceType, kDeviceVtr) << n;
    EXPECT_EQ(c.ComDeviceId, n - 2) << n;
    EXPECT_EQ(BuildComPortSettings(c.ComBaud, c.ComDataBits, c.ComParity, c.ComStopBits),
              QStringLiteral("38400,o,8,1"));
  }
  EXPECT_EQ(s.Com[19].ComEnabled, kFlagClear);
  EXPECT_EQ(s.Com[32].ComDeviceId, 1);
  EXPECT_EQ(s.Net[5].NetDeviceId, 5);
  EXPECT_EQ(s.Net[5].NetIpAddress, QStringLiteral("127.0.0.1"));
  EXPECT_EQ(SerialDevicePath(s, 1), QStringLiteral("/dev/ttyS0"));
  EXPECT_EQ(SerialDevicePath(s, 32), QStringLiteral("/dev/ttyS31"));
  EXPECT_EQ(SerialDevicePath(s, 33), QString());

  ASSERT_TRUE(SaveDeviceServerSettings(s));
  EXPECT_EQ(ReadFile(scratch.IniPath()),
            ReadFile(devserver_test::TestDataPath("tannock_defaults.ini")));
}

TEST(DeviceServerSettingsTest, ChangedValuesRoundTripAndASecondSaveIsByteStable) {
  ScratchRoot scratch;
  DeviceServerSettings s = Loaded(scratch);
  s.CardIp[2] = QStringLiteral("  10.1.2.3  ");
  s.CardPort[2] = QStringLiteral("0890");
  s.AllowedConsoles = QStringLiteral("10.0.0.5, 10.0.0.6");
  s.Com[7] = ComPortSettings{kFlagSet, 13, 1, 2, 1, kFlagClear, kFlagSet, kDeviceRouter, 9, 19};
  s.Com[8].ComBaud = -3;
  s.Net[3] = NetDeviceSettings{kFlagSet, "10.9.9.9", "5000", 1, kDeviceRouter, 4, 13};
  s.SerialPortDevices[3] = QStringLiteral("/dev/ttyUSB0");
  ASSERT_TRUE(SaveDeviceServerSettings(s));
  const QByteArray first = ReadFile(scratch.IniPath());

  const DeviceServerSettings back = Loaded(scratch);
  EXPECT_EQ(back.CardIp[2], QStringLiteral("10.1.2.3")) << "saved without its blanks";
  EXPECT_EQ(back.CardPort[2], QStringLiteral("0890")) << "a text field keeps its zeros";
  EXPECT_EQ(back.Com[7], s.Com[7]);
  EXPECT_EQ(back.Com[8].ComBaud, -3);
  EXPECT_EQ(back.Net[3], s.Net[3]);
  EXPECT_EQ(SerialDevicePath(back, 3), QStringLiteral("/dev/ttyUSB0"));
  EXPECT_EQ(AllowedConsoleList(back), (QStringList{"10.0.0.5", "10.0.0.6"}));
  ASSERT_TRUE(SaveDeviceServerSettings(back));
  EXPECT_EQ(ReadFile(scratch.IniPath()), first);
}

TEST(DeviceServerSettingsTest, ValuesConvertAsFlagsNumbersAndTexts) {
  struct Case {
    const char* value;
    std::int16_t enabled;  // Port_Enable read as a flag
    std::int16_t baud;     // Baud_Rate read as a number
  };
  const Case cases[] = {
      {"1", kFlagSet, 1},     {" 1 ", kFlagSet, 1},       {"1.0", kFlagSet, 1},
      {"2", kFlagClear, 2},   {"yes", kFlagClear, 0},     {"", kFlagClear, 0},
      {"2.5", kFlagClear, 2}, {"3.5", kFlagClear, 4},     {"12abc", kFlagClear, 12},
      {"-4", kFlagClear, -4}, {"9600", kFlagClear, 9600}, {"32767", kFlagClear, 32767},
  };
  for (const Case& c : cases) {
    ScratchRoot scratch;
    scratch.WriteIni(QByteArray("[Com_Port_6]\r\nPort_Enable=") + c.value +
                     "\r\nBaud_Rate=" + c.value + "\r\n");
    bool ok = false;
    const DeviceServerSettings s = Loaded(scratch, &ok);
    ASSERT_TRUE(ok) << c.value;
    EXPECT_EQ(s.Com[6].ComEnabled, c.enabled) << c.value;
    EXPECT_EQ(s.Com[6].ComBaud, c.baud) << c.value;
  }
}

TEST(DeviceServerSettingsTest, AnUnknownDeviceTypeResetsThePortUntilTheNextSave) {
  for (const char* type : {"4", "0", ""}) {
    ScratchRoot scratch;
    const QByteArray file = QByteArray("[Com_Port_5]\r\nPort_Enable=1\r\nBaud_Rate=3\r\n") +
                            "Device_Type=" + type + "\r\nID_Number=7\r\nProtocol=4\r\n";
    scratch.WriteIni(file);
    const DeviceServerSettings s = Loaded(scratch);
    EXPECT_EQ(s.Com[5],
              (ComPortSettings{kFlagClear, 10, 4, 1, 3, kFlagSet, kFlagClear, kDeviceVtr, 1, 1}))
        << type;
    EXPECT_EQ(ReadFile(scratch.IniPath()), file) << "the file keeps its values";
    ASSERT_TRUE(SaveDeviceServerSettings(s));
    const QByteArray saved = ReadFile(scratch.IniPath());
    EXPECT_TRUE(saved.contains("[Com_Port_5]\r\nPort_Enable=0\r\nBaud_Rate=10\r\n"));
    EXPECT_TRUE(saved.contains("Device_Type=1\r\nID_Number=1\r\nProtocol=1\r\n"));
  }
}

TEST(DeviceServerSettingsTest, ASixteenBitOverflowEndsTheLoadAtThatKey) {
  ScratchRoot scratch;
  scratch.WriteIni(
      "[Network_Settings]\r\nCard_1_IP=10.0.0.1\r\n"
      "[Com_Port_7]\r\nPort_Enable=1\r\nBaud_Rate=70000\r\nDevice_Type=9\r\n"
      "[Network_Port_1]\r\nPort_Enable=1\r\n");
  bool ok = true;
  QString error;
  const DeviceServerSettings s = Loaded(scratch, &ok, &error);
  EXPECT_FALSE(ok);
  EXPECT_EQ(error, QStringLiteral("Overflow"));
  EXPECT_EQ(s.CardIp[1], QStringLiteral("10.0.0.1"));
  EXPECT_EQ(s.Com[6].ComDeviceId, 4) << "ports before the bad key are read";
  EXPECT_EQ(s.Com[7].ComEnabled, kFlagSet) << "keys before it in its own section too";
  EXPECT_EQ(s.Com[7].ComBaud, 0);
  EXPECT_EQ(s.Com[7].ComDeviceType, 0) << "the reset row is not applied";
  EXPECT_EQ(s.Com[8], ComPortSettings{});
  EXPECT_EQ(s.Net[1].NetEnabled, 0);

  ScratchRoot rounding;
  rounding.WriteIni("[Com_Port_1]\r\nID_Number=32767.5\r\n");
  Loaded(rounding, &ok);
  EXPECT_FALSE(ok) << "the range is checked after rounding";
}

TEST(DeviceServerSettingsTest, AFailedSaveReportsItsReason) {
  ScratchRoot scratch;
  DeviceServerSettings s = Loaded(scratch);
  s.IniPath = scratch.Path(QStringLiteral("missing/Tannock.INI"));
  QString error;
  EXPECT_FALSE(SaveDeviceServerSettings(s, &error));
  EXPECT_FALSE(error.isEmpty());
}

TEST(DeviceServerSettingsTest, ComPortSettingsTextAndReplyWaits) {
  struct Case {
    std::int16_t baud, data, parity, stop;
    const char* text;
  };
  const Case cases[] = {
      {10, 4, 3, 1, "38400,o,8,1"}, {6, 4, 2, 1, "9600,n,8,1"},    {9600, 4, 3, 1, ",o,8,1"},
      {5, 3, 1, 2, "2400,e,7,1.5"}, {13, 1, 3, 3, "256000,o,5,2"}, {0, 0, 0, 0, ",,,"},
      {-1, 5, 4, 4, ",,,"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(BuildComPortSettings(c.baud, c.data, c.parity, c.stop), QString::fromLatin1(c.text));
  }
  EXPECT_EQ(ComBaudTable[5], 2400);
  EXPECT_EQ(ComBaudTable[6], 9600);

  struct Wait {
    std::int16_t type, protocol;
    int ms;
  };
  const Wait waits[] = {{1, 7, 30},   {3, 1, 15},    {2, 1, 250},   {2, 2, 500},  {2, 3, 1500},
                        {2, 8, 1000}, {2, 14, 1000}, {2, 15, 1000}, {2, 18, 500}, {2, 19, 500},
                        {2, 20, 250}, {2, 0, 250},   {2, 33, 250},  {0, 1, 15},   {4, 3, 15}};
  for (const Wait& w : waits)
    EXPECT_EQ(ReplyWaitMs(w.type, w.protocol), w.ms) << w.type << "/" << w.protocol;
}

}  // namespace
}  // namespace devserver
