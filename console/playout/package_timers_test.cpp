/*
 * Checks the two measurements on hand-built items, with no server or clock involved. The first
 * test covers the 30-per-second frame count and its fallback of 100; the fixture then lays out a
 * list around one item on air, and its two tests cover the back-timed sum, the speed stretch and
 * the label colour.
 */
#include "console/playout/package_timers.h"

#include <gtest/gtest.h>

namespace playout {
namespace {

// ItemTime initialisers run frames, seconds, minutes, hours, so {0, 10, 0, 0} is ten seconds and
// {0, 0, 0, 1} is one hour.
PackageItem OnAir(ItemTime in, ItemTime out) {
  PackageItem item = NewPackageItem();
  item.State = item_state::kOnAir;
  item.InPoint = in;
  item.OutPoint = out;
  return item;
}

// The text is passed on unchecked, so a case can hand over a short time code such as 00:00:05.
ChannelPosition At(const char* timecode, double speed = 100, bool recording = false) {
  return {recording, QString::fromLatin1(timecode), speed};
}

TEST(PackageTimersTest, RemainingFramesCountThirtyPerSecondAtBothRates) {
  const PackageItem item = OnAir({0, 0, 0, 0}, {0, 10, 0, 0});
  struct Case {
    const char* position;
    bool recording;
    double frames;
  };
  // The out point counts 300, so 00:00:00;01 leaves 299, and the unreadable seconds in 00:00:xx;05
  // leave a position of 5 and a result of 295.
  const Case cases[] = {
      {"00:00:00;00", false, 100},                             // at the in point: unknown yet
      {"00:00:00;01", false, 299}, {"00:00:09;23", false, 7},  // two frames left at 25, counted as
                                                               // 30 per second
      {"00:00:10;00", false, 0},   {"00:00:11;00", false, 0},   {"00:00:05;00", true, 100},
      {"00:00:05", false, 100},    {"00:00:xx;05", false, 295},  // a field that does not read
                                                                 // counts 0
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RemainingItemTime(item, At(c.position, 100, c.recording)), c.frames) << c.position;
  }
}

// Row 1 is on air for ten seconds. Of the rows below it, 2, 3, 5 and 7 count, with 1, 2, 4 and 8
// seconds, which makes 15. The rows that must stay out carry 30 and 40 seconds, and row 0 five
// minutes, so a row wrongly added shows up in the total.
class BackTimingTest : public ::testing::Test {
 protected:
  BackTimingTest() {
    list_[0] = OnAir({}, {0, 0, 0, 1});  // played, above the row on air
    list_[0].State = item_state::kPlayed;
    list_[0].Duration = {0, 0, 5, 0};
    list_[1] = OnAir({0, 0, 0, 0}, {0, 10, 0, 0});
    Next(2, item_state::kCued, 0, {0, 1, 0, 0});
    Next(3, item_state::kArmed, 0, {0, 2, 0, 0});
    Next(4, item_state::kReady, -1, {0, 30, 0, 0});  // skipped by its flag
    Next(5, item_state::kSkipped, 0, {0, 4, 0, 0});  // state 3 without the flag still counts
    Next(6, item_state::kPlayed, 0, {0, 40, 0, 0});
    list_[7] = NewPackageItem();
    list_[7].AutoPlay = 0;  // a pause does not end the sum
    list_[7].Duration = {0, 8, 0, 0};
  }
  // Replaces the whole row with a new item, which is already marked in use; without that mark its
  // duration would not count.
  void Next(int row, std::uint8_t state, std::int16_t skip, ItemTime duration) {
    PackageItem& item = list_[static_cast<std::size_t>(row)];
    item = NewPackageItem();
    item.State = state;
    item.Skip = skip;
    item.Duration = duration;
  }
  PackageList list_;
};

TEST_F(BackTimingTest, TheRestOfTheItemAndTheRowsToComeAreShown) {
  using L = std::optional<RemainingLabel>;
  // At 25 frames a second, 10 seconds less 10 frames is 9 seconds and 15 frames.
  EXPECT_EQ(UpdatePackageTimers(true, list_, 1, At("00:00:00;10"), true, false),
            (L{{QStringLiteral("00:00:09:15"), kRemainingGrey}}));
  // 9:15 + 1 + 2 + 4 + 8 seconds.
  EXPECT_EQ(UpdatePackageTimers(true, list_, 1, At("00:00:00;10"), false, false),
            (L{{QStringLiteral("00:00:24:15"), kRemainingGrey}}));
  // Outside the item only a forced call shows, from 00:00:00:00.
  EXPECT_EQ(UpdatePackageTimers(true, list_, 1, At("00:00:10;00"), true, false), L{});
  EXPECT_EQ(UpdatePackageTimers(true, list_, 1, At("00:00:00;00"), true, false), L{});
  // Two seconds past the out point the item itself adds nothing, so the 15 seconds are the
  // following rows alone.
  EXPECT_EQ(UpdatePackageTimers(true, list_, 1, At("00:00:12;00"), false, true),
            (L{{QStringLiteral("00:00:15:00"), kRemainingGrey}}));
  // Forcing lifts only the check against the in and out points; a recording channel or a short
  // time code still gives nothing.
  EXPECT_EQ(UpdatePackageTimers(true, list_, 1, At("00:00:05;00", 100, true), true, true), L{});
  EXPECT_EQ(UpdatePackageTimers(true, list_, 1, At("00:00:05"), true, true), L{});
}

TEST_F(BackTimingTest, SlowSpeedsStretchTheTimeAndTheLastFiveSecondsAreRed) {
  struct Case {
    bool is_pal;
    const char* position;
    double speed;
    const char* text;
    std::int32_t colour;
  };
  const Case cases[] = {
      {true, "00:00:00;00", 50, "00:00:15:00", kRemainingGrey},
      {false, "00:00:00;00", 50, "00:00:15:00", kRemainingGrey},
      {false, "00:00:00;00", 100, "00:00:10:00", kRemainingGrey},
      {false, "00:00:00;00", 125, "00:00:10:00", kRemainingGrey},
      {false, "00:00:05;01", 100, "00:00:04:29", kRemainingRed},
      {true, "00:00:05;00", 100, "00:00:05:00", kRemainingGrey},
  };
  for (const Case& c : cases) {
    // The call is forced because several cases sit exactly on the in point, where an unforced call
    // returns nothing.
    const auto label = UpdatePackageTimers(c.is_pal, list_, 1, At(c.position, c.speed), true, true);
    ASSERT_TRUE(label.has_value());
    EXPECT_EQ(label->text, QLatin1String(c.text)) << c.position << " " << c.speed;
    EXPECT_EQ(label->colour, c.colour) << c.text;
  }
  // Past the first minute a drop-frame count would show 00:01:30:02.
  list_[1].OutPoint = {0, 0, 1, 0};
  // One minute is 1800 frames, and speed 50 adds 900 more; 2700 frames at 30 a second make a
  // minute and a half.
  EXPECT_EQ(UpdatePackageTimers(false, list_, 1, At("00:00:00;00", 50), true, true)->text,
            QStringLiteral("00:01:30:00"));
  list_[1].OutPoint = {0, 4, 1, 0};
  // The seconds field reads 04, but the minute in front of it keeps the label grey.
  EXPECT_EQ(UpdatePackageTimers(true, list_, 1, At("00:00:00;00"), true, true)->colour,
            kRemainingGrey);  // 00:01:04:00
}

}  // namespace
}  // namespace playout
