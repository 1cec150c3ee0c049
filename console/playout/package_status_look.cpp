/*
 * Judges a remaining time by its fixed character positions, and works out from the link's records
 * how far a channel's clip or recording has run.
 */
#include "console/playout/package_status_look.h"

#include "console/foundation/timecode.h"
#include "console/serverlink/server_link.h"
#include "console/serverlink/time_data.h"

namespace playout {

bool RemainingTimeWarns(const QString& remaining) {
  if (remaining.size() != 11 || !remaining.startsWith(QStringLiteral("00:00"))) return false;
  bool ok = false;
  const int seconds = remaining.mid(6, 2).toInt(&ok);
  return ok && seconds < 5;
}

int PackageProgressPercent(serverlink::ServerLink& link, int channel, bool is_pal) {
  // A channel outside 1..32 reads as 0 before any of the link's records are looked up.
  if (channel < 1 || channel > 32) return 0;
  const serverlink::ClipInfoRecord& clip = link.LoadedClipInfo(channel);
  const QString& current = link.Link(channel).CurrentTimecode;
  if (link.Status()[channel].Recording == -1) {
    const QString planned = link.RecordDuration(channel).trimmed();
    if (planned.isEmpty() || planned == QStringLiteral("00:00:00;00")) return 100;
    // The end is the start plus the planned duration: from 10:00:00;00 with 00:00:20;00 planned, a
    // position of 10:00:05;00 gives 25.
    const QString end =
        foundation::AddSubtractTimecodeWrap(is_pal, clip.StartTc, planned, QStringLiteral("+"), true);
    return serverlink::TimecodeProgressPercent(clip.StartTc, current, end, is_pal);
  }
  return serverlink::TimecodeProgressPercent(clip.StartTc, current, clip.EndTc, is_pal);
}

}  // namespace playout
