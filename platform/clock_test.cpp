#include "platform/clock.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

TEST(ManualClockTest, MovesOnlyWhenAdvancedAndNeverBackwards) {
  ManualClock clock(std::chrono::system_clock::time_point(std::chrono::seconds(1000)));
  EXPECT_EQ(clock.MonotonicMs(), 0);
  clock.AdvanceMs(70);
  clock.AdvanceMs(-5);
  EXPECT_EQ(clock.MonotonicMs(), 70);
  EXPECT_EQ(clock.WallClock().time_since_epoch(), std::chrono::milliseconds(1000070));
  clock.SetWallClock(std::chrono::system_clock::time_point(std::chrono::seconds(5)));
  EXPECT_EQ(clock.MonotonicMs(), 70);
}

TEST(SystemClockTest, MonotonicTimeDoesNotGoBackwards) {
  SystemClock clock;
  const auto a = clock.MonotonicMs();
  EXPECT_GE(clock.MonotonicMs(), a);
}

}  // namespace
}  // namespace platform
