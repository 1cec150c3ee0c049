/*
 * Turns a time of day given as text into an instant on the current local date and passes it to a
 * replaceable setter function. The first error that function returns latches refused_, which makes
 * later calls return before they parse anything.
 */
#include "console/app/pc_clock_setter.h"

#include <QDateTime>
#include <QTime>
#include <cerrno>
#include <cstring>
#include <ctime>

#include "platform/clock.h"

namespace station {
namespace {

// Returns 0 or the errno of the failed call, the form in which SetTimeOfDay puts the reason into
// its log line.
int ClockSettime(long long seconds, long nanoseconds) {
  timespec ts{};
  ts.tv_sec = static_cast<time_t>(seconds);
  ts.tv_nsec = nanoseconds;
  return clock_settime(CLOCK_REALTIME, &ts) == 0 ? 0 : errno;
}

}  // namespace

SystemClockSetter::SystemClockSetter(const platform::Clock& clock,
                                     std::function<void(const QString&)> log,
                                     SetRealtime set_realtime)
    : clock_(clock),
      log_(std::move(log)),
      set_realtime_(set_realtime ? std::move(set_realtime) : SetRealtime(ClockSettime)) {}

void SystemClockSetter::SetTimeOfDay(const QString& hh_mm_ss) {
  if (refused_) return;
  const QTime time = QTime::fromString(hh_mm_ss, QStringLiteral("HH:mm:ss"));
  if (!time.isValid()) return;
  const auto wall_ms =
      std::chrono::duration_cast<std::chrono::milliseconds>(clock_.WallClock().time_since_epoch())
          .count();
  // The text carries no date, so the injected clock supplies the day: "13:05:09" becomes 13:05:09
  // local time on that clock's current day.
  const QDate today = QDateTime::fromMSecsSinceEpoch(wall_ms).date();
  const QDateTime target(today, time);
  const int error = set_realtime_(target.toSecsSinceEpoch(), 0);
  if (error == 0) return;
  refused_ = true;
  if (log_) {
    log_(QStringLiteral("The PC clock cannot be set from the servers' time (%1); it is left alone")
             .arg(QString::fromLocal8Bit(std::strerror(error))));
  }
}

}  // namespace station
