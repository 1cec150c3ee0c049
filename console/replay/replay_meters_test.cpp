/*
 * Checks the scaling, bar geometry, colour zones and peak hold of both painters through the
 * drawing steps they return. Segments and LastPeakY pick one meter's steps out of the list, and
 * LitSegments tells lit from unlit by colour. Painting changes the peak table, so the tests that
 * repeat over several cases build a new table and new painters for each.
 */
#include "console/replay/replay_meters.h"

#include <gtest/gtest.h>

namespace replay {
namespace {

using serverlink::MeterDrawOp;
using serverlink::Rgb;

ReplayMeterLevels Levels(std::int16_t l1, std::int16_t l2 = 0) {
  ReplayMeterLevels levels{};
  levels[1] = l1;
  levels[2] = l2;
  return levels;
}

std::vector<MeterDrawOp> Segments(const std::vector<MeterDrawOp>& ops, int meter) {
  std::vector<MeterDrawOp> out;
  for (const MeterDrawOp& op : ops) {
    if (op.kind == MeterDrawOp::kSegment && op.meter == meter) out.push_back(op);
  }
  return out;
}

// Only the three full zone colours count as lit; an unlit segment has a darker one, such as {64,
// 0, 0} in the red zone.
int LitSegments(const std::vector<MeterDrawOp>& segments) {
  int lit = 0;
  for (const MeterDrawOp& op : segments) {
    const Rgb& c = op.colour;
    lit += (c == Rgb{0, 255, 255} || c == Rgb{255, 255, 0} || c == Rgb{255, 0, 0}) ? 1 : 0;
  }
  return lit;
}

// The peak line of the last segment step of a meter, or -1 when none is drawn there.
int LastPeakY(const std::vector<MeterDrawOp>& ops, int meter) {
  // A segment step resets the result, so only a peak line drawn after the meter's last segment is
  // reported, and one drawn earlier in the same pass is forgotten.
  int y = -1;
  for (const MeterDrawOp& op : ops) {
    if (op.meter != meter) continue;
    if (op.kind == MeterDrawOp::kSegment) y = -1;
    if (op.kind == MeterDrawOp::kPeak) y = op.y;
  }
  return y;
}

class MetersTest : public ::testing::Test {
 protected:
  serverlink::MeterPeakHold shared_;
  PeakHoldReplayMeters meters_{shared_};
};

TEST_F(MetersTest, LevelsLightSegmentsByEachPaintersScale) {
  struct Case {
    bool play;
    std::int16_t level;
    int segments;
    int lit;
  };
  // A segment lights when its number is below the scaled level: 100 x 1.2 = 120 lights 119 of 120,
  // while 101 x 1.2 rounds to 121 and lights them all. On the record meter 101 x 0.6 = 60.6
  // becomes 61 and lights all 60, and 50 x 0.6 = 30 lights 29.
  for (const Case& c :
       {Case{true, 0, 120, 0}, Case{true, 100, 120, 119}, Case{true, 101, 120, 120},
        Case{false, 100, 60, 59}, Case{false, 101, 60, 60}, Case{false, 50, 60, 29}}) {
    serverlink::MeterPeakHold fresh;
    PeakHoldReplayMeters meters(fresh);
    const auto ops = c.play ? meters.DrawReplayPlayMeters(0, 2, Levels(c.level))
                            : meters.DrawReplayRecordMeters(1, 2, Levels(c.level));
    const auto segments = Segments(ops, 1);
    ASSERT_EQ(static_cast<int>(segments.size()), c.segments) << c.play << c.level;
    EXPECT_EQ(LitSegments(segments), c.lit) << c.play << c.level;
  }
}

TEST_F(MetersTest, PlayAndRecordGeometryAndZones) {
  const auto play = meters_.DrawReplayPlayMeters(0, 2, Levels(101, 101));
  const auto bar1 = Segments(play, 1);
  const auto bar2 = Segments(play, 2);
  EXPECT_TRUE(Segments(play, 3).empty());
  EXPECT_EQ(bar1[0].x, 0);
  EXPECT_EQ(bar1[0].width, 330);
  // One bar of 330 plus the gap of 30.
  EXPECT_EQ(bar2[0].x, 360);
  EXPECT_EQ(bar1[0].y, 3600);                       // segment 1
  EXPECT_EQ(bar1[119].y, 30);                       // segment 120
  EXPECT_EQ(bar1[31].colour, (Rgb{0, 255, 255}));   // 32
  EXPECT_EQ(bar1[32].colour, (Rgb{255, 255, 0}));   // 33
  EXPECT_EQ(bar1[107].colour, (Rgb{255, 255, 0}));  // 108
  EXPECT_EQ(bar1[108].colour, (Rgb{255, 0, 0}));    // 109
  // Level 101 scales to 121, one past the top segment, which puts the peak line at 3660 - 3630 =
  // 30.
  EXPECT_EQ(LastPeakY(play, 1), 3660 - 30 * 121);

  const auto record = meters_.DrawReplayRecordMeters(2, 2, Levels(100, 100));
  EXPECT_EQ(Segments(record, 2)[0].x, 180);
  EXPECT_EQ(Segments(record, 1)[0].width, 165);
  EXPECT_EQ(Segments(record, 1)[0].y, 1800);
  EXPECT_EQ(Segments(record, 1)[15].colour, (Rgb{0, 255, 255}));  // 16
  EXPECT_EQ(Segments(record, 1)[16].colour, (Rgb{255, 255, 0}));  // 17
  EXPECT_EQ(Segments(record, 1)[59].colour, (Rgb{64, 0, 0}));     // 60, unlit at level 60
  EXPECT_EQ(LastPeakY(record, 1), 1860 - 30 * 60);
  // Four bars are narrower; another count draws bars of no width.
  EXPECT_EQ(Segments(meters_.DrawReplayPlayMeters(0, 4, Levels(10)), 4)[0].width, 165);
  EXPECT_TRUE(meters_.DrawReplayRecordMeters(1, 3, Levels(10)).empty());
}

TEST_F(MetersTest, PeakHoldsForFiveHundredSegmentStepsAndPlayPeaksAreShared) {
  struct Case {
    bool play;
    int calls_kept;  // calls after the raising one that still show the peak
  };
  // The raising call and the kept ones make 4 x 120 or 8 x 60 segment steps for one bar, 480
  // either way. The next call passes 500, so the peak drops while that call is drawing.
  for (const Case& c : {Case{true, 3}, Case{false, 7}}) {
    serverlink::MeterPeakHold table;
    PeakHoldReplayMeters meters(table);
    auto draw = [&](std::int16_t level) {
      return c.play ? meters.DrawReplayPlayMeters(0, 2, Levels(level))
                    : meters.DrawReplayRecordMeters(3, 2, Levels(level));
    };
    const int raised_y = LastPeakY(draw(50), 1);
    ASSERT_GT(raised_y, 0);
    for (int k = 0; k < c.calls_kept; ++k) EXPECT_EQ(LastPeakY(draw(0), 1), raised_y) << k;
    EXPECT_EQ(LastPeakY(draw(0), 1), -1) << c.play;  // dropped to the level, 0
  }
  // The play painter's meter set 0 is the shared table's: a peak held there shows on the next
  // channel's meter too.
  meters_.DrawReplayPlayMeters(0, 2, Levels(80));
  // 80 x 1.2 = 96 lands in the shared table, while the record painter's own table stays at 0.
  EXPECT_EQ(shared_.Peak(1, 0), 96);
  EXPECT_EQ(meters_.record_peaks().Peak(1, 0), 0);
}

}  // namespace
}  // namespace replay
