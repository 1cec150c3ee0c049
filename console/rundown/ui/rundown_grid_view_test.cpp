// The grid widget drawn by the grid routines offscreen: colours, selection and row data.

#include "console/rundown/ui/rundown_grid_view.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QImage>
#include <QSignalSpy>
#include <QTest>
#include <utility>

#include "console/foundation/settings_store.h"
#include "console/rundown/grid_test_support.h"
#include "console/rundown/rundown_grid.h"
#include "console/rundown/ui/grid_ui_units.h"

namespace rundown::ui {
namespace {

using rundown::testing::ServerRow;
using rundown::testing::Time;

// Hands the fixture's view out as the grid of playlist 1 and null for the other numbers. It holds
// a reference only, so the view has to outlive it.
class OneGrid : public RundownWindowPort {
 public:
  explicit OneGrid(RundownGridView& view) : view_(view) {}
  RundownGridSurface* GridOf(int playlist) override { return playlist == 1 ? &view_ : nullptr; }
  RundownPanelSurface* PanelsOf(int) override { return nullptr; }

 private:
  RundownGridView& view_;
};

// Joins a real RundownGrid to a shown view through OneGrid. The order of the members matters:
// store_ and settings_ come before grid_, which is given both, and view_ comes before windows_,
// whose initializer takes it.
class GridViewTest : public ::testing::Test {
 protected:
  GridViewTest() : windows_(view_) {
    settings_.ServerChannelSettings[3].Label = "Zyrk3";
    settings_.ServerChannelSettings[3].BackgroundColor = 0x0000FF;
    settings_.UserFieldTitles = {"", "User Field #1", "User Field #2", "User Field #3", "Reporter"};
    grid_.InitStatusColourTypes();
    grid_.InitSelectColourTypes();
    grid_.LoadGridSettings(QStringLiteral("/nonexistent/KMQX_GRID.INI"));
    GridSettings& s = grid_.grid_settings();
    // The test colours are written after LoadGridSettings, so the load cannot replace them. Colour
    // numbers carry red in the low byte: 0x0000AA comes out as QColor(0xAA, 0, 0).
    s.SelectColours[kSelectSelected].Foreground = 0x000001;
    s.SelectColours[kSelectSelected].Background = 0x00FFFF;
    s.SelectColours[kSelectBlank].Background = 0xEEEEEE;
    s.StatusColours[kColourValid].Background = 0x00FF00;
    s.StatusColours[kColourPriOnAir].Background = 0x0000AA;
    grid_.SetWindows(&windows_);
    view_.ApplyGridLayout(grid_.Layout());
    view_.resize(900, view_.horizontalHeader()->height() + 20 * view_.rowHeight(0) + 4);
    view_.show();
    // The show and resize events are handled here, so that the tests start with the final visible
    // lines.
    QApplication::processEvents();
  }

  QColor Background(int line, int column) {
    return view_.grid_model()
        .data(view_.grid_model().index(line - 1, column), Qt::BackgroundRole)
        .value<QColor>();
  }

  RundownStore store_;
  foundation::SettingsStore settings_;
  // Panel 1 is on channel 3, the one channel given a label and a colour above; the other panels
  // report channel 0.
  RundownGrid grid_{
      RundownGridParts{.rows = store_,
                       .settings = settings_,
                       .panel_channel = [](int, int panel) { return panel == 1 ? 3 : 0; },
                       .playlist_online = [](int) { return false; },
                       .panel_current_row = [](int, int) { return -1; },
                       .send_router_take = {},
                       .messages = nullptr}};
  RundownGridView view_;
  OneGrid windows_;
};

TEST_F(GridViewTest, LayoutGivesColumnsHeadersAndKinds) {
  EXPECT_EQ(view_.ColumnCount(), 23);
  EXPECT_EQ(view_.CellText(0, 0), "EV #");
  EXPECT_EQ(view_.CellText(0, 18), "Reporter");  // a changed user-field title
  EXPECT_EQ(view_.ColumnKind(7), 7);
  EXPECT_EQ(view_.columnWidth(0), station::Twips(300));
  EXPECT_EQ(view_.columnWidth(9), station::Twips(500));
  EXPECT_EQ(view_.columnWidth(22), 0);
  EXPECT_EQ(view_.objectName(), "gridPL");

  GridSettings& s = grid_.grid_settings();
  // With column 2 hidden, kind 7 takes its place. The count falls from 23 to 22, and place 7 is
  // left with no kind, hence the -1 below.
  s.GridColumns[2].Visible = 0;
  s.GridColumns[7].Column = 2;
  s.GridColumns[7].Alignment = 7;
  view_.ApplyGridLayout(grid_.Layout());
  EXPECT_EQ(view_.ColumnCount(), 22);
  EXPECT_EQ(view_.ColumnKind(2), 7);
  EXPECT_EQ(view_.ColumnKind(7), -1);
  EXPECT_EQ(view_.grid_model().headerData(2, Qt::Horizontal, Qt::DisplayRole).toString(), "Title");
  EXPECT_EQ(view_.grid_model()
                .data(view_.grid_model().index(0, 2), Qt::TextAlignmentRole)
                .value<Qt::Alignment>(),
            Qt::AlignRight | Qt::AlignVCenter);
}

TEST_F(GridViewTest, RedrawColoursSelectionAndRowData) {
  RundownEvent valid = ServerRow("NEWS0001");
  valid.Duration = Time(0, 0, 30, 0);
  store_.Event(1, 1) = valid;
  RundownEvent on_air = ServerRow("NEWS0002");
  on_air.RunState = kRunOnAir;
  on_air.Duration = Time(0, 1, 0, 5);
  store_.Event(1, 2) = on_air;
  QSignalSpy totals(&view_, &RundownGridView::SelectionTotalChanged);

  grid_.RefreshPlaylistGrid(1, true, true);
  EXPECT_EQ(view_.Row(), 1);
  EXPECT_EQ(view_.RowSel(), 1);
  EXPECT_EQ(view_.CellText(1, 0), "1");
  EXPECT_EQ(view_.CellText(1, 3), "Valid");
  EXPECT_EQ(view_.CellText(2, 2), "Zyrk3");
  EXPECT_EQ(view_.RowData(1), 1);
  // An empty line in view still gets its row number.
  EXPECT_EQ(view_.RowData(3), 3);
  EXPECT_EQ(view_.RowData(40), 0);                        // not visible: never drawn
  EXPECT_EQ(Background(1, 7), QColor(0xFF, 0xFF, 0x00));  // "Selected" 0x00FFFF is yellow
  EXPECT_EQ(Background(1, 3), QColor(0x00, 0xFF, 0x00));  // Status keeps the row's colour
  EXPECT_EQ(Background(1, 2), QColor(0xFF, 0x00, 0x00));  // Device: the channel's colour
  EXPECT_EQ(Background(2, 7), QColor(0xAA, 0x00, 0x00));  // on air
  EXPECT_EQ(Background(3, 7), QColor(0xEE, 0xEE, 0xEE));  // empty: "Blank"
  EXPECT_EQ(view_.SelectionTotal(), "00:00:30;00");
  EXPECT_EQ(totals.count(), 1);
  // What is painted is the model's colours, not the style's highlight of the selected line.
  const QImage painted = view_.viewport()->grab().toImage();
  for (const auto& [line, column] : {std::pair{1, 7}, {1, 3}, {2, 7}, {3, 7}}) {
    // The sample lies one pixel in from the cell's lower left corner, where background rather than
    // text is expected.
    const QRect rect = view_.visualRect(view_.grid_model().index(line - 1, column));
    EXPECT_EQ(painted.pixelColor(rect.left() + 1, rect.bottom() - 1), Background(line, column))
        << line << "," << column;
  }

  // The operator extends the selection: the view asks for a redraw, which totals both rows.
  QSignalSpy redraws(&view_, &RundownGridView::RedrawNeeded);
  const QRect cell = view_.visualRect(view_.grid_model().index(1, 4));
  QTest::mouseClick(view_.viewport(), Qt::LeftButton, Qt::ShiftModifier, cell.center());
  EXPECT_GE(redraws.count(), 1);
  EXPECT_EQ(view_.Row(), 1);
  EXPECT_EQ(view_.RowSel(), 2);
  // No window is connected here to answer RedrawNeeded, so the test makes the redraw itself.
  grid_.RefreshPlaylistGrid(1, false, false);
  EXPECT_EQ(view_.SelectionTotal(), "00:01:30;05");
  EXPECT_EQ(Background(2, 7), QColor(0xFF, 0xFF, 0x00));
  EXPECT_EQ(Background(2, 3), QColor(0xAA, 0x00, 0x00));
}

// After scrolling to the end, the last line has to show event row 0 and not a row numbered like
// the line.
TEST_F(GridViewTest, ScrolledLinesAreDrawnAndTheLastLineShowsRowZero) {
  RundownEvent zero = ServerRow("ROWZERO");
  store_.Event(1, 0) = zero;
  QSignalSpy redraws(&view_, &RundownGridView::RedrawNeeded);
  view_.scrollToBottom();
  // At least one request is enough; the test does not fix how many signals one scroll gives.
  EXPECT_GE(redraws.count(), 1);
  grid_.RefreshPlaylistGrid(1, false, false);
  EXPECT_TRUE(view_.LineIsVisible(kLastGridLine));
  EXPECT_EQ(view_.RowData(kLastGridLine), 0);
  EXPECT_EQ(view_.CellText(kLastGridLine, 0), "0");
  EXPECT_EQ(view_.CellText(kLastGridLine, 5), FixedText("ROWZERO", kIdWidth));
  EXPECT_FALSE(view_.LineIsVisible(1));
}

}  // namespace
}  // namespace rundown::ui
