/*
 * Turns a channel's status record into picture numbers, colours and captions, and hands them to
 * the replay window's view. The two Map functions compute values from their arguments, while the
 * ReplayTally methods check the channel, fetch the record from the server link, keep the result in
 * the shared window state and then draw. The play tally is passed on at each call; a record status
 * only when it differs from the one kept.
 */
#include "console/replay/replay_tally.h"

#include "console/replay/replay_texts.h"
#include "console/serverlink/channel_status_record.h"
#include "console/serverlink/channel_views.h"
#include "console/serverlink/server_link.h"

namespace replay {

namespace {

// Any nonzero flag counts as set, including the -1 used for true.
int Picture(std::int16_t flag, int set, int clear) { return flag != 0 ? set : clear; }

}  // namespace

ReplayPlayTally MapReplayPlayTally(const serverlink::ChannelStatusRecord& s, bool loop_on) {
  ReplayPlayTally t;
  t.Play = Picture(s.Playing, 36, 35);
  t.Stop = Picture(s.Stopped, 48, 47);
  t.Pause = Picture(s.Still, 32, 31);
  t.FastForward = Picture(s.FastForward, 24, 23);
  t.Rewind = Picture(s.Rewinding, 28, 27);
  t.Shuttle = Picture(s.ShuttleMode, 4, 3);
  t.Jog = Picture(s.JogMode, 4, 3);
  t.Var = Picture(s.VarMode, 4, 3);
  t.Servo = s.ServoLock != 0 ? kReplayGreen : kReplayLightGrey;
  t.EE = ReplayStringText(s.EE != 0 ? 190 : 191);
  // Still and stopped are tested before reverse, so a channel with both Stopped and Reverse set
  // gets 58, 61, 62 and not the reverse pictures 59, 60, 62.
  if (s.Still != 0 || s.Stopped != 0) {
    t.DirectionLeft = 58;
    t.DirectionMiddle = 61;
    t.DirectionRight = 62;
  } else if (s.Reverse != 0) {
    t.DirectionLeft = 59;
    t.DirectionMiddle = 60;
    t.DirectionRight = 62;
  } else {
    t.DirectionLeft = 58;
    t.DirectionMiddle = 60;
    t.DirectionRight = 63;
  }
  t.Loop = loop_on ? 106 : 105;
  return t;
}

ReplayRecordStatus MapReplayRecordStatus(const serverlink::ChannelStatusRecord& s) {
  // Recording is recognised by an exact text match with string 604, "Recording"; any other text,
  // an empty one included, gives cyan.
  const bool recording = s.StatusText == ReplayStringText(604);
  return {s.StatusText, recording ? kReplayRed : kReplayCyan};
}

void ReplayTally::ShowReplayPlayTally(int channel) {
  if (!ValidServerChannel(channel)) return;
  const bool loop_on = c_.bindings.ChannelLoop[static_cast<std::size_t>(channel)] != 0;
  const ReplayPlayTally tally = MapReplayPlayTally(c_.link.Status()[channel], loop_on);
  // Every part is drawn at every reply; the loop key only when its picture changes.
  c_.state.PlayTally = tally;
  c_.View().ShowPlayTally(tally);
}

void ReplayTally::ShowReplayRecordStatus(int angle, int channel) {
  if (angle < 1 || angle > 4 || !ValidServerChannel(channel)) return;
  const ReplayRecordStatus wanted = MapReplayRecordStatus(c_.link.Status()[channel]);
  // A reference into the window state, so the assignment below updates what the next reply is
  // compared with.
  ReplayRecordStatus& shown = c_.state.RecordStatus[static_cast<std::size_t>(angle)];
  if (shown == wanted) return;
  shown = wanted;
  c_.View().ShowRecordStatus(angle, shown);
}

}  // namespace replay
