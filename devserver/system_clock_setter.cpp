/*
 * Keeps today's local date, replaces the time of day, and reports a missing right to set the clock
 * apart from other failures.
 */
#include "devserver/system_clock_setter.h"

#include <QDateTime>
#include <cerrno>

namespace devserver {

SystemClockSetter::SystemClockSetter()
    : set_time_([](const timespec& t) { return clock_settime(CLOCK_REALTIME, &t); }) {}

ClockSetter::Result SystemClockSetter::SetTimeOfDay(int hours, int minutes, int seconds) {
  const QTime time(hours, minutes, seconds);
  // A time such as 24:00:00 fails here, before the clock is touched.
  if (!time.isValid()) return Result::kFailed;
  // Today's date in local time with the new time of day.
  const QDateTime target(QDate::currentDate(), time);
  timespec t{};
  t.tv_sec = static_cast<time_t>(target.toSecsSinceEpoch());
  t.tv_nsec = 0;
  // Cleared so that an EPERM left by an earlier call is not read as a refusal.
  errno = 0;
  if (set_time_(t) == 0) return Result::kSet;
  return errno == EPERM ? Result::kRefused : Result::kFailed;
}

}  // namespace devserver
