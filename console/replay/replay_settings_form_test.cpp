/*
 * Exercises the replay settings through real INI files in a temporary directory and through the
 * dialog entry. The fixture writes INI text and loads it into a fresh store, which lets a test
 * state its input as bytes. The tests cover defaults and number parsing, the order of the written
 * keys, the conversion from entry to store, and the rollback after a failed save.
 */
#include "console/replay/replay_settings_form.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

namespace replay {
namespace {

class ReplaySettingsTest : public ::testing::Test {
 protected:
  // Every call truncates and rewrites the same path, so one test can load several inputs in turn.
  // The QFile closes when the function returns, which flushes the bytes before the loader opens
  // the path.
  QString Write(const QByteArray& ini) {
    const QString path = dir_.filePath(QStringLiteral("Cadmere.INI"));
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(ini);
    return path;
  }
  foundation::SettingsStore Load(const QByteArray& ini) {
    foundation::SettingsStore store;
    foundation::LoadSettings(store, Write(ini));
    return store;
  }
  // Removed with its contents when the fixture is destroyed, so each test starts with an empty
  // directory.
  QTemporaryDir dir_;
};

TEST_F(ReplaySettingsTest, MissingSectionGivesTheDefaultsAndFlagsAreExactlyOne) {
  const foundation::ReplaySettings r = Load("[General_Settings]\r\n").ReplaySettings;
  EXPECT_EQ(r.FontName, QStringLiteral("Arial Narrow"));
  EXPECT_EQ(r.FontSize, 12);
  EXPECT_TRUE(r.FontBold);
  EXPECT_FALSE(r.FontItalic);
  for (int n = 1; n <= 4; ++n) {
    EXPECT_EQ(r.IngestServer[n], 0);
    EXPECT_EQ(r.PlayoutServer[n], 0);
    EXPECT_EQ(r.AngleNames[n], QStringLiteral("Angle %1").arg(n));
    EXPECT_EQ(r.RemoteNames[n], QStringLiteral("Remote %1").arg(n));
    EXPECT_EQ(r.RemoteIp[n], QString());
  }
  EXPECT_EQ(r.SubclipPrefix, QString());
  EXPECT_EQ(r.MarkOut, QStringLiteral("00:00:30;00"));
  EXPECT_TRUE(r.MetaDataAngle1);
  EXPECT_FALSE(r.MarkInOnJog || r.MarkInAutoSave || r.MarkInOnOut);

  // A flag is on only when its text, without surrounding blanks, is exactly "1": "Yes" and "01"
  // read as off, "  1 " as on.
  EXPECT_FALSE(Load("[Replay_Settings]\r\nFont_Bold=Yes\r\n").ReplaySettings.FontBold);
  EXPECT_TRUE(Load("[Replay_Settings]\r\nFont_Bold=  1 \r\n").ReplaySettings.FontBold);
  EXPECT_FALSE(Load("[Replay_Settings]\r\nMark_In_On_Jog=01\r\n").ReplaySettings.MarkInOnJog);
  // A channel number with a leading blank and a fraction is still accepted, and 7.5 is rounded to
  // 8 rather than cut to 7.
  EXPECT_EQ(Load("[Replay_Settings]\r\nPlayout_Server_2= 7.5\r\n").ReplaySettings.PlayoutServer[2],
            8);
}

// Loads a file without a replay section, so the keys compared here come from the writer and not
// from the input.
TEST_F(ReplaySettingsTest, TheWriterKeepsTheKeyOrder) {
  foundation::SettingsStore store = Load("[General_Settings]\r\n");
  ASSERT_TRUE(foundation::SaveSettings(store, dir_.filePath(QStringLiteral("Cadmere.INI"))));
  QFile file(dir_.filePath(QStringLiteral("Cadmere.INI")));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QList<QByteArray> lines = file.readAll().split('\n');
  QStringList keys;
  bool in_section = false;
  for (QByteArray line : lines) {
    line = line.trimmed();
    // Each section header sets the flag anew, so collection stops at the header after the replay
    // section. Trimming beforehand removes the carriage return that would otherwise spoil the
    // comparison.
    if (line.startsWith('[')) in_section = line == "[Replay_Settings]";
    if (in_section && line.contains('=')) keys << QString::fromLatin1(line.left(line.indexOf('=')));
  }
  QStringList expected = {"Font_Name", "Font_Size", "Font_Bold", "Font_Italic"};
  for (int n = 1; n <= 4; ++n) expected << QStringLiteral("Ingest_Server_%1").arg(n);
  for (int n = 1; n <= 4; ++n) expected << QStringLiteral("Playout_Server_%1").arg(n);
  for (int n = 1; n <= 4; ++n) expected << QStringLiteral("Angle_Names_%1").arg(n);
  // Name and address alternate per console, unlike the server and angle keys, which are written as
  // complete runs of four.
  for (int n = 1; n <= 4; ++n) {
    expected << QStringLiteral("Remote_Names_%1").arg(n) << QStringLiteral("Remote_IP_%1").arg(n);
  }
  expected << "Subclip_Prefix"
           << "Subclip_Append"
           << "Mark_Out"
           << "Meta-Data_Angle1"
           << "Mark_In_On_Jog"
           << "Mark_In_Auto_Save"
           << "Mark_In_On_Out";
  EXPECT_EQ(keys, expected);
}

TEST_F(ReplaySettingsTest, EntryStoresPositionsAsChannelsAndTrimsTexts) {
  foundation::SettingsStore store;
  store.ServerChannelSettings[7].Label = QStringLiteral("PGM 7");
  // "Disabled" plus 32 labels makes 33 entries, which puts channel 7's label at index 7 with no
  // offset.
  EXPECT_EQ(ReplayChannelListEntries(store).size(), 33);
  EXPECT_EQ(ReplayChannelListEntries(store)[7], QStringLiteral("PGM 7"));
  EXPECT_EQ(ReplayChannelListPosition(40), 0);

  // Starting from the stored settings leaves the fields not set below at their current values when
  // the entry is written back.
  ReplaySettingsEntry e = ReplaySettingsEntryFrom(store.ReplaySettings);
  e.ingest[1] = 0;
  e.playout[1] = 7;
  e.font_size = 13.6;
  e.remote_addresses[2] = QStringLiteral(" 10.0.0.2 ");
  e.prefix = QStringLiteral(" PX ");
  StoreReplaySettingsEntry(e, store.ReplaySettings);
  EXPECT_EQ(store.ReplaySettings.IngestServer[1], 0);
  EXPECT_EQ(store.ReplaySettings.PlayoutServer[1], 7);
  EXPECT_EQ(store.ReplaySettings.FontSize, 14);
  EXPECT_EQ(store.ReplaySettings.RemoteIp[2], QStringLiteral("10.0.0.2"));
  EXPECT_EQ(store.ReplaySettings.SubclipPrefix, QStringLiteral("PX"));
}

TEST_F(ReplaySettingsTest, AFailedSaveKeepsTheSettingsAndSaysWhy) {
  foundation::SettingsStore store;
  store.ReplaySettings.SubclipPrefix = QStringLiteral("OLD");
  ReplaySettingsEntry e = ReplaySettingsEntryFrom(store.ReplaySettings);
  e.prefix = QStringLiteral("NEW");
  QString error;
  // The directory "no" does not exist below the temporary one, so the file cannot be created and
  // the save fails.
  EXPECT_FALSE(ApplyAndSaveReplaySettings(e, store, dir_.filePath(QStringLiteral("no/Cadmere.INI")),
                                          &error));
  EXPECT_FALSE(error.isEmpty());
  EXPECT_EQ(store.ReplaySettings.SubclipPrefix, QStringLiteral("OLD"));
  // The same entry is applied again with a writable path, which shows that a failed attempt leaves
  // it usable.
  EXPECT_TRUE(
      ApplyAndSaveReplaySettings(e, store, dir_.filePath(QStringLiteral("Cadmere.INI")), &error));
  EXPECT_EQ(store.ReplaySettings.SubclipPrefix, QStringLiteral("NEW"));
}

}  // namespace
}  // namespace replay
