/*
 * Builds layouts from default settings with a few fields changed and checks where kinds, headers,
 * fonts and colours end up. Defaults and DefaultTitles supply the unchanged inputs, so each test
 * states just what it alters.
 */
#include "console/rundown/grid_layout.h"

#include <gtest/gtest.h>

namespace rundown {
namespace {

// The path is meant to name no file, so the result does not depend on settings stored on the
// machine.
GridSettings Defaults() {
  GridSettings s;
  InitStatusColourTypes(s);
  InitSelectColourTypes(s);
  LoadGridSettings(s, QStringLiteral("/nonexistent/KMQX_GRID.INI"), false, false);
  return s;
}

UserFieldTitles DefaultTitles() {
  UserFieldTitles titles;
  for (int n = 1; n <= 4; ++n)
    titles[static_cast<std::size_t>(n)] = QStringLiteral("User Field #%1").arg(n);
  return titles;
}

TEST(GridLayoutTest, OneColumnPerShownKindWithItsSettings) {
  GridSettings s = Defaults();
  // Hiding kind 2 lowers the count from 23 to 22 and frees place 2 for kind 7.
  s.GridColumns[2].Visible = 0;
  s.GridColumns[7].Column = 2;  // the title takes the device's place
  s.GridColumns[7].Alignment = 7;
  s.GridColumns[7].Width = 4000;
  s.GridColumns[9].Column = 50;  // outside the grid: no column
  s.GridFontName[1] = "Verdana";
  s.GridFontSize[2] = 12;
  s.GridFontBold[2] = -1;
  s.SelectColours[kSelectSelected].Foreground = 0x11;
  s.SelectColours[kSelectBlank].Background = 0x22;
  s.SelectColours[kSelectFixed].Background = 0x33;

  const GridLayout layout = BuildGridLayout(s, DefaultTitles());
  ASSERT_EQ(layout.columns.size(), 22u);  // kinds 0..22 less the device
  EXPECT_EQ(layout.columns[0].kind, 0);
  EXPECT_EQ(layout.columns[0].header, "EV #");
  EXPECT_EQ(layout.columns[0].width, 300);
  EXPECT_EQ(layout.columns[2].kind, 7);
  EXPECT_EQ(layout.columns[2].header, "Title");
  EXPECT_EQ(layout.columns[2].alignment, 7);
  EXPECT_EQ(layout.columns[2].width, 4000);
  // Kind 9 was sent to 50 and no other kind claims place 9.
  EXPECT_EQ(layout.columns[9].kind, -1);
  EXPECT_EQ(layout.columns[14].header, "Agency");
  EXPECT_EQ(layout.data_font, (GridFontSpec{"Verdana", 10, false, false}));
  EXPECT_EQ(layout.header_font, (GridFontSpec{"MS Sans Serif", 12, true, false}));
  EXPECT_EQ(layout.selection_foreground, 0x11);
  EXPECT_EQ(layout.cell_background, 0x22);
  EXPECT_EQ(layout.fixed_background, 0x33);
  EXPECT_EQ(layout.fixed_foreground, 0xFFFFFF);
}

TEST(GridLayoutTest, ChangedUserFieldTitlesNameTheirColumns) {
  UserFieldTitles titles = DefaultTitles();
  titles[2] = "Reporter";
  const GridLayout layout = BuildGridLayout(Defaults(), titles);
  // User field n sits in column 14 + n, so the title of field 2 lands in column 16 while its
  // neighbours keep the grid's own headers.
  EXPECT_EQ(layout.columns[15].header, "UDF1");
  EXPECT_EQ(layout.columns[16].header, "Reporter");
  EXPECT_EQ(layout.columns[18].header, "UDF4");
}

}  // namespace
}  // namespace rundown
