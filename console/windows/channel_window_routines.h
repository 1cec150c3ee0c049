#pragma once

// The sequences that every window showing one server channel runs the same way: a clip dropped
// on it (with the clip-sync swap to the partner channel), the crash record, the cue to the end
// and the cue back from it, and the record button that needs the left button held. The server
// channel windows and the preview panel both call these, so the rules live once.

#include <QString>
#include <array>
#include <cstdint>

#include "console/serverlink/channel_view_sink.h"
#include "console/serverlink/clip_label_text.h"
#include "console/windows/channel_clip_texts.h"
#include "console/windows/channel_window_view.h"
#include "console/windows/command_guard.h"
#include "console/windows/server_window_services.h"
#include "console/windows/server_window_state.h"

namespace windows {

// The dragged clip goes to `channel`: loaded there, and its clip-conjoin partner asked for on
// the partner channel; a media ID ending in the conjoin suffix (with clip sync on and a partner)
// loads on the partner instead. Refused, with nothing sent, by the guard.
void LoadDroppedClip(ServerWindowServices& s, const CommandGuard& guard, int channel);

// Ctrl+Alt+Q: asks the channel to load the crash-record ID (tag 9); the reply starts the
// recording. `label` is the channel's label, the prefix of a long crash-record ID.
void StartCrashRecord(ServerWindowServices& s, int channel, const QString& label);

// True when the clip loaded on `channel` is more than `frames` frames long.
bool LoadedClipLongerThan(const ServerWindowServices& s, int channel, int frames);

// After the End click's cue: when the clip is longer than the cue-back time, either asks the
// server's time of day (the reply cues back) or cues back from the end itself. True when the
// caller's chase timer must start (to play 250 ms later).
bool CueBackFromEnd(ServerWindowServices& s, int channel);

// A press on a record button with mouse button `button` (1 left, 2 right): true when it is the
// right button while the left is held on a record button.
bool RecordButtonPressed(ServerWindowShared& shared, int button);
// The release of `button` on a record button.
void RecordButtonReleased(ServerWindowShared& shared, int button);
// Record on `channel`, unless a clip longer than one frame is loaded and extending is off
// (the operator is told so). True when 20 02 went out.
bool RecordUnlessClipLoaded(ServerWindowServices& s, int channel);

// What a transport button's click asks of the window after its commands went out.
struct TransportClick {
  int picture = 0;          // shown at once (0: none; the tally shows the loop)
  bool restore = false;     // a momentary button: the restore timer puts its idle picture back
  bool poll_speed = false;  // reverse play: the window's speed poll runs
};
// The click of a transport or knob-mode button (the guard passed) on `channel`, whose loaded
// clip ends at `eom`: the commands of the button go out. Play and Record are presses of their
// own and give nothing here.
TransportClick ClickTransportButton(ServerWindowServices& s, int channel, SrvButton button,
                                    const QString& eom);
// The control panel's mode frame for jog or var, when the panel (not the jog knob) is fitted.
void QueuePanelModeFrame(ServerWindowServices& s, bool jog);
// A window's start on `channel`: the knob mode follows the channel's status (jog, var, else
// shuttle) and the control panel's mode frame goes out for it.
void TakeKnobModeFromStatus(ServerWindowServices& s, int channel);

// The label of server channel `channel`; empty for no channel.
QString ChannelLabel(const ServerWindowServices& s, int channel);

// The sub-clip dialog for the clip loaded on `channel` between the marks; without a loaded ID
// the operator is told to load one.
void OpenSubClipDialog(ServerWindowServices& s, int channel, const QString& mark_in,
                       const QString& mark_out);

// A label the link writes into a window whose state holds the clip's texts under the common
// names; false for the marks (which the window sets its own way) and labels it does not show.
template <typename State>
bool SetClipLabel(State& state, serverlink::ViewLabel label, const QString& text) {
  QString* shown = label == serverlink::ViewLabel::kFrameMode
                       ? &state.frame_mode
                       : serverlink::ClipLabelText(state, label);
  if (shown == nullptr) return false;
  *shown = text;
  return true;
}

// A press on Play with mouse button `button` and modifiers `shift` (the guard passed): a plain
// press plays; Shift with the left button plays at the channel's shift-play speed, on the
// partner channel too when it holds the same clip; Shift with the right button sets
// SpeedMenuChannel and `view` shows the speed menu. Anything else does nothing. True when it
// played (the window lights Play). The first play goes to the head of the channel's queue; with
// `ahead_of_waiting` false it takes its turn behind what waits there (a clip just dropped on Play
// must be loaded before it plays).
bool PressPlayOn(ServerWindowServices& s, ChannelWindowView& view, int channel, int button,
                 int shift, bool ahead_of_waiting = true);

// The Loop button (the guard passed): a second press ends the loop at once; otherwise the loop is
// armed for a loaded clip longer than 90 frames (the main window's loop timer then runs it),
// refused with a message while recording or for a shorter clip.
void ToggleLoop(ServerWindowServices& s, int channel);

// A settings colour (0x00BBGGRR).
serverlink::Rgb SettingsColour(double value);

// The lit segments (0..90) of a channel's progress bar: from the start of the loaded clip to its
// end, or while recording to the start plus the planned record duration (full without one).
int ChannelProgressLit(const ServerWindowServices& s, int channel);

// What a left-button drag on an on-screen knob asks of the window's timers.
enum class KnobTurn { kNone, kJog, kSearch };
// The drag to `x`, `y` in a knob picture of `width` by `height` on `channel` (the window's guard
// passed): the knob's command is built for the channel's knob mode; kJog: the window's jog timer
// runs (started when stopped), kSearch: its search timer starts again.
KnobTurn TurnOnScreenKnob(ServerWindowServices& s, int channel, double x, double y, double width,
                          double height);
// The release of the knob: the angle goes back to 180 and, unless the channel is key-locked, the
// rest command is built. True when the window's search timer must start again to send it.
bool ReleaseOnScreenKnob(ServerWindowServices& s, const CommandGuard& guard, int channel);
// The jog timer's tick: sends the knob's command; true when the knob stood still for the tick
// (the rest command was built and the jog timer stops).
bool JogKnobTick(ServerWindowServices& s, int channel);
// The search timer's tick: sends the knob's command.
void SendKnobCommand(ServerWindowServices& s, int channel);

// --- What every channel window's own state shows the same way ---------------------------------

// The channel's time code into `texts` in its four pieces; false when they show it already.
bool ShowTimecodePieces(ChannelClipTexts& texts, const QString& timecode);

// The restore timer's tick: the momentary transport buttons (start, end, frame steps, eject and
// the mark buttons) take their idle pictures again.
void RestoreTransportPictures(std::array<int, kSrvButtonCount>& buttons);

// The warning timer's tick: the warning label blinks while the channel is not `online` (hidden
// once it is) and the ID takes the settings' ID colour. True when either changed.
bool BlinkWarning(bool online, const serverlink::Rgb& id_colour, bool& warning_visible,
                  serverlink::Rgb& shown_colour);

// The transport button a plain key clicks in a channel window (Space pause, B reverse play,
// V stop, X fast forward, Z rewind); kCount for any other key, which the window handles itself.
SrvButton PlainKeyButton(int character);

// True, and the operator told so, while the console's one sub-clip exchange still runs at `now_ms`:
// a new request never takes it over.
bool SubClipExchangeRunning(ServerWindowServices& s, std::int64_t now_ms);

// The sub-clip request `sub` is begun with the flows (their watch from `now_ms`) and its load goes
// out on `channel`: with `long_ids` the long ID as text (after the Unicode mode frame when the
// settings ask for it), otherwise the short ID, remembered on the sub-clip slot.
void BeginSubClipLoad(ServerWindowServices& s, int channel, const SubClipRequest& sub,
                      bool long_ids, std::int64_t now_ms);

}  // namespace windows
