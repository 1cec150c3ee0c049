#include "platform/clock.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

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

TEST(ManualClockTest, AMoveTellsTheWatchersWhoseTimeHasComeEarliestFirst) {
  ManualClock clock;
  std::vector<int> told;
  std::int64_t due_a = 30, due_b = 10;
  ClockWatch a = clock.WatchMoves([&] { return due_a; }, [&] { told.push_back(1); });
  ClockWatch b = clock.WatchMoves([&] { return due_b; }, [&] { told.push_back(2); });
  ClockWatch none = clock.WatchMoves([] { return std::int64_t{-1}; }, [&] { told.push_back(3); });
  EXPECT_TRUE(a);
  clock.AdvanceMs(5);
  EXPECT_TRUE(told.empty());
  clock.AdvanceMs(40);
  EXPECT_EQ(told, (std::vector<int>{2, 1}));

  // A watch that ends, even while the clock tells another, hears nothing more; one that outlives
  // its clock ends quietly.
  told.clear();
  ClockWatch ended;
  ClockWatch ender = clock.WatchMoves([] { return std::int64_t{0}; }, [&] { b = ClockWatch(); });
  clock.AdvanceMs(1);
  EXPECT_EQ(told, (std::vector<int>{1}));
  auto gone = std::make_unique<ManualClock>();
  ended = gone->WatchMoves([] { return std::int64_t{0}; }, [] {});
  gone.reset();
}

TEST(ManualClockTest, RunningFreeMovesByItselfAndTellsEveryWatcherWithADueTime) {
  ManualClock clock(std::chrono::system_clock::time_point(std::chrono::seconds(1000)));
  clock.AdvanceMs(100);
  EXPECT_FALSE(clock.MovesByItself());
  int told = 0;
  ClockWatch w = clock.WatchMoves([] { return std::int64_t{5000}; }, [&] { ++told; });
  clock.RunFree();
  EXPECT_TRUE(clock.MovesByItself());
  EXPECT_EQ(told, 1);
  const std::int64_t at = clock.MonotonicMs();
  EXPECT_GE(at, 100);
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_GE(clock.MonotonicMs(), at + 20);
  EXPECT_GE(clock.WallClock().time_since_epoch(), std::chrono::milliseconds(1000120));
  const std::int64_t before = clock.MonotonicMs();
  clock.AdvanceMs(1000);
  EXPECT_GE(clock.MonotonicMs(), before + 1000);
}

TEST(SystemClockTest, MonotonicTimeDoesNotGoBackwards) {
  SystemClock clock;
  const auto a = clock.MonotonicMs();
  EXPECT_GE(clock.MonotonicMs(), a);
}

}  // namespace
}  // namespace platform
