#pragma once

// The replay angles' play channels: which are selected (the lowest selected one is the current
// play channel that the menu, the knob and the tally follow), how the selection is drawn, the
// fan-out of transport commands to every selected play channel, with the cue that first takes
// a play channel showing the live input back into the recording, and the gang cue that brings
// the other selected play channels to the current one's position.

#include <QByteArray>
#include <functional>
#include <optional>

#include "console/replay/replay_context.h"

namespace replay {

// Pictures of imglstBut (play-channel select) and imglstFORM (ingest bars), 1-based.
inline constexpr int kPlaySelectedPicture[5] = {0, 9, 5, 3, 11};
inline constexpr int kPlayNotSelectedPicture = 2;
inline constexpr int kRecBarLitPicture[5] = {0, 8, 10, 4, 12};
inline constexpr int kRecBarUnlitPicture = 1;

class ReplaySelection {
 public:
  explicit ReplaySelection(ReplayContext& context) : c_(context) {}

  // Angle 1..4 toggles its play channel (with all four selected, the angle alone stays); 0
  // only recomputes the current play channel and redraws.
  void SelectReplayPlayChannel(int angle);
  void ShowReplaySelection();
  // A window that opens has shown nothing yet.
  void ForgetShown() { shown_.reset(); }
  // `command` goes unchanged to every selected, on-line, unlocked play channel, angles 1..4 in
  // order; `at_head` puts it at the head of the channel's queue; `skip_while_recording` keeps
  // it from recording play channels; `jog_start` marks the jog key's command for the mark-in
  // option.
  void SendReplayTransport(const QByteArray& command, int tag, bool at_head,
                           bool skip_while_recording, bool jog_start);
  void GangCueReplayChannels();

  // The save-clip command for a new clip (the auto-save of a jog mark in).
  std::function<void()> save_new_clip;

 private:
  void SetPlayMarks(const QString& mark_in, const QString& mark_out);

  ReplayContext& c_;
  std::optional<ReplaySelectionDisplay> shown_;
};

}  // namespace replay
