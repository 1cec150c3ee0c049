#include "console/rundown/grid_settings.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

namespace rundown {
namespace {

class GridSettingsTest : public ::testing::Test {
 protected:
  QString Path() const { return dir_.filePath("KMQX_GRID.INI"); }
  void WriteFile(const QByteArray& text) {
    QFile f(Path());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
  }
  GridSettings Load(bool clip_sync = false, bool harnow = false) {
    GridSettings s;
    InitStatusColourTypes(s);
    InitSelectColourTypes(s);
    LoadGridSettings(s, Path(), clip_sync, harnow, [this](const QString& l) { log_ << l; });
    return s;
  }

  QTemporaryDir dir_;
  QStringList log_;
};

TEST_F(GridSettingsTest, MissingFileGivesTheBuiltInLayout) {
  const GridSettings s = Load();
  for (int k = 0; k < kGridColumnKinds; ++k) {
    const GridColumnSetting& c = s.GridColumns[static_cast<std::size_t>(k)];
    EXPECT_EQ(c.Visible, k <= 22 ? -1 : 0) << k;
    EXPECT_EQ(c.Column, k);
    EXPECT_EQ(c.Alignment, 1);
  }
  EXPECT_EQ(s.GridColumns[0].Width, 300);
  EXPECT_EQ(s.GridColumns[9].Width, 500);
  EXPECT_EQ(s.GridColumns[22].Width, 0);
  EXPECT_EQ(s.GridColumns[1].ToolTip, "Start time / Secondary offset time");
  EXPECT_EQ(s.GridColumnHeaders[0], "EV #");
  EXPECT_EQ(s.GridColumnHeaders[12], "P. Dev.");
  EXPECT_EQ(s.GridColumnHeaders[14], "Agency");
  EXPECT_EQ(s.GridColumnHeaders[19], "");
  EXPECT_EQ(s.GridFontName[1], "Arial Narrow");
  EXPECT_EQ(s.GridFontName[2], "MS Sans Serif");
  EXPECT_EQ(s.GridFontSize[1], 10);
  EXPECT_EQ(s.GridFontSize[2], 8);
  EXPECT_EQ(s.GridFontBold[1], 0);
  EXPECT_EQ(s.StatusColours[2].Name, "Pri. On-Air");
  EXPECT_EQ(s.StatusColours[4].Foreground, 0x000000);
  EXPECT_EQ(s.StatusColours[10].Name, "Switcher");
  EXPECT_EQ(s.SelectColours[2].Foreground, 0xFFFFFF);
  EXPECT_EQ(s.SelectColours[2].Background, 0x000000);
  EXPECT_EQ(s.SelectColours[3].Name, "");
  EXPECT_TRUE(log_.isEmpty());
}

TEST_F(GridSettingsTest, ModesChooseHeadersKeysAndToolTips) {
  WriteFile(
      "[Grid_Header]\r\nClip_Sync_Header= Sync \r\nProtect_Device_Header=PD\r\n"
      "Agency_Header=\r\n");
  GridSettings plain = Load(false, true);
  EXPECT_EQ(plain.GridColumnHeaders[12], "PD");
  EXPECT_EQ(plain.GridColumnHeaders[13], "P. Stat.");
  EXPECT_EQ(plain.GridColumnHeaders[14], "");  // present but empty: not the default
  WriteFile("[Grid_Header]\r\nClip_Sync_Header= Sync \r\n");
  GridSettings sync = Load(true, true);
  EXPECT_EQ(sync.GridColumnHeaders[12], "Sync");
  EXPECT_EQ(sync.GridColumnHeaders[13], "Sync");
  EXPECT_EQ(sync.GridColumnHeaders[14], "Folder");
  EXPECT_EQ(sync.GridColumns[12].ToolTip, "Clip Sync Device");
  EXPECT_EQ(sync.GridColumns[13].ToolTip, "Clip Sync device status");
  WriteFile("");
  EXPECT_EQ(Load(true, false).GridColumnHeaders[13], "CS. Stat.");
}

TEST_F(GridSettingsTest, ValuesOfTheFile) {
  WriteFile(
      "[Grid_Settings]\r\n"
      "Grid_Column_0_Visible=-1\r\n"
      "Grid_Column_1_Visible=1.0\r\n"
      "Grid_Column_2_Visible=yes\r\n"
      "Grid_Column_24_Visible=1\r\n"
      "Grid_Column_3_Column=2.5\r\n"
      "Grid_Column_4_Column=3.5\r\n"
      "Grid_Column_5_Width=99999\r\n"
      "Grid_Column_6_Alignment=7\r\n"
      "Grid_Column_7_Tool_Tip=  Story title  \r\n"
      "Font_Name_1= Verdana \r\n"
      "Font_Bold_1=bold\r\n"
      "Font_Bold_2=1\r\n"
      "Font_Italic_2= 1\r\n"
      "Font_Size_1=12\r\n"
      "Status_Type_2_Background=-1\r\n"
      "Status_Type_2_Forground=255\r\n"
      "Status_Type_3_Background=abc\r\n"
      "Status_Type_4_Background=99999999999\r\n"
      "Select_Type_1_Background=65280\r\n");
  const GridSettings s = Load();
  EXPECT_EQ(s.GridColumns[0].Visible, 0);  // only the value 1 shows a column
  EXPECT_EQ(s.GridColumns[1].Visible, -1);
  EXPECT_EQ(s.GridColumns[2].Visible, 0);
  EXPECT_EQ(s.GridColumns[24].Visible, 0);  // never shown
  EXPECT_EQ(s.GridColumns[3].Column, 2);    // halves to the even neighbour
  EXPECT_EQ(s.GridColumns[4].Column, 4);
  EXPECT_EQ(s.GridColumns[5].Width, 32767);  // clamped, logged, and the load goes on
  EXPECT_EQ(s.GridColumns[6].Alignment, 7);
  EXPECT_EQ(s.GridColumns[7].ToolTip, "Story title");
  EXPECT_EQ(s.GridFontName[1], "Verdana");
  EXPECT_EQ(s.GridFontSize[1], 12);
  EXPECT_EQ(s.GridFontBold[1], 0);
  EXPECT_EQ(s.GridFontBold[2], -1);
  EXPECT_EQ(s.GridFontItalic[2], -1);  // trimmed before the test
  EXPECT_EQ(s.StatusColours[2].Background, 0xFFFFFF);
  EXPECT_EQ(s.StatusColours[2].Foreground, 255);
  EXPECT_EQ(s.StatusColours[3].Background, 0);  // unreadable: black
  EXPECT_EQ(s.StatusColours[4].Background, 2147483647);
  EXPECT_EQ(s.SelectColours[1].Background, 65280);
  ASSERT_EQ(log_.size(), 2);
  EXPECT_TRUE(log_[0].contains("Grid_Column_5_Width"));
  EXPECT_TRUE(log_[1].contains("Status_Type_4_Background"));
}

TEST_F(GridSettingsTest, SaveWritesEveryKeyInOrderAndLeavesTheHeaders) {
  WriteFile("[Grid_Header]\r\nTitle_Header=Story\r\n");
  GridSettings s = Load();
  s.GridColumns[3].Visible = 0;
  s.GridColumns[3].ToolTip = "  two\r\nlines ";
  s.GridColumns[5].Column = -2;
  s.GridFontBold[2] = -1;
  s.StatusColours[2].Background = 0x00FF00;
  ASSERT_TRUE(SaveGridSettings(s, Path()));

  QFile f(Path());
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QString text = QString::fromLatin1(f.readAll());
  EXPECT_TRUE(text.startsWith("[Grid_Header]\r\nTitle_Header=Story\r\n"));
  const QStringList order = {"Grid_Column_0_Visible=1",
                             "Grid_Column_0_Column=0",
                             "Grid_Column_0_Alignment=1",
                             "Grid_Column_0_Width=300",
                             "Grid_Column_0_Tool_Tip=Event #",
                             "Grid_Column_3_Visible=0",
                             "Grid_Column_3_Tool_Tip=two  lines",
                             "Grid_Column_5_Column=-2",
                             "Grid_Column_25_Tool_Tip=",
                             "Font_Name_1=Arial Narrow",
                             "Font_Name_2=MS Sans Serif",
                             "Font_Size_1=10",
                             "Font_Size_2=8",
                             "Font_Bold_1=0",
                             "Font_Bold_2=1",
                             "Font_Italic_1=0",
                             "Font_Italic_2=0",
                             "Status_Type_0_Background=16777215",
                             "Status_Type_0_Forground=16711680",
                             "Status_Type_2_Background=65280",
                             "Select_Type_3_Background=16777215",
                             "Select_Type_3_Forground=0"};
  qsizetype at = 0;
  for (const QString& line : order) {
    const qsizetype found = text.indexOf(line + "\r\n", at);
    ASSERT_GE(found, 0) << line.toStdString();
    at = found;
  }

  GridSettings again = Load();
  EXPECT_EQ(again.GridColumnHeaders[7], "Story");
  EXPECT_EQ(again.GridColumns[3].Visible, 0);
  EXPECT_EQ(again.GridColumns[5].Column, -2);
  EXPECT_EQ(again.GridFontBold[2], -1);
  EXPECT_EQ(again.StatusColours[2].Background, 0x00FF00);
}

TEST(GridColourTest, BgrBecomesRgb) {
  EXPECT_EQ(GridColourToRgb(0x0000FF), 0xFFFF0000u);
  EXPECT_EQ(GridColourToRgb(0x9224FF), 0xFFFF2492u);
  EXPECT_EQ(GridColourToRgb(-1), 0xFFFFFFFFu);
}

}  // namespace
}  // namespace rundown
