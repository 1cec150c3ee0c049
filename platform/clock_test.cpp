/*
 * Moves a ManualClock by hand and checks both what it then reads and which watchers it told, at
 * what time and in what order. Watchers here are pairs of lambdas sharing a local due time: the
 * first reports it, the second records the call and re-arms or clears it. One test lets the clock
 * run free, so it sleeps for real; the last reads the system clock.
 */
#include "platform/clock.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <utility>
#include <vector>

namespace platform {
namespace {

TEST(ManualClockTest, MovesOnlyWhenAdvancedAndNeverBackwards) {
  ManualClock clock(std::chrono::system_clock::time_point(std::chrono::seconds(1000)));
  EXPECT_EQ(clock.MonotonicMs(), 0);
  clock.AdvanceMs(70);
  // A negative advance is taken as no move, so the clock stays at 70.
  clock.AdvanceMs(-5);
  EXPECT_EQ(clock.MonotonicMs(), 70);
  // 1000 s is 1000000 ms, and the advance of 70 ms is added to it.
  EXPECT_EQ(clock.WallClock().time_since_epoch(), std::chrono::milliseconds(1000070));
  clock.SetWallClock(std::chrono::system_clock::time_point(std::chrono::seconds(5)));
  EXPECT_EQ(clock.MonotonicMs(), 70);
}

// A move stops at each watcher's due time, earliest first, the clock standing there; a watcher
// that comes due again within the move is told again.
TEST(ManualClockTest, AMoveStopsAtEveryDueTimeWithinItEarliestFirst) {
  ManualClock clock;
  std::vector<std::pair<int, std::int64_t>> told;
  std::int64_t due_a = 30, due_b = 10;
  ClockWatch a = clock.WatchMoves([&] { return due_a; },
                                  [&] {
                                    told.emplace_back(1, clock.MonotonicMs());
                                    due_a = -1;
                                  });
  ClockWatch b = clock.WatchMoves([&] { return due_b; },
                                  [&] {
                                    told.emplace_back(2, clock.MonotonicMs());
                                    // Told at 10 it re-arms for 35, still inside the move from 5
                                    // to 45; told at 35 it has nothing more due.
                                    due_b = due_b == 10 ? 35 : -1;
                                  });
  ClockWatch none =
      clock.WatchMoves([] { return std::int64_t{-1}; }, [&] { told.emplace_back(3, 0); });
  EXPECT_TRUE(a);
  clock.AdvanceMs(5);
  EXPECT_TRUE(told.empty());
  EXPECT_FALSE(clock.InMove());
  clock.AdvanceMs(40);
  EXPECT_EQ(clock.MonotonicMs(), 45);
  EXPECT_EQ(told, (std::vector<std::pair<int, std::int64_t>>{{2, 10}, {1, 30}, {2, 35}}));

  // A watch that ends, even while the clock tells another, hears nothing more; one that outlives
  // its clock ends quietly.
  told.clear();
  // Both fall due at 50 within the move from 45 to 55, but the ender is served at 46 and drops b
  // first, so just a is told.
  due_a = 50;
  due_b = 50;
  std::int64_t due_ender = 46;
  ClockWatch ender = clock.WatchMoves([&] { return due_ender; },
                                      [&] {
                                        EXPECT_TRUE(clock.InMove());
                                        due_ender = -1;
                                        b = ClockWatch();
                                      });
  clock.AdvanceMs(10);
  EXPECT_EQ(told, (std::vector<std::pair<int, std::int64_t>>{{1, 50}}));
  ClockWatch ended;
  auto gone = std::make_unique<ManualClock>();
  // The watch is destroyed after its clock, at the end of the test.
  ended = gone->WatchMoves([] { return std::int64_t{0}; }, [] {});
  gone.reset();
}

TEST(ManualClockTest, RunningFreeMovesByItselfAndTellsEveryWatcherWithADueTime) {
  ManualClock clock(std::chrono::system_clock::time_point(std::chrono::seconds(1000)));
  clock.AdvanceMs(100);
  EXPECT_FALSE(clock.MovesByItself());
  int told = 0;
  ClockWatch w = clock.WatchMoves([] { return std::int64_t{5000}; }, [&] { ++told; });
  // The due time of 5000 lies far ahead, yet the watcher is told once, now, to switch to real
  // time.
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
  // A manual advance adds to the time run freely, hence a lower bound and not an exact value.
  EXPECT_GE(clock.MonotonicMs(), before + 1000);
}

TEST(SystemClockTest, MonotonicTimeDoesNotGoBackwards) {
  SystemClock clock;
  const auto a = clock.MonotonicMs();
  EXPECT_GE(clock.MonotonicMs(), a);
}

}  // namespace
}  // namespace platform
