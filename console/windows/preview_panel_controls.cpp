// The preview panel's controls: the transport buttons, the view, focus and panel buttons, the
// on-screen knob, the keyboard and the soft keys. Each acts on the preview channel.

#include "console/foundation/settings_store.h"
#include "console/foundation/station/operator_dialogs.h"
#include "console/foundation/station/program_tables.h"
#include "console/foundation/station/shift_play_speed_menu.h"
#include "console/serverlink/area/channel_dialogs.h"
#include "console/serverlink/area/channel_shortcut_keys.h"
#include "console/serverlink/server_channel_message.h"
#include "console/serverlink/server_link.h"
#include "console/serverlink/transport_commands.h"
#include "console/windows/channel_window_routines.h"
#include "console/windows/preview_panel.h"
#include "console/windows/server_window.h"
#include "platform/clock.h"
#include "platform/text.h"

namespace windows {

void PreviewPanel::SetButton(SrvButton button, int picture) {
  state_.buttons[static_cast<size_t>(button)] = picture;
  Paint(PreviewPanelView::kButtons);
}

void PreviewPanel::ClickButton(SrvButton button) {
  const int ch = Channel();
  const bool mark = button == SrvButton::kEnIn || button == SrvButton::kEnOut;
  // The marks pass the key lock and the on-line state only.
  if (mark) {
    if (!CommandGuard::ValidChannel(ch) || guard_.KeyLocked(ch) || !guard_.Online(ch)) return;
    Mark(button == SrvButton::kEnOut);
    SetButton(button, 4);
    StartTimer(kContButTimer, false);
    return;
  }
  if (!guard_.Pass(ch)) return;
  if (button == SrvButton::kPlay) {
    PressPlay(1, 0);
    return;
  }
  const TransportClick click = ClickTransportButton(s_, ch, button, state_.eom);
  if (click.picture != 0) SetButton(button, click.picture);
  if (click.restore) StartTimer(kContButTimer, false);
  // One poll however often the button is clicked; it runs until the panel closes.
  if (click.poll_speed) StartTimer(kPlRevTimer, false);
}

void PreviewPanel::DoubleClickEnd() {
  const int ch = Channel();
  if (!guard_.Pass(ch)) return;
  if (CueBackFromEnd(s_, ch)) StartTimer(kChaseTimer);
  SetButton(SrvButton::kEnd, 12);
  StartTimer(kContButTimer, false);
}

void PreviewPanel::PressPlay(int button, int shift) {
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

void PreviewPanel::PressRecord(int button) {
  const int ch = Channel();
  if (!guard_.Pass(ch)) return;
  if (!RecordButtonPressed(s_.shared, button)) return;
  if (RecordUnlessClipLoaded(s_, ch)) SetButton(SrvButton::kRec, 41);
}

void PreviewPanel::ReleaseRecord(int button) { RecordButtonReleased(s_.shared, button); }

void PreviewPanel::Mark(bool out) {
  const QString now = s_.link.Link(Channel()).CurrentTimecode;
  if (out) {
    SetMarkOut(now);
  } else {
    SetMarkIn(now);
  }
}

// --- View, focus, panel -----------------------------------------------------------------------

void PreviewPanel::ClickView(int view) {
  if (view < 0 || view > 2) return;
  panel_.PreviewViewMode = static_cast<std::int16_t>(view);
  LayOut();
  for (int v = 0; v < 3; ++v) state_.view_pictures[static_cast<size_t>(v)] = v == view ? 84 : 85;
  Paint(PreviewPanelView::kButtons);
}

void PreviewPanel::ClickFocus() {
  panel_.PreviewFocusMode = !panel_.PreviewFocusMode;
  state_.focus_picture = 84;
  StartTimer(kLeftButTimer);
  Paint(PreviewPanelView::kButtons);
}

void PreviewPanel::ClickPanel() {
  panel_.PreviewPanelExpanded = !panel_.PreviewPanelExpanded;
  state_.height = panel_.PreviewPanelExpanded ? kPreviewExpandedHeight : kPreviewCollapsedHeight;
  state_.panel_picture = 84;
  StartTimer(kLeftButTimer);
  Paint(PreviewPanelView::kButtons | PreviewPanelView::kFrame);
}

// --- On-screen knob ---------------------------------------------------------------------------

void PreviewPanel::MoveKnob(int buttons, double x, double y, double width, double height) {
  if (buttons != 1) return;
  const int ch = Channel();
  if (!guard_.Pass(ch)) return;
  switch (TurnOnScreenKnob(s_, ch, x, y, width, height)) {
    case KnobTurn::kJog:
      StartTimer(kJogTimer, false);
      break;
    case KnobTurn::kSearch:
      StartTimer(kSearchTimer);
      break;
    case KnobTurn::kNone:
      break;
  }
}

void PreviewPanel::ReleaseKnob() {
  if (ReleaseOnScreenKnob(s_, guard_, Channel())) StartTimer(kSearchTimer);
}

// --- Keyboard ---------------------------------------------------------------------------------

void PreviewPanel::KeyDown(int key, int shift) {
  const bool taken = s_.shortcut_keys.HandleChannelShortcutKey(key, shift, false);
  const int ch = Channel();
  if (!CommandGuard::ValidChannel(ch)) return;
  if (!guard_.Online(ch) || s_.link.Status()[ch].Recording == -1 || guard_.KeyLocked(ch)) return;
  if (!guard_.PrivilegeGranted() || taken) return;
  switch (key) {
    case 40:  // Down
      if (s_.link.Status()[ch].Playing == -1) {
        ClickButton(SrvButton::kPause);
      } else {
        PressPlay(1, 0);
      }
      return;
    case 81:  // Q
      if (shift == serverlink::kCtrlKey + serverlink::kAltKey) CrashRecord();
      return;
    case 112:  // F1
      if (s_.openers.add_id) s_.openers.add_id(ch);
      return;
    case 113:  // F2
      if (s_.openers.load_id) s_.openers.load_id(ch);
      return;
    case 115:  // F4
      SubClipDialog();
      return;
    default:
      return;
  }
}

void PreviewPanel::KeyPress(int character, int shift) {
  // Ctrl and Alt combinations are key-down's alone.
  if ((shift & (serverlink::kCtrlKey | serverlink::kAltKey)) != 0) return;
  const int ch = Channel();
  if (!CommandGuard::ValidChannel(ch)) return;
  if (!guard_.Online(ch) || s_.link.Status()[ch].Recording == -1 || guard_.KeyLocked(ch)) return;
  if (!guard_.PrivilegeGranted()) return;
  if (const SrvButton button = PlainKeyButton(character); button != SrvButton::kCount) {
    ClickButton(button);
    return;
  }
  switch (character) {
    case ',':
    case '<':
      ClickButton(SrvButton::kEnOut);
      break;
    case 'C':
    case 'c':
      PressPlay(1, 0);
      break;
    case 'M':
    case 'm':
      ClickButton(SrvButton::kEnIn);
      break;
    case 'N':
      Send(serverlink::transport::CueTo(state_.mark_out));
      break;
    case 'n':
      Send(serverlink::transport::CueTo(state_.mark_in));
      break;
    case 'Q':
    case 'q':
      if (RecordUnlessClipLoaded(s_, ch)) SetButton(SrvButton::kRec, 41);
      break;
    default:
      break;
  }
}

void PreviewPanel::CrashRecord() {
  const int ch = Channel();
  StartCrashRecord(s_, ch, Label(ch));
  state_.crash_visible = true;
  Paint(PreviewPanelView::kStatus);
}

void PreviewPanel::SubClipDialog() {
  OpenSubClipDialog(s_, Channel(), state_.mark_in, state_.mark_out);
}

// --- Soft keys --------------------------------------------------------------------------------

void PreviewPanel::PressMenuKey(int key) {
  if (key < 1 || key > 6) return;
  const int ch = Channel();
  if (!CommandGuard::ValidChannel(ch) || guard_.KeyLocked(ch) || !guard_.Online(ch)) return;
  if (!guard_.PrivilegeGranted()) return;
  const int page = s_.soft_keys.ServerMenuLevel(serverlink::ServerSoftKeys::kPreviewSlot);
  if (page >= 1 && page <= 6) {
    state_.menu_pictures[static_cast<size_t>(key)] =
        serverlink::ServerMenuKeyPictures(page).pressed;
  }
  // A further press before the action runs only replaces the key: the last one wins.
  pressed_menu_key_ = key;
  StartTimer(kMenuButTimer, false);
  Paint(PreviewPanelView::kMenu);
}

void PreviewPanel::MenuTick() {
  timers_[kMenuButTimer].Stop();
  s_.soft_keys.HandleServerMenuButton(pressed_menu_key_, serverlink::ServerSoftKeys::kPreviewSlot);
  const int page = s_.soft_keys.ServerMenuLevel(serverlink::ServerSoftKeys::kPreviewSlot);
  if (page >= 1 && page <= 6) {
    for (size_t k = 1; k <= 6; ++k) {
      state_.menu_pictures[k] = serverlink::ServerMenuKeyPictures(page).released;
    }
  }
  Paint(PreviewPanelView::kMenu);
}

}  // namespace windows
