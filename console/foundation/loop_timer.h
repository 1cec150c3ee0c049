#pragma once

// A timer control of the console's loop that counts the console's clock: on the system clock it
// fires as a QTimer would, on a manual clock when the clock is moved past its time. It keeps
// QTimer's names, so a timer control that should count the console's time changes its type and
// its construction, not its uses.

#include <QObject>
#include <cstdint>

#include "console/foundation/clock_timer.h"

namespace platform {
class Clock;
}

namespace foundation {

class LoopTimer : public QObject {
  Q_OBJECT
 public:
  explicit LoopTimer(const platform::Clock& clock, QObject* parent = nullptr);

  // Starts the interval again from now, as a running QTimer restarts.
  void start();
  void start(int interval_ms);
  void stop();
  // A running timer starts its new interval from now, as QTimer's does.
  void setInterval(int interval_ms);
  void setSingleShot(bool single_shot) { single_shot_ = single_shot; }

  bool isActive() const { return timer_.Enabled(); }
  int interval() const { return static_cast<int>(timer_.IntervalMs()); }
  bool isSingleShot() const { return single_shot_; }
  // -1 while stopped.
  std::int64_t DueMs() const { return timer_.DueMs(); }

 signals:
  void timeout();

 private:
  void Fire();

  const platform::Clock& clock_;
  ClockTimer timer_;
  bool single_shot_ = false;
  ClockTimerDriver driver_;
};

}  // namespace foundation
