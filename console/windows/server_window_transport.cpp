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
  ClickTransport(button);
}

void ServerWindow::PressRecord(int button, int /*shift*/) {
  const int ch = Channel();
  if (!guard_.Pass(ch)) return;
  if (!RecordButtonPressed(s_.shared, button)) return;
  if (s_.link.Status()[ch].Recording == -1) return;
  if (RecordUnlessClipLoaded(s_, ch)) SetButton(SrvButton::kRec, 41);
}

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

// --- Control-panel keys -----------------------------------------------------------------------

void ServerWindow::LightButton(SrvButton button) {
  if (button == SrvButton::kStart) {
    SetButton(button, 52);
    StartRestore();
  } else if (button == SrvButton::kPlRev) {
    SetButton(button, 40);
    // The speed reply puts it out, as after a click.
    StartPanelTimer(PanelTimer::kPlayReverse, false);
  }
}

}  // namespace windows
