/*
 * Steps a manual clock through both timers and compares the recorded callback times with exact
 * millisecond values. The fixture's lambdas store the clock reading at each callback, and the
 * expected values rely on the clock starting at 0.
 */
#include "console/mediadb/catalogue_timers.h"

#include <gtest/gtest.h>

#include "platform/clock.h"

namespace mediadb {
namespace {

class CatalogueTimersTest : public ::testing::Test {
 protected:
  // Moves the clock in 10 ms steps, ticking whatever is due.
  void Run(int ms) {
    for (int t = 0; t < ms; t += 10) {
      clock_.AdvanceMs(10);
      timers_.Tick();
    }
  }

  platform::ManualClock clock_;
  std::vector<std::int64_t> refresh_ticks_;
  std::vector<std::int64_t> view_updates_;
  // Declared last because it keeps a reference to clock_, which must be built before it and
  // outlive it.
  CatalogueTimers timers_{clock_, [this] { refresh_ticks_.push_back(clock_.MonotonicMs()); },
                          [this] { view_updates_.push_back(clock_.MonotonicMs()); }};
};

TEST_F(CatalogueTimersTest, RefreshCycleStartsAfterThreeSecondsThenEvery750Ms) {
  EXPECT_EQ(timers_.NextDue(), -1);
  Run(1000);
  EXPECT_TRUE(refresh_ticks_.empty());  // stopped until enabled
  timers_.EnableRefreshTimer();
  // Enabled at 1000, the first tick is due at 4000; this run ends at 3990.
  Run(2990);
  EXPECT_TRUE(refresh_ticks_.empty());
  Run(10);
  EXPECT_EQ(refresh_ticks_, (std::vector<std::int64_t>{4000}));
  // Enabling it again while it runs changes nothing.
  Run(500);
  timers_.EnableRefreshTimer();
  Run(1000);
  EXPECT_EQ(refresh_ticks_, (std::vector<std::int64_t>{4000, 4750, 5500}));
  EXPECT_EQ(timers_.refresh_interval_ms(), 750);
}

TEST_F(CatalogueTimersTest, ViewUpdateRunsOnceTwoSecondsAfterTheLastRestart) {
  timers_.RestartViewUpdate();
  Run(1500);
  timers_.RestartViewUpdate();
  // Restarted at 1500, the update is due at 3500 rather than 2000; this run ends at 3490.
  Run(1990);
  EXPECT_TRUE(view_updates_.empty());
  Run(10);
  EXPECT_EQ(view_updates_, (std::vector<std::int64_t>{3500}));
  Run(5000);
  EXPECT_EQ(view_updates_.size(), 1u);
  EXPECT_FALSE(timers_.view_update_running());
}

}  // namespace
}  // namespace mediadb
