/*
 * Checks the grid settings routines against real files in a temporary directory: defaults against
 * a golden file, changed tables through a save and a reload, and a file whose name differs in
 * case. Loaded prepares the tables for the tests, running both colour Init routines before the
 * load because the file's colours are laid over what the tables already hold. Results are compared
 * field by field or as raw bytes.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "console/rundown/grid_settings.h"
#include "platform/paths.h"

namespace rundown {
namespace {

// A file that cannot be opened gives an empty array, the same result as an empty file.
QByteArray ReadAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

GridSettings Loaded(const QString& path, bool clip_sync = false, bool harnow = false) {
  GridSettings s;
  InitStatusColourTypes(s);
  InitSelectColourTypes(s);
  LoadGridSettings(s, path, clip_sync, harnow);
  return s;
}

// Both settings of the harnow switch must save the same bytes: it changes default headings, and
// headings are not written to Grid_Settings.
TEST(GridSettingsFileTest, DefaultsSaveToTheGoldenFile) {
  QTemporaryDir dir;
  const QString path = dir.filePath("KMQX_GRID.INI");
  for (bool harnow : {false, true}) {
    // Saving keeps the rest of an existing file, so each pass starts without the file of the pass
    // before.
    QFile::remove(path);
    ASSERT_TRUE(SaveGridSettings(Loaded(path, false, harnow), path));
    EXPECT_EQ(ReadAll(path),
              ReadAll(QStringLiteral(QT_TESTCASE_SOURCEDIR "/testdata/KMQX_GRID_defaults.INI")));
  }
}

TEST(GridSettingsFileTest, PopulatedFileRoundTrips) {
  QTemporaryDir dir;
  const QString path = dir.filePath("KMQX_GRID.INI");
  GridSettings s = Loaded(path);
  for (int k = 0; k < kGridColumnKinds; ++k) {
    GridColumnSetting& c = s.GridColumns[static_cast<std::size_t>(k)];
    c.Visible = k % 3 == 0 ? 0 : -1;
    // Columns run backwards, 25 for kind 0 down to 0 for kind 25, so a mix-up of kind and column
    // would show.
    c.Column = static_cast<std::int16_t>(25 - k);
    c.Alignment = static_cast<std::int16_t>(k % 10);
    // Runs from -500 for kind 0 to 2925 for kind 25, so negative widths must survive too.
    c.Width = static_cast<std::int16_t>(k * 137 - 500);
    c.ToolTip = QStringLiteral("Tip %1 \u00e9").arg(k);
  }
  s.GridColumns[23].Visible = 0;
  s.GridColumns[24].Visible = 0;
  s.GridColumns[25].Visible = 0;
  // Index 0 keeps its empty or zero value in all four font arrays, which lets the whole arrays be
  // compared after the reload.
  s.GridFontName = {QString(), "Verdana", "Courier New"};
  s.GridFontSize = {0, 14, -3};
  s.GridFontBold = {0, -1, 0};
  s.GridFontItalic = {0, 0, -1};
  for (int n = 0; n < kStatusColourCount; ++n) {
    s.StatusColours[static_cast<std::size_t>(n)].Foreground = 0x010101 * n;
    // Gives -2 down to -12: negative values must come back unchanged.
    s.StatusColours[static_cast<std::size_t>(n)].Background = -2 - n;
  }
  s.SelectColours[3].Foreground = 0x123456;
  // The largest 32-bit value fits the field exactly, so the load must not clamp it.
  s.SelectColours[0].Background = 2147483647;
  ASSERT_TRUE(SaveGridSettings(s, path));

  const GridSettings again = Loaded(path);
  EXPECT_EQ(again.GridColumns[5].Visible, s.GridColumns[5].Visible);
  for (int k = 0; k < kGridColumnKinds; ++k) {
    const GridColumnSetting& a = again.GridColumns[static_cast<std::size_t>(k)];
    const GridColumnSetting& b = s.GridColumns[static_cast<std::size_t>(k)];
    EXPECT_EQ(a.Visible, b.Visible) << k;
    EXPECT_EQ(a.Column, b.Column) << k;
    EXPECT_EQ(a.Alignment, b.Alignment) << k;
    EXPECT_EQ(a.Width, b.Width) << k;
    EXPECT_EQ(a.ToolTip, b.ToolTip) << k;
  }
  EXPECT_EQ(again.GridFontName, s.GridFontName);
  EXPECT_EQ(again.GridFontSize, s.GridFontSize);
  EXPECT_EQ(again.GridFontBold, s.GridFontBold);
  EXPECT_EQ(again.GridFontItalic, s.GridFontItalic);
  for (int n = 0; n < kStatusColourCount; ++n) {
    EXPECT_EQ(again.StatusColours[static_cast<std::size_t>(n)].Foreground,
              s.StatusColours[static_cast<std::size_t>(n)].Foreground);
    EXPECT_EQ(again.StatusColours[static_cast<std::size_t>(n)].Background,
              s.StatusColours[static_cast<std::size_t>(n)].Background);
  }
  EXPECT_EQ(again.SelectColours[3].Foreground, 0x123456);
  EXPECT_EQ(again.SelectColours[0].Background, 2147483647);
  // The file is saved whole again the same way.
  const QByteArray first = ReadAll(path);
  ASSERT_TRUE(SaveGridSettings(again, path));
  EXPECT_EQ(ReadAll(path), first);
}

TEST(GridSettingsFileTest, FoundWhateverTheCaseOfItsName) {
  QTemporaryDir dir;
  QFile f(dir.filePath("kmqx_grid.ini"));
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("[Grid_Settings]\r\nGrid_Column_3_Width=4242\r\n");
  f.close();
  // The lookup asks for the upper-case name and has to give a path that reaches the lower-case
  // file.
  const platform::DataRoot root(dir.path());
  const QString path = root.FileBesideProgram(QStringLiteral("KMQX_GRID.INI"));
  EXPECT_EQ(Loaded(path).GridColumns[3].Width, 4242);
  ASSERT_TRUE(SaveGridSettings(Loaded(path), path));
  // A single entry shows that the save went into the file that was found and left no second file
  // beside it.
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"kmqx_grid.ini"});
}

}  // namespace
}  // namespace rundown
