#pragma once

// The motion commands a wheel gives a server channel or a VTR, from fixed tables: jog by the
// signed step (-9..+9), shuttle and var by the speed index (1 standstill, 2..10 forward, 12..20
// reverse, 11 never). Server commands carry no checksum (the link adds the message header); VTR
// commands carry their 9-pin checksum. Also the T-bar's var-speed command and the panel's
// fast-search speed.

#include <QByteArray>
#include <cstdint>

namespace serverlink {
class ChannelStatusTable;
}

namespace devices {

// The knob modes (KnobMode, VtrKnobMode).
inline constexpr int kKnobModeJog = 1;
inline constexpr int kKnobModeShuttle = 2;
inline constexpr int kKnobModeVar = 3;

// Each gives an empty command where its table has no entry: a speed index below 0 or above 20,
// index 11, or a setting outside 0..2. Speed index 0 counts as 1, and steps beyond +-9 as +-9.
QByteArray ServerVarCommand(int speed_index);
QByteArray ServerShuttleCommand(int range, int speed_index);  // Search_Knob_Range 0..2
QByteArray ServerJogCommand(int jog_speed, int step);         // Search_Knob_Jog_Speed 0..2
QByteArray VtrVarCommand(int speed_index);
QByteArray VtrShuttleCommand(int speed_index);
QByteArray VtrJogCommand(int step);

// The command for a device's knob mode: jog by `step`, shuttle and var by `position` (the speed
// index); empty for another mode or where the table has no entry.
QByteArray ServerKnobCommand(int mode, int jog_speed, int range, int position, int step);
QByteArray VtrKnobCommand(int mode, int position, int step);

// The T-bar position as a percentage of play speed: curve A (the panel's T-bar) or the replay
// module's curve.
int TBarPercent(int position, bool curve_a);

// 21, 12 (forward) or 22 (reverse), then the speed bytes of the percentage; stores the
// percentage as channel `channel`'s speed (none for channel 0). A negative position gives the
// first two bytes alone.
QByteArray TBarToVarSpeedCommand(int channel, int position, bool forward, bool curve_a,
                                 serverlink::ChannelStatusTable& status);

// The two speed bytes of the panel's fast search for Search_Knob_Speed 0..4 (1x to 16x); empty
// for any other value.
QByteArray FastSearchSpeedBytes(int search_knob_speed);

}  // namespace devices
