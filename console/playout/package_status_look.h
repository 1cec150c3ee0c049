#pragma once

// What the package builder window's status timers read from the program channel: the red
// remaining time of the last seconds and the progress of the loaded clip or the recording.

#include <QString>

namespace serverlink {
class ServerLink;
}

namespace playout {

// Under five seconds left: an 11-character time that starts "00:00" with seconds below 5.
// An empty or malformed time does not warn.
bool RemainingTimeWarns(const QString& remaining);

// 0..100: how far the channel's clip has played, or its recording has run against the planned
// record duration (a recording with no planned duration counts as full).
int PackageProgressPercent(serverlink::ServerLink& link, int channel, bool is_pal);

}  // namespace playout
