// The transport controls of the server channel window: the command table of the buttons, Play,
// Record, Loop, the End double click, the IN and OUT marks, the on-screen knob and the timers
// that finish their work.

#include "console/foundation/settings_store.h"
#include "console/foundation/station/operator_dialogs.h"
#include "console/foundation/station/program_tables.h"
#include "console/foundation/station/shift_play_speed_menu.h"
#include "console/foundation/timecode.h"
#include "console/serverlink/server_channel_message.h"
#include "console/serverlink/server_link.h"
#include "console/serverlink/speed_bytes.h"
#include "console/serverlink/transport_commands.h"
#include "console/windows/channel_window_routines.h"
#include "console/windows/knob_angle.h"
#include "console/windows/server_window.h"

namespace windows {
namespace {}  // namespace

void ServerWindow::SetButton(SrvButton button, int picture) {
  state_.buttons[static_cast<size_t>(button)] = picture;
  Paint(ServerWindowView::kButtons);
}

void ServerWindow::StartRestore() {
  // A running restore timer keeps its due time.
  if (!timers_[kContButTimer].Enabled()) timers_[kContButTimer].Start(s_.clock.MonotonicMs());
}

void ServerWindow::RestoreTick() {
  timers_[kContButTimer].Stop();
  RestoreTransportPictures(state_.buttons);
  auto& sub = state_.sub_buttons;
  for (int i = 0; i < 8; ++i) sub[static_cast<size_t>(i)] = 2 * i + 1;
  sub[static_cast<size_t>(SubButton::kIn)] = 21;
  sub[static_cast<size_t>(SubButton::kOut)] = 23;
  sub[static_cast<size_t>(SubButton::kGotoIn)] = 25;
  sub[static_cast<size_t>(SubButton::kGotoOut)] = 27;
  sub[static_cast<size_t>(SubButton::kClear)] = 17;
  sub[static_cast<size_t>(SubButton::kPlay)] = 19;
  Paint(ServerWindowView::kButtons | ServerWindowView::kSubClip);
}

bool ServerWindow::ClipLengthOver(int frames) const {
  return LoadedClipLongerThan(s_, Channel(), frames);
}

void ServerWindow::ClickButton(SrvButton button) {
  const int ch = Channel();
  if (!guard_.Pass(ch)) return;
  const TransportClick click = ClickTransportButton(s_, ch, button, state_.eom);
  if (click.picture != 0) SetButton(button, click.picture);
  if (click.restore) StartRestore();
  // One poll however often the button is clicked.
  if (click.poll_speed && !plrev_.Enabled()) plrev_.Start(s_.clock.MonotonicMs());
}

void ServerWindow::DoubleClickEnd() {
  const int ch = Channel();
  if (!guard_.Pass(ch)) return;
  if (CueBackFromEnd(s_, ch)) timers_[kChaseTimer].Start(s_.clock.MonotonicMs());
  SetButton(SrvButton::kEnd, 12);
  StartRestore();
}

void ServerWindow::PressPlay(int button, int shift) {
  const int ch = Channel();
  if (!guard_.Pass(ch)) return;
  switch (PressPlayOn(s_, ch, button, shift)) {
    case PlayPress::kPlayed:
      SetButton(SrvButton::kPlay, 33);
      break;
    case PlayPress::kSpeedMenu:
      view_.ShowSpeedMenu(
          station::SpeedMenuCheckedItem(s_.tables.ShiftPlaySpeed[static_cast<size_t>(ch)]));
      break;
    case PlayPress::kNone:
      break;
  }
}

void ServerWindow::PressRecord(int button, int /*shift*/) {
  const int ch = Channel();
  if (!guard_.Pass(ch)) return;
  if (!RecordButtonPressed(s_.shared, button)) return;
  if (s_.link.Status()[ch].Recording == -1) return;
  if (RecordUnlessClipLoaded(s_, ch)) SetButton(SrvButton::kRec, 41);
}

void ServerWindow::ReleaseRecord(int button) { RecordButtonReleased(s_.shared, button); }

void ServerWindow::SetMarkFromTimecode(bool out) {
  const int ch = Channel();
  const QString now = CommandGuard::ValidChannel(ch) ? s_.link.Link(ch).CurrentTimecode : QString();
  if (out) {
    SetMarkOut(now);
  } else {
    SetMarkIn(now);
  }
}

void ServerWindow::ReleaseMark(bool out, int shift) {
  // The marks and their cues go without any check.
  if (shift == 0) {
    SetMarkFromTimecode(out);
  } else if (shift == 1) {
    SendCue(Channel(), out ? state_.mark_out : state_.mark_in);
  }
  SetButton(out ? SrvButton::kEnOut : SrvButton::kEnIn, 4);
  StartRestore();
}

// --- On-screen knob ---------------------------------------------------------------------------

void ServerWindow::MoveKnob(int buttons, double x, double y, double width, double height) {
  if (buttons != 1) return;
  const int ch = Channel();
  if (!guard_.Pass(ch)) return;
  switch (TurnOnScreenKnob(s_, ch, x, y, width, height)) {
    case KnobTurn::kJog:
      // A running jog timer keeps its 100 ms cadence.
      if (!timers_[kJogTimer].Enabled()) timers_[kJogTimer].Start(s_.clock.MonotonicMs());
      break;
    case KnobTurn::kSearch:
      timers_[kSearchTimer].Start(s_.clock.MonotonicMs());
      break;
    case KnobTurn::kNone:
      break;
  }
}

void ServerWindow::ReleaseKnob() {
  if (ReleaseOnScreenKnob(s_, guard_, Channel())) {
    timers_[kSearchTimer].Start(s_.clock.MonotonicMs());
  }
}

void ServerWindow::JogTick() {
  if (JogKnobTick(s_, Channel())) timers_[kJogTimer].Stop();
}

void ServerWindow::SearchTick() {
  timers_[kSearchTimer].Stop();
  SendKnobCommand(s_, Channel());
}

// --- Play reverse poll ------------------------------------------------------------------------

void ServerWindow::PlayReverseTick() { Send(Channel(), serverlink::transport::SpeedRequest()); }

void ServerWindow::LightButton(SrvButton button) {
  if (button == SrvButton::kStart) {
    SetButton(button, 52);
    StartRestore();
  } else if (button == SrvButton::kPlRev) {
    SetButton(button, 40);
    // The speed reply puts it out, as after a click.
    if (!plrev_.Enabled()) plrev_.Start(s_.clock.MonotonicMs());
  }
}

void ServerWindow::SetPlayReverse(bool lit) {
  SetButton(SrvButton::kPlRev, lit ? 40 : 39);
  if (!lit) plrev_.Stop();
}

}  // namespace windows
