#pragma once

// The speed bytes behind a var-play command (22 12 s1 s2): the 9-pin speed form of a percentage
// of normal speed.

#include <QByteArray>

namespace serverlink {

class ChannelStatusTable;

// One or two speed bytes for `percent`: 0 and 1 give the byte itself; 2..100, 125, 150, 175 and
// 200 give N1 N2 of the 9-pin rule (100 gives 40 00); any other percentage gives 00.
QByteArray SpeedBytesForPercent(int percent);

// The same, after storing the percentage as the channel's last var speed (channels 1..32; any
// other channel stores nothing).
QByteArray SpeedPercentToSpeedBytes(int percent, int channel, ChannelStatusTable& status);

}  // namespace serverlink
