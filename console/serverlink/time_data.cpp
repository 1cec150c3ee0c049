/*
 * Turns timecodes into a count of lit progress segments, and sets the PC clock from time data sent
 * by the server. For progress, the channel's clip and recording state choose an end timecode, the
 * position becomes a percentage, and that is scaled to segments. The clock part works in two
 * steps: time data arms a one-shot deadline at the next whole second, and a later Tick() carries
 * it out, so Tick() has to be called often for the clock to be set on time.
 */
#include "console/serverlink/time_data.h"

#include <cmath>

#include "console/foundation/server_channels.h"
#include "console/foundation/timecode.h"
#include "platform/clock.h"

namespace serverlink {

int TimecodeProgressPercent(const QString& start, const QString& current, const QString& end,
                            bool is_pal) {
  if (start.size() != 11 || current.size() != 11 || end.size() != 11) return 0;
  const std::int64_t s = foundation::TimecodeToFrameCount(is_pal, start);
  std::int64_t c = foundation::TimecodeToFrameCount(is_pal, current);
  std::int64_t e = foundation::TimecodeToFrameCount(is_pal, end);
  if (s > e) {
    // An end before the start means the span crosses midnight. From 23:00 to 01:00, a current time
    // of 00:00 also moves up a day and gives 50; 22:00 lands beyond the end and is capped to 100.
    e += foundation::FramesPerDay(is_pal);
    if (s > c) c += foundation::FramesPerDay(is_pal);
    if (c > e) c = e;
  } else {
    // Equal start and end must leave here, or the division below would be by zero.
    if (s == e || c <= s) return 0;
    if (c >= e) return 100;
  }
  return static_cast<int>(
      std::lround(100.0 * static_cast<double>(c - s) / static_cast<double>(e - s)));
}

int ProgressLitCount(int percent) {
  // Halves round to even in the default rounding mode: 5 percent is 4.5 and lights 4.
  const double lit = std::nearbyint(percent * 0.9);
  if (lit < 0) return 0;
  return lit > kProgressSegments ? kProgressSegments : static_cast<int>(lit);
}

int ChannelProgressLit(ServerLink& link, bool is_pal, int channel) {
  if (!foundation::ValidServerChannel(channel)) return 0;
  const ClipInfoRecord& clip = link.LoadedClipInfo(channel);
  const QString& current = link.Link(channel).CurrentTimecode;
  int percent = 0;
  if (link.Status()[channel].Recording == -1) {
    // A recording without a planned duration, blank or zero, has no end to measure against and
    // shows as full.
    percent = 100;
    const QString planned = link.RecordDuration(channel).trimmed();
    if (!planned.isEmpty() && planned != foundation::ZeroTimecode()) {
      const QString end = foundation::AddSubtractTimecodeWrap(is_pal, clip.StartTc, planned,
                                                              QStringLiteral("+"), true);
      percent = TimecodeProgressPercent(clip.StartTc, current, end, is_pal);
    }
  } else {
    percent = TimecodeProgressPercent(clip.StartTc, current, clip.EndTc, is_pal);
  }
  return ProgressLitCount(percent);
}

PcClockSync::PcClockSync(const platform::Clock& clock, PcClockSetter& setter, LinkLog log)
    : clock_(clock), setter_(setter), log_(std::move(log)) {}

namespace {

// A BCD byte as a number, or -1 when a digit is not decimal.
int StrictBcd(std::uint8_t byte) {
  const int high = byte >> 4, low = byte & 0x0F;
  if (high > 9 || low > 9) return -1;
  return high * 10 + low;
}

QString Two(int v) { return QStringLiteral("%1").arg(v, 2, 10, QChar('0')); }

}  // namespace

void PcClockSync::SyncPcClockFromTimeData(QByteArrayView time_data, bool is_pal) {
  if (!enabled_ || time_data.size() != 4) return;
  auto frames_byte = static_cast<std::uint8_t>(time_data[0]);
  // Brings 64 and above down by 64 before the BCD check, so 52 hex reads as frame 12.
  if (frames_byte >= 64) frames_byte = static_cast<std::uint8_t>(frames_byte - 64);
  const int frames = StrictBcd(frames_byte);
  int seconds = StrictBcd(static_cast<std::uint8_t>(time_data[1]));
  int minutes = StrictBcd(static_cast<std::uint8_t>(time_data[2]));
  int hours = StrictBcd(static_cast<std::uint8_t>(time_data[3]));
  if (frames < 0 || seconds < 0 || minutes < 0 || hours < 0 || hours > 23 || minutes > 59 ||
      seconds > 59 || frames >= foundation::FramesPerSecond(is_pal)) {
    if (log_) {
      log_(QStringLiteral("Server time data %1 is not a time of day; PC clock not set")
               .arg(QString::fromLatin1(time_data.toByteArray().toHex(' ').toUpper())));
    }
    return;
  }
  // Milliseconds left in the current second: frame 10 gives 600 in PAL and 667 otherwise. The text
  // below is therefore one second ahead, to be right when the delay ends.
  const std::int64_t delay =
      is_pal ? 1000 - frames * 40 : static_cast<std::int64_t>(std::lround(1000 - frames * 33.3));
  if (++seconds > 59) {
    seconds = 0;
    if (++minutes > 59) {
      minutes = 0;
      // Leaves before any member changes, so a setting armed earlier stays pending.
      if (++hours > 23) return;  // never across midnight
    }
  }
  pc_clock_text_ = Two(hours) + u':' + Two(minutes) + u':' + Two(seconds);
  interval_ms_ = delay;
  // Newer time data replaces a pending setting. The deadline is on the monotonic clock, which
  // setting the time of day does not shift.
  due_ms_ = clock_.MonotonicMs() + delay;
}

void PcClockSync::Tick() {
  if (due_ms_ < 0 || clock_.MonotonicMs() < due_ms_) return;
  // Disarmed before the enabled check, so a setting that falls due while disabled is dropped, not
  // kept for later.
  due_ms_ = -1;
  if (!enabled_) return;
  setter_.SetTimeOfDay(pc_clock_text_);
  if (log_) log_(QStringLiteral("PC clock set to %1 from the server's time").arg(pc_clock_text_));
}

}  // namespace serverlink
