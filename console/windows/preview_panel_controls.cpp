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

void PreviewPanel::ClickButton(SrvButton button) {
  const int ch = Channel();
  const bool mark = button == SrvButton::kEnIn || button == SrvButton::kEnOut;
  // The marks pass the key lock and the on-line state only.
  if (mark) {
    if (!CommandGuard::ValidChannel(ch) || guard_.KeyLocked(ch) || !guard_.Online(ch)) return;
    Mark(button == SrvButton::kEnOut);
    SetButton(button, 4);
    StartRestore();
    return;
  }
  if (!guard_.Pass(ch)) return;
  // A click on Play plays as a plain press here; the server window's Play takes presses only.
  if (button == SrvButton::kPlay) {
    PressPlay(1, 0);
    return;
  }
  ClickTransport(button);
}

// Kept apart from the server window's: the panel's Record asks nothing of the channel's recording
// state, the server window's refuses while the channel records.
void PreviewPanel::PressRecord(int button) {
  const int ch = Channel();
  if (!guard_.Pass(ch)) return;
  if (!RecordButtonPressed(s_.shared, button)) return;
  if (RecordUnlessClipLoaded(s_, ch)) SetButton(SrvButton::kRec, 41);
}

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

// --- Keyboard ---------------------------------------------------------------------------------

void PreviewPanel::KeyDown(int key, int shift) {
  const bool taken = s_.shortcut_keys.HandleChannelShortcutKey(key, shift, false);
  const int ch = Channel();
  if (!KeysReachChannel(ch) || taken || KeyDownAlike(key)) return;
  if (key == 81 && shift == serverlink::kCtrlKey + serverlink::kAltKey) ShowCrashRecord();  // Q
}

void PreviewPanel::KeyPress(int character, int shift) {
  // Ctrl and Alt combinations are key-down's alone.
  if ((shift & (serverlink::kCtrlKey | serverlink::kAltKey)) != 0) return;
  const int ch = Channel();
  if (!KeysReachChannel(ch) || KeyPressAlike(character)) return;
  switch (character) {
    case ',':
    case '<':
      ClickButton(SrvButton::kEnOut);
      break;
    case 'M':
    case 'm':
      ClickButton(SrvButton::kEnIn);
      break;
    case 'Q':
    case 'q':
      if (RecordUnlessClipLoaded(s_, ch)) SetButton(SrvButton::kRec, 41);
      break;
    default:
      break;
  }
}

}  // namespace windows
