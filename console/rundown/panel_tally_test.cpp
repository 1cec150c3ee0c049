/*
 * Tests the tally and the meters of the rundown panels without a window. RecordingPanels stands in
 * for the surface and keeps the last picture for each panel and button, with a count of how often
 * each button was set. The meter tests call Draw with one level on all channels and reduce the
 * strokes to the first bar with Bar1. Peaks live in the RundownMeters object, so tests that need a
 * clean start make a new one.
 */
#include "console/rundown/panel_tally.h"

#include <gtest/gtest.h>

#include <map>

#include "console/serverlink/channel_status_record.h"

namespace rundown {
namespace {

// A button never set reads as picture 0, which is neither loop picture, so the first tally sets
// the loop button. The counts in `sets` are by button and not by panel.
class RecordingPanels : public RundownPanelSurface {
 public:
  void SetButtonPicture(int panel, PanelButton button, int picture) override {
    pictures[{panel, button}] = picture;
    ++sets[button];
  }
  int ButtonPicture(int panel, PanelButton button) const override {
    const auto it = pictures.find({panel, button});
    return it == pictures.end() ? 0 : it->second;
  }
  void SetStackLampVisible(int panel, bool visible) override { lamp[panel] = visible; }
  void PaintMeter(int panel, const std::vector<MeterStroke>& strokes) override {
    painted[panel] = strokes;
  }

  std::map<std::pair<int, PanelButton>, int> pictures;
  std::map<PanelButton, int> sets;
  std::map<int, bool> lamp;
  std::map<int, std::vector<MeterStroke>> painted;
};

TEST(PanelTallyTest, PicturesFollowTheStatusFlags) {
  RecordingPanels panels;
  serverlink::ChannelStatusRecord status;
  status.Playing = -1;
  status.Stacked = -1;
  ShowRundownTally(panels, 2, status, false);
  EXPECT_EQ(panels.ButtonPicture(2, PanelButton::kPlay), kPicturePlayOn);
  EXPECT_EQ(panels.ButtonPicture(2, PanelButton::kStop), kPictureStopOff);
  EXPECT_EQ(panels.ButtonPicture(2, PanelButton::kPause), kPicturePauseOff);
  EXPECT_EQ(panels.ButtonPicture(2, PanelButton::kLoop), kPictureLoopOff);
  EXPECT_TRUE(panels.lamp[2]);

  // Clearing the record drops the play and stack flags of the first half, so the pictures below
  // must go off as well as on.
  status = {};
  status.Stopped = -1;
  status.Still = -1;
  status.Status9Bit1 = -1;  // only byte 9 bit 0 shows the lamp
  ShowRundownTally(panels, 2, status, true);
  EXPECT_EQ(panels.ButtonPicture(2, PanelButton::kStop), kPictureStopOn);
  EXPECT_EQ(panels.ButtonPicture(2, PanelButton::kPause), kPicturePauseOn);
  EXPECT_EQ(panels.ButtonPicture(2, PanelButton::kPlay), kPicturePlayOff);
  EXPECT_EQ(panels.ButtonPicture(2, PanelButton::kLoop), kPictureLoopOn);
  EXPECT_FALSE(panels.lamp[2]);

  // Replies that leave the loop flag as it is do not replace the loop picture.
  ShowRundownTally(panels, 2, status, true);
  ShowRundownTally(panels, 2, status, true);
  // The first two calls each changed the loop picture, from 0 to 105 and from 105 to 106. The two
  // repeats add nothing.
  EXPECT_EQ(panels.sets[PanelButton::kLoop], 2);
  ShowRundownTally(panels, 2, status, false);
  EXPECT_EQ(panels.sets[PanelButton::kLoop], 3);
  EXPECT_EQ(panels.ButtonPicture(2, PanelButton::kLoop), kPictureLoopOff);
  EXPECT_EQ(panels.sets[PanelButton::kPlay], 5);  // the other pictures are set every time
}

std::array<std::int16_t, 9> Levels(std::int16_t level) {
  std::array<std::int16_t, 9> levels{};
  levels.fill(level);
  levels[0] = 0;
  return levels;
}

// The segments of bar 1 that a paint lit, and where its peak line was last drawn.
struct BarPaint {
  int lit = 0;
  int last_peak_y = -1;
  int peak_lines = 0;
};
// Bar 1 is the one that starts at x 0. The peak test comes first because the peak line has the
// same red as a lit top segment and would otherwise be counted as lit. Dark segments, such as
// 0x400000, match none of the three colours.
BarPaint Bar1(const std::vector<MeterStroke>& strokes) {
  BarPaint bar;
  for (const MeterStroke& s : strokes) {
    if (s.x1 != 0) continue;
    if (s.peak) {
      bar.last_peak_y = s.y;
      ++bar.peak_lines;
    } else if (s.rgb == 0x00FFFFu || s.rgb == 0xFFFF00u || s.rgb == 0xFF0000u) {
      ++bar.lit;
    }
  }
  return bar;
}

TEST(PanelMetersTest, SegmentsLitByLevel) {
  struct Case {
    std::int16_t level;
    int lit;
    int peak_y;  // -1: no peak line
  };
  // The level is scaled by 0.6, and the lit count is one less than the result: 50 gives 30, so 29
  // segments are lit and the peak lies at 1830 - 29 * 30 = 960. Level 1 scales to 0.6 and counts
  // as 1, which lights nothing but puts a peak at 1830, just below the lowest segment at 1800.
  const Case cases[] = {
      {0, 0, -1},    {-5, 0, -1},   {1, 0, 1830},  {2, 0, 1830},  {3, 1, 1800},
      {50, 29, 960}, {67, 39, 660}, {100, 59, 60}, {101, 60, 30},
  };
  for (const Case& c : cases) {
    // New meters for each case, or the peak held from a higher level would show in the next one.
    RundownMeters meters;
    const BarPaint bar = Bar1(meters.Draw(1, 1, 2, Levels(c.level)));
    EXPECT_EQ(bar.lit, c.lit) << c.level;
    EXPECT_EQ(bar.last_peak_y, c.peak_y) << c.level;
  }
}

TEST(PanelMetersTest, BarGeometryByChannelCount) {
  for (int count : {2, 4, 8}) {
    RundownMeters meters;
    const std::vector<MeterStroke> strokes = meters.Draw(1, 1, count, Levels(0));
    // At level 0 there are no peak lines, so the strokes are exactly 60 segments for each bar.
    ASSERT_EQ(strokes.size(), static_cast<std::size_t>(count * 60)) << count;
    // With gaps of 15 the bars fill the whole width of 345: 2 * 165 + 15, 4 * 75 + 3 * 15 and 8 *
    // 30 + 7 * 15.
    const int width = count == 2 ? 165 : count == 4 ? 75 : 30;
    for (int k = 1; k <= count; ++k) {
      const MeterStroke& first = strokes[static_cast<std::size_t>((k - 1) * 60)];
      EXPECT_EQ(first.x1, (k - 1) * (width + 15));
      EXPECT_EQ(first.x2, first.x1 + width);
      EXPECT_EQ(first.y, 1800);
      EXPECT_EQ(strokes[static_cast<std::size_t>((k - 1) * 60 + 59)].y, 30);
    }
    EXPECT_EQ(strokes.back().x2, 345);
  }
  // Band edges: level 93 (56 segments) lights cyan to 16, yellow to 54, red from 55; 57 is dark.
  {
    RundownMeters meters;
    const std::vector<MeterStroke> strokes = meters.Draw(1, 1, 2, Levels(93));
    EXPECT_EQ(strokes[15 * 2].rgb, 0x00FFFFu);  // segment 16, each followed by its peak line
    EXPECT_EQ(strokes[16 * 2].rgb, 0xFFFF00u);
    EXPECT_EQ(strokes[54 * 2].rgb, 0xFF0000u);
    EXPECT_EQ(strokes[56 * 2].rgb, 0x400000u);
    EXPECT_TRUE(strokes[15 * 2 + 1].peak);
  }
  RundownMeters meters;
  EXPECT_TRUE(meters.Draw(1, 1, 3, Levels(50)).empty());
  EXPECT_TRUE(meters.Draw(5, 1, 2, Levels(50)).empty());
  // The refused paints above left no peak behind.
  EXPECT_EQ(meters.PeakLevel(1, 1, 1), 0);
}

TEST(PanelMetersTest, PeakAgesOutDuringTheEighthQuietPaint) {
  RundownMeters meters;
  meters.Draw(2, 3, 2, Levels(67));  // raises the peak to 40
  EXPECT_EQ(meters.PeakLevel(2, 3, 1), 40);
  EXPECT_EQ(meters.PeakAge(2, 3, 1), 60);
  struct Step {
    int call;
    int peak_after;
    int age_after;
    int peak_lines;
  };
  // The age grows by the 60 segments of each paint, so it stands at 480 after the seventh quiet
  // one. In the eighth, 21 more peak lines bring it to 501, past the limit of 500, and the peak is
  // dropped partway through the bar.
  const Step steps[] = {
      {1, 40, 120, 60},
      {2, 40, 180, 60},
      {7, 40, 480, 60},
      {8, 0, 0, 21},
  };
  int call = 0;
  for (const Step& s : steps) {
    BarPaint bar;
    // Calls are counted across the steps, so step 7 paints five more times after step 2, and `bar`
    // holds the last of those paints.
    while (call < s.call) {
      bar = Bar1(meters.Draw(2, 3, 2, Levels(0)));
      ++call;
    }
    EXPECT_EQ(meters.PeakLevel(2, 3, 1), s.peak_after) << s.call;
    EXPECT_EQ(meters.PeakAge(2, 3, 1), s.age_after) << s.call;
    EXPECT_EQ(bar.peak_lines, s.peak_lines) << s.call;
  }
  // Other panels and playlists keep peaks of their own.
  EXPECT_EQ(meters.PeakLevel(3, 2, 1), 0);
  // Any level that lights at least one segment raises the peak again at once.
  meters.Draw(2, 3, 2, Levels(2));
  EXPECT_EQ(meters.PeakLevel(2, 3, 1), 1);
}

}  // namespace
}  // namespace rundown
