#pragma once

// Small utilities on the servers' time data: how far a clip has run and how much of a progress
// bar that lights, and setting the PC's clock
// from a server's time of day.

#include <QByteArrayView>
#include <QString>
#include <cstdint>

#include "console/serverlink/server_link.h"

namespace platform {
class Clock;
}

namespace serverlink {

// How far `current` has run from `start` to `end` (time-code texts), 0..100. A span that passes
// midnight counts the part after midnight as the next day; any text that is not 11 characters
// gives 0.
int TimecodeProgressPercent(const QString& start, const QString& current, const QString& end,
                            bool is_pal);

// Every window's progress bar has 90 segments.
inline constexpr int kProgressSegments = 90;
// The segments a percent lights: percent x 0.9 made whole, halves to the even neighbour (4.5
// lights 4, 13.5 lights 14), within 0..90.
int ProgressLitCount(int percent);
// The segments lit of the progress bar of `channel` (0 for no channel): from the start of the
// loaded clip to its end, or while recording to the start plus the planned record duration
// (full without one).
int ChannelProgressLit(ServerLink& link, bool is_pal, int channel);

// Sets the PC's time of day. The console never needs special rights for this: the console's
// implementation hands the request to whatever the station allows (it may only log it).
class PcClockSetter {
 public:
  virtual ~PcClockSetter() = default;
  virtual void SetTimeOfDay(const QString& hh_mm_ss) = 0;
};

// Follows a server's time of day with the PC clock. Off unless the station turns it on; when on,
// only a valid time of day is taken, and every change is logged.
class PcClockSync {
 public:
  PcClockSync(const platform::Clock& clock, PcClockSetter& setter, LinkLog log);

  void SetEnabled(bool enabled) { enabled_ = enabled; }
  bool enabled() const { return enabled_; }

  // Four BCD bytes frames, seconds, minutes, hours: arms the setting of the clock at the start of
  // the next whole second. Other lengths, invalid BCD, times past 23:59:59 and the last second
  // before midnight do nothing.
  void SyncPcClockFromTimeData(QByteArrayView time_data, bool is_pal);
  // Sets the clock when the armed moment has come.
  void Tick();

  bool armed() const { return due_ms_ >= 0; }
  // -1 while not armed.
  std::int64_t due_ms() const { return due_ms_; }
  const QString& PcClockText() const { return pc_clock_text_; }
  std::int64_t interval_ms() const { return interval_ms_; }

 private:
  const platform::Clock& clock_;
  PcClockSetter& setter_;
  LinkLog log_;
  bool enabled_ = false;
  QString pc_clock_text_;
  std::int64_t interval_ms_ = 0;
  std::int64_t due_ms_ = -1;
};

}  // namespace serverlink
