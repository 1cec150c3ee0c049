#pragma once

// Paces a send pass that must run every millisecond while it has something to send: after each
// pass it asks when the next one may send; when that is later than the next tick, the 1 ms tick
// stops and a single timer wakes the pass when the time comes. An idle console then no longer
// wakes a thousand times a second. Whatever happens in between (a command given, a reply, a
// window shown) is looked at before the event loop sleeps again, so the 1 ms tick resumes at once.
// Both count the console's clock: on a clock that moves only when told to, the tick runs once for
// every millisecond the clock moves and the sleep ends at its time of the clock, each run by the
// move itself; what is given while the clock stands goes out at the next millisecond it moves.

#include <QMetaObject>
#include <QObject>
#include <QTimer>
#include <cstdint>
#include <functional>

#include "platform/clock.h"

namespace foundation {

// A sleep never lasts longer: a wall clock set forward brings polls forward that the monotonic
// wake-up does not see.
inline constexpr std::int64_t kPumpLongestSleepMs = 100;

class PumpPacer : public QObject {
  Q_OBJECT
 public:
  // `tick` is the pass's 1 ms timer; its owner runs `pass` on it and then calls AfterPass().
  // `next_due` gives the monotonic ms at which a pass may next send (at or before now: at once;
  // -1: nothing falls due).
  PumpPacer(const platform::Clock& clock, QTimer& tick, std::function<void()> pass,
            std::function<std::int64_t()> next_due, QObject* parent = nullptr);

  void Start();
  void Stop();
  // Keeps the 1 ms tick when the next pass may send, or puts the pump to sleep until it may.
  void AfterPass();
  // While asleep: resumes the 1 ms tick when something is waiting now, or wakes earlier.
  void Recheck();

  bool Running() const { return running_; }
  bool Sleeping() const { return running_ && !ticking_; }
  // -1 while not asleep.
  std::int64_t WakeDueMs() const { return Sleeping() ? wake_due_ms_ : -1; }
  // The monotonic ms of the last pass before the pump went to sleep, until the next pass has run
  // (-1: the pump has not slept since): the pass may count the ticks it did not run.
  std::int64_t RestFromMs() const { return rest_from_ms_; }

 private:
  void Sleep(std::int64_t due, std::int64_t now);
  // The 1 ms tick runs from `now`: on the clock's moves, or on `tick_` while the clock moves by
  // itself.
  void Tick(std::int64_t now);
  // The time of the clock has come for the next tick or the wake-up.
  void Due();
  void RunPass();

  const platform::Clock& clock_;
  QTimer& tick_;
  QTimer wake_;
  std::function<void()> pass_;
  std::function<std::int64_t()> next_due_;
  QMetaObject::Connection before_block_;
  platform::ClockWatch watch_;
  bool running_ = false;
  // The 1 ms tick runs (else the pump sleeps).
  bool ticking_ = false;
  // On a clock moved by hand: the time of the next tick.
  std::int64_t next_tick_ms_ = -1;
  std::int64_t wake_due_ms_ = -1;
  std::int64_t rest_from_ms_ = -1;
};

}  // namespace foundation
