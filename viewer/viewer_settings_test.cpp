/*
 * Checks loading and saving of the settings against real files in a temporary folder. Each test
 * writes the INI text it needs, loads it through the public functions and compares the resulting
 * structs. The save test also looks at the raw text of the file, since a load alone could not show
 * that unread older keys survive.
 */
#include "viewer/viewer_settings.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "console/foundation/byte_list.h"

namespace viewer {
namespace {

// The test framework builds a new fixture for each test, so each one starts with its own empty
// folder and files cannot leak between tests.
class ViewerSettingsTest : public ::testing::Test {
 protected:
  QString Path(const char* name) const { return dir_.filePath(name); }
  // The file is opened without text mode, so the \r\n in the test strings reach the disk
  // unchanged. A failed ASSERT_TRUE leaves this helper but not the test that called it.
  void Write(const char* name, const QByteArray& text) {
    QFile f(Path(name));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
  }
  // A file that cannot be opened gives an empty string, which makes the contains checks fail with
  // a normal message.
  QString Read(const char* name) {
    QFile f(Path(name));
    return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()) : QString();
  }
  QTemporaryDir dir_;
};

TEST_F(ViewerSettingsTest, MissingRemoteIniGivesTheDefaults) {
  const RemoteSettings s = LoadRemoteIni(Path("REMOTE.INI"));
  EXPECT_EQ(s.CurrentConsole, 1);
  EXPECT_EQ(s.Console(1).Address, DefaultConsoleAddress());
  EXPECT_TRUE(s.Console(1).DownloadConfig);
  // The empty name shows that a missing file takes the older layout; the current one would have
  // given "Vortan_1".
  EXPECT_EQ(s.Console(1).Name, "");
  for (int n = 2; n <= kConsoleCount; ++n) {
    EXPECT_EQ(s.Console(n).Address, "");
    EXPECT_FALSE(s.Console(n).DownloadConfig);
  }
  EXPECT_EQ(s.Placement.Left, 3915);
  EXPECT_EQ(s.Placement.Top, 465);
  EXPECT_EQ(s.Placement.Width, 12315);
  EXPECT_EQ(s.Placement.Height, 10245);
}

TEST_F(ViewerSettingsTest, BothLayoutsAndTheConsoleNumber) {
  // Without Version this is the older layout. Vortan_IP_2 is present to prove that it is ignored,
  // and the blanks around the address to prove trimming.
  Write("REMOTE.INI",
        "[General_Settings]\r\nDownload_Config=0\r\nVortan_Connect=9\r\n"
        "[Network_Settings]\r\nIP_Address= 10.0.0.5 \r\nVortan_IP_2=10.0.0.6\r\n");
  RemoteSettings older = LoadRemoteIni(Path("REMOTE.INI"));
  EXPECT_EQ(older.CurrentConsole, 1);  // 9 is no console
  EXPECT_EQ(older.Console(1).Address, "10.0.0.5");
  EXPECT_FALSE(older.Console(1).DownloadConfig);
  EXPECT_EQ(older.Console(2).Address, "");  // the current keys are not read

  // The same folder now gets a current file. IP_Address stays in it so that console 1 can be seen
  // to fall back to the default address and not to the older key.
  Write("REMOTE.INI",
        "[General_Settings]\r\nVersion=3\r\nVortan_Connect=4\r\n"
        "[Network_Settings]\r\nIP_Address=10.0.0.5\r\nVortan_Name_3=  Studio B \r\n"
        "Vortan_IP_3=10.0.0.7\r\nVortan_Download_Config_3=2\r\nVortan_Download_Config_4=0\r\n");
  RemoteSettings current = LoadRemoteIni(Path("REMOTE.INI"));
  EXPECT_EQ(current.CurrentConsole, 4);
  EXPECT_EQ(current.Console(1).Address, DefaultConsoleAddress());
  EXPECT_EQ(current.Console(1).Name, "Vortan_1");
  EXPECT_TRUE(current.Console(1).DownloadConfig);
  EXPECT_EQ(current.Console(3).Name, "Studio B");
  EXPECT_FALSE(current.Console(3).DownloadConfig);  // only 1 is on

  StoreConsoleListEntry(current, 5, "  Edit suite ", " 10.0.0.9 ", true);
  // A negative position has to survive both the number writing and the reading back.
  current.Placement.Left = -120;
  ASSERT_TRUE(SaveRemoteIni(Path("REMOTE.INI"), current));
  const QString text = Read("REMOTE.INI");
  EXPECT_TRUE(text.contains("IP_Address=10.0.0.5\r\n"));  // older keys stay, unread
  EXPECT_TRUE(text.contains("Version=3\r\n"));
  EXPECT_TRUE(text.contains("Vortan_Download_Config_3=0\r\n"));
  EXPECT_TRUE(text.contains("Vortan_Name_5=Edit suite\r\n"));
  // Console 8 had no address key; the default filled in by the load is now written out.
  EXPECT_TRUE(text.contains("Vortan_IP_8=" + DefaultConsoleAddress() + "\r\n"));
  EXPECT_TRUE(text.contains("Left=-120\r\n"));
  const RemoteSettings again = LoadRemoteIni(Path("REMOTE.INI"));
  EXPECT_EQ(again.Console(5).Address, "10.0.0.9");
  EXPECT_TRUE(again.Console(5).DownloadConfig);
  EXPECT_EQ(again.Placement.Left, -120);
}

TEST_F(ViewerSettingsTest, ConsoleSettingsFile) {
  // There is no Version here, so labels are read as plain text even though Unicode_Enabled
  // defaults to on.
  Write("Cadmere.INI",
        "[Zyrk1]\r\nZyrk_Label= Cam 1 \r\nProtect_Server=2\r\nBackground_Color=255\r\n"
        "[Zyrk2]\r\nProtect_Server=40\r\n"
        "[Zyrk32]\r\nZyrk_Label=Last\r\n"
        "[Cadmere_2]\r\nEnd_Warning=10.5\r\n"
        "[Mode]\r\nHarnow_Enabled=1\r\nClip_Sync_Enabled=yes\r\n"
        "[General_Settings]\r\nVideo_Standard=PAL\r\n");
  const ViewerConsoleSettings s = LoadViewerPlaylistSettings(Path("Cadmere.INI"));
  EXPECT_EQ(s.ChannelLabel(1), "Cam 1");
  EXPECT_EQ(s.ProtectChannel(1), 2);
  EXPECT_EQ(s.ChannelColour(1), 255);
  EXPECT_EQ(s.ProtectChannel(2), 0);  // no such channel
  EXPECT_EQ(s.ChannelLabel(5), "Zyrk#5");
  EXPECT_EQ(s.ProtectChannel(5), 0);
  EXPECT_EQ(s.ChannelColour(5), 0);
  EXPECT_EQ(s.ChannelLabel(32), "Last");
  EXPECT_EQ(s.ChannelLabel(33), "");
  EXPECT_EQ(s.ChannelLabel(0), "");
  EXPECT_EQ(s.ChannelColour(-4), 0);
  EXPECT_EQ(s.EndWarning(2), 10);  // halves to even
  EXPECT_EQ(s.EndWarning(1), 0);
  EXPECT_TRUE(s.HarnowEnabled);
  // The file says "yes", which the numeric rule reads as off.
  EXPECT_FALSE(s.ClipSyncEnabled);
  EXPECT_EQ(s.FrameRate, 25);
  EXPECT_EQ(LoadViewerPlaylistSettings(Path("none.INI")).FrameRate, 30);
}

TEST_F(ViewerSettingsTest, LabelsAsByteLists) {
  // Each character takes two numbers, low byte first: 65-0 is A and 66-0 is B.
  const QByteArray labels = "[Zyrk1]\r\nZyrk_Label=65-0-66-0\r\n";
  // The same label is read under three headers: both conditions met, Version missing, and the flag
  // off. The first alone decodes it.
  Write("a.INI", "[General_Settings]\r\nVersion=2\r\nUnicode_Enabled=1\r\n" + labels);
  Write("b.INI", "[General_Settings]\r\nUnicode_Enabled=1\r\n" + labels);
  Write("c.INI", "[General_Settings]\r\nVersion=2\r\nUnicode_Enabled=0\r\n" + labels);
  const ViewerConsoleSettings a = LoadViewerPlaylistSettings(Path("a.INI"));
  EXPECT_EQ(a.ChannelLabel(1), "AB");
  EXPECT_EQ(a.ChannelLabel(2), "Zyrk#2");  // the default goes through the byte list too
  EXPECT_EQ(LoadViewerPlaylistSettings(Path("b.INI")).ChannelLabel(1), "65-0-66-0");
  EXPECT_EQ(LoadViewerPlaylistSettings(Path("c.INI")).ChannelLabel(1), "65-0-66-0");
}

TEST_F(ViewerSettingsTest, ReloadRunsColoursBeforeTheGridFile) {
  Write("Cadmere.INI", "[Mode]\r\nClip_Sync_Enabled=1\r\n");
  // The file sets two status backgrounds and nothing else, so the names, select colours and
  // headings checked below must come from defaults.
  Write("KMQX_GRID.INI",
        "[Grid_Settings]\r\nStatus_Type_9_Background=-1\r\nStatus_Type_2_Background=255\r\n");
  ViewerTables tables;
  ReloadViewerTables(tables, Path("Cadmere.INI"), Path("KMQX_GRID.INI"));
  EXPECT_EQ(tables.grid.StatusColours[9].Name, "");
  EXPECT_EQ(tables.grid.StatusColours[9].Foreground, 0);
  // The -1 in the file does not end up in the table; type 9 is left with white.
  EXPECT_EQ(tables.grid.StatusColours[9].Background, 0xFFFFFF);
  EXPECT_EQ(tables.grid.StatusColours[2].Background, 255);
  EXPECT_EQ(tables.grid.SelectColours[1].Name, "Blank");
  EXPECT_EQ(tables.grid.GridColumnHeaders[12], "CS. Dev.");
  EXPECT_EQ(tables.grid.GridColumnHeaders[14], "Agency");
}

}  // namespace
}  // namespace viewer
