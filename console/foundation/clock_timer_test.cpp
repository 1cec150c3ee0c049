#include "console/foundation/clock_timer.h"

#include <gtest/gtest.h>

#include <QPointer>
#include <QTest>
#include <array>
#include <memory>
#include <vector>

#include "console/foundation/loop_timer.h"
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

// On a manual clock only a move past the due time wakes a driver, however much real time goes by;
// one move past several drivers' due times wakes them earliest first.
TEST(ClockTimerDriver, OnAManualClockMovesFireItNotRealTime) {
  platform::ManualClock clock;
  std::vector<int> ticks;
  std::array<std::int64_t, 2> due = {40, 15};
  std::array<std::unique_ptr<ClockTimerDriver>, 2> drivers;
  for (int d = 0; d < 2; ++d) {
    drivers[static_cast<size_t>(d)] = std::make_unique<ClockTimerDriver>(
        clock, [&due, d] { return due[static_cast<size_t>(d)]; },
        [&, d] {
          ticks.push_back(d);
          due[static_cast<size_t>(d)] = -1;
        });
    drivers[static_cast<size_t>(d)]->Rearm();
  }
  QTest::qWait(60);
  EXPECT_TRUE(ticks.empty());
  clock.AdvanceMs(10);
  QTest::qWait(5);
  EXPECT_TRUE(ticks.empty());
  clock.AdvanceMs(40);
  EXPECT_TRUE(QTest::qWaitFor([&] { return ticks.size() == 2; }, 1000));
  EXPECT_EQ(ticks, (std::vector<int>{1, 0}));

  // Once the clock runs free, a due time is waited for in real time.
  const std::int64_t want = clock.MonotonicMs() + 30;
  due[0] = want;
  clock.RunFree();
  EXPECT_TRUE(QTest::qWaitFor([&] { return ticks.size() == 3; }, 5000));
  EXPECT_GE(clock.MonotonicMs(), want);
}

TEST(LoopTimer, KeepsQTimersWaysOnTheClock) {
  platform::ManualClock clock;
  LoopTimer timer(clock);
  int fired = 0;
  QObject::connect(&timer, &LoopTimer::timeout, [&] { ++fired; });
  timer.start(100);
  EXPECT_TRUE(timer.isActive());
  EXPECT_EQ(timer.interval(), 100);
  clock.AdvanceMs(99);
  QTest::qWait(5);
  EXPECT_EQ(fired, 0);
  clock.AdvanceMs(1);
  EXPECT_TRUE(QTest::qWaitFor([&] { return fired == 1; }, 1000));
  EXPECT_TRUE(timer.isActive());  // a periodic timer runs on from its tick
  // A new interval restarts a running timer from now, as QTimer's does.
  clock.AdvanceMs(50);
  timer.setInterval(20);
  clock.AdvanceMs(19);
  QTest::qWait(5);
  EXPECT_EQ(fired, 1);
  clock.AdvanceMs(1);
  EXPECT_TRUE(QTest::qWaitFor([&] { return fired == 2; }, 1000));
  timer.setSingleShot(true);
  clock.AdvanceMs(20);
  EXPECT_TRUE(QTest::qWaitFor([&] { return fired == 3; }, 1000));
  EXPECT_FALSE(timer.isActive());
  timer.start();
  timer.stop();
  clock.AdvanceMs(100);
  QTest::qWait(5);
  EXPECT_EQ(fired, 3);
}

// A handler may delete its timer, as a QTimer's may.
TEST(LoopTimer, AHandlerMayDeleteItsTimer) {
  platform::ManualClock clock;
  auto* timer = new LoopTimer(clock);
  QPointer<LoopTimer> alive(timer);
  QObject::connect(timer, &LoopTimer::timeout, [timer] { delete timer; });
  timer->start(10);
  clock.AdvanceMs(10);
  EXPECT_TRUE(QTest::qWaitFor([&] { return alive.isNull(); }, 1000));
  clock.AdvanceMs(10);
  QTest::qWait(5);
}

}  // namespace
}  // namespace foundation
