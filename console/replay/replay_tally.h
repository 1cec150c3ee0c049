#pragma once

// The replay window's tally of its channels' transport state: for the current play channel the
// transport keys, the servo lamp, the E-E caption, the direction indicator and the loop key;
// for each ingest angle its status text, red while it records. The mappings are pure; the
// tally object draws them on the window when a status reply arrives.

#include "console/replay/replay_context.h"

namespace serverlink {
struct ChannelStatusRecord;
}

namespace replay {

// What the current play channel's keys, lamps and labels show.
ReplayPlayTally MapReplayPlayTally(const serverlink::ChannelStatusRecord& status, bool loop_on);
// An ingest angle's status label.
ReplayRecordStatus MapReplayRecordStatus(const serverlink::ChannelStatusRecord& status);

class ReplayTally {
 public:
  explicit ReplayTally(ReplayContext& context) : c_(context) {}

  // The reply dispatcher's calls after a channel's status reply, while the window is open.
  void ShowReplayPlayTally(int channel);
  void ShowReplayRecordStatus(int angle, int channel);

 private:
  ReplayContext& c_;
};

}  // namespace replay
