#pragma once

// Sets the PC's clock through clock_settime, which needs only CAP_SYS_TIME (grant it once with
// `setcap cap_sys_time+ep Tannock`), never root. Without that right every set is refused, and
// the caller logs the refusal.

#include <ctime>
#include <functional>

#include "devserver/timecode_reader.h"

namespace devserver {

class SystemClockSetter final : public ClockSetter {
 public:
  // The system call, replaceable so that tests never move the real clock: returns 0 or sets
  // errno and returns -1.
  using SetTime = std::function<int(const timespec&)>;

  SystemClockSetter();
  explicit SystemClockSetter(SetTime set_time) : set_time_(std::move(set_time)) {}

  Result SetTimeOfDay(int hours, int minutes, int seconds) override;

 private:
  SetTime set_time_;
};

}  // namespace devserver
