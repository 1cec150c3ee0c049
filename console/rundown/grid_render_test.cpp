#include "console/rundown/grid_render.h"

#include <gtest/gtest.h>

#include "console/foundation/operator_messages.h"
#include "console/rundown/grid_test_support.h"

namespace rundown {
namespace {

using testing::FixedChannels;
using testing::MemoryGrid;
using testing::ServerRow;
using testing::Time;

// Keeps each warning as "title | text" in place of showing it, so a test can check both the
// wording and the number of warnings.
class RecordingMessages : public foundation::OperatorMessages {
 public:
  void ShowWarning(const QString& text, const QString& title) override {
    shown << title + QStringLiteral(" | ") + text;
  }
  QStringList shown;
};

// One chain of eight rows covers each rule in turn, because every row's expected start depends on
// the rows before it. A mistake in one row therefore tends to show in the later ones too.
TEST(RippleTimesTest, ChainsDurationsAcrossMidnight) {
  struct Row {
    int row;
    std::uint8_t type, run;
    Flag hard;
    TimeBytes air, start, duration;
    TimeBytes expected_start;
  };
  const Row rows[] = {
      // Row 0 starts the chain at midnight.
      {0, 0, 0, 0, {}, {}, Time(0, 0, 30, 0), Time(0, 0, 0, 0)},
      {1, 0, 0, 0, {}, {}, Time(0, 0, 10, 20), Time(0, 0, 30, 0)},
      // A hard start restarts the chain at its air time.
      {2, 0, 0, -1, Time(23, 59, 50, 0), {}, Time(0, 0, 20, 10), Time(23, 59, 50, 0)},
      // Past midnight the chain goes on from hour 0.
      {3, 1, 0, 0, {}, {}, Time(0, 1, 0, 0), Time(0, 0, 10, 10)},
      // Memos and rows past post-roll neither move nor advance the chain.
      {4, 52, 0, 0, {}, Time(9, 9, 9, 9), Time(5, 0, 0, 0), Time(9, 9, 9, 9)},
      {5, 0, 10, 0, {}, Time(8, 8, 8, 8), Time(5, 0, 0, 0), Time(8, 8, 8, 8)},
      // The row on air keeps its actual start.
      {6, 0, 7, 0, {}, Time(10, 0, 0, 0), Time(0, 0, 0, 24), Time(10, 0, 0, 0)},
      {7, 0, 0, 0, {}, {}, Time(0, 0, 1, 0), Time(10, 0, 0, 24)},
  };
  // No sum in the table reaches 25 frames, so the same expected times hold at both frame rates.
  for (bool is_pal : {true, false}) {
    RundownStore store;
    for (const Row& r : rows) {
      RundownEvent e = ServerRow();
      e.Type = r.type;
      e.RunState = r.run;
      e.HardStart = r.hard;
      e.AirTime = r.air;
      e.StartTime = r.start;
      e.Duration = r.duration;
      // Written straight into the store at the row's own number; the rows not listed stay unused
      // and the chain passes over them.
      store.Event(1, r.row) = e;
    }
    RecomputeRippleTimes(store, 1, is_pal);
    for (const Row& r : rows) {
      if (!is_pal && r.row == 7) {
        // At 30 frames a second 24 frames stay below a second.
        EXPECT_EQ(store.Event(1, 7).StartTime, Time(10, 0, 0, 24));
        continue;
      }
      EXPECT_EQ(store.Event(1, r.row).StartTime, r.expected_start) << r.row << " pal " << is_pal;
    }
  }
}

// Three rows of 26 frames make the carry visible. At 25 frames a second the third starts after 52
// frames, which is 2 seconds and 2 frames; at 30 it is 1 second and 22 frames.
TEST(RippleTimesTest, FramesCarryAtTheFrameRate) {
  RundownStore store;
  RundownEvent e = ServerRow();
  e.Duration = Time(0, 0, 0, 26);
  store.Event(1, 1) = e;
  store.Event(1, 2) = e;
  store.Event(1, 3) = e;
  RecomputeRippleTimes(store, 1, true);
  EXPECT_EQ(store.Event(1, 3).StartTime, Time(0, 0, 2, 2));
  // The same store can be used again because no row has a hard start or is on air, so the start
  // times of the first run do not feed into the second.
  RecomputeRippleTimes(store, 1, false);
  EXPECT_EQ(store.Event(1, 3).StartTime, Time(0, 0, 1, 22));
}

// Walks the guard along the run states, including the ones next to the locked states, and checks
// that it warns exactly once when it refuses and not at all otherwise.
TEST(SelectionLockTest, OnAirAndPreRollRowsRefuseTheCommand) {
  RundownStore store;
  // Rows 1..8 in run states 0..7, row 9 done.
  for (int row = 1; row <= 9; ++row) {
    RundownEvent e = ServerRow();
    // Row 9 gets state 10, above the on-air state, to show that the guard compares for equality
    // and does not lock everything from on air upwards.
    e.RunState = static_cast<std::uint8_t>(row == 9 ? 10 : row - 1);
    store.Event(2, row) = e;
  }
  struct Case {
    int first, last;
    Flag allow_preroll;
    Flag locked;
  };
  const Case cases[] = {
      {1, 5, 0, 0},    // idle, cueing, cued
      {1, 6, 0, -1},   // pre-roll (5)
      {7, 7, 0, -1},   // run state 6
      {6, 7, -1, 0},   // pre-roll allowed
      {8, 8, -1, -1},  // on air (7)
      {9, 9, 0, 0},    // done
      {8, 1, 0, 0},    // first above last: no rows
  };
  for (const Case& c : cases) {
    // A new recorder for each case, so that the count below belongs to that case alone.
    RecordingMessages messages;
    EXPECT_EQ(CheckSelectionLocked(store, 2, c.first, c.last, c.allow_preroll, &messages), c.locked)
        << c.first << ".." << c.last;
    EXPECT_EQ(messages.shown.size(), c.locked ? 1 : 0);
    if (c.locked) {
      EXPECT_EQ(messages.shown[0],
                "Selection Problem! | The selected event(s) cannot be changed at this time!");
    }
  }
}

// Sets up one store, one set of grid settings and fixed channel facts for the refresh tests.
// Single tests change the settings or rows they need before refreshing.
class GridRefreshTest : public ::testing::Test {
 protected:
  GridRefreshTest() {
    // The defaults must be filled in before loading, because the loader falls back on them for
    // colours the file does not give. The path names no existing file, so the default columns
    // apply.
    InitStatusColourTypes(grid_);
    InitSelectColourTypes(grid_);
    LoadGridSettings(grid_, QStringLiteral("/nonexistent/KMQX_GRID.INI"), false, true);
    // Distinct colours so that each rule shows.
    for (int n = 0; n < kStatusColourCount; ++n) {
      // Foregrounds start at 0x100 and backgrounds at 0x200, so entry 3 has 0x103 and 0x203. The
      // selection and blank colours use ranges of their own.
      grid_.StatusColours[static_cast<std::size_t>(n)].Foreground = 0x100 + n;
      grid_.StatusColours[static_cast<std::size_t>(n)].Background = 0x200 + n;
    }
    grid_.SelectColours[kSelectSelected] = {"Selected", 0x301, 0x302, 0, 0};
    grid_.SelectColours[kSelectBlank] = {"Blank", 0x401, 0x402, 0, 0};
    // Panel 1 plays on channel 3, whose protect partner is channel 5; panel 2 has no channel.
    channels_.panels = {{1, 3}, {2, 0}};
    channels_.labels = {{3, "Zyrk3"}, {5, "Zyrk5"}};
    channels_.partners = {{3, 5}};
    channels_.colours = {{3, 0x0000FF}, {5, 0x00FF00}};
  }

  // The context only refers to the fixture's members, so changes a test makes afterwards still
  // count. It works at 25 frames a second.
  GridRenderContext Context(bool ripple = false) {
    return {store_, grid_, channels_, ripple, true};
  }

  RundownStore store_;
  GridSettings grid_;
  FixedChannels channels_;
};

TEST_F(GridRefreshTest, DrawsOnlyVisibleLinesAndSetsTheirRowData) {
  MemoryGrid grid(23, 995, 30);
  RefreshPlaylistGrid(&grid, Context(), 1, false, false);
  EXPECT_EQ(grid.drawn_lines, 1001 - 995 + 1);
  EXPECT_EQ(grid.RowData(995), 995);
  EXPECT_EQ(grid.RowData(1000), 1000);
  EXPECT_EQ(grid.RowData(1001), 0);  // the last line shows row 0
  EXPECT_EQ(grid.RowData(994), -7);  // not visible: untouched
  // An empty playlist: empty cells in the "Blank" colours.
  EXPECT_EQ(grid.At(1001, 0).text, "");
  EXPECT_EQ(grid.At(1001, 0).background, 0x402);
  EXPECT_EQ(grid.At(1001, 22).foreground, 0x401);
}

TEST_F(GridRefreshTest, GoToTopSelectsLineOneAndTotalsIt) {
  RundownEvent e = ServerRow();
  e.Duration = Time(0, 0, 42, 3);
  store_.Event(1, 1) = e;
  store_.Event(1, 2) = e;
  MemoryGrid grid(23, 400, 20);
  grid.SetSelection(405, 3, 410, 22);
  RefreshPlaylistGrid(&grid, Context(), 1, true, true);
  EXPECT_EQ(grid.TopLine(), 1);
  EXPECT_EQ(grid.Row(), 1);
  EXPECT_EQ(grid.RowSel(), 1);
  EXPECT_EQ(grid.Col(), 3);
  EXPECT_EQ(grid.ColSel(), 22);
  EXPECT_EQ(grid.selection_total, "00:00:42;03");
  EXPECT_EQ(grid.focus_taken, 1);
  EXPECT_EQ(grid.At(1, 0).text, "1");
}

TEST_F(GridRefreshTest, SelectionIsRestoredWithTheLastColumnAsItsEnd) {
  MemoryGrid grid(23, 1, 20);
  grid.SetSelection(5, 22, 3, 4);
  RefreshPlaylistGrid(&grid, Context(), 1, false, false);
  EXPECT_EQ(grid.Row(), 5);
  EXPECT_EQ(grid.Col(), 0);  // the last column's index is not below itself
  EXPECT_EQ(grid.RowSel(), 3);
  EXPECT_EQ(grid.ColSel(), 22);
  EXPECT_EQ(grid.focus_taken, 0);

  grid.SetSelection(1002, 2, 4, 4);  // beyond the grid: the last line alone
  RefreshPlaylistGrid(&grid, Context(), 1, false, false);
  EXPECT_EQ(grid.Row(), 1001);
  EXPECT_EQ(grid.RowSel(), 1001);
  EXPECT_EQ(grid.Col(), 0);
}

// Checks which background a row gets from its media state and run state together.
TEST_F(GridRefreshTest, RowColoursFollowTheState) {
  struct Case {
    std::uint8_t media, run;
    std::int32_t background;
  };
  const Case cases[] = {
      {1, 7, 0x402},                        // media state 1: "Blank" whatever runs
      {0, 0, 0x402},                        // unknown media: "Blank"
      {6, 0, 0x200 + kColourMissingMedia},  // wrong format: missing media
      {6, 7, 0x200 + kColourPriOnAir},      // ... until it goes on air
      {3, 10, 0x200 + kColourPriDone},
  };
  for (const Case& c : cases) {
    RundownEvent e = ServerRow();
    e.MediaState = c.media;
    e.RunState = c.run;
    store_.Event(1, 2) = e;
    MemoryGrid grid(23, 1, 10);
    grid.SetSelection(9, 0, 9, 22);
    RefreshPlaylistGrid(&grid, Context(), 1, false, false);
    EXPECT_EQ(grid.At(2, kKindTitle).background, c.background) << int(c.media) << int(c.run);
    if (c.media == 6) {
      EXPECT_EQ(grid.At(2, kKindStatus).text, "Error (Video Format)");
    }
  }
}

// Both server rows are selected, yet the status and device cells must show their own colours. The
// title cell stands for the cells that take the selection colours.
TEST_F(GridRefreshTest, SelectedServerEventKeepsItsStateAndChannelCells) {
  RundownEvent e = ServerRow();
  e.RunState = kRunOnAir;
  e.MediaState2 = kMediaValid;
  store_.Event(1, 4) = e;
  RundownEvent no_channel = ServerRow();
  no_channel.Panel = 2;
  store_.Event(1, 5) = no_channel;
  MemoryGrid grid(23, 1, 10);
  grid.SetSelection(4, 0, 5, 22);
  RefreshPlaylistGrid(&grid, Context(), 1, false, false);

  EXPECT_EQ(grid.At(4, kKindTitle).background, 0x302);  // "Selected"
  EXPECT_EQ(grid.At(4, kKindTitle).foreground, 0x301);
  EXPECT_EQ(grid.At(4, kKindStatus).background, 0x200 + kColourPriOnAir);
  // Only the background of the status cell is set apart, so its text colour is still that of the
  // selection.
  EXPECT_EQ(grid.At(4, kKindStatus).foreground, 0x301);
  EXPECT_EQ(grid.At(4, kKindDevice).background, 0x0000FF);
  EXPECT_EQ(grid.At(4, kKindDevice).text, "Zyrk3");
  EXPECT_EQ(grid.At(4, kKindProtectDevice).background, 0x00FF00);
  EXPECT_EQ(grid.At(4, kKindProtectDevice).text, "Zyrk5");
  EXPECT_EQ(grid.At(4, kKindProtectStatus).background, 0x200 + kColourValid);
  EXPECT_EQ(grid.At(4, kKindProtectStatus).foreground, 0x100 + kColourValid);

  // A panel without a channel: empty Device cell on the row's own background, P. Dev. colour 0.
  EXPECT_EQ(grid.At(5, kKindDevice).text, "");
  EXPECT_EQ(grid.At(5, kKindDevice).background, 0x200 + kColourValid);
  EXPECT_EQ(grid.At(5, kKindProtectDevice).background, 0);
  // Two selected rows of one minute each.
  EXPECT_EQ(grid.selection_total, "00:02:00;00");
}

// The title moves into column 0, which the hidden event number leaves free. Its former column must
// then stay empty, as the cells are placed by the column setting and not by the kind's number.
TEST_F(GridRefreshTest, HiddenKindsAndMovedColumns) {
  grid_.GridColumns[kKindEvent].Visible = 0;
  grid_.GridColumns[kKindTitle].Column = 0;
  grid_.GridColumns[kKindId].Column = 40;  // outside the grid: not drawn
  store_.Event(1, 1) = ServerRow();
  MemoryGrid grid(23, 1, 3);
  RefreshPlaylistGrid(&grid, Context(), 1, false, false);
  EXPECT_EQ(grid.At(1, 0).text, FixedText("Story", kTitleWidth));
  EXPECT_EQ(grid.At(1, kKindTitle).text, "");
}

// Without a grid, the focus and go-to-top flags have nothing to act on and must do no harm. The
// second half shows that a drawn time cell carries the ripple time.
TEST_F(GridRefreshTest, RippleTimesChangeEvenWithoutAWindow) {
  RundownEvent e = ServerRow();
  store_.Event(1, 1) = e;
  store_.Event(1, 2) = e;
  RefreshPlaylistGrid(nullptr, Context(true), 1, true, true);
  EXPECT_EQ(store_.Event(1, 2).StartTime, Time(0, 1, 0, 0));

  MemoryGrid grid(23, 1, 3);
  RefreshPlaylistGrid(&grid, Context(true), 1, false, false);
  EXPECT_EQ(grid.At(2, kKindTime).text, "00:01:00:--");
}

}  // namespace
}  // namespace rundown
