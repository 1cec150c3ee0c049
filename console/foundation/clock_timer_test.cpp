#include "console/foundation/clock_timer.h"

#include <gtest/gtest.h>

#include <QTest>

#include "platform/clock.h"

namespace foundation {
namespace {

TEST(ClockTimer, StartsStopsAndFallsDueByTheClock) {
  ClockTimer timer(1000);
  EXPECT_FALSE(timer.Enabled());
  EXPECT_FALSE(timer.Due(5000));
  timer.Start(200);
  EXPECT_EQ(timer.DueMs(), 1200);
  EXPECT_FALSE(timer.Due(1199));
  EXPECT_TRUE(timer.Due(1200));
  timer.SetInterval(20);
  EXPECT_EQ(timer.DueMs(), 1200);  // a running timer keeps its due time
  timer.Start(1100);
  EXPECT_EQ(timer.DueMs(), 1120);
  timer.Stop();
  EXPECT_FALSE(timer.Enabled());
  EXPECT_EQ(EarlierDue(-1, 30), 30);
  EXPECT_EQ(EarlierDue(40, 30), 30);
  EXPECT_EQ(EarlierDue(-1, -1), -1);
}

TEST(ClockTimerDriver, TicksWhenSomethingIsDueAndSleepsOtherwise) {
  platform::ManualClock clock;
  std::int64_t due = 10;
  int ticks = 0;
  ClockTimerDriver driver(
      clock, [&] { return due; },
      [&] {
        ++ticks;
        if (clock.MonotonicMs() >= due) due = -1;
      });
  clock.AdvanceMs(10);
  driver.Rearm();
  EXPECT_TRUE(QTest::qWaitFor([&] { return ticks == 1; }, 1000));
  EXPECT_FALSE(driver.Armed());
}

}  // namespace
}  // namespace foundation
