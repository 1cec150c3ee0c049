/*
 * Turns a play speed in percent into its speed bytes; one entry point also records the percentage
 * in the channel status table.
 */
#include "console/serverlink/speed_bytes.h"

#include <cmath>

#include "console/serverlink/channel_status_record.h"

namespace serverlink {

namespace {

bool HasTwoByteForm(int percent) {
  return (percent >= 2 && percent <= 100) || percent == 125 || percent == 150 || percent == 175 ||
         percent == 200;
}

}  // namespace

QByteArray SpeedBytesForPercent(int percent) {
  if (percent == 0 || percent == 1) return QByteArray(1, static_cast<char>(percent));
  if (!HasTwoByteForm(percent)) return QByteArray(1, '\0');
  // Speed s = 10^(N1/32 - 2) + N2/256 of the step to 10^((N1+1)/32 - 2); N2 is rounded up.
  const double s = percent / 100.0;
  // For 50 percent, 32 * (log10(0.5) + 2) is about 54.4, so N1 is 54; 0.5 lies 0.359 of the way
  // from 0.487 to 0.523, so N2 is 92 and the bytes are 36 5C.
  const int n1 = static_cast<int>(std::floor(32.0 * (std::log10(s) + 2.0)));
  const double low = std::pow(10.0, n1 / 32.0 - 2.0);
  const double high = std::pow(10.0, (n1 + 1) / 32.0 - 2.0);
  const int n2 = static_cast<int>(std::ceil(256.0 * (s - low) / (high - low)));
  QByteArray out;
  out.append(static_cast<char>(n1));
  out.append(static_cast<char>(n2));
  return out;
}

QByteArray SpeedPercentToSpeedBytes(int percent, int channel, ChannelStatusTable& status) {
  // The percentage is stored as given: 130 is recorded as 130 although the byte returned is 00.
  if (channel >= 1 && channel <= 32) status[channel].Speed = percent;
  return SpeedBytesForPercent(percent);
}

}  // namespace serverlink
