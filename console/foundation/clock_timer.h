#pragma once

// Timers kept as due times on the monotonic clock. The logic that owns them asks which are due
// and runs their ticks; a ClockTimerDriver wakes it at the earliest due time: on the system clock
// with a QTimer for the time left, on a ManualClock when the clock is moved past it. Tests move
// the clock and the console's timers follow, so nothing waits real time.

#include <QObject>
#include <QTimer>
#include <cstdint>
#include <functional>
#include <iterator>
#include <vector>

#include "platform/clock.h"

namespace foundation {

class ClockTimer {
 public:
  explicit ClockTimer(std::int64_t interval_ms = 0) : interval_ms_(interval_ms) {}

  // Starting a running timer starts its interval again from `now_ms`.
  void Start(std::int64_t now_ms) { due_ms_ = now_ms + interval_ms_; }
  void Stop() { due_ms_ = -1; }
  // A new interval counts from the next start; a running timer keeps its due time.
  void SetInterval(std::int64_t interval_ms) { interval_ms_ = interval_ms; }

  bool Enabled() const { return due_ms_ >= 0; }
  bool Due(std::int64_t now_ms) const { return due_ms_ >= 0 && now_ms >= due_ms_; }
  // -1 while stopped.
  std::int64_t DueMs() const { return due_ms_; }
  std::int64_t IntervalMs() const { return interval_ms_; }

 private:
  std::int64_t interval_ms_;
  std::int64_t due_ms_ = -1;
};

// The earlier of two due times, where -1 means none.
constexpr std::int64_t EarlierDue(std::int64_t a, std::int64_t b) {
  if (a < 0) return b;
  if (b < 0) return a;
  return a < b ? a : b;
}

// The earliest due time of `timers` (-1: none running).
template <typename Timers>
std::int64_t NextDueOf(const Timers& timers) {
  std::int64_t due = -1;
  for (const ClockTimer& t : timers) due = EarlierDue(due, t.DueMs());
  return due;
}

// Every timer of `timers` due at `now_ms` ticks once, earliest first: `tick(index)` runs after
// the timer has started its next interval, so a tick may stop it or start others.
template <typename Timers, typename Tick>
void TickDueTimers(Timers& timers, std::int64_t now_ms, Tick&& tick) {
  std::vector<bool> ticked(std::size(timers), false);
  for (;;) {
    int next = -1;
    for (int t = 0; t < static_cast<int>(std::size(timers)); ++t) {
      const ClockTimer& timer = timers[static_cast<size_t>(t)];
      if (ticked[static_cast<size_t>(t)] || !timer.Due(now_ms)) continue;
      if (next < 0 || timer.DueMs() < timers[static_cast<size_t>(next)].DueMs()) next = t;
    }
    if (next < 0) return;
    ticked[static_cast<size_t>(next)] = true;
    timers[static_cast<size_t>(next)].Start(now_ms);
    tick(next);
  }
}

// Calls `tick` when the clock reaches `next_due` (-1: nothing due, the driver sleeps). Call
// Rearm() after anything that may have brought a due time forward; a wake-up that comes early
// only ticks and sleeps again. On a clock that moves only when told to, a move runs the tick at
// its due time, the clock standing there, never because real time went by; a due time that has
// come while the clock stands (a timer of no interval) is run from the event loop, at that time.
class ClockTimerDriver : public QObject {
  Q_OBJECT
 public:
  ClockTimerDriver(const platform::Clock& clock, std::function<std::int64_t()> next_due,
                   std::function<void()> tick, QObject* parent = nullptr);

  void Rearm();
  // A tick waits: on the system clock for its time, on a manual clock for the event loop.
  bool Armed() const { return timer_.isActive(); }

 private:
  // The clock stands at the due time, or has started to move by itself.
  void Due();
  void Tick();

  const platform::Clock& clock_;
  std::function<std::int64_t()> next_due_;
  std::function<void()> tick_;
  QTimer timer_;
  // Held for a clock that may not move by itself.
  platform::ClockWatch watch_;
};

}  // namespace foundation
