#include "console/foundation/settings_store.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>
#include <functional>

#include "console/foundation/byte_list.h"
#include "platform/clock.h"

namespace foundation {
namespace {

QString Fixture(const char* name) {
  return QStringLiteral(QT_TESTCASE_SOURCEDIR "/testdata/") + QLatin1String(name);
}

QByteArray ReadStoreFile(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  return file.readAll();
}

void WriteAll(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  file.write(bytes);
}

class SettingsStoreTest : public ::testing::Test {
 protected:
  QString Path(const char* name = "Cadmere.INI") const {
    return dir_.filePath(QLatin1String(name));
  }
  SettingsStore Defaults() const {
    SettingsStore store;
    LoadSettings(store, Path("missing.INI"));
    return store;
  }
  SettingsStore LoadText(const QByteArray& text) {
    WriteAll(Path(), text);
    SettingsStore store;
    LoadSettings(store, Path());
    return store;
  }
  // The lines of the saved file, without their endings.
  QList<QByteArray> Lines(const QString& path) const {
    QList<QByteArray> lines = ReadStoreFile(path).split('\n');
    for (QByteArray& line : lines) {
      if (line.endsWith('\r')) line.chop(1);
    }
    return lines;
  }

  QTemporaryDir dir_;
};

TEST_F(SettingsStoreTest, NoFileGivesTheDefaultsFileByteForByte) {
  const SettingsStore store = Defaults();
  ASSERT_TRUE(SaveSettings(store, Path()));
  const QByteArray golden = ReadStoreFile(Fixture("cadmere_defaults.ini"));
  ASSERT_FALSE(golden.isEmpty());
  EXPECT_EQ(ReadStoreFile(Path()), golden);

  SettingsStore reloaded;
  LoadSettings(reloaded, Fixture("cadmere_defaults.ini"));
  reloaded.SettingsFilePath = store.SettingsFilePath;
  EXPECT_TRUE(reloaded == store);
}

TEST_F(SettingsStoreTest, DefaultsOfDevicesDependOnTheirNumber) {
  const SettingsStore s = Defaults();
  const ServerChannelSettings& c6 = s.ServerChannelSettings[6];
  EXPECT_EQ(c6.Label, QStringLiteral("Zyrk# 6"));
  EXPECT_FALSE(c6.KeyLock);
  EXPECT_EQ(c6.NicCard, 1);
  EXPECT_EQ(c6.NicCard2, 2);
  EXPECT_EQ(c6.IpAddress, DefaultChannelGroupAddress(2));
  EXPECT_EQ(c6.IpAddress2, QString());
  EXPECT_EQ(c6.ServerChannel, 2);
  EXPECT_EQ(c6.Port, QStringLiteral("331"));
  EXPECT_EQ(c6.SourceRouter, 1);
  EXPECT_EQ(c6.SourceInput, 6);
  EXPECT_EQ(c6.SourceName, QStringLiteral("IN 6"));
  EXPECT_EQ(c6.DestinationOutput, 6);
  EXPECT_EQ(c6.DestinationName, QStringLiteral("OUT 6"));
  for (int a = 1; a <= 8; ++a) EXPECT_EQ(c6.AudioChannel[a], 32767);
  EXPECT_EQ(c6.ProtectChannel, 0);
  EXPECT_EQ(c6.BackgroundColor, 0.0);
  EXPECT_EQ(s.ServerChannelSettings[4].ServerChannel, 4);
  EXPECT_EQ(s.ServerChannelSettings[4].IpAddress, DefaultChannelGroupAddress(1));
  EXPECT_EQ(s.ServerChannelSettings[29].ServerChannel, 1);
  EXPECT_EQ(s.ServerChannelSettings[29].IpAddress, DefaultChannelGroupAddress(8));
  EXPECT_EQ(s.ServerChannelSettings[32].ServerChannel, 4);
  EXPECT_NE(DefaultChannelGroupAddress(1), DefaultChannelGroupAddress(2));

  const VtrSettings& v3 = s.VtrSettings[3];
  EXPECT_EQ(v3.Label, QStringLiteral("VTR# 3"));
  EXPECT_EQ(v3.Number, 3);
  EXPECT_EQ(v3.SourceInput, 19);
  EXPECT_EQ(v3.SourceName, QStringLiteral("IN 19"));
  EXPECT_EQ(v3.DestinationOutput, 19);
  EXPECT_EQ(v3.DestinationName, QStringLiteral("OUT 19"));
  EXPECT_EQ(v3.PreRoll, QStringLiteral("00:00:05;00"));
  EXPECT_EQ(v3.Port, QStringLiteral("890"));
  EXPECT_EQ(v3.NicCard, 1);
  EXPECT_EQ(s.RouterSettings[8].Label, QStringLiteral("Router 8"));
  EXPECT_EQ(s.RouterSettings[8].Number, 8);
  EXPECT_EQ(s.GpiDeviceSettings[2].OutputLabel[36], QStringLiteral("GPI 36"));
  const TestCenterSettings& t = s.TestCenterSettings;
  EXPECT_FALSE(t.AutoEnabled);
  EXPECT_TRUE(t.CueEnabled);
  EXPECT_TRUE(t.DdEnabled);
  EXPECT_FALSE(t.PlayEnabled);
  EXPECT_EQ(t.RouterNumber, 1);
  EXPECT_EQ(t.DestinationName, QStringLiteral("OUT 1"));
}

TEST_F(SettingsStoreTest, DefaultsOfTablesAndSwitches) {
  const SettingsStore s = Defaults();
  EXPECT_TRUE(s.UnicodeMode);
  EXPECT_FALSE(s.IsPal);
  EXPECT_EQ(s.ZyrkUdpAddress, QStringLiteral("1"));
  EXPECT_EQ(s.NetworkCardAddresses[1], QString::fromUtf16(kDefaultNetworkCard1Address));
  EXPECT_EQ(s.NetworkCardAddresses[2], QString());
  // Knob maps.
  EXPECT_EQ(s.ZyrkButtonMap[1], 8);
  EXPECT_EQ(s.ZyrkButtonMap[20], 0);
  for (int b = 21; b <= 43; ++b) EXPECT_EQ(s.ZyrkButtonMap[b], 0);
  EXPECT_EQ(s.VtrButtonMap[3], 21);
  EXPECT_EQ(s.VtrButtonMap[4], 22);
  EXPECT_EQ(s.VtrButtonMap[5], 23);
  EXPECT_EQ(s.RtrButtonMap[1], 7);
  EXPECT_EQ(s.RtrButtonMap[2], 7);
  for (int b = 9; b <= 13; ++b) EXPECT_EQ(s.RtrButtonMap[b], 0);
  EXPECT_EQ(s.RtrButtonMap[20], 14);
  // Media filters.
  for (int f = 1; f <= 8; ++f) {
    EXPECT_EQ(s.MediaFilter[f].Name, QStringLiteral("Filter %1").arg(f));
    for (int r = 1; r <= 8; ++r) {
      EXPECT_EQ(s.MediaFilter[f].Column[r], 0);
      EXPECT_EQ(s.MediaFilter[f].Text[r], QString());
    }
  }
  // Display.
  EXPECT_EQ(s.FontNames[3], QStringLiteral("MS Sans Serif"));
  EXPECT_EQ(s.FontSizes[3], 8);
  EXPECT_TRUE(s.FontBold[3]);
  EXPECT_FALSE(s.FontBold[1]);
  EXPECT_EQ(s.FontNames[1], QStringLiteral("Arial Narrow"));
  EXPECT_EQ(s.FontSizes[1], 10);
  EXPECT_EQ(s.DodeZizuColors[3], 255.0);
  EXPECT_EQ(s.UserFieldTitles[4], QStringLiteral("User Field #4"));
  // Playlists.
  for (int n = 1; n <= 4; ++n) {
    const PlaylistSettings& p = s.PlaylistSettings[n];
    EXPECT_EQ(p.Label, QStringLiteral("Play List %1").arg(n));
    EXPECT_EQ(p.StartKey, 24);
    EXPECT_EQ(p.RippleKey, 41);
    EXPECT_TRUE(p.ManualStart);
    EXPECT_TRUE(p.TallyEnable);
    EXPECT_FALSE(p.AutoRoll);
    EXPECT_EQ(p.NewsSystem, 1);
    EXPECT_EQ(p.NewsPath, QStringLiteral("C:\\"));
    EXPECT_EQ(p.IdLength, 32);
    EXPECT_TRUE(p.StatusReturn);
  }
  EXPECT_TRUE(s.PlaylistSettings[0] == PlaylistSettings{});
  EXPECT_FALSE(s.CtrlDelete);
  // Features.
  EXPECT_EQ(s.MediaListSettings.DefaultServer[5], 5);
  EXPECT_EQ(s.MultiPointSettings.MixFrames, 7);
  EXPECT_EQ(s.QcSettings.RouterDesLabel, QStringLiteral("0"));
  EXPECT_EQ(s.MosSettings.NmgPort, QStringLiteral("10591"));
  EXPECT_EQ(s.VedEvuvoSettings.ComPort, 0);
  EXPECT_EQ(s.VedEvuvoSettings.ModBusAddress, 247);
  EXPECT_EQ(s.FastSubClipSettings.SubIn[8], QStringLiteral("00:00:40;00"));
  EXPECT_EQ(s.ReplaySettings.AngleNames[2], QStringLiteral("Angle 2"));
}

TEST_F(SettingsStoreTest, SerialPortsMapToDevicePaths) {
  SettingsStore s = Defaults();
  EXPECT_EQ(SerialDevicePath(s, 1), QStringLiteral("/dev/ttyS0"));
  EXPECT_EQ(SerialDevicePath(s, 20), QStringLiteral("/dev/ttyS19"));
  EXPECT_EQ(SerialDevicePath(s, 21), QStringLiteral("/dev/ttyS20"));
  EXPECT_EQ(SerialDevicePath(s, 0), QString());
  s = LoadText("[Serial_Ports]\r\nCom_Port_2= /dev/ttyUSB0 \r\n");
  EXPECT_EQ(SerialDevicePath(s, 2), QStringLiteral("/dev/ttyUSB0"));
}

// One key in a file of its own, and what the store holds after the load.
struct KeyCase {
  const char* section;
  const char* key;
  const char* value;
  std::function<bool(const SettingsStore&)> holds;
};

TEST_F(SettingsStoreTest, ValuesConvertByTheirRuleAndClamp) {
  using S = const SettingsStore&;
  const KeyCase cases[] = {
      // Empty value: empty text, 0, clear; not the default.
      {"General_Settings", "Font_Size_1", "", [](S s) { return s.FontSizes[1] == 0; }},
      {"General_Settings", "Search_Knob_Auto", "", [](S s) { return !s.SearchKnobAuto; }},
      {"Cadmere_1", "Label", "", [](S s) { return s.PlaylistSettings[1].Label.isEmpty(); }},
      // The conjoin suffix: an empty one ends every ID, so it must not become the default.
      {"Clip_Conjoin", "Append", "", [](S s) { return s.ClipConjoinSuffix.isEmpty(); }},
      {"Clip_Conjoin", "Append", " _B2 ",
       [](S s) { return s.ClipConjoinSuffix == QStringLiteral("_B2"); }},
      {"Clip_Conjoin", "Other", "x",
       [](S s) { return s.ClipConjoinSuffix == QStringLiteral("-CC"); }},
      {"Cadmere_1", "Manual_Start", "", [](S s) { return !s.PlaylistSettings[1].ManualStart; }},
      {"Cadmere_1", "Manual_Start", "0", [](S s) { return !s.PlaylistSettings[1].ManualStart; }},
      {"Cadmere_1", "Label", "  Evening  ",
       [](S s) { return s.PlaylistSettings[1].Label == QStringLiteral("Evening"); }},
      {"Cadmere_1", "Roll_Key", "12abc", [](S s) { return s.PlaylistSettings[1].RollKey == 12; }},
      {"Cadmere_2", "News_Room", "True", [](S s) { return !s.PlaylistSettings[2].NewsRoom; }},
      {"Cadmere_2", "News_Room", "1.0", [](S s) { return s.PlaylistSettings[2].NewsRoom; }},
      // General switches and their clamps.
      {"General_Settings", "Video_Standard", "pal", [](S s) { return !s.IsPal; }},
      {"General_Settings", "Video_Standard", " PAL ", [](S s) { return s.IsPal; }},
      {"General_Settings", "ID_Not_Ready_Seconds", "121",
       [](S s) { return s.IdNotReadySeconds == 5; }},
      {"General_Settings", "ID_Not_Ready_Seconds", "120",
       [](S s) { return s.IdNotReadySeconds == 120; }},
      {"General_Settings", "ID_Not_Ready_Seconds", "-3",
       [](S s) { return s.IdNotReadySeconds == -3; }},
      {"General_Settings", "Play_Count_UDF_Field", "5",
       [](S s) { return s.PlayCountUdfField == 0; }},
      {"General_Settings", "Play_Count_UDF_Field", "-1",
       [](S s) { return s.PlayCountUdfField == 0; }},
      {"General_Settings", "Play_Count_UDF_Field", "4",
       [](S s) { return s.PlayCountUdfField == 4; }},
      {"General_Settings", "Search_Knob_Speed", "4", [](S s) { return s.SearchKnobSpeed == 4; }},
      {"General_Settings", "Search_Knob_Speed", "5", [](S s) { return s.SearchKnobSpeed == 0; }},
      {"General_Settings", "Search_Knob_Speed", "-2", [](S s) { return s.SearchKnobSpeed == 0; }},
      {"General_Settings", "Search_Knob_Range", "3", [](S s) { return s.SearchKnobRange == 2; }},
      {"General_Settings", "Search_Knob_Range", "-1", [](S s) { return s.SearchKnobRange == 0; }},
      {"General_Settings", "Search_Knob_Range", "1.5", [](S s) { return s.SearchKnobRange == 2; }},
      {"General_Settings", "Search_Knob_Jog_Speed", "0.5",
       [](S s) { return s.SearchKnobJogSpeed == 0; }},
      {"General_Settings", "Non_Dos_ID", "01", [](S s) { return !s.NonDosIdFilter; }},
      {"General_Settings", "Search_Knob_Enabled", "01", [](S s) { return s.SearchKnobEnabled; }},
      {"General_Settings", "Font_Bold_1", "1.0", [](S s) { return !s.FontBold[1]; }},
      {"General_Settings", "DodeZizu_Color_3", "   65280",
       [](S s) { return s.DodeZizuColors[3] == 65280; }},
      {"General_Settings", "Other_Color_2", "12.5", [](S s) { return s.OtherColors[2] == 12.5; }},
      // Devices: kept as read, no range checks; 16-bit overflow clamps.
      {"Zyrk 1", "Zyrk_Key_Lock", " 1 ", [](S s) { return s.ServerChannelSettings[1].KeyLock; }},
      {"Zyrk 1", "Zyrk_Key_Lock", "-1", [](S s) { return !s.ServerChannelSettings[1].KeyLock; }},
      {"Zyrk 1", "Zyrk_Channel", "3.5",
       [](S s) { return s.ServerChannelSettings[1].ServerChannel == 4; }},
      {"Zyrk 1", "Zyrk_Channel", "word",
       [](S s) { return s.ServerChannelSettings[1].ServerChannel == 0; }},
      {"Zyrk 1", "Zyrk_AUDIO_Channel_3", "70000",
       [](S s) { return s.ServerChannelSettings[1].AudioChannel[3] == 70000; }},
      {"Zyrk 1", "Background_Color", "16777215",
       [](S s) { return s.ServerChannelSettings[1].BackgroundColor == 16777215; }},
      {"Zyrk6", "Zyrk_Label", "Wrong",
       [](S s) { return s.ServerChannelSettings[6].Label == QStringLiteral("Zyrk# 6"); }},
      {"VTR 1", "VTR_Nic_Card", "2.5", [](S s) { return s.VtrSettings[1].NicCard == 2; }},
      {"VTR 1", "VTR_Nic_Card", "x", [](S s) { return s.VtrSettings[1].NicCard == 0; }},
      {"VTR 1", "VTR_Nic_Card", "40000", [](S s) { return s.VtrSettings[1].NicCard == 32767; }},
      {"VTR1", "VTR_Label", "Wrong",
       [](S s) { return s.VtrSettings[1].Label == QStringLiteral("VTR# 1"); }},
      {"Cadmere_ 1", "Label", "Wrong",
       [](S s) { return s.PlaylistSettings[1].Label == QStringLiteral("Play List 1"); }},
      {"DodeZizu_Filters", "Name1", "Wrong",
       [](S s) { return s.MediaFilter[1].Name == QStringLiteral("Filter 1"); }},
      {"DodeZizu_Filters", "Column_3_2", "4", [](S s) { return s.MediaFilter[3].Column[2] == 4; }},
      {"DodeZizu_Filters", "Filter_3_2", "   ",
       [](S s) { return s.MediaFilter[3].Text[2].isEmpty(); }},
      {"Search_Knob", "RTR_Button3", "12.5", [](S s) { return s.RtrButtonMap[3] == 12; }},
      {"Search_Knob", "RTR_Button3", "13.5", [](S s) { return s.RtrButtonMap[3] == 14; }},
      {"Search_Knob", "Zyrk_Button43", "5", [](S s) { return s.ZyrkButtonMap[43] == 5; }},
      {"Search_Knob", "VTR_Button25", "9", [](S s) { return s.VtrButtonMap[25] == 0; }},
      // Feature sections.
      {"VedEvuvo_Settings", "Com_Port", "17", [](S s) { return s.VedEvuvoSettings.ComPort == 0; }},
      {"VedEvuvo_Settings", "Com_Port", "16", [](S s) { return s.VedEvuvoSettings.ComPort == 16; }},
      {"VedEvuvo_Settings", "Com_Port", "-3", [](S s) { return s.VedEvuvoSettings.ComPort == -3; }},
      {"VedEvuvo_Settings", "Com_Port", "abc", [](S s) { return s.VedEvuvoSettings.ComPort == 0; }},
      {"VedEvuvo_Settings", "Com_Port", "99999",
       [](S s) { return s.VedEvuvoSettings.ComPort == 0; }},
      {"VedEvuvo_Settings", "ModBus_Address", "",
       [](S s) { return s.VedEvuvoSettings.ModBusAddress == 247; }},
      {"VedEvuvo_Settings", "ModBus_Address", "12x",
       [](S s) { return s.VedEvuvoSettings.ModBusAddress == 247; }},
      {"VedEvuvo_Settings", "ModBus_Address", " 12 ",
       [](S s) { return s.VedEvuvoSettings.ModBusAddress == 12; }},
      {"MultiPoint", "Mix_Frames", "abc", [](S s) { return s.MultiPointSettings.MixFrames == 0; }},
      {"MultiPoint", "Boot_Mix", "01", [](S s) { return s.MultiPointSettings.BootMix; }},
      {"Replay_Settings", "Font_Bold", "01", [](S s) { return !s.ReplaySettings.FontBold; }},
      {"MOS", "NMG_PORT", "10591abc",
       [](S s) { return s.MosSettings.NmgPort == QStringLiteral("10591abc"); }},
  };
  for (const KeyCase& c : cases) {
    const QByteArray text = QByteArray("[") + c.section + "]\r\n" + c.key + "=" + c.value + "\r\n";
    EXPECT_TRUE(c.holds(LoadText(text))) << c.section << "/" << c.key << "=" << c.value;
  }
}

TEST_F(SettingsStoreTest, ABadNumberDoesNotStopTheLoad) {
  const SettingsStore s = LoadText(
      "[VTR 1]\r\nVTR_Nic_Card=40000\r\nVTR_Port=9999\r\n"
      "[VedEvuvo_Settings]\r\nCom_Port=\r\nModBus_Address=12\r\n"
      "[Fast_SubClip]\r\nAlt_Goto_Out=00:00:01;00\r\n");
  EXPECT_EQ(s.VtrSettings[1].NicCard, 32767);
  EXPECT_EQ(s.VtrSettings[1].Port, QStringLiteral("9999"));
  EXPECT_EQ(s.VedEvuvoSettings.ComPort, 0);
  EXPECT_EQ(s.VedEvuvoSettings.ModBusAddress, 12);
  EXPECT_EQ(s.FastSubClipSettings.AltGotoOut, QStringLiteral("00:00:01;00"));
}

TEST_F(SettingsStoreTest, LongValuesAreCutAndLineBreaksBecomeBlanks) {
  SettingsStore s = LoadText("[General_Settings]\r\nBanner=" + QByteArray(300, 'x') + "\r\n");
  EXPECT_EQ(s.BannerText, QString(254, u'x'));

  s.MosSettings.MosId = QStringLiteral("gateway\r\n");
  s.ReplaySettings.SubclipPrefix = QStringLiteral("a\nb");
  ASSERT_TRUE(SaveSettings(s, Path()));
  const QList<QByteArray> lines = Lines(Path());
  EXPECT_TRUE(lines.contains("MOS_ID=gateway  "));
  EXPECT_TRUE(lines.contains("Subclip_Prefix=a b"));
  SettingsStore reloaded;
  LoadSettings(reloaded, Path());
  EXPECT_EQ(reloaded.MosSettings.MosId, QStringLiteral("gateway"));
  EXPECT_EQ(reloaded.ReplaySettings.SubclipPrefix, QStringLiteral("a b"));
}

TEST_F(SettingsStoreTest, AValueTooLongToReadBackIsRefusedAndNothingIsWritten) {
  SettingsStore s = Defaults();
  ASSERT_TRUE(SaveSettings(s, Path()));
  const QByteArray before = ReadStoreFile(Path());
  // 60 letters fit as plain text but not as a byte list (five characters a letter).
  s.ServerChannelSettings[3].Label = QString(60, u'A');
  s.UnicodeMode = false;
  EXPECT_FALSE(FindSettingTooLongToStore(s).has_value());
  s.UnicodeMode = true;
  const std::optional<SettingTooLong> problem = FindSettingTooLongToStore(s);
  ASSERT_TRUE(problem.has_value());
  EXPECT_EQ(problem->section, QStringLiteral("Zyrk 3"));
  EXPECT_EQ(problem->key, QStringLiteral("Zyrk_Label"));
  EXPECT_EQ(problem->length, 60 * 5 - 1);

  QString error;
  QStringList log;
  EXPECT_FALSE(SaveSettings(s, Path(), &error, [&](const QString& line) { log << line; }));
  EXPECT_TRUE(error.contains(QStringLiteral("Zyrk 3 / Zyrk_Label")));
  ASSERT_EQ(log.size(), 1);
  EXPECT_TRUE(log[0].contains(QStringLiteral("Zyrk_Label")));
  EXPECT_EQ(ReadStoreFile(Path()), before);

  // Exactly the longest value that reads back whole is stored.
  s.ServerChannelSettings[3].Label.clear();
  s.BannerText = QString(kMaxStoredValueLength, u'x');
  ASSERT_TRUE(SaveSettings(s, Path()));
  SettingsStore reloaded;
  LoadSettings(reloaded, Path());
  EXPECT_EQ(reloaded.BannerText, s.BannerText);
  s.BannerText += u'x';
  EXPECT_FALSE(SaveSettings(s, Path()));
}

TEST_F(SettingsStoreTest, UnicodeModeWritesLabelsAsByteLists) {
  SettingsStore s = Defaults();
  s.ServerChannelSettings[1].Label = QStringLiteral("AB");
  s.ServerChannelSettings[1].SourceName = QStringLiteral("AB");
  s.GpiDeviceSettings[1].OutputLabel[1] = QStringLiteral("AB");
  s.PlaylistSettings[1].Label = QStringLiteral("AB");
  s.UserFieldTitles[2] = QStringLiteral("Студия");
  s.MediaFilter[1].Text[1] = QStringLiteral("AB");
  ASSERT_TRUE(SaveSettings(s, Path()));
  const QList<QByteArray> lines = Lines(Path());
  EXPECT_TRUE(lines.contains("Zyrk_Label=65-0-66-0"));
  EXPECT_TRUE(lines.contains("Zyrk_Source_Name=AB"));
  EXPECT_TRUE(lines.contains("GPI_Output_1_Label=AB"));
  EXPECT_TRUE(lines.contains("Label=AB"));
  EXPECT_TRUE(lines.contains("Filter_1_1=65-0-66-0"));
  EXPECT_TRUE(
      lines.contains("User_Field_Title2=" + EncodeByteList(s.UserFieldTitles[2]).toLatin1()));

  SettingsStore reloaded;
  LoadSettings(reloaded, Path());
  EXPECT_EQ(reloaded.ServerChannelSettings[1].Label, QStringLiteral("AB"));
  EXPECT_EQ(reloaded.UserFieldTitles[2], QStringLiteral("Студия"));
  EXPECT_EQ(reloaded.MediaFilter[1].Text[1], QStringLiteral("AB"));

  // Unicode cleared while running: the next save writes every label plainly.
  reloaded.UnicodeMode = false;
  ASSERT_TRUE(SaveSettings(reloaded, Path()));
  const QList<QByteArray> plain = Lines(Path());
  EXPECT_TRUE(plain.contains("Unicode_Enabled=0"));
  EXPECT_TRUE(plain.contains("Zyrk_Label=AB"));
  SettingsStore plain_store;
  LoadSettings(plain_store, Path());
  EXPECT_EQ(plain_store.ServerChannelSettings[1].Label, QStringLiteral("AB"));
}

TEST_F(SettingsStoreTest, FileWithoutVersionKeepsPlainLabelsUntilTheFirstSave) {
  const QByteArray plain_labels =
      "[Zyrk 1]\r\nZyrk_Label=Studio A\r\n[VTR 2]\r\nVTR_Label=Edit 2\r\n"
      "[DodeZizu_Filters]\r\nName 1=News\r\n[Zumar_Settings]\r\nUser_Field_Title2=Agency\r\n";
  SettingsStore s = LoadText("[General_Settings]\r\nUnicode_Enabled=1\r\n" + plain_labels);
  EXPECT_EQ(s.ServerChannelSettings[1].Label, QStringLiteral("Studio A"));
  EXPECT_EQ(s.VtrSettings[2].Label, QStringLiteral("Edit 2"));
  EXPECT_EQ(s.MediaFilter[1].Name, QStringLiteral("News"));
  EXPECT_EQ(s.UserFieldTitles[2], QStringLiteral("Agency"));

  ASSERT_TRUE(SaveSettings(s, Path()));
  const QList<QByteArray> lines = Lines(Path());
  EXPECT_TRUE(lines.contains("Version=400"));
  EXPECT_TRUE(
      lines.contains("Zyrk_Label=" + EncodeByteList(QStringLiteral("Studio A")).toLatin1()));
  SettingsStore reloaded;
  LoadSettings(reloaded, Path());
  EXPECT_TRUE(reloaded == s);

  // With a Version the same plain text is taken for a byte list and does not survive.
  s = LoadText("[General_Settings]\r\nUnicode_Enabled=1\r\nVersion=400\r\n" + plain_labels);
  EXPECT_EQ(s.ServerChannelSettings[1].Label, QString(QChar(0)));
  // Without Unicode a Version changes nothing.
  s = LoadText("[General_Settings]\r\nUnicode_Enabled=0\r\nVersion=400\r\n" + plain_labels);
  EXPECT_EQ(s.ServerChannelSettings[1].Label, QStringLiteral("Studio A"));
}

TEST_F(SettingsStoreTest, ChannelLabelIsWrittenWithoutItsFormatSuffix) {
  struct Case {
    const char* held;
    const char* written;
  };
  const Case cases[] = {
      {"Studio-HD", "Studio"},  {"Studio-HD-SD", "Studio"}, {"Studio-SD-HD", "Studio-SD"},
      {" Cam 1 -SD ", "Cam 1"}, {"Studio-hd", "Studio-hd"}, {"-HD", ""},
  };
  for (const Case& c : cases) {
    SettingsStore s = Defaults();
    s.UnicodeMode = false;
    s.ServerChannelSettings[3].Label = QString::fromLatin1(c.held);
    ASSERT_TRUE(SaveSettings(s, Path()));
    SettingsStore reloaded;
    LoadSettings(reloaded, Path());
    EXPECT_EQ(reloaded.ServerChannelSettings[3].Label, QString::fromLatin1(c.written)) << c.held;
  }
}

TEST_F(SettingsStoreTest, LinesNoKeyOwnsSurviveASave) {
  const QByteArray text =
      "; site notes: do not edit by hand\r\n"
      "[General_Settings]\r\nExtend_Record=1\r\nVideo_Standard=PAL\r\n"
      "[Zyrk 1]\r\nCustom=7\r\nZyrk_Port=332\r\n"
      "[Zumar_Settings]\r\nUser_Field_Title_File3=C:\\lists\\agency.txt\r\n"
      "[General_Data]\r\nMultiPoint_Auto_Save=01-02-2026\r\n"
      "[Search_Knob]\r\nZyrk_Button43=5\r\nVTR_Button25=9\r\n"
      "[Site]\r\nOwner=Ops\r\n";
  SettingsStore s = LoadText(text);
  EXPECT_TRUE(s.ExtendRecord);
  EXPECT_EQ(s.UserFieldTitleFiles[3], QStringLiteral("C:\\lists\\agency.txt"));
  EXPECT_EQ(s.GeneralDataSettings.MultiPointAutoSave, QStringLiteral("01-02-2026"));
  // Fields a save never writes keep the file's value even when the store differs.
  s.ExtendRecord = false;
  s.UserFieldTitleFiles[3].clear();
  s.GeneralDataSettings.MultiPointAutoSave.clear();
  s.ZyrkButtonMap[43] = 0;
  ASSERT_TRUE(SaveSettings(s, Path()));

  const QList<QByteArray> lines = Lines(Path());
  EXPECT_EQ(lines.first(), "; site notes: do not edit by hand");
  for (const char* kept :
       {"Extend_Record=1", "Custom=7", "User_Field_Title_File3=C:\\lists\\agency.txt",
        "MultiPoint_Auto_Save=01-02-2026", "Zyrk_Button43=5", "[Site]", "Owner=Ops"}) {
    EXPECT_TRUE(lines.contains(kept)) << kept;
  }
  EXPECT_TRUE(lines.contains("VTR_Button25=0"));
  EXPECT_TRUE(lines.contains("Zyrk_Port=332"));
  EXPECT_TRUE(lines.contains("Video_Standard=PAL"));
}

// Every field away from its default, with the fields a save does not write left as a load of
// the saved file gives them.
SettingsStore Populated() {
  SettingsStore s;
  s.UnicodeMode = true;
  s.BannerText = QStringLiteral("Newsroom B");
  s.ZyrkMaxRecordHours = 12;
  s.ZyrkUdpAddress = QStringLiteral("3");
  s.IsPal = true;
  s.NonDosIdFilter = false;
  s.NonDosOtherFilter = true;
  s.IdNotReadySeconds = 60;
  s.SearchKnobEnabled = true;
  s.SearchKnobType = true;
  s.SearchKnobSpeed = 3;
  s.SearchKnobRange = 1;
  s.SearchKnobJogSpeed = 2;
  s.SearchKnobComPort = 7;
  s.SearchKnobAuto = false;
  s.TBarEnabled = false;
  s.AllowMultipleApps = true;
  s.DtaArkivoEnabled = true;
  s.ArkivoRecordsIndex = 15;
  s.CrashRecordPrefix = true;
  s.ShowRollMaster = true;
  s.AllowHdOnSd = false;
  s.AllowSdOnHd = false;
  s.CueBackTime = QStringLiteral("00:00:20;00");
  s.CueBackTod = true;
  s.StoreBanksWithId = true;
  s.BankRecall = 4;
  s.PlayCountUdfField = 3;
  s.GuiQuad = true;
  s.SyncPcClock = true;
  for (int n = 1; n <= kNetworkCardCount; ++n) {
    s.NetworkCardAddresses[n] = QStringLiteral("10.1.%1.2").arg(n);
  }
  s.PlaylistServerAllow = QStringLiteral("10.1.1.50,10.1.2.60");
  s.EightByteModeOnly = true;
  s.HarnowEnabled = false;
  s.ClipSyncEnabled = true;
  s.BackupEnabled = true;
  s.TallyEnabled = false;
  s.TallyButtonsEnabled = true;
  s.ClipConjoinSuffix = QStringLiteral("-B");
  for (int n = 1; n <= kColorCount; ++n) {
    s.DodeZizuColors[n] = 1000 * n + 0.25;
    s.OtherColors[n] = 2000 * n;
  }
  for (int n = 1; n <= kDefaultDurationCount; ++n) {
    s.DefaultDurations[n] = QStringLiteral("00:%1:00;00").arg(n, 2, 10, QChar(u'0'));
  }
  for (int n = 1; n <= kSegmentingSplitCount; ++n) {
    s.SegmentingSplits[n] = QStringLiteral("00:00:%1;10").arg(n, 2, 10, QChar(u'0'));
  }
  for (int n = 1; n <= kFontSlotCount; ++n) {
    s.FontNames[n] = QStringLiteral("Font %1").arg(n);
    s.FontSizes[n] = static_cast<std::int16_t>(10 + n);
    s.FontBold[n] = n % 2 == 0;
    s.FontItalic[n] = n % 3 == 0;
  }
  for (int n = 1; n <= kUserFieldCount; ++n)
    s.UserFieldTitles[n] = QStringLiteral("Поле %1").arg(n);
  for (int n = 1; n <= kServerChannelCount; ++n) {
    ServerChannelSettings& c = s.ServerChannelSettings[n];
    c.Label = QStringLiteral("Студия %1").arg(n);
    c.KeyLock = n % 2 == 1;
    c.NicCard = 3;
    c.NicCard2 = 4;
    c.IpAddress = QStringLiteral("10.2.0.%1").arg(n);
    c.IpAddress2 = QStringLiteral("10.3.0.%1").arg(n);
    c.ServerChannel = static_cast<std::int16_t>(n % 6 + 1);
    c.Port = QStringLiteral("4%1").arg(n);
    c.SourceRouter = 2;
    c.SourceInput = static_cast<std::int16_t>(100 + n);
    c.SourceName = QStringLiteral("SRC %1").arg(n);
    c.DestinationRouter = 3;
    c.DestinationOutput = static_cast<std::int16_t>(200 + n);
    c.DestinationName = QStringLiteral("DST %1").arg(n);
    for (int a = 1; a <= kAudioChannelCount; ++a) c.AudioChannel[a] = 60000 + a;
    c.ProtectChannel = static_cast<std::int16_t>(33 - n);
    c.BackgroundColor = 16777215 - n;
    c.TallyGpi = static_cast<std::int16_t>(n);
    c.RollKey = 2;
    c.CueKey = 3;
    c.CueNextKey = 4;
    c.EjectKey = 5;
    c.MuteKey = 61;
    c.RollGpi = 6;
    c.CueGpi = 7;
    c.CueNextGpi = 8;
    c.PlayGpo = 9;
  }
  for (int n = 1; n <= kVtrCount; ++n) {
    VtrSettings& v = s.VtrSettings[n];
    v.Label = QStringLiteral("Deck %1").arg(n);
    v.KeyLock = true;
    v.NicCard = 2;
    v.IpAddress = QStringLiteral("10.4.0.%1").arg(n);
    v.Port = QStringLiteral("891");
    v.Number = static_cast<std::int16_t>(n + 40);
    v.PreRoll = QStringLiteral("00:00:03;00");
    v.SourceRouter = 4;
    v.SourceInput = static_cast<std::int16_t>(n + 50);
    v.SourceName = QStringLiteral("VIN %1").arg(n);
    v.DestinationRouter = 5;
    v.DestinationOutput = static_cast<std::int16_t>(n + 60);
    v.DestinationName = QStringLiteral("VOUT %1").arg(n);
  }
  for (int n = 1; n <= kRouterCount; ++n) {
    RouterSettings& r = s.RouterSettings[n];
    r.Label = QStringLiteral("Matrix %1").arg(n);
    r.KeyLock = true;
    r.NicCard = 3;
    r.IpAddress = QStringLiteral("10.5.0.%1").arg(n);
    r.Port = QStringLiteral("892");
    r.Number = static_cast<std::int16_t>(n + 10);
  }
  s.TestCenterSettings = {true, false, false, true, 3, 12, QStringLiteral("MON 12")};
  for (int n = 1; n <= kGpiDeviceCount; ++n) {
    GpiDeviceSettings& g = s.GpiDeviceSettings[n];
    g.Label = QStringLiteral("Box %1").arg(n);
    g.KeyLock = true;
    g.NicCard = 4;
    g.IpAddress = QStringLiteral("10.6.0.%1").arg(n);
    g.Port = QStringLiteral("893");
    g.Number = static_cast<std::int16_t>(n + 20);
    for (int o = 1; o <= kGpiOutputLabelCount; ++o)
      g.OutputLabel[o] = QStringLiteral("Out %1.%2").arg(n).arg(o);
  }
  for (int f = 1; f <= kMediaFilterCount; ++f) {
    s.MediaFilter[f].Name = QStringLiteral("Фильтр %1").arg(f);
    for (int r = 1; r <= kMediaFilterRowCount; ++r) {
      s.MediaFilter[f].Column[r] = static_cast<std::int16_t>((f + r) % 11);
      s.MediaFilter[f].Text[r] = QStringLiteral("NEWS*%1%2").arg(f).arg(r);
    }
  }
  for (int b = 1; b <= kKnobButtonCount - 1; ++b) {
    s.ZyrkButtonMap[b] = static_cast<std::int16_t>(b % 46);
    if (b <= 20) {
      s.VtrButtonMap[b] = static_cast<std::int16_t>(36 - b);
      s.RtrButtonMap[b] = static_cast<std::int16_t>(15 - b % 16);
    }
  }
  s.ZyrkButtonMap[1] = 99;
  s.VtrButtonMap[2] = -4;
  for (int n = 1; n <= kPlaylistCount; ++n) {
    PlaylistSettings& p = s.PlaylistSettings[n];
    const auto v = [n](int base) { return static_cast<std::int16_t>(base + n); };
    p = {QStringLiteral("Rundown %1").arg(n),
         v(1),
         v(2),
         v(3),
         v(4),
         v(5),
         v(6),
         v(7),
         v(8),
         v(9),
         v(10),
         v(11),
         v(12),
         v(13),
         v(14),
         8,
         v(15),
         v(16),
         true,
         true,
         true,
         v(17),
         v(18),
         9,
         QStringLiteral("D:\\News\\%1").arg(n),
         v(19),
         v(20),
         false,
         false,
         true,
         false,
         false,
         true,
         false,
         v(21),
         v(22),
         v(23),
         v(24),
         v(25)};
  }
  s.CtrlDelete = true;
  for (int n = 1; n <= kMediaListPanelCount; ++n) {
    s.MediaListSettings.DefaultServer[n] = static_cast<std::int16_t>(n + 8);
  }
  for (int n = 1; n <= kMultiPointShortcutCount; ++n) {
    s.MultiPointSettings.ShortcutKey[n] = static_cast<std::int16_t>(n + 20);
  }
  s.MultiPointSettings.GpiOut1 = 1;
  s.MultiPointSettings.GpiOut2 = 2;
  s.MultiPointSettings.GpiOut3 = 3;
  s.MultiPointSettings.GpiFrames = 10;
  s.MultiPointSettings.MixFrames = 12;
  s.MultiPointSettings.BootMix = true;
  s.MultiPointSettings.MixStop = true;
  s.MultiPointSettings.MarkDuration = QStringLiteral("00:00:45;00");
  s.QcSettings = {true, 4, 9, QStringLiteral("QC 9"), true};
  s.INewsSettings = {true, 16, true, false};
  s.NewsLinkSettings.AllowMultiLink = true;
  s.MosSettings = {true,
                   QStringLiteral("VORTAN.MOS"),
                   QStringLiteral("NCS.1"),
                   QStringLiteral("10.7.0.1"),
                   QStringLiteral("10541"),
                   true};
  ReplaySettings& r = s.ReplaySettings;
  r.FontName = QStringLiteral("Tahoma");
  r.FontSize = 14;
  r.FontBold = false;
  r.FontItalic = true;
  for (int n = 1; n <= kReplayAngleCount; ++n) {
    r.IngestServer[n] = static_cast<std::int16_t>(n + 4);
    r.PlayoutServer[n] = static_cast<std::int16_t>(n + 8);
    r.AngleNames[n] = QStringLiteral("Cam %1").arg(n);
    r.RemoteNames[n] = QStringLiteral("Desk %1").arg(n);
    r.RemoteIp[n] = QStringLiteral("10.8.0.%1").arg(n);
  }
  r.SubclipPrefix = QStringLiteral("RP");
  r.SubclipAppend = QStringLiteral("X");
  r.MarkOut = QStringLiteral("00:00:12;00");
  r.MetaDataAngle1 = false;
  r.MarkInOnJog = true;
  r.MarkInAutoSave = true;
  r.MarkInOnOut = true;
  s.VedEvuvoSettings = {5, 17};
  for (int n = 1; n <= kFastSubClipCount; ++n) {
    s.FastSubClipSettings.SubIn[n] = QStringLiteral("00:00:0%1;01").arg(n);
    s.FastSubClipSettings.SubOut[n] = QStringLiteral("00:00:0%1;02").arg(n);
  }
  s.FastSubClipSettings.AltGotoIn = QStringLiteral("00:00:01;00");
  s.FastSubClipSettings.AltGotoOut = QStringLiteral("00:00:02;00");
  for (int n = 1; n <= kSerialPortCount; ++n) {
    s.SerialPortDevices[n] = QStringLiteral("/dev/ttyUSB%1").arg(n - 1);
  }
  return s;
}

TEST_F(SettingsStoreTest, ClockSyncAndPlaylistServerAllowList) {
  const SettingsStore defaults = Defaults();
  EXPECT_FALSE(defaults.SyncPcClock);
  EXPECT_EQ(defaults.PlaylistServerAllow, QString());

  const SettingsStore s = LoadText(
      "[General_Settings]\r\nSync_PC_Clock=1.0\r\n"
      "[Network_Settings]\r\nPlaylist_Server_Allow= 10.0.0.5, 10.0.0.6 \r\n");
  EXPECT_TRUE(s.SyncPcClock);
  EXPECT_EQ(s.PlaylistServerAllow, QStringLiteral("10.0.0.5, 10.0.0.6"));
  ASSERT_TRUE(SaveSettings(s));
  const QList<QByteArray> lines = Lines(Path());
  EXPECT_TRUE(lines.contains("Sync_PC_Clock=1"));
  EXPECT_TRUE(lines.contains("Playlist_Server_Allow=10.0.0.5, 10.0.0.6"));
}

TEST_F(SettingsStoreTest, FullyPopulatedFileRoundTripsByteForByte) {
  // The fixture was saved from Populated(); loading and saving it again must change nothing.
  const QByteArray fixture = ReadStoreFile(Fixture("cadmere_full.ini"));
  ASSERT_FALSE(fixture.isEmpty());
  WriteAll(Path(), fixture);
  SettingsStore loaded;
  LoadSettings(loaded, Path());
  SettingsStore expected = Populated();
  expected.SettingsFilePath = Path();
  EXPECT_TRUE(loaded == expected);
  ASSERT_TRUE(SaveSettings(loaded));
  EXPECT_EQ(ReadStoreFile(Path()), fixture);

  // And a fresh save of the same store gives the same file.
  ASSERT_TRUE(SaveSettings(expected, Path("fresh.INI")));
  EXPECT_EQ(ReadStoreFile(Path("fresh.INI")), fixture);
}

TEST_F(SettingsStoreTest, SingleKeyWritersTouchOnlyTheirKeys) {
  SettingsStore s = Defaults();
  ASSERT_TRUE(SaveSettings(s, Path()));
  const QByteArray before = ReadStoreFile(Path());

  const qint64 local_noon_ms = QDateTime(QDate(2026, 12, 16), QTime(12, 0)).toMSecsSinceEpoch();
  const platform::ManualClock clock{
      std::chrono::system_clock::time_point{std::chrono::milliseconds{local_noon_ms}}};
  ASSERT_TRUE(SaveAutoSaveDate(Path(), clock));
  EXPECT_EQ(AutoSaveDateText(QDate(2026, 3, 5)), QStringLiteral("03-05-2026"));

  s.UserFieldTitleFiles[1] = QStringLiteral(" C:\\lists\\one.txt ");
  s.UserFieldTitleFiles[4] = QStringLiteral("C:\\lists\\four.txt");
  ASSERT_TRUE(SaveUserFieldTitleFiles(s, Path()));

  const QByteArray after = ReadStoreFile(Path());
  EXPECT_TRUE(after.startsWith(before.left(before.indexOf("[Zumar_Settings]"))));
  const QList<QByteArray> lines = Lines(Path());
  EXPECT_TRUE(lines.contains("MultiPoint_Auto_Save=12-16-2026"));
  EXPECT_TRUE(lines.contains("User_Field_Title_File1= C:\\lists\\one.txt "));
  EXPECT_TRUE(lines.contains("User_Field_Title_File2="));
  EXPECT_TRUE(lines.contains("User_Field_Title_File4=C:\\lists\\four.txt"));

  // SaveSettings leaves both alone.
  s.UserFieldTitleFiles[4].clear();
  ASSERT_TRUE(SaveSettings(s, Path()));
  EXPECT_TRUE(Lines(Path()).contains("User_Field_Title_File4=C:\\lists\\four.txt"));
  EXPECT_TRUE(Lines(Path()).contains("MultiPoint_Auto_Save=12-16-2026"));
}

TEST_F(SettingsStoreTest, UnwritableFileIsReportedAndUnreadableGivesDefaults) {
  const SettingsStore defaults = Defaults();
  QString error;
  EXPECT_FALSE(SaveSettings(defaults, Path("no/such/folder/Cadmere.INI"), &error));
  EXPECT_FALSE(error.isEmpty());

  SettingsStore from_folder;
  LoadSettings(from_folder, dir_.path());
  from_folder.SettingsFilePath = defaults.SettingsFilePath;
  EXPECT_TRUE(from_folder == defaults);
}

}  // namespace
}  // namespace foundation
