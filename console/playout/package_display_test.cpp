/*
 * Checks the models without a window: cell texts, the list and bank grids, focus colours, tally
 * pictures and the meter. Input is built by hand, and the status colour table holds a different
 * number in each entry, so a colour in the result tells which entry it came from. The meter checks
 * share one peak table and must stay in order, because a peak's hold depends on the draws before
 * it.
 */
#include "console/playout/package_display.h"

#include <gtest/gtest.h>

#include "console/rundown/grid_settings.h"
#include "console/serverlink/channel_status_record.h"

namespace playout {
namespace {

TEST(PackageDisplayTest, CellTexts) {
  struct Case {
    std::int16_t auto_play, skip;
    std::uint8_t transition, speed;
    std::int16_t reverse;
    std::array<std::uint8_t, 9> levels;
    const char *control, *speed_text, *audio;
  };
  const std::array<std::uint8_t, 9> all_on{0, 100, 100, 100, 100, 100, 100, 100, 100};
  // M-25 means tracks 2 and 5, not a number. The third case has all levels at 0 and a transition
  // of neither 0 nor 1, which leaves nothing after the bar; the last shows that a Reverse of 1
  // still reads as forward, as only -1 counts.
  const Case cases[] = {
      {-1, 0, 0, 0, -1, all_on, "A | C", "N/A", ""},
      {0, -1, 1, 50, -1, {0, 100, 0, 100, 100, 0, 100, 100, 100}, "P_S | X", "R-50", "M-25"},
      {-1, -1, 2, 100, 0, {}, "A_S | ", "F-100", "M-ALL"},
      {0, 0, 0, 200, 1, {0, 100, 100, 99, 0, 100, 100, 100, 100}, "P | C", "F-200", "M-34"},
  };
  for (const Case& c : cases) {
    PackageItem item;
    item.AutoPlay = c.auto_play;
    item.Skip = c.skip;
    item.Transition = c.transition;
    item.Speed = c.speed;
    item.Reverse = c.reverse;
    item.AudioLevel = c.levels;
    EXPECT_EQ(ItemControlText(item), QLatin1String(c.control));
    EXPECT_EQ(ItemSpeedText(item), QLatin1String(c.speed_text));
    EXPECT_EQ(ItemAudioText(item), QLatin1String(c.audio));
  }
}

TEST(PackageDisplayTest, TheListGridShowsUsedRowsColouredByState) {
  rundown::GridSettings colours;
  for (int k = 0; k < rundown::kStatusColourCount; ++k) {
    colours.StatusColours[static_cast<std::size_t>(k)].Foreground = 100 + k;
    colours.StatusColours[static_cast<std::size_t>(k)].Background = 200 + k;
  }
  colours.SelectColours[rundown::kSelectBlank] = {QStringLiteral("Blank"), 1, 2, 0, 0};
  PackageList list;
  EXPECT_EQ(BuildPackageListGrid(list, colours).size(), 1u);  // one blank row

  const std::uint8_t states[] = {1, 2, 3, 4, 5, 7, 10, 0, 6};
  // Each status background is 200 plus its entry: states 1 and 3 share entry 0, 4 and 5 share
  // entry 8. States 0 and 6 have no entry and get the blank colour's 2.
  const std::int32_t backs[] = {200, 207, 200, 208, 208, 202, 204, 2, 2};
  for (std::size_t i = 0; i < std::size(states); ++i) {
    PackageItem& item = list[i * 2];  // gaps between the used rows
    item = NewPackageItem();
    item.State = states[i];
    item.Number = static_cast<std::int16_t>(i + 1);
  }
  list[0].Id = QStringLiteral("ID0");
  // Frames come first here, so 4 is the hours; both time cells must read 04:03:02:01 although the
  // two arrays run opposite ways.
  list[0].InPoint = {1, 2, 3, 4};
  list[0].TotalTime = {4, 3, 2, 1};  // hours first
  const std::vector<PackageGridRow> rows = BuildPackageListGrid(list, colours);
  ASSERT_EQ(rows.size(), std::size(states));
  for (std::size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(rows[i].row_data, static_cast<int>(i * 2));
    EXPECT_EQ(rows[i].back, backs[i]) << int(states[i]);
  }
  EXPECT_EQ(rows[0].cells[3], QStringLiteral("ID0"));
  EXPECT_EQ(rows[0].cells[4], QStringLiteral("04:03:02:01"));
  EXPECT_EQ(rows[0].cells[7], QStringLiteral("04:03:02:01"));
  EXPECT_EQ(rows[8].cells[9], QStringLiteral("9"));
  EXPECT_EQ(rows[1].fore, 107);

  EXPECT_EQ(RestoredGridRow(5, 9), 5);
  EXPECT_EQ(RestoredGridRow(12, 9), 1);
}

TEST(PackageDisplayTest, TheBankGridListsBanksInUse) {
  PackageBankTable table(51);
  EXPECT_EQ(BuildBankGrid(table).size(), 1u);
  table[3].InUse = -1;
  table[3].Name = QStringLiteral("Bank_3");
  table[3].Duration = QStringLiteral("00:01:00:00");
  table[40].InUse = -1;
  const std::vector<BankGridRow> rows = BuildBankGrid(table);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].row_data, 3);
  EXPECT_EQ(rows[0].cells, (std::array<QString, 4>{QStringLiteral("3"), QStringLiteral("Bank_3"),
                                                   QStringLiteral("00:01:00:00"), QString()}));
  EXPECT_EQ(rows[1].cells[0], QStringLiteral("40"));
}

TEST(PackageDisplayTest, FocusTallyAndMeter) {
  const auto frames = PackageFocusColours(2, 2);
  EXPECT_EQ(frames[2], (FrameColours{0x4040FF, 0x000000}));
  EXPECT_EQ(frames[1], (FrameColours{0x404040, 0xFFFFFF}));
  EXPECT_EQ(PackageFocusColours(1, 1)[1].back, 0xFF4040);
  EXPECT_EQ(PackageFocusColours(0, 1)[1].back, 0x404040);

  serverlink::ChannelStatusRecord status;
  QString stacked = QStringLiteral("NEXT");
  EXPECT_EQ(ShowPackageTally(status, stacked), (PackageTally{47, 35, 31, false}));
  EXPECT_TRUE(stacked.isEmpty());
  status.Stopped = status.Playing = status.Still = status.Stacked = -1;
  stacked = QStringLiteral("NEXT");
  EXPECT_EQ(ShowPackageTally(status, stacked), (PackageTally{48, 36, 32, true}));
  EXPECT_EQ(stacked, QStringLiteral("NEXT"));

  serverlink::MeterPeakHold peaks;
  std::array<std::int16_t, 9> levels{0, 100, 0};
  const auto ops = DrawPackageMeters(peaks, 1, 2, levels);
  int lit = 0;
  for (const auto& op : ops) {
    // Unlit segments are drawn too, in three dark colours, so these are left out of the count.
    if (op.kind == serverlink::MeterDrawOp::kSegment && op.meter == 1 &&
        op.colour != serverlink::Rgb{0, 0x40, 0x40} &&
        op.colour != serverlink::Rgb{0x40, 0x40, 0} && op.colour != serverlink::Rgb{0x40, 0, 0}) {
      ++lit;
    }
  }
  // The factor 0.6 turns level 100 into a peak of 60, while 59 segments count as lit here.
  EXPECT_EQ(lit, 59);
  EXPECT_EQ(peaks.Peak(1, 1), 60);
  levels = {};
  // The hold is counted in draws: the peak outlasts seven silent ones and is gone after the
  // eighth.
  for (int call = 1; call <= 7; ++call) DrawPackageMeters(peaks, 1, 2, levels);
  EXPECT_EQ(peaks.Peak(1, 1), 60);
  DrawPackageMeters(peaks, 1, 2, levels);
  EXPECT_EQ(peaks.Peak(1, 1), 0);
}

}  // namespace
}  // namespace playout
