#pragma once

// The main window's two catalogue timers, kept as due times on the clock:
//   - the refresh cycle (timeSB): its first tick comes 3 seconds after it is first enabled, every
//     later one 750 ms after the one before, also after it is enabled again; enabling a running
//     timer changes nothing, and nothing stops it;
//   - the view update (timeArkUpdate): one tick 2 seconds after its last restart, then it stops.
// A ClockTimerDriver (or a test moving a ManualClock) calls Tick() when NextDue() is reached.

#include <cstdint>
#include <functional>

#include "console/foundation/clock_timer.h"

namespace platform {
class Clock;
}

namespace mediadb {

class CatalogueTimers {
 public:
  static constexpr std::int64_t kRefreshFirstMs = 3000;
  static constexpr std::int64_t kRefreshMs = 750;
  static constexpr std::int64_t kViewUpdateMs = 2000;

  // `refresh_tick` runs one step of the refresh cycle; `refresh_views` refreshes the open views.
  CatalogueTimers(const platform::Clock& clock, std::function<void()> refresh_tick,
                  std::function<void()> refresh_views);

  void EnableRefreshTimer();
  bool refresh_timer_enabled() const { return refresh_.Enabled(); }
  std::int64_t refresh_interval_ms() const { return refresh_.IntervalMs(); }

  // Disable and enable: the 2 seconds count from now.
  void RestartViewUpdate();
  bool view_update_running() const { return view_update_.Enabled(); }

  // The earliest due time, -1 when nothing runs.
  std::int64_t NextDue() const {
    return foundation::EarlierDue(refresh_.DueMs(), view_update_.DueMs());
  }
  // Runs what is due.
  void Tick();

 private:
  const platform::Clock& clock_;
  std::function<void()> refresh_tick_;
  std::function<void()> refresh_views_;
  foundation::ClockTimer refresh_{kRefreshFirstMs};
  foundation::ClockTimer view_update_{kViewUpdateMs};
};

}  // namespace mediadb
