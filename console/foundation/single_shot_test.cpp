/*
 * Checks when a deferred call runs, that it runs once, and that it dies with its context. The
 * manual clock proves the timing to the millisecond, while the system clock shows the order
 * against the event loop.
 */
#include "console/foundation/single_shot.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <QTest>
#include <memory>
#include <string>
#include <vector>

#include "console/foundation/loop_timer.h"
#include "platform/clock.h"

namespace foundation {
namespace {

TEST(SingleShot, RunsOnceWhenTheClockReachesItsTimeAndLeavesNoTimerBehind) {
  platform::ManualClock clock;
  QObject context;
  int runs = 0;
  SingleShot(clock, 100, &context, [&] { ++runs; });
  QTest::qWait(120);  // real time alone runs nothing
  // Stops 1 ms short of the 100, so the next single step is the one that must fire it.
  clock.AdvanceMs(99);
  QTest::qWait(5);
  EXPECT_EQ(runs, 0);
  clock.AdvanceMs(1);
  EXPECT_TRUE(QTest::qWaitFor([&] { return runs == 1; }, 1000));
  // Two more full intervals would show up a timer that repeats.
  clock.AdvanceMs(200);
  QTest::qWait(5);
  EXPECT_EQ(runs, 1);
  // Each shot's timer goes once it has run, so a window that defers often gathers none.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(context.findChildren<LoopTimer*>().isEmpty());
}

TEST(SingleShot, ZeroMsRunsOnceTheCurrentHandlerHasReturned) {
  const platform::SystemClock clock;
  QObject context;
  std::vector<std::string> steps;
  SingleShot(clock, 0, &context, [&] { steps.push_back("shot"); });
  steps.push_back("handler");
  // The event loop has not run yet, so a direct call inside SingleShot would already show here as
  // "shot".
  EXPECT_EQ(steps, (std::vector<std::string>{"handler"}));
  EXPECT_TRUE(QTest::qWaitFor([&] { return steps.size() == 2; }, 1000));
  EXPECT_EQ(steps, (std::vector<std::string>{"handler", "shot"}));
}

TEST(SingleShot, NothingRunsOnceItsContextHasGone) {
  platform::ManualClock manual;
  const platform::SystemClock system;
  struct Case {
    const platform::Clock& clock;
    int ms;
  };
  for (const Case& c : {Case{manual, 10}, Case{system, 0}}) {
    auto context = std::make_unique<QObject>();
    int runs = 0;
    SingleShot(c.clock, c.ms, context.get(), [&] { ++runs; });
    // The context goes before either clock reaches the due time. The advance then covers the
    // manual case and the wait covers the 0 ms one.
    context.reset();
    manual.AdvanceMs(10);
    QTest::qWait(5);
    EXPECT_EQ(runs, 0) << c.ms << " ms";
  }
}

}  // namespace
}  // namespace foundation
