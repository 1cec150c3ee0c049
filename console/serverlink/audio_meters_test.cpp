/*
 * Checks segment counts and decoded levels against tables of worked values, then reads positions,
 * colours and peaks out of painted display lists. The paint checks depend on call order, since a
 * hold object carries its peaks from one paint to the next.
 */
#include "console/serverlink/audio_meters.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <algorithm>

namespace serverlink {
namespace {

TEST(AudioMeters, LevelToSegments) {
  // Pairs on both sides of a step pin where the next segment starts; 16383 and 16384 straddle the
  // change of step size.
  const std::pair<int, int> cases[] = {{0, 0},      {1, 1},       {182, 1},    {183, 2},
                                       {10920, 60}, {10921, 61},  {16383, 91}, {16384, 90},
                                       {16385, 91}, {65535, 121}, {-5, 0}};
  for (const auto& [level, segments] : cases)
    EXPECT_EQ(LevelToMeterSegments(level), segments) << level;
}

TEST(AudioMeters, LevelReplies) {
  // In order: doubled words (00 10 is 16, so 65535 - 32), a first word too large to double, a
  // full-scale word, 17 bytes whose first is dropped, and a length with no rule.
  const struct {
    QByteArray data;
    std::array<int, 8> levels;
  } cases[] = {
      {QByteArray("\x00\x10\x00\x20", 4), {65503, 65471, 65535, 65535, 65535, 65535, 65535, 65535}},
      {QByteArray("\x80\x00\x00\x01", 4), {65535, 65533, 65535, 65535, 65535, 65535, 65535, 65535}},
      {QByteArray("\xFF\xFF\x00\x00\x00\x00\x00\x00", 8),
       {0, 65535, 65535, 65535, 65535, 65535, 65535, 65535}},
      {QByteArray(1, '\x7F') + QByteArray(16, '\x01'),
       {65278, 65278, 65278, 65278, 65278, 65278, 65278, 65278}},
      {QByteArray(5, '\x01'), {65535, 65535, 65535, 65535, 65535, 65535, 65535, 65535}},
  };
  for (const auto& c : cases) {
    const AudioLevels levels = ParseAudioLevelReply(c.data);
    for (int k = 1; k <= 8; ++k)
      EXPECT_EQ(levels[k], c.levels[k - 1]) << c.data.toHex().toStdString() << " " << k;
  }
}

TEST(AudioMeters, PaintPositionsLitSegmentsAndPeakHold) {
  MeterPeakHold hold;
  std::array<std::int16_t, 9> values{};
  values[1] = 2;
  values[2] = 40;
  auto ops = hold.Paint(1, 2, values);
  // Meter 1: x 0, width 165; segment 1 at y 1800 lit (1 < 2), segment 2 unlit.
  ASSERT_FALSE(ops.empty());
  EXPECT_EQ(ops[0].x, 0);
  EXPECT_EQ(ops[0].width, 165);
  EXPECT_EQ(ops[0].y, 1800);
  EXPECT_EQ(ops[0].colour, (Rgb{0, 255, 255}));
  EXPECT_EQ(ops[1].kind, MeterDrawOp::kPeak);
  EXPECT_EQ(ops[1].y, 1800);  // peak 2: the top lit segment
  EXPECT_EQ(ops[2].colour, (Rgb{0, 64, 64}));
  const auto meter2 =
      std::find_if(ops.begin(), ops.end(), [](const MeterDrawOp& o) { return o.meter == 2; });
  EXPECT_EQ(meter2->x, 180);

  auto widths = [&](int count) {
    values.fill(0);
    auto o = hold.Paint(3, count, values);
    // With all values 0 in a window not painted before, no peak line is added, so the last step is
    // the top segment of the last meter.
    return o.empty() ? 0 : o.back().x;
  };
  EXPECT_EQ(widths(8), 7 * 45);
  EXPECT_EQ(widths(4), 3 * 90);
  EXPECT_EQ(widths(6), 0);

  // A peak of 40 never exceeded again is cleared during the eighth paint after it was set.
  MeterPeakHold peak;
  values.fill(0);
  values[1] = 40;
  peak.Paint(2, 2, values);
  values[1] = 0;
  // The first paint leaves the age at 60 and seven more bring it to 480; step 21 of the eighth
  // reaches 501.
  for (int paint = 1; paint <= 7; ++paint) {
    peak.Paint(2, 2, values);
    EXPECT_EQ(peak.Peak(1, 2), 40) << paint;
  }
  peak.Paint(2, 2, values);
  EXPECT_EQ(peak.Peak(1, 2), 0);
}

}  // namespace
}  // namespace serverlink
