/*
 * Pairs a timer state with a driver that calls Fire() when it is due. Whatever starts or stops the
 * state from outside must rearm the driver afterwards, since the driver works from the due time.
 */
#include "console/foundation/loop_timer.h"

#include "platform/clock.h"

namespace foundation {

LoopTimer::LoopTimer(const platform::Clock& clock, QObject* parent)
    : QObject(parent),
      clock_(clock),
      driver_(
          clock, [this] { return timer_.DueMs(); }, [this] { Fire(); }) {}

void LoopTimer::start() {
  timer_.Start(clock_.MonotonicMs());
  driver_.Rearm();
}

void LoopTimer::start(int interval_ms) {
  timer_.SetInterval(interval_ms < 0 ? 0 : interval_ms);
  start();
}

void LoopTimer::stop() {
  timer_.Stop();
  driver_.Rearm();
}

void LoopTimer::setInterval(int interval_ms) {
  timer_.SetInterval(interval_ms < 0 ? 0 : interval_ms);
  if (timer_.Enabled()) start();
}

void LoopTimer::Fire() {
  const std::int64_t now = clock_.MonotonicMs();
  if (!timer_.Due(now)) return;
  if (single_shot_) {
    timer_.Stop();
  } else {
    // Counts the next interval from now rather than from the time that was due, so a late call
    // shifts the later ones.
    timer_.Start(now);
  }
  // The handler may stop, restart or delete the timer; the driver rearms only what stands.
  emit timeout();
}

}  // namespace foundation
