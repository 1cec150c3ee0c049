#include "console/foundation/clock_timer.h"

#include <gtest/gtest.h>

#include <QPointer>
#include <QTest>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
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

TEST(ClockTimerDriver, OnTheSystemClockTicksWhenSomethingIsDueAndSleepsOtherwise) {
  platform::SystemClock clock;
  std::int64_t due = clock.MonotonicMs() + 10;
  int ticks = 0;
  ClockTimerDriver driver(
      clock, [&] { return due; },
      [&] {
        ++ticks;
        if (clock.MonotonicMs() >= due) due = -1;
      });
  driver.Rearm();
  EXPECT_TRUE(driver.Armed());
  EXPECT_TRUE(QTest::qWaitFor([&] { return due == -1; }, 5000));
  EXPECT_FALSE(driver.Armed());
}

// What fired, and the time of the clock it saw.
struct Fired {
  std::string name;
  std::int64_t at = 0;
  bool operator==(const Fired&) const = default;
};

void PrintTo(const Fired& f, std::ostream* os) { *os << f.name << "@" << f.at; }

// The console's kinds of timer on one manual clock: loop timers (each with a driver of its own)
// and a logic's timers that share one driver, all writing what fired into one log.
class ClockRig {
 public:
  LoopTimer& Loop(const std::string& name, int interval_ms, bool single_shot,
                  std::function<void()> also = {}) {
    auto timer = std::make_unique<LoopTimer>(clock_);
    LoopTimer* t = timer.get();
    t->setSingleShot(single_shot);
    t->setInterval(interval_ms);
    QObject::connect(t, &LoopTimer::timeout, [this, name, also = std::move(also)] {
      log_.push_back({name, clock_.MonotonicMs()});
      if (also) also();
    });
    loops_.push_back(std::move(timer));
    return *t;
  }
  // A logic's periodic timers named `names`, with `intervals`, all started now, on one driver.
  void Logic(std::vector<std::string> names, std::vector<std::int64_t> intervals) {
    auto logic = std::make_unique<LogicTimers>();
    LogicTimers* l = logic.get();
    l->names = std::move(names);
    for (std::int64_t interval : intervals) {
      l->timers.emplace_back(interval);
      l->timers.back().Start(clock_.MonotonicMs());
    }
    l->driver = std::make_unique<ClockTimerDriver>(
        clock_, [l] { return NextDueOf(l->timers); },
        [this, l] {
          TickDueTimers(l->timers, clock_.MonotonicMs(), [&](int t) {
            log_.push_back({l->names[static_cast<size_t>(t)], clock_.MonotonicMs()});
          });
        });
    l->driver->Rearm();
    logics_.push_back(std::move(logic));
  }

  platform::ManualClock& clock() { return clock_; }
  std::vector<Fired>& log() { return log_; }

 private:
  struct LogicTimers {
    std::vector<std::string> names;
    std::vector<ClockTimer> timers;
    std::unique_ptr<ClockTimerDriver> driver;
  };
  platform::ManualClock clock_;
  std::vector<Fired> log_;
  std::vector<std::unique_ptr<LoopTimer>> loops_;
  std::vector<std::unique_ptr<LogicTimers>> logics_;
};

// A move runs every timer that falls due within it, each at its own time and in time order across
// every driver, what a tick arms included, before it returns and without the event loop; a
// periodic timer fires once a period.
TEST(ManualClockTimers, AMoveFiresEveryTimerAtItsOwnTimeInOrder) {
  struct Case {
    const char* what;
    std::function<void(ClockRig&)> set_up;
    std::vector<std::int64_t> moves;
    std::vector<Fired> fired;
  };
  const std::vector<Case> cases = {
      {"a periodic timer, a later one, and a tick that arms a timer of 5 ms and one of none",
       [](ClockRig& rig) {
         LoopTimer& c = rig.Loop("C", 5, true);
         LoopTimer& d = rig.Loop("D", 0, true);
         bool armed = false;
         rig.Loop("A", 10, false,
                  [&c, &d, armed]() mutable {
                    if (std::exchange(armed, true)) return;
                    c.start();
                    d.start();
                  })
             .start();
         rig.Loop("B", 30, true).start();
       },
       {50},
       {{"A", 10}, {"D", 10}, {"C", 15}, {"A", 20}, {"A", 30}, {"B", 30}, {"A", 40}, {"A", 50}}},
      {"one logic's timers on one driver between loop timers",
       [](ClockRig& rig) {
         rig.Logic({"L4", "L7"}, {4, 7});
         rig.Loop("T6", 6, false).start();
       },
       {14},
       {{"L4", 4}, {"T6", 6}, {"L7", 7}, {"L4", 8}, {"L4", 12}, {"T6", 12}, {"L7", 14}}},
      {"a chain of timers of no interval runs at the time it starts",
       [](ClockRig& rig) {
         LoopTimer& e = rig.Loop("E", 0, true);
         int left = 2;
         QObject::connect(&e, &LoopTimer::timeout, [&e, left]() mutable {
           if (left-- > 0) e.start();
         });
         rig.Loop("S", 3, true, [&e] { e.start(); }).start();
       },
       {5},
       {{"S", 3}, {"E", 3}, {"E", 3}, {"E", 3}}},
      {"a timer due past a move fires in the move that reaches it, at its time",
       [](ClockRig& rig) { rig.Loop("P", 5, false).start(); },
       {3, 3, 3, 0, 1},
       {{"P", 5}, {"P", 10}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ClockRig rig;
    c.set_up(rig);
    std::int64_t end = 0;
    for (std::int64_t ms : c.moves) {
      rig.clock().AdvanceMs(ms);
      end += ms;
      EXPECT_EQ(rig.clock().MonotonicMs(), end);
    }
    EXPECT_EQ(rig.log(), c.fired);
    // Nothing was left for the event loop.
    const size_t fired = rig.log().size();
    QCoreApplication::processEvents();
    EXPECT_EQ(rig.log().size(), fired);
  }
}

// A timer of no interval started while the clock stands fires at that time: from the event loop,
// or at the start of the next move, whichever comes first, and once.
TEST(ManualClockTimers, ATimerOfNoIntervalStartedWhileTheClockStandsFiresAtThatTime) {
  for (bool event_loop_first : {true, false}) {
    SCOPED_TRACE(event_loop_first);
    ClockRig rig;
    rig.clock().AdvanceMs(7);
    rig.Loop("Z", 0, true).start();
    if (event_loop_first) QTest::qWait(5);
    rig.clock().AdvanceMs(10);
    QTest::qWait(5);
    EXPECT_EQ(rig.log(), (std::vector<Fired>{{"Z", 7}}));
  }
}

// On a manual clock real time fires nothing; once the clock runs free, a due time is waited for
// in real time.
TEST(ClockTimerDriver, OnAManualClockOnlyMovesFireItUntilItRunsFree) {
  ClockRig rig;
  rig.Loop("R", 40, true).start();
  QTest::qWait(60);
  EXPECT_TRUE(rig.log().empty());
  rig.clock().RunFree();
  EXPECT_TRUE(QTest::qWaitFor([&] { return !rig.log().empty(); }, 5000));
  EXPECT_GE(rig.log().front().at, 40);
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
  EXPECT_EQ(fired, 0);
  clock.AdvanceMs(1);
  EXPECT_EQ(fired, 1);
  EXPECT_TRUE(timer.isActive());  // a periodic timer runs on from its tick
  // A new interval restarts a running timer from now, as QTimer's does.
  clock.AdvanceMs(50);
  timer.setInterval(20);
  clock.AdvanceMs(19);
  EXPECT_EQ(fired, 1);
  clock.AdvanceMs(1);
  EXPECT_EQ(fired, 2);
  timer.setSingleShot(true);
  clock.AdvanceMs(20);
  EXPECT_EQ(fired, 3);
  EXPECT_FALSE(timer.isActive());
  timer.start();
  timer.stop();
  clock.AdvanceMs(100);
  QTest::qWait(5);
  EXPECT_EQ(fired, 3);
}

// A handler may delete its timer, as a QTimer's may, and the move goes on with the others.
TEST(LoopTimer, AHandlerMayDeleteItsTimer) {
  platform::ManualClock clock;
  auto* timer = new LoopTimer(clock);
  QPointer<LoopTimer> alive(timer);
  QObject::connect(timer, &LoopTimer::timeout, [timer] { delete timer; });
  timer->start(10);
  LoopTimer other(clock);
  int others = 0;
  QObject::connect(&other, &LoopTimer::timeout, [&] { ++others; });
  other.start(10);
  clock.AdvanceMs(20);
  EXPECT_TRUE(alive.isNull());
  EXPECT_EQ(others, 2);
}

}  // namespace
}  // namespace foundation
