/*
 * Keeps both timers as due times and compares them with the clock's monotonic milliseconds in
 * Tick(), so no callback runs between ticks.
 */
#include "console/mediadb/catalogue_timers.h"

#include "platform/clock.h"

namespace mediadb {

CatalogueTimers::CatalogueTimers(const platform::Clock& clock, std::function<void()> refresh_tick,
                                 std::function<void()> refresh_views)
    : clock_(clock),
      refresh_tick_(std::move(refresh_tick)),
      refresh_views_(std::move(refresh_views)) {}

void CatalogueTimers::EnableRefreshTimer() {
  if (!refresh_.Enabled()) refresh_.Start(clock_.MonotonicMs());
}

void CatalogueTimers::RestartViewUpdate() {
  view_update_.Stop();
  view_update_.Start(clock_.MonotonicMs());
}

void CatalogueTimers::Tick() {
  const std::int64_t now = clock_.MonotonicMs();
  if (refresh_.Due(now)) {
    // The first due tick cuts the interval from 3000 to 750 ms. Rearming comes before the
    // callback, which therefore finds the timer running again.
    if (refresh_.IntervalMs() > kRefreshMs) refresh_.SetInterval(kRefreshMs);
    refresh_.Start(now);
    if (refresh_tick_) refresh_tick_();
  }
  if (view_update_.Due(clock_.MonotonicMs())) {
    // Stopped first, so a restart made inside the callback survives.
    view_update_.Stop();
    if (refresh_views_) refresh_views_();
  }
}

}  // namespace mediadb
