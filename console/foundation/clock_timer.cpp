#include "console/foundation/clock_timer.h"

#include <QPointer>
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
  connect(&timer_, &QTimer::timeout, this, &ClockTimerDriver::Tick);
  watch_ = clock_.WatchMoves([this] { return next_due_(); }, [this] { Due(); });
}

void ClockTimerDriver::Tick() {
  // A tick may end what owns the driver, as a QTimer's handler may delete its timer.
  const QPointer<ClockTimerDriver> alive(this);
  tick_();
  if (alive) Rearm();
}

void ClockTimerDriver::Due() {
  if (clock_.MovesByItself()) {
    Rearm();
    return;
  }
  // The move that stands the clock here asks for the next due time itself.
  timer_.stop();
  tick_();
}

void ClockTimerDriver::Rearm() {
  const std::int64_t due = next_due_();
  if (due < 0) {
    timer_.stop();
    return;
  }
  const std::int64_t left = due - clock_.MonotonicMs();
  if (!clock_.MovesByItself() && (left > 0 || clock_.InMove())) {
    // The clock's move to `due` runs the tick.
    timer_.stop();
    return;
  }
  const std::int64_t wait = std::clamp<std::int64_t>(left, 0, std::numeric_limits<int>::max());
  timer_.start(static_cast<int>(wait));
}

}  // namespace foundation
