/*
 * Checks the drawing of the viewer grid against a fake grid that records texts, colours and the
 * number of cell writes. The fixture sets up one route, from playlist 1 and panel 2 to channel 7
 * and its protect channel 8, and events travel as record texts through the same parser the viewer
 * uses. Tests of single cell texts, statuses and sizes call the functions directly, without a
 * record. Render() draws playlist 1, the one Put() fills.
 */
#include "viewer/viewer_grid_render.h"

#include <gtest/gtest.h>

#include "console/rundown/event_record_text.h"
#include "viewer/viewer_test_support.h"

namespace viewer {
namespace {

// The back colours differ from one another so that a check can tell which rule painted a cell.
constexpr std::int32_t kOnAirBack = 0x00AA00;
constexpr std::int32_t kMissingBack = 0x0000AA;
constexpr std::int32_t kSelectedBack = 0x333333;
constexpr std::int32_t kSelectedFore = 0x444444;
// The fixture doesn't set these two; they must match the blank colours that the tables have by
// default.
constexpr std::int32_t kBlankBack = 0xFFFFFF;
constexpr std::int32_t kBlankFore = 0xFF0000;

// A used server event on the routed panel. Media state 5 reads "Valid" but has no status colour,
// so colours in a test come from the states it sets itself.
ViewerEventRow Row(std::uint8_t type = 0) {
  ViewerEventRow r;
  r.Type = type;
  r.InUse = 1;
  r.Id = QStringLiteral("ID1").leftJustified(32);
  r.Title = QStringLiteral("Title").leftJustified(32);
  r.Device = rundown::kDeviceServer;
  r.Panel = 2;
  r.MediaState = 5;
  return r;
}

// Carries over just the fields listed here. Expired, both loading states, NewsLink, HardStart,
// TallyCueNext, Agency and the Udf texts stay as NewRundownEvent leaves them, so a test that needs
// those must use the row directly or extend this function. Parsing may also change values, such as
// the media state of a break.
QByteArray RecordOf(const ViewerEventRow& v) {
  rundown::RundownEvent e = rundown::NewRundownEvent(QDate(2024, 1, 1));
  e.Type = v.Type;
  e.Id = v.Id;
  e.Title = v.Title;
  e.AirTime = v.AirTime;
  e.Som = v.Som;
  e.Duration = v.Duration;
  e.Segment = v.Segment;
  e.Device = v.Device;
  e.Panel = v.Panel;
  e.ServerId = v.ServerId;
  e.InUse = v.InUse;
  e.RunState = v.RunState;
  e.RunState2 = v.RunState2;
  e.MediaState = v.MediaState;
  e.MediaState2 = v.MediaState2;
  e.Lock = v.Lock;
  e.ManualStart = v.ManualStart;
  e.TallyRoll = v.TallyRoll;
  return *rundown::BuildEventRecordText(e);
}

class ViewerGridRenderTest : public ::testing::Test {
 protected:
  ViewerGridRenderTest() {
    // Neither path is meant to exist, so the tables hold their defaults and the lines below change
    // just what the tests look at.
    ReloadViewerTables(tables_, QStringLiteral("/nonexistent/a"), QStringLiteral("/nonexistent/b"));
    tables_.grid.StatusColours[2].Background = kOnAirBack;
    tables_.grid.StatusColours[0].Background = kMissingBack;
    tables_.grid.SelectColours[0].Background = kSelectedBack;
    tables_.grid.SelectColours[0].Foreground = kSelectedFore;
    tables_.console.ViewerChannelLabel[7] = QStringLiteral("SRV-7");
    tables_.console.ViewerChannelColour[7] = 0x0000FF;
    tables_.console.ViewerProtectChannel[7] = 8;
    tables_.console.ViewerChannelLabel[8] = QStringLiteral("SRV-8");
    tables_.console.ViewerChannelColour[8] = 0x00FFFF;
    // Playlist 1, panel 2, channel 7.
    panels_.SetChannel(1, 2, 7);
  }
  // Stores in playlist 1. On failure the assertion ends this helper, not the calling test.
  void Put(int row, const ViewerEventRow& v) {
    ASSERT_TRUE(rows_.StoreViewerEvent(1, row, RecordOf(v)));
  }
  std::optional<QString> Render(bool top = false) {
    return RenderViewerGrid(grid_, context_, 1, top);
  }

  ViewerTables tables_;
  ViewerEventTable rows_;
  PanelChannelMap panels_;
  // The context holds references, so a change to tables_, rows_ or panels_ in a test shows in the
  // next Render() without building it again.
  ViewerRenderContext context_{rows_, tables_, panels_};
  // 23 columns, 40 rows visible at a time. The checks use a kind's number as its column number,
  // which relies on the default settings placing each kind in the column of the same number.
  FakeGridSurface grid_{kViewerGridRows, 23, 40};
};

TEST_F(ViewerGridRenderTest, CellTextsByKind) {
  ViewerEventRow r = Row();
  // Frames come first in TimeBytes, so this reads 02:03:04:05 in the table below.
  r.AirTime = {5, 4, 3, 2};
  r.Duration = {1, 2, 3, 0};
  r.Som = {0, 0, 1, 0};
  r.Segment = 4;
  r.Agency = QStringLiteral("AP");
  r.Udf4 = QStringLiteral("u4");
  r.Lock = 1;
  r.TallyRoll = -1;
  r.ManualStart = -1;
  // Kind 13 reads "Unknown" because the second media state is left at 0. Kinds 11 and 19 have no
  // text of their own.
  const struct {
    int kind;
    const char* text;
  } cases[] = {
      {0, "17"},     {1, "02:03:04:05"}, {2, "SRV-7"},       {3, "Valid"}, {4, "Server"},
      {6, "4"},      {8, "00:03:02:01"}, {9, "00:01:00:00"}, {10, "LMR"},  {11, ""},
      {12, "SRV-8"}, {13, "Unknown"},    {14, "AP"},         {18, "u4"},   {19, ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ViewerCellText(c.kind, r, 17, 1, context_), c.text) << c.kind;
  }
  EXPECT_EQ(ViewerCellText(5, r, 17, 1, context_), r.Id);
  EXPECT_EQ(ViewerCellText(7, r, 17, 1, context_), r.Title);

  // The ID cell names the server's ID when the media is not valid.
  r.MediaState = 4;
  // If the NUL padding were not stripped, the five NULs would stand between "ABC" and the slash.
  r.ServerId = QStringLiteral("ABC") + QString(5, QChar(u'\0'));
  EXPECT_EQ(ViewerCellText(5, r, 17, 1, context_), QStringLiteral("ABC / ") + r.Id);
  // The server ID is still set here, but media state 2 doesn't bring it into the ID cell.
  r.MediaState = 2;
  EXPECT_EQ(ViewerCellText(9, r, 17, 1, context_), "");
  EXPECT_EQ(ViewerCellText(5, r, 17, 1, context_), r.Id);

  // Panels 1 and 200 have no channel in the map and give an empty label. Type 52 reads "Memo"
  // although its device is the server.
  const struct {
    std::uint8_t device;
    std::uint8_t type;
    std::uint8_t panel;
    const char* text;
  } devices[] = {
      {0, 0, 2, "Auto"}, {255, 0, 2, "Auto"}, {3, 0, 2, "MCS"}, {1, 0, 2, ""},
      {8, 0, 2, ""},     {9, 52, 2, "Memo"},  {9, 0, 1, ""},    {9, 0, 200, ""},
  };
  for (const auto& d : devices) {
    ViewerEventRow x = Row(d.type);
    x.Device = d.device;
    x.Panel = d.panel;
    EXPECT_EQ(ViewerCellText(2, x, 1, 1, context_), d.text) << int(d.device) << " " << int(d.panel);
  }
  // A panel channel beyond the table shows nothing.
  panels_.SetChannel(1, 3, 200);
  ViewerEventRow far = Row();
  far.Panel = 3;
  EXPECT_EQ(ViewerCellText(2, far, 1, 1, context_), "");

  // A copy of a filled row with just InUse changed, which shows that this field alone blanks every
  // kind.
  ViewerEventRow unused = r;
  unused.InUse = 0;
  for (int k = 0; k < rundown::kGridColumnKinds; ++k) {
    EXPECT_EQ(ViewerCellText(k, unused, 3, 1, context_), "") << k;
  }
}

TEST(ViewerStatusTest, StatusTextsAndColourIndexes) {
  // Each case gives both devices the same states, so a difference between the two texts or the two
  // indexes comes from the rules and not from the input.
  struct Case {
    std::uint8_t type, media, loading, run, expired, segment;
    const char* text;
    const char* second_text;
    int index;
    int second_index;
  };
  // Two things to read from the table: media state 1 has the text "Missing" but no colour, and
  // type 64 in run state 8 has no index, because its done colour starts at 10 and media state 5
  // gives none.
  const Case cases[] = {
      {0, 0, 0, 0, 0, 0, "Unknown", "Unknown", -1, -1},
      {0, 1, 0, 0, 0, 0, "Missing", "Missing", -1, -1},
      {0, 2, 0, 0, 0, 0, "Missing", "Missing", 0, 0},
      {0, 3, 0, 0, 0, 0, "Valid", "Valid Server", 7, 7},
      {0, 3, 0, 0, 1, 0, "Expired", "Expired Server", 7, 7},
      {0, 5, 0, 0, 1, 0, "Expired", "Expired", -1, -1},
      {0, 4, 0, 0, 0, 0, "Not Valid", "Not Valid", -1, -1},
      {0, 6, 0, 0, 0, 0, "", "", 0, -1},
      {0, 7, 0, 0, 0, 0, "", "", 9, -1},
      {0, 5, 1, 0, 0, 0, "Loading", "Loading", -1, -1},
      {0, 5, 1, 1, 0, 0, "Cueing", "Cueing", -1, -1},
      {0, 5, 0, 3, 0, 0, "Cued", "Cued", 8, 8},
      {0, 5, 0, 5, 0, 0, "Pre-Roll", "Pre-Roll", 1, 1},
      {0, 5, 0, 7, 0, 0, "On-Air", "On-Air", 2, 2},
      {1, 5, 0, 7, 0, 0, "On-Air", "On-Air", 2, 2},
      {64, 5, 0, 7, 0, 0, "On-Air", "On-Air", 3, 2},
      {0, 5, 0, 8, 0, 0, "Post-Roll", "Valid", 4, -1},  // the protect device has no post-roll
      {64, 5, 0, 8, 0, 0, "Post-Roll", "Valid", -1, -1},
      {0, 5, 0, 10, 0, 0, "Done", "Done", 4, 4},
      {64, 5, 0, 10, 0, 0, "Done", "Done", 5, 4},
      {0, 5, 0, 11, 0, 0, "Aborted", "Aborted", 4, 4},
      {0, 5, 0, 12, 0, 0, "Skipped", "Skipped", 4, 4},
      {0, 5, 0, 0, 0, 2, "Valid", "Valid", 6, 6},
      {0, 2, 0, 0, 0, 2, "Missing", "Missing", 0, 0},
  };
  for (const Case& c : cases) {
    ViewerEventRow r;
    r.Type = c.type;
    r.MediaState = r.MediaState2 = c.media;
    r.Loading = r.Loading2 = c.loading;
    r.RunState = r.RunState2 = c.run;
    r.Expired = c.expired;
    r.Segment = c.segment;
    // Names the case in a failure message as type, media state, run state and loading state.
    const std::string at = std::to_string(c.type) + "/" + std::to_string(c.media) + "/" +
                           std::to_string(c.run) + "/" + std::to_string(c.loading);
    EXPECT_EQ(ViewerStatusText(r), c.text) << at;
    EXPECT_EQ(ViewerSecondStatusText(r), c.second_text) << at;
    EXPECT_EQ(ViewerStatusColourIndex(r), c.index) << at;
    EXPECT_EQ(ViewerSecondColourIndex(r), c.second_index) << at;
  }
}

TEST(ViewerStatusTest, ControlLettersAndTheirNames) {
  ViewerEventRow r;
  // A default row is neither locked nor manual, which leaves the single letter for an automatic
  // start.
  EXPECT_EQ(ViewerControlLetters(r), "A");
  r.Lock = 1;
  r.ManualStart = r.NewsLink = r.HardStart = r.TallyRoll = r.TallyCueNext = -1;
  EXPECT_EQ(ViewerControlLetters(r), "LMNHRC");
  rundown::GridSettings settings;
  // The spaces around the text check that the heading's tool tip is trimmed.
  settings.GridColumns[7].ToolTip = QStringLiteral("  Media title ");
  EXPECT_EQ(ViewerGridToolTip(settings, 5, kKindControl, "LA"), "Locked/Auto Start");
  EXPECT_EQ(ViewerGridToolTip(settings, 5, kKindControl, "MNHRCU"),
            "Manual Start/News Link/Hard Start/Tally Roll/Tally Cue Next/Up Count");
  // X has no name, so the tool tip falls back to the trimmed cell text.
  EXPECT_EQ(ViewerGridToolTip(settings, 5, kKindControl, " X "), "X");
  EXPECT_EQ(ViewerGridToolTip(settings, 5, 7, " Storm "), "Storm");
  EXPECT_EQ(ViewerGridToolTip(settings, 0, 7, "Title"), "Media title");
  // Kind -1 on the heading row must not reach the column settings; the heading itself is shown.
  EXPECT_EQ(ViewerGridToolTip(settings, 0, -1, " H "), "H");
}

TEST_F(ViewerGridRenderTest, RowColoursSelectionAndDeviceCells) {
  ViewerEventRow on_air = Row();
  on_air.RunState = 7;
  // A status colour needs a media state above 1, and run state 7 then takes the place of the
  // "Valid" entry.
  on_air.MediaState = 3;
  // The second device is in another state than the first, so the protect status cell has to show
  // entry 1 while the row shows entry 2.
  on_air.RunState2 = 5;
  Put(5, on_air);
  ViewerEventRow missing1 = Row();
  missing1.MediaState = 1;
  Put(6, missing1);
  ViewerEventRow missing2 = Row();
  missing2.MediaState = 2;
  Put(7, missing2);
  // The parser turns a break's media state into 5, which is enough for the on-air colour to apply.
  ViewerEventRow brk = Row(1);
  brk.RunState = 7;
  Put(8, brk);
  ViewerEventRow other = Row(7);  // becomes 64
  other.RunState = 7;
  Put(9, other);

  // The selection runs upwards, from 5 to 4, and includes a row that was never stored, which must
  // be highlighted all the same.
  grid_.SetRowAndSelection(5, 4);  // row 4 is empty
  ASSERT_TRUE(Render().has_value());
  // Selected rows take the selection colours, the status cell shows through.
  EXPECT_EQ(grid_.Colours(5, 0), (CellColours{kSelectedBack, kSelectedFore}));
  // Just the background is put back in this cell, so the foreground is still that of the
  // selection.
  EXPECT_EQ(grid_.Colours(5, kKindStatus), (CellColours{kOnAirBack, kSelectedFore}));
  // The device cells show the colours of channel 7 and its protect channel 8 even inside the
  // selection.
  EXPECT_EQ(grid_.Colours(5, kKindDevice).background, 0x0000FF);
  EXPECT_EQ(grid_.Colours(5, kKindProtectDevice).background, 0x00FFFF);
  const rundown::GridColourType& preroll = tables_.grid.StatusColours[1];
  EXPECT_EQ(grid_.Colours(5, kKindProtectStatus),
            (CellColours{preroll.Background, preroll.Foreground}));
  EXPECT_EQ(grid_.Colours(4, 0), (CellColours{kSelectedBack, kSelectedFore}));
  EXPECT_EQ(grid_.CellText(4, 0), "");
  // Missing media: status 1 keeps the blank colours, status 2 takes "Missing Media".
  EXPECT_EQ(grid_.CellText(6, kKindStatus), "Missing");
  EXPECT_EQ(grid_.Colours(6, 1), (CellColours{kBlankBack, kBlankFore}));
  EXPECT_EQ(grid_.Colours(7, 1).background, kMissingBack);
  EXPECT_EQ(grid_.CellText(7, 9), "");
  EXPECT_EQ(grid_.Colours(8, 1).background, kOnAirBack);  // a break on air
  EXPECT_EQ(grid_.Colours(9, 1), (CellColours{tables_.grid.StatusColours[3].Background,
                                              tables_.grid.StatusColours[3].Foreground}));
  // Only server events get the device colours.
  EXPECT_EQ(grid_.Colours(8, kKindDevice).background, kOnAirBack);
  EXPECT_EQ(grid_.RowData(9), 9);
}

// Event row 0 has no grid row of its own number, since grid row 0 is the heading; it appears at
// the very end, in grid row 1001.
TEST_F(ViewerGridRenderTest, OnlyVisibleRowsAndTheWrapToRowZero) {
  ViewerEventRow zero = Row();
  zero.Title = QStringLiteral("row zero").leftJustified(32);
  Put(0, zero);
  Render();
  EXPECT_EQ(grid_.RowData(40), 40);
  EXPECT_EQ(grid_.RowData(41), 0);  // never drawn
  // One write for each cell of the 40 visible rows. A higher count would mean that rows out of
  // sight are drawn as well.
  EXPECT_EQ(grid_.cell_writes, 40 * 23);

  grid_.SetTopRow(1001);
  grid_.SetRowAndSelection(1001, 1001);
  Render();
  // Rows 962 to 1001 are exactly 40 rows, so the fake grid goes no further down.
  EXPECT_EQ(grid_.TopRow(), 962);  // the last full page
  EXPECT_EQ(grid_.RowData(1001), 0);
  EXPECT_EQ(grid_.CellText(1001, 7), zero.Title);
  // The number cell shows the event row, not the grid row.
  EXPECT_EQ(grid_.CellText(1001, 0), "0");

  // Going to the top moves the current row too.
  Render(true);
  EXPECT_EQ(grid_.TopRow(), 1);
  EXPECT_EQ(grid_.Row(), 1);
  EXPECT_EQ(grid_.RowSel(), 1);
}

TEST_F(ViewerGridRenderTest, SelectionFromBelowIsHighlightedAndTotalled) {
  for (int r = 5; r <= 12; ++r) {
    ViewerEventRow x = Row();
    // 1 second and 10 frames, since the frames come first.
    x.Duration = {10, 1, 0, 0};
    Put(r, x);
  }
  // The current row is the lower end, so the code has to sort the ends for the highlight and yet
  // leave Row and RowSel as they were.
  grid_.SetRowAndSelection(12, 5);
  const std::optional<QString> total = Render();
  ASSERT_TRUE(total.has_value());
  EXPECT_EQ(*total, "00:00:10;20");  // 8 x 1 s 10 fr at 30 fps
  EXPECT_EQ(grid_.Colours(5, 0).background, kSelectedBack);
  EXPECT_EQ(grid_.Colours(12, 0).background, kSelectedBack);
  EXPECT_EQ(grid_.Colours(13, 0).background, kBlankBack);
  EXPECT_EQ(grid_.Row(), 12);
  EXPECT_EQ(grid_.RowSel(), 5);
  // The new rate reaches the drawing through the context's reference. Each row is now 25 + 10 = 35
  // frames, and eight rows make 280 frames, which is 11 s 5 fr.
  tables_.console.FrameRate = 25;
  EXPECT_EQ(*Render(), "00:00:11;05");
}

TEST_F(ViewerGridRenderTest, LayoutFromTheGridSettings) {
  rundown::GridSettings s = tables_.grid;
  // Hides all kinds first, so the three set below decide the number of columns.
  for (auto& c : s.GridColumns) c.Visible = 0;
  // The values are Visible, Column, Width, Alignment and ToolTip.
  s.GridColumns[7] = {-1, 0, 2000, 4, QString()};
  s.GridColumns[0] = {-1, 1, 300, 1, QString()};
  s.GridColumns[3] = {-1, 9, 300, 1, QString()};  // no column 9 in a grid of three
  s.GridColumnHeaders[7] = QStringLiteral("Story");
  // -1 is the stored form of true, and slot 2 is the font of the fixed row.
  s.GridFontBold[2] = -1;
  const ViewerGridLayout layout = BuildViewerGridLayout(s);
  ASSERT_EQ(layout.columns.size(), 3u);
  EXPECT_EQ(layout.columns[0].kind, 7);
  EXPECT_EQ(layout.columns[0].heading, "Story");
  EXPECT_EQ(layout.columns[0].width, 2000);
  EXPECT_EQ(layout.columns[0].alignment, 4);
  EXPECT_EQ(layout.columns[1].kind, 0);
  // The column exists because three kinds are visible, but none of them names it.
  EXPECT_EQ(layout.columns[2].kind, -1);
  EXPECT_EQ(layout.cell_font.name, "Arial Narrow");
  EXPECT_TRUE(layout.fixed_font.bold);
  EXPECT_EQ(layout.fixed.Name, "Fixed");
  EXPECT_EQ(layout.selection.Background, kSelectedBack);

  // Rendering never writes past the grid's columns.
  tables_.grid = s;
  // Kind 3 still asks for column 9 here, and the fake has three columns, so the drawing has to
  // leave that kind out.
  FakeGridSurface narrow(kViewerGridRows, 3, 10);
  Put(1, Row());
  RenderViewerGrid(narrow, context_, 1, false);
  EXPECT_EQ(narrow.CellText(1, 0), Row().Title);
  EXPECT_EQ(narrow.CellText(1, 1), "1");
}

TEST(ViewerPrintLinesTest, AllAndMissing) {
  FakeGridSurface grid(5, 3, 5);
  // Row 3 has a blank first cell and is left out of both lists in spite of its "Missing". In row 4
  // the match comes from the ID, not from "Not Missing".
  const char* cells[5][3] = {{"EV #", "Status", "ID"},
                             {"1", "Valid", "A"},
                             {"2", "missing", "B"},
                             {"  ", "Missing", "C"},
                             {"4", "Not Missing", "MISSINGNO"}};
  for (int r = 0; r < 5; ++r) {
    for (int c = 0; c < 3; ++c) grid.SetCellText(r, c, cells[r][c]);
  }
  EXPECT_EQ(BuildPrintLines(grid, false),
            (QStringList{"EV #\tStatus\tID\t", "1\tValid\tA\t", "2\tmissing\tB\t",
                         "4\tNot Missing\tMISSINGNO\t"}));
  // The heading row goes too, as none of its cells starts with the word.
  EXPECT_EQ(BuildPrintLines(grid, true),
            (QStringList{"2\tmissing\tB\t", "4\tNot Missing\tMISSINGNO\t"}));
}

TEST(ViewerWheelTest, OneRowPerTurnWithinTheGrid) {
  // With one visible row the last full page starts at row 1001, so the top row can reach the end
  // of the grid.
  FakeGridSurface grid(kViewerGridRows, 1, 1);
  ScrollGridByWheel(grid, 120);
  EXPECT_EQ(grid.TopRow(), 1);
  // No rotation counts as a turn down, and the larger values below still move one row.
  ScrollGridByWheel(grid, 0);
  EXPECT_EQ(grid.TopRow(), 2);
  ScrollGridByWheel(grid, -360);
  EXPECT_EQ(grid.TopRow(), 3);
  grid.SetTopRow(1001);
  ScrollGridByWheel(grid, -120);
  EXPECT_EQ(grid.TopRow(), 1001);
  ScrollGridByWheel(grid, 480);
  EXPECT_EQ(grid.TopRow(), 1000);

  // Negative edges check that the comparison doesn't assume a window at or right of the screen's
  // origin. All four edges belong to the window: 99 is inside and 100 is not.
  const ScreenRect rect{-200, -50, 99, 49};
  EXPECT_TRUE(IsPointInWindow(rect, 99, 49));
  EXPECT_TRUE(IsPointInWindow(rect, -200, -50));
  EXPECT_FALSE(IsPointInWindow(rect, 100, 0));
  EXPECT_FALSE(IsPointInWindow(rect, 0, 50));
  EXPECT_FALSE(IsPointInWindow(rect, -201, 0));
}

TEST(ViewerResizeTest, SizesNeverGoNegative) {
  // 12315 - 60 - 190 = 12065 and 10245 - 1200 - 950 = 8095.
  const ViewerResizeLayout big = ResizeViewerLayout(12315, 10245);
  EXPECT_EQ(big.grid_width, 12065);
  EXPECT_EQ(big.grid_height, 8095);
  EXPECT_EQ(big.banner_width, 12065);
  // Without the limit the width would be 200 - 250 = -50 and the height 2000 - 2150 = -150.
  const ViewerResizeLayout small = ResizeViewerLayout(200, 2000);
  EXPECT_EQ(small.grid_width, 0);
  EXPECT_EQ(small.grid_height, 0);
  EXPECT_EQ(small.banner_width, 0);
}

}  // namespace
}  // namespace viewer
