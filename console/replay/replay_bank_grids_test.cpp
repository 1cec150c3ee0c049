/*
 * Drives the grid model as a window would, with a state attached, and inspects its cells directly,
 * without widgets. Most tests change the bank table first and then call a fill, because the cells
 * are a copy that does not follow the table by itself. The references returned by the model stay
 * live, so one taken before a redraw shows the new texts and colours afterwards.
 */
#include "console/replay/replay_bank_grids.h"

#include <gtest/gtest.h>

#include "console/foundation/settings_store.h"
#include "console/replay/replay_test_support.h"
#include "console/replay/replay_window_state.h"

namespace replay {
namespace {

class GridsTest : public ::testing::Test {
 protected:
  // grids_ is declared last because it is handed the other three members. The settings may be
  // filled after it is constructed, since it reads them at set-up and not before.
  GridsTest() : grids_(banks_, settings_, &state_) {
    foundation::ReplaySettings& rs = settings_.ReplaySettings;
    rs.FontName = QStringLiteral("Arial Narrow");
    rs.FontSize = 12;
    rs.FontBold = true;
    for (int n = 1; n <= 4; ++n) rs.AngleNames[n] = QStringLiteral("Cam %1").arg(n);
  }
  ReplayClip& Clip(int bank, int item) { return banks_.Clip(0, bank, item); }

  foundation::SettingsStore settings_;
  ReplayBanks banks_;
  ReplayWindowState state_;
  ReplayBankGrids grids_;
};

TEST_F(GridsTest, SetUpLaysOutBothGridsWithTheReplayFont) {
  grids_.SetUpBankGrids(false);
  const ReplayGrid& bank = grids_.bank_grid();
  const ReplayGrid& clip = grids_.clip_grid();
  EXPECT_EQ(bank.Cell(0, 0).text, QStringLiteral("#"));
  EXPECT_EQ(bank.Cell(0, 1).text, QStringLiteral("Banks"));
  EXPECT_EQ(bank.Cell(99, 0).text, QStringLiteral("99"));
  EXPECT_EQ(bank.layout[0].width_twips, 400);
  EXPECT_EQ(bank.layout[1].width_twips, 2000);
  EXPECT_EQ(clip.layout[0].width_twips, 770);
  EXPECT_EQ(clip.layout[4].alignment, GridAlignment::kLeftCentre);
  EXPECT_EQ(clip.Cell(0, 3).text, QStringLiteral("Cam 3"));
  EXPECT_EQ(clip.font, (ReplayGridFont{QStringLiteral("Arial Narrow"), 12, true, false}));
}

TEST_F(GridsTest, FillShowsDescriptionsOrMarksLabelsAndRatingColours) {
  banks_.Bank(0, 5).Name = QStringLiteral("Five");
  ReplayClip& c = Clip(5, 12);
  c.InUse = true;
  // Angle 1 has just a mark in, so that is shown; angle 3 has both, and the description wins.
  c.Angle(1).MarkIn = QStringLiteral("00:01:02;03");
  c.Angle(3).MarkIn = QStringLiteral("00:09:09;09");
  c.Angle(3).Description = QStringLiteral("Header");
  c.Angle(2).Rating = kRatingYellow;
  // Neither this rating nor angle 1's rating of 0 gets a background in a whole fill, though for
  // different reasons: 9 has no colour, and unrated cells are skipped.
  c.Angle(4).Rating = 9;  // no colour of its own
  grids_.SetUpBankGrids(false);
  grids_.FillBankGrid(0, 5);

  const ReplayGrid& clip = grids_.clip_grid();
  EXPECT_EQ(grids_.bank_grid().Cell(5, 1).text, QStringLiteral("Five"));
  EXPECT_EQ(clip.Cell(12, 0).text, QStringLiteral("0512"));
  EXPECT_EQ(clip.Cell(12, 1).text, QStringLiteral("00:01:02;03"));
  EXPECT_EQ(clip.Cell(12, 3).text, QStringLiteral("Header"));
  EXPECT_EQ(clip.Cell(13, 1).text, QString());  // not in use
  EXPECT_EQ(clip.Cell(12, 2).background, kCellYellow);
  EXPECT_FALSE(clip.Cell(12, 1).background.has_value());  // rating 0 left as cleared
  EXPECT_FALSE(clip.Cell(12, 4).background.has_value());
  EXPECT_EQ(grids_.bank_grid().row, 5);
  EXPECT_EQ(state_.BankRow, 5);
  EXPECT_EQ(state_.BankColumn, 1);

  // One row redrawn: rated red, then unrated, turns red and then white.
  c.Angle(2).Rating = kRatingRed;
  // Changing the table does not repaint anything; the row has to be filled again. Filling one row
  // paints unrated cells white, since nothing has cleared the previous red.
  grids_.FillClipGrid(0, 5, 12);
  EXPECT_EQ(clip.Cell(12, 2).background, kCellRed);
  c.Angle(2).Rating = kRatingNone;
  grids_.FillClipGrid(0, 5, 12);
  EXPECT_EQ(clip.Cell(12, 2).background, kCellWhite);
  // A rating without a colour leaves what the cell had.
  c.Angle(2).Rating = 7;
  grids_.FillClipGrid(0, 5, 12);
  EXPECT_EQ(clip.Cell(12, 2).background, kCellWhite);
}

TEST_F(GridsTest, FillKeepsTheOperatorsSelection) {
  grids_.SetUpBankGrids(false);
  grids_.FillBankGrid(0, 3);
  // The current cell is 40/2 and the opposite corner 42/3. All four numbers differ, so a mix-up of
  // row, column or corner would show.
  grids_.SelectClipCell(40, 2, 42, 3);
  grids_.FillClipGrid(0, 3);
  EXPECT_EQ(grids_.clip_grid().row, 40);
  EXPECT_EQ(grids_.clip_grid().column, 2);
  EXPECT_EQ(grids_.clip_grid().selection_row, 42);
  EXPECT_EQ(grids_.clip_grid().selection_column, 3);
  EXPECT_EQ(grids_.ReplayCellLabel(), QStringLiteral("03-40"));
}

TEST_F(GridsTest, SubClipBoxesComeFromTheSelectedRecordedAngle) {
  ReplayClip& c = Clip(5, 7);
  c.InUse = true;
  c.Angle(2) = SampleAngle(2);
  // No set-up is needed here: the boxes are taken from the bank table and the selected cells, not
  // from the grid texts. This fill makes bank 5 the current one.
  grids_.FillBankGrid(0, 5);
  struct Case {
    const char* prefix;
    const char* append;
    int column;
    QString id;
  };
  for (const Case& k : {Case{"", "", 2, QStringLiteral("-0507B-")},
                        Case{"PX", "AP", 2, QStringLiteral("PX-0507B-AP")},
                        Case{"PX", "AP", 0, QString()},     // the label column
                        Case{"PX", "AP", 3, QString()}}) {  // an angle never recorded
    // The settings change between cases without rebuilding the grids, which works because prefix
    // and append are read each time the boxes are built.
    settings_.ReplaySettings.SubclipPrefix = QString::fromLatin1(k.prefix);
    settings_.ReplaySettings.SubclipAppend = QString::fromLatin1(k.append);
    // Row 7 is the recorded clip; the column picks the angle, with 2 giving the letter B.
    grids_.SelectClipCell(7, k.column, 7, k.column);
    grids_.BuildReplaySubClipId();
    const ReplaySubClipBoxes& boxes = grids_.sub_clip_boxes();
    EXPECT_EQ(boxes.SubId, k.id) << k.column;
    EXPECT_EQ(boxes.Description, k.id.isEmpty() ? QString() : SampleAngle(2).Description);
    EXPECT_EQ(boxes.Fields[4], k.id.isEmpty() ? QString() : SampleAngle(2).UserField4);
  }
}

TEST_F(GridsTest, StoringAClipUsesTheBankAndShowsItsRow) {
  grids_.FillBankGrid(0, 9);
  ReplayClip clip;
  clip.InUse = true;
  clip.Angle(1).MarkIn = QStringLiteral("00:00:00;00");
  clip.Angle(2).Description = QStringLiteral("Save");
  grids_.StoreReplayClip(9, 4, clip);
  EXPECT_TRUE(banks_.Bank(0, 9).InUse);  // never named, now filed and served
  // The texts used here pass through normalizing unchanged, so the stored clip can be compared
  // with the original.
  EXPECT_EQ(banks_.Clip(0, 9, 4), clip);
  EXPECT_EQ(grids_.clip_grid().Cell(4, 1).text, QStringLiteral("00:00:00;00"));
  EXPECT_EQ(grids_.clip_grid().Cell(4, 2).text, QStringLiteral("Save"));
}

TEST_F(GridsTest, NextEmptyRowFromTheCurrentOneAndTheScrollThatShowsIt) {
  // Makes rows non-empty through angle 3 alone, which shows that the search looks beyond the first
  // angle. The fill then copies the table into the cells the search reads; the current clip cell
  // survives it.
  auto fill = [&](std::initializer_list<int> items) {
    for (int i : items) {
      Clip(1, i).InUse = true;
      Clip(1, i).Angle(3).Description = QStringLiteral("x");
    }
    grids_.FillBankGrid(0, 1);
  };
  fill({7, 8, 9});
  struct Case {
    int from;
    int expected;
  };
  // From 7 the filled rows 7, 8 and 9 are skipped and 10 is chosen; 5 and 10 are empty themselves
  // and stay current. The view still has its default of 100 rows, so nothing scrolls in these
  // cases.
  for (const Case& k : {Case{7, 10}, Case{5, 5}, Case{10, 10}}) {
    grids_.SelectClipCell(k.from, 3, k.from, 3);
    grids_.SelectNextEmptyClipRow();
    EXPECT_EQ(grids_.clip_grid().row, k.expected) << k.from;
    EXPECT_EQ(grids_.clip_grid().column, 1) << k.from;
    EXPECT_EQ(state_.ClipRow, k.expected);
  }
  // No empty row at or after the current one: it stays.
  for (int i = 90; i <= 99; ++i) {
    Clip(1, i).InUse = true;
    // A mark in without a description is enough to make a row count as filled.
    Clip(1, i).Angle(4).MarkIn = QStringLiteral("00:00:00;00");
  }
  grids_.FillBankGrid(0, 1);
  grids_.SelectClipCell(95, 2, 95, 2);
  grids_.SelectNextEmptyClipRow();
  EXPECT_EQ(grids_.clip_grid().row, 95);

  // Ten rows on show from row 1: row 40 becomes the second-to-last one on show.
  fill({30, 31, 32, 33, 34, 35, 36, 37, 38, 39});
  // Rows 1 to 10 are on show, and the count includes the position past the last row, giving 11.
  // The search runs from 30 to 40, and the new top is 40 - 11 + 3 = 32.
  grids_.SetClipGridView(1, 10);
  grids_.SelectClipCell(30, 1, 30, 1);
  grids_.SelectNextEmptyClipRow();
  EXPECT_EQ(grids_.clip_grid().row, 40);
  EXPECT_EQ(grids_.clip_grid().top_row, 32);
  // A row already on show does not scroll.
  grids_.SelectClipCell(36, 1, 36, 1);
  // Rows 36 to 39 are filled, so the search ends at 40 again, which lies within the rows 32 to 41
  // now on show.
  grids_.SelectNextEmptyClipRow();
  EXPECT_EQ(grids_.clip_grid().top_row, 32);
}

}  // namespace
}  // namespace replay
