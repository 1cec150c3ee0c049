#pragma once

// Sets the PC's clock to a time of day the servers give, with clock_settime. Most installations
// do not give the console the right to change the clock; then the first refusal is logged once
// and every later request is dropped quietly.

#include <QString>
#include <functional>

#include "console/serverlink/time_data.h"

namespace platform {
class Clock;
}

namespace station {

class SystemClockSetter : public serverlink::PcClockSetter {
 public:
  // `set_realtime` takes seconds and nanoseconds since the epoch and returns 0 or an errno;
  // by default clock_settime(CLOCK_REALTIME).
  using SetRealtime = std::function<int(long long seconds, long nanoseconds)>;

  SystemClockSetter(const platform::Clock& clock, std::function<void(const QString&)> log,
                    SetRealtime set_realtime = {});

  // Today's local date at `hh_mm_ss`.
  void SetTimeOfDay(const QString& hh_mm_ss) override;

  bool refused() const { return refused_; }

 private:
  const platform::Clock& clock_;
  std::function<void(const QString&)> log_;
  SetRealtime set_realtime_;
  bool refused_ = false;
};

}  // namespace station
