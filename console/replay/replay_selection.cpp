/*
 * Turns the per-angle selector flags into one current play channel, builds the selection picture
 * from them, and sends commands through the channel queues. Changing the selection rewrites the
 * flags, then the current channel and its marks, then the knob, and ends in a redraw, which
 * compares the new picture with the last one shown. Transport and gang cue read the same flags and
 * the current channel, so both rely on an earlier selection call having set them.
 */
#include "console/replay/replay_selection.h"

#include "console/foundation/bcd_time.h"
#include "console/foundation/settings_store.h"
#include "console/foundation/timecode.h"
#include "console/replay/replay_context.h"
#include "console/serverlink/channel_views.h"
#include "console/serverlink/server_link.h"

namespace replay {

namespace {

constexpr int kKnobServerChannel = 1;
const QString kDisabled = QStringLiteral("Disabled");

// The length is tested first, so an empty or one-byte command gives false without an index past
// its end.
bool IsCueCommand(const QByteArray& command) {
  return command.size() >= 2 && static_cast<std::uint8_t>(command[0]) == 0x24 &&
         static_cast<std::uint8_t>(command[1]) == 0x31;
}

QByteArray CueCommand(const QString& timecode) {
  // The timecode follows the two command bytes with frames first: 10:00:15;00 gives 24 31 00 15 00
  // 10.
  return QByteArray("\x24\x31", 2) + foundation::TimecodeToBcd(timecode, false);
}

}  // namespace

void ReplaySelection::SetPlayMarks(const QString& mark_in, const QString& mark_out) {
  c_.state.PlayMarkIn = mark_in;
  c_.state.PlayMarkOut = mark_out;
  c_.View().ShowPlayMarks(mark_in, mark_out);
}

void ReplaySelection::SelectReplayPlayChannel(int angle) {
  ReplayWindowState& s = c_.state;
  if (angle >= 1 && angle <= 4) {
    bool all = true;
    for (int a = 1; a <= 4; ++a) all = all && c_.Selected(a);
    if (all) {
      for (int a = 1; a <= 4; ++a) s.SelectorOn[Slot(a)] = 0;
      // On is stored as -1 and off as 0. With all four on, choosing angle 3 leaves 0, 0, -1, 0.
      s.SelectorOn[Slot(angle)] = -1;
    } else {
      s.SelectorOn[Slot(angle)] = c_.Selected(angle) ? 0 : -1;
    }
  }

  int lowest = 0;
  for (int a = 1; a <= 4 && lowest == 0; ++a) {
    if (c_.Selected(a)) lowest = a;
  }
  if (lowest > 0) {
    const int play = c_.PlayChannel(lowest);
    // The channel's next loaded-ID reply asks for the ID's information again.
    if (ValidServerChannel(play)) c_.link.Link(play).LastInfoRequestId.clear();
    // These are references, so a mark that is not 11 characters long is replaced by zero in the
    // stored angle marks too, not just in the display.
    QString& mark_in = s.AngleMarkIn[Slot(lowest)];
    QString& mark_out = s.AngleMarkOut[Slot(lowest)];
    if (mark_in.size() != 11) mark_in = foundation::ZeroTimecode();
    if (mark_out.size() != 11) mark_out = foundation::ZeroTimecode();
    SetPlayMarks(mark_in, mark_out);
    s.CurrentPlayChannel = static_cast<std::int16_t>(play);
  } else {
    // With nothing selected, the play marks and the knob stay as they were.
    s.CurrentPlayChannel = 0;
  }
  c_.bindings.ReplayPlayChannel = s.CurrentPlayChannel;
  s.Selection.KeyLamp = c_.KeyLocked(s.CurrentPlayChannel) ? kReplayRed : kReplayLightGrey;

  if (c_.services.clear_knob_window_number) c_.services.clear_knob_window_number();
  if (s.CurrentPlayChannel > 0 && c_.services.select_knob_device) {
    c_.services.select_knob_device(kKnobServerChannel, s.CurrentPlayChannel);
  }
  ShowReplaySelection();
}

void ReplaySelection::ShowReplaySelection() {
  ReplayWindowState& s = c_.state;
  // Starts from the stored selection so that the key lamp set by SelectReplayPlayChannel is
  // carried into the new picture.
  ReplaySelectionDisplay d = s.Selection;
  std::array<bool, 5> bar_drawn{};
  for (int i = 1; i <= 4; ++i) {
    const bool selected = c_.Selected(i);
    d.PlayPicture[Slot(i)] = selected ? kPlaySelectedPicture[i] : kPlayNotSelectedPicture;
    const int source = s.SelectorAngle[Slot(i)];
    if (source >= 1 && source <= 4) {
      // A later play channel's bar overrides what an earlier one drew.
      d.RecBarPicture[Slot(source)] = selected ? kRecBarLitPicture[i] : kRecBarUnlitPicture;
      bar_drawn[Slot(source)] = true;
    }
  }
  for (int a = 1; a <= 4; ++a) {
    const int play = c_.PlayChannel(a);
    const int ingest = c_.IngestChannel(a);
    const QString play_label = c_.Label(play);
    d.PlayLabel[Slot(a)] = play_label.isEmpty() ? kDisabled : play_label;
    d.BankCueTip[Slot(a)] = d.PlayLabel[Slot(a)] == kDisabled
                                ? kDisabled
                                : QStringLiteral("Cue selected clip on ") + play_label;
    d.RecordLabel[Slot(a)] =
        ingest == 0 ? kDisabled : QStringLiteral("Record - ") + c_.Label(ingest);
    // A bar that no play channel uses as its source must be reset here, or the copy would keep its
    // previous picture.
    if (!bar_drawn[Slot(a)]) d.RecBarPicture[Slot(a)] = kRecBarUnlitPicture;
    d.RemoteTip[Slot(a)] =
        QStringLiteral("View remote machine: ") + c_.settings.ReplaySettings.RemoteNames[Slot(a)];
  }
  s.Selection = d;
  // Only what differs from what is shown is drawn again.
  if (shown_ && *shown_ == d) return;
  shown_ = d;
  c_.View().ShowSelection(d);
}

void ReplaySelection::SendReplayTransport(const QByteArray& command, int tag, bool at_head,
                                          bool skip_while_recording, bool jog_start) {
  ReplayWindowState& s = c_.state;
  const bool pal = c_.IsPal();
  QString cue_point;  // one per call, from the first angle that needs it
  bool auto_save = false;
  for (int i = 1; i <= 4; ++i) {
    const int play = c_.PlayChannel(i);
    if (!c_.Selected(i) || play <= 0 || !c_.Online(play) || c_.KeyLocked(play)) continue;
    const int ingest = c_.IngestChannel(i);
    bool live_jump = false;
    // A cue command already names its own position, so it never gets a jump cue in front.
    if (!c_.Recording(play) && c_.Recording(ingest) && c_.ShowsLive(play) &&
        !IsCueCommand(command)) {
      if (cue_point.isEmpty()) {
        // With a jump back of five seconds, 10:00:20;00 on the first such ingest channel gives
        // 10:00:15;00, and later angles reuse it even if their own ingest time differs.
        cue_point = foundation::AddSubtractTimecode(pal, c_.CurrentTimecode(ingest), s.JumpBackTime,
                                                    QStringLiteral("-"));
      }
      // Any other length means no usable point, and the command then goes out without a cue.
      live_jump = cue_point.size() == 11;
      if (jog_start && live_jump && c_.settings.ReplaySettings.MarkInOnJog) {
        // Marks change on all selected angles, including those whose channel is off line or
        // locked. Repeating this for a later angle writes the same point again.
        for (int j = 1; j <= 4; ++j) {
          if (!c_.Selected(j)) continue;
          s.AngleMarkIn[Slot(j)] = cue_point;
          s.RecMarkIn[Slot(j)] = cue_point;
          c_.View().ShowRecordMarks(j, s.RecMarkIn[Slot(j)], s.RecMarkOut[Slot(j)]);
          if (s.CurrentPlayChannel == c_.PlayChannel(j)) SetPlayMarks(cue_point, s.PlayMarkOut);
        }
        if (c_.settings.ReplaySettings.MarkInAutoSave) auto_save = true;
      }
    }
    if (live_jump) {
      // The channel cues before it plays, also when the command goes to the head of the queue.
      if (at_head) {
        c_.sender.SendCueAtHeadBefore(play, CueCommand(cue_point), command, tag);
      } else {
        // The cue carries tag 0; the caller's tag goes only with the command itself.
        c_.sender.SendChannelCommand(play, CueCommand(cue_point), 0, false);
        c_.sender.SendChannelCommand(play, command, tag, false);
      }
      continue;
    }
    if (skip_while_recording && c_.Recording(play)) continue;
    c_.sender.SendChannelCommand(play, command, tag, at_head);
  }
  // Runs after the loop, so several marked angles cause one save, with their marks already set.
  if (auto_save && save_new_clip) save_new_clip();
}

void ReplaySelection::GangCueReplayChannels() {
  const int current = c_.state.CurrentPlayChannel;
  if (current <= 0) return;
  const QString position = c_.CurrentTimecode(current);
  // Without a full timecode for the current channel, no channel is moved.
  if (position.size() != 11) return;
  for (int i = 1; i <= 4; ++i) {
    const int play = c_.PlayChannel(i);
    if (!c_.Selected(i) || play <= 0 || play == current || !c_.Online(play) || c_.KeyLocked(play)) {
      continue;
    }
    c_.sender.SendChannelCommand(play, CueCommand(position), 0, false);
  }
}

}  // namespace replay
