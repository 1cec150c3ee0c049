// The fast mark tool's transport row on its play channel (the guard, every button, Play with its
// Shift forms, the chase and the eject), the button-picture timers and the key map.

#include "console/foundation/settings_store.h"
#include "console/foundation/station/operator_dialogs.h"
#include "console/foundation/station/program_tables.h"
#include "console/foundation/station/shift_play_speed_menu.h"
#include "console/foundation/timecode.h"
#include "console/serverlink/area/channel_dialogs.h"
#include "console/serverlink/area/channel_shortcut_keys.h"
#include "console/serverlink/server_channel_message.h"
#include "console/serverlink/server_link.h"
#include "console/serverlink/speed_bytes.h"
#include "console/serverlink/transport_commands.h"
#include "console/windows/channel_window_routines.h"
#include "console/windows/fast_mark_tool.h"
#include "console/windows/fast_mark_tools_area.h"
#include "console/windows/server_window_services.h"
#include "platform/clock.h"

namespace windows {
namespace {

// These are compared with == further down, so a combination such as Ctrl with Alt matches none of
// them.
constexpr int kShift = serverlink::kShiftKey;
constexpr int kCtrl = serverlink::kCtrlKey;
constexpr int kAlt = serverlink::kAltKey;

// The button of the server windows' transport table that a transport button of the tool is.
SrvButton TransportButtonOf(FmButton button) {
  switch (button) {
    case FmButton::kStart:
      return SrvButton::kStart;
    case FmButton::kEnd:
      return SrvButton::kEnd;
    case FmButton::kFrFw:
      return SrvButton::kFrFw;
    case FmButton::kFrRev:
      return SrvButton::kFrRev;
    case FmButton::kPause:
      return SrvButton::kPause;
    case FmButton::kStop:
      return SrvButton::kStop;
    case FmButton::kPlRev:
      return SrvButton::kPlRev;
    case FmButton::kFF:
      return SrvButton::kFF;
    case FmButton::kRew:
      return SrvButton::kRew;
    default:
      // Stands for no transport button. ClickButton deals with Play and the tool's own buttons
      // before it asks for this mapping.
      return SrvButton::kCount;
  }
}

}  // namespace

// Changes the picture without starting a timer, so it stays until something sets it again.
void FastMarkTool::SetButton(FmButton button, int picture) {
  state_.buttons[static_cast<size_t>(button)] = picture;
  Paint(FastMarkToolView::kButtons);
}

// Meant for buttons that ButTick restores; a transport button lit this way would not be put back
// by that timer.
void FastMarkTool::PressButton(FmButton button, int picture) {
  SetButton(button, picture);
  StartBut();
}

void FastMarkTool::StartBut() { timers_[kButTimer].Start(s_.clock.MonotonicMs()); }

void FastMarkTool::StartContBut() {
  // A running restore keeps its due time.
  if (!timers_[kContButTimer].Enabled()) timers_[kContButTimer].Start(s_.clock.MonotonicMs());
}

void FastMarkTool::ContButTick() {
  // Stopped first, so one start gives one restore. Only these four go back to normal here; the
  // other transport pictures keep what they show.
  timers_[kContButTimer].Stop();
  for (FmButton b : {FmButton::kStart, FmButton::kEnd, FmButton::kFrRev, FmButton::kFrFw}) {
    state_.buttons[static_cast<size_t>(b)] = kFmNormalPictures[static_cast<size_t>(b)];
  }
  Paint(FastMarkToolView::kButtons);
}

void FastMarkTool::ButTick() {
  timers_[kButTimer].Stop();
  for (FmButton b : {FmButton::kMarkIn, FmButton::kMarkOut, FmButton::kGotoIn, FmButton::kGotoOut,
                     FmButton::kInToOut, FmButton::kClearMarks, FmButton::kChase,
                     FmButton::kGotoLive, FmButton::kSubClip}) {
    state_.buttons[static_cast<size_t>(b)] = kFmNormalPictures[static_cast<size_t>(b)];
  }
  // Which box was pressed is not remembered, so all the mark, cue and clear buttons are reset
  // together.
  state_.mark_buttons.fill(kMarkNormal);
  state_.cue_buttons.fill(kCueNormal);
  state_.clear_buttons.fill(kClearNormal);
  Paint(FastMarkToolView::kButtons);
  // A click may have taken the focus from the key box, and it returns there when the pictures are
  // restored.
  view_.FocusKeyBox();
}

// --- Buttons ------------------------------------------------------------------------------------

void FastMarkTool::ClickButton(FmButton button) {
  // The tool's own buttons leave the function here, each through its own routine. What reaches the
  // code below the switch is the transport that shares its table with the server windows.
  switch (button) {
    case FmButton::kChase:
      ClickChase();
      return;
    case FmButton::kSubClip:
      ReleaseSubClip(0);
      return;
    case FmButton::kMarkIn:
      ClickMarkIn();
      return;
    case FmButton::kMarkOut:
      ClickMarkOut();
      return;
    case FmButton::kGotoIn:
      ClickGotoIn();
      return;
    case FmButton::kGotoOut:
      ClickGotoOut();
      return;
    case FmButton::kGotoLive:
      ClickGotoLive();
      return;
    case FmButton::kInToOut:
      ClickInToOut();
      return;
    case FmButton::kClearMarks:
      ClickClearMarks();
      return;
    case FmButton::kPlay:
      PressPlay(1, 0);
      return;
    default:
      break;
  }
  // Read once, so the guard and the command are about the same channel.
  const int p = PlayChannel();
  if (!guard_.Pass(p)) return;
  const SrvButton transport = TransportButtonOf(button);
  // The end-of-material text of the play side goes along as the target of End: 00:01:30;00 leads
  // to 24 31 00 30 01 00.
  const TransportClick click = ClickTransportButton(s_, p, transport, state_.play.eom);
  // Kept apart from the server windows: the tool shows no pressed picture on FF and Rew.
  if (click.picture != 0 && transport != SrvButton::kFF && transport != SrvButton::kRew) {
    SetButton(button, click.picture);
  }
  if (click.restore) StartContBut();
  if (click.poll_speed && !timers_[kPlRevTimer].Enabled()) {
    timers_[kPlRevTimer].Start(s_.clock.MonotonicMs());
  }
}

void FastMarkTool::PressPlay(int button, int shift) {
  const int p = PlayChannel();
  if (!guard_.Pass(p)) return;
  if (PressPlayOn(s_, view_, p, button, shift)) SetButton(FmButton::kPlay, 33);
}

void FastMarkTool::ClickChase() {
  if (!guard_.Pass(PlayChannel())) return;
  Chase(false);
}

void FastMarkTool::DoubleClickEnd() {
  if (!guard_.Pass(PlayChannel())) return;
  Chase(true);
}

void FastMarkTool::Chase(bool from_end) {
  const int p = PlayChannel();
  const bool pal = IsPal();
  const QString cue_back = serverlink::transport::CueBackTime(s_.settings);
  const serverlink::ClipInfoRecord& clip = s_.link.LoadedClipInfo(p);
  // The clip must be longer than the cue-back. With 10 seconds, a clip of 00:00:05;00 gets no
  // command, yet its button still lights below.
  if (foundation::TimecodeToFrameCount(pal, cue_back) <
      foundation::TimecodeToFrameCount(pal, clip.Duration)) {
    if (s_.settings.CueBackTod) {
      Send(p, serverlink::transport::TimeOfDayRequest(), 1);
    } else {
      // An end at 00:02:00;00 less 10 seconds cues to 00:01:50;00. Play follows from the timer,
      // which gives the channel time to get there; the time-of-day form starts no timer because
      // the server's answer carries it on.
      Send(p, serverlink::transport::CueTo(
                  foundation::AddSubtractTimecode(pal, clip.EndTc, cue_back, QStringLiteral("-"))));
      timers_[kChaseTimer].Start(s_.clock.MonotonicMs());
    }
  }
  // The two buttons are restored by different timers: End by ContButTick, Chase by ButTick.
  if (from_end) {
    SetButton(FmButton::kEnd, 12);
    StartContBut();
  } else {
    PressButton(FmButton::kChase, 8);
  }
}

void FastMarkTool::ChaseTick() {
  timers_[kChaseTimer].Stop();
  // The play channel of this moment, which may have changed since the cue.
  const int p = PlayChannel();
  // With no play channel chosen by now, the chase ends without a command.
  if (p <= 0) return;
  Send(p, serverlink::transport::PlayCompanion());
  Send(p, serverlink::transport::Play());
}

void FastMarkTool::DoubleClickStop() {
  const int p = PlayChannel();
  if (!guard_.Pass(p)) return;
  // Holds the channel by value, so a Yes given later ejects the channel the question named, even
  // if the tool has since changed to another.
  auto eject = [this, p] {
    for (const QByteArray& command : serverlink::transport::UnloadSequence()) Send(p, command);
    s_.link.Link(p).EjectPending = -1;
    s_.link.IdlePoll(p).ElapsedIdCheck = 0;
    // This second pass is the one that reaches the partner: with channel 3 as the partner of 2,
    // each of them receives the five commands once.
    for (const QByteArray& command : serverlink::transport::UnloadSequence()) {
      s_.link.SendListChannelCommand(p, command, 0, false);
    }
    const int partner = s_.settings.ServerChannelSettings[static_cast<size_t>(p)].ProtectChannel;
    if (CommandGuard::ValidChannel(partner)) {
      s_.link.Link(partner).EjectPending = -1;
      s_.link.IdlePoll(partner).ElapsedIdCheck = 0;
    }
    SetButton(FmButton::kStop, 8);
    StartContBut();
  };
  // Without an on-air callback the channel counts as not on air, and the eject runs at once.
  if (!(area_.joins().channel_on_air && area_.joins().channel_on_air(p))) {
    eject();
    return;
  }
  FastMarkToolsArea* area = &area_;
  const int n = number_;
  s_.dialogs.ShowMessage(
      {serverlink::kOnAirTitle, QStringLiteral("Server ") + Label(p) + fast_mark_text::kCueNextEnd,
       station::BoxIcon::kWarning, station::BoxButtons::kYesNo, station::BoxAnswer::kNo},
      [area, n, eject](station::BoxAnswer answer) {
        // The answer comes later, so the tool is looked up by its number, and a Yes is dropped
        // when no tool is open under it.
        if (answer == station::BoxAnswer::kYes && area->Tool(n) != nullptr) eject();
      });
}

void FastMarkTool::LightStart() {
  SetButton(FmButton::kStart, 52);
  StartContBut();
}

// Lights the picture and starts the speed polling without sending a command. A poll already
// running keeps its timing.
void FastMarkTool::LightPlayReverse() {
  SetButton(FmButton::kPlRev, 40);
  if (!timers_[kPlRevTimer].Enabled()) timers_[kPlRevTimer].Start(s_.clock.MonotonicMs());
}

void FastMarkTool::SetPlayReverse(bool lit) {
  SetButton(FmButton::kPlRev, lit ? 40 : 39);
  // Turning the light off ends the polling, but turning it on here does not start it.
  if (!lit) timers_[kPlRevTimer].Stop();
}

// --- Keys ---------------------------------------------------------------------------------------

void FastMarkTool::KeyPress(int /*character*/) {
  const int p = PlayChannel();
  // No key acts here and the result of the privilege check is not used; the actions are in
  // KeyDown.
  if (Online(p) && s_.link.Status()[p].Recording != -1 && !guard_.KeyLocked(p)) {
    guard_.PrivilegeGranted();
  }
}

void FastMarkTool::KeyDown(int key, int shift) {
  // Plain and shifted keys belong to the text box being typed in.
  if (state_.editing && (shift == 0 || shift == kShift)) return;
  // The channel shortcuts see the key before the play channel is checked, so they work even when
  // that channel is off line or recording. A key they have taken goes no further than the
  // privilege check.
  const bool taken = s_.shortcut_keys.HandleChannelShortcutKey(key, shift, false);
  const int p = PlayChannel();
  if (!Online(p) || s_.link.Status()[p].Recording == -1 || guard_.KeyLocked(p)) return;
  if (!guard_.PrivilegeGranted() || taken) return;

  int digit = -1;
  if (key >= 48 && key <= 57) digit = key - 48;
  // Number pad codes run from 96 to 105, so 101 is digit 5, the same as code 53 in the main row.
  if (key >= 96 && key <= 105) digit = key - 96;
  if (digit >= 0) {
    if (shift == kCtrl) {
      TakeMark(digit, 1);
    } else if (shift == kAlt) {
      ClickCue(digit);
    }
    // Digits end here in any case; without exactly Ctrl or Alt they do nothing.
    return;
  }
  switch (key) {
    case 32:  // Space
    case 40:  // Down
      if (s_.link.Status()[p].Playing == -1) {
        ClickButton(FmButton::kPause);
      } else {
        PressPlay(1, 0);
      }
      return;
    case 75:  // K
      ClickButton(FmButton::kPause);
      return;
    case 37:
      ClickButton(FmButton::kFrRev);
      return;
    case 39:
      ClickButton(FmButton::kFrFw);
      return;
    case 67:  // C
      // The index 10 is one past the marks 0..9 and names the cue entry box.
      ClickCue(kFastMarkCount);
      return;
    case 71:  // G
      ClickGotoLive();
      return;
    case 73:  // I
      ClickMarkIn();
      return;
    case 74:  // J
      ClickButton(shift == kShift  ? FmButton::kStart
                  : shift == kCtrl ? FmButton::kRew
                                   : FmButton::kPlRev);
      return;
    case 76:  // L
      if (shift == kShift) {
        ClickButton(FmButton::kEnd);
      } else if (shift == kCtrl) {
        ClickButton(FmButton::kFF);
      } else if (shift == kAlt) {
        // No first click comes before it here, so only the chase cue is sent, not the cue to the
        // end.
        DoubleClickEnd();
      } else {
        PressPlay(1, 0);
      }
      return;
    case 79:  // O
      ClickMarkOut();
      return;
    case 80:  // P
      ClickInToOut();
      return;
    case 83:  // S
      // Passes 0 whatever is held down, so the key makes the sub-clip directly and does not open
      // the dialog as Shift does on the button.
      ReleaseSubClip(0);
      return;
    case 85:  // U
      if (shift == kCtrl) ClickClearMarks();
      return;
    case 113:  // F2
      if (s_.openers.load_id) s_.openers.load_id(p);
      return;
    case 219:  // [
      ClickGotoIn();
      return;
    case 221:  // ]
      ClickGotoOut();
      return;
    default:
      return;
  }
}

}  // namespace windows
