/*
 * Runs RundownGrid against in-memory surfaces to show that a closed window blocks painting but not
 * row changes. The fixture wires the callbacks to fixed answers and records each router number, so
 * a take can be followed from the row to the router and back to the grid. One test moves from no
 * port to a port with a single open window; the other covers the dialog flags and the column
 * headers.
 */
#include "console/rundown/rundown_grid.h"

#include <gtest/gtest.h>

#include <map>

#include "console/foundation/settings_store.h"
#include "console/rundown/grid_test_support.h"
#include "console/serverlink/channel_status_record.h"

namespace rundown {
namespace {

using testing::MemoryGrid;
using testing::ServerRow;

// Counts button and lamp writes apart from meter paints, so a test can tell tally traffic from
// meter traffic. Every button reports picture 0, whatever was written before.
class CountingPanels : public RundownPanelSurface {
 public:
  void SetButtonPicture(int, PanelButton, int) override { ++writes; }
  int ButtonPicture(int, PanelButton) const override { return 0; }
  void SetStackLampVisible(int, bool) override { ++writes; }
  void PaintMeter(int, const std::vector<MeterStroke>&) override { ++paints; }
  int writes = 0;
  int paints = 0;
};

// Playlist 1's window is open; the others are not.
class OneWindow : public RundownWindowPort {
 public:
  RundownGridSurface* GridOf(int playlist) override { return playlist == 1 ? &grid : nullptr; }
  RundownPanelSurface* PanelsOf(int playlist) override { return playlist == 1 ? &panels : nullptr; }
  MemoryGrid grid{23, 1, 5};
  CountingPanels panels;
};

class RundownGridTest : public ::testing::Test {
 protected:
  RundownGridTest()
      : grid_(RundownGridParts{
            .rows = store_,
            .settings = settings_,
            .panel_channel = [](int, int panel) { return panel; },
            .playlist_online = [](int) { return true; },
            .panel_current_row = [](int, int) { return -1; },
            .send_router_take = [this](int router, const QByteArray&) { routers_ << router; },
            .messages = nullptr}) {
    // Entry 0 is a filler, as user fields are numbered from 1. Only entry 2 has a title of its
    // own, which lets the layout test tell a custom header from a stock one.
    settings_.UserFieldTitles = {"", "User Field #1", "Desk", "User Field #3", "User Field #4"};
    grid_.InitStatusColourTypes();
    grid_.InitSelectColourTypes();
    // The path names no real file, so the tests do not depend on settings saved on the machine.
    grid_.LoadGridSettings(QStringLiteral("/nonexistent/KMQX_GRID.INI"));
    // Different routers for the two playlists let routers_ show which playlist each take came
    // from.
    settings_.PlaylistSettings[1].Router = 3;
    settings_.PlaylistSettings[2].Router = 4;
  }

  // grid_ holds references to store_ and settings_, so both must be declared before it to be built
  // first and destroyed last.
  RundownStore store_;
  foundation::SettingsStore settings_;
  QList<int> routers_;
  RundownGrid grid_;
};

TEST_F(RundownGridTest, ClosedWindowsAreNeitherPaintedNorCreated) {
  RundownEvent on_air = ServerRow("0003");
  on_air.Device = kDeviceSwitcher;
  on_air.RunState = kRunOnAir;
  store_.Event(1, 1) = on_air;
  store_.Event(2, 1) = on_air;
  serverlink::ChannelStatusRecord status;
  std::array<std::int16_t, 9> levels{};
  levels.fill(80);

  // No window port at all: the rows change, nothing is painted.
  grid_.RefreshPlaylistGrid(2, true, false);
  ASSERT_EQ(grid_.takes().TakeSwitcherSource(2, "0012"), -1);
  EXPECT_EQ(store_.Event(2, 1).RunState, kRunDone);
  grid_.DrawRundownMeters(2, 1, 2, levels);
  // The peak stays 0 although levels of 80 were sent, because the call returns before the meters
  // see them.
  EXPECT_EQ(grid_.meters().PeakLevel(2, 1, 1), 0);

  OneWindow windows;
  grid_.SetWindows(&windows);
  grid_.ShowRundownTally(3, 1, status, false);
  grid_.DrawRundownMeters(3, 1, 2, levels);
  // Playlist 3 is closed while a port is set, so this covers the null surface rather than the null
  // port.
  EXPECT_EQ(windows.panels.writes + windows.panels.paints, 0);
  ASSERT_EQ(grid_.takes().TakeSwitcherSource(1, "0012"), -1);
  EXPECT_EQ(store_.Event(1, 1).RunState, kRunDone);
  EXPECT_EQ(windows.grid.At(1, kKindStatus).text, "Done");
  // The take's refresh callback asks for focus, so a count of 1 shows that the redraw reached the
  // open window once.
  EXPECT_EQ(windows.grid.focus_taken, 1);
  grid_.ShowRundownTally(1, 2, status, false);
  grid_.DrawRundownMeters(1, 2, 2, levels);
  EXPECT_EQ(windows.panels.writes, 5);
  EXPECT_EQ(windows.panels.paints, 1);
  EXPECT_EQ(grid_.meters().PeakLevel(1, 2, 1), 48);
  // Playlist 2 was taken first, through router 4, then playlist 1 through router 3; the missing
  // window did not hold back the first.
  EXPECT_EQ(routers_, (QList<int>{4, 3}));
}

TEST_F(RundownGridTest, SettingsFlagsAndLayout) {
  grid_.MarkGridSettingsChanged();
  EXPECT_EQ(grid_.flags().GridSettingsChanged, (std::array<Flag, 5>{0, -1, -1, -1, -1}));
  grid_.MarkPanelListsStale();
  EXPECT_EQ(grid_.flags().PanelListsStale, (std::array<Flag, 5>{-1, -1, -1, -1, -1}));
  const GridLayout layout = grid_.Layout();
  EXPECT_EQ(layout.columns.size(), 23u);
  // Column 15 shows user field 1, whose stock title "User Field #1" is shortened to "UDF1"; column
  // 16 shows field 2 with its own title unchanged.
  EXPECT_EQ(layout.columns[15].header, "UDF1");
  EXPECT_EQ(layout.columns[16].header, "Desk");
}

}  // namespace
}  // namespace rundown
