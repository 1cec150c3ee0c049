#include "console/foundation/clock_timer.h"

#include <algorithm>
#include <limits>

#include "platform/clock.h"

namespace foundation {

ClockTimerDriver::ClockTimerDriver(const platform::Clock& clock,
                                   std::function<std::int64_t()> next_due,
                                   std::function<void()> tick, QObject* parent)
    : QObject(parent), clock_(clock), next_due_(std::move(next_due)), tick_(std::move(tick)) {
  timer_.setSingleShot(true);
  timer_.setTimerType(Qt::PreciseTimer);
  connect(&timer_, &QTimer::timeout, this, [this] {
    tick_();
    Rearm();
  });
}

void ClockTimerDriver::Rearm() {
  const std::int64_t due = next_due_();
  if (due < 0) {
    timer_.stop();
    return;
  }
  const std::int64_t wait =
      std::clamp<std::int64_t>(due - clock_.MonotonicMs(), 0, std::numeric_limits<int>::max());
  timer_.start(static_cast<int>(wait));
}

}  // namespace foundation
