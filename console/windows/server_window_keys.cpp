// The keyboard map of the server channel window: the key-down table on virtual-key codes with
// the modifier mask, the key-press table on typed characters, the crash record and the ID
// dialogs; and the window's side of the soft menu.

#include "console/foundation/settings_store.h"
#include "console/foundation/station/operator_dialogs.h"
#include "console/foundation/timecode.h"
#include "console/serverlink/area/channel_dialogs.h"
#include "console/serverlink/area/channel_shortcut_keys.h"
#include "console/serverlink/pad_clip_id.h"
#include "console/serverlink/reply_handlers.h"
#include "console/serverlink/server_channel_message.h"
#include "console/serverlink/server_link.h"
#include "console/windows/channel_window_routines.h"
#include "console/windows/server_window.h"
#include "platform/text.h"

namespace windows {

void ServerWindow::KeyDown(int key, int shift) {
  // Plain and shifted keys belong to the metadata field being typed in.
  if (metadata_focused_ && (shift == 0 || shift == serverlink::kShiftKey)) return;
  const bool taken = s_.shortcut_keys.HandleChannelShortcutKey(key, shift, false);
  const int ch = Channel();
  if (!KeysReachChannel(ch) || taken || KeyDownAlike(key)) return;

  switch (key) {
    case 37:
      ClickButton(SrvButton::kFrRev);
      return;
    case 39:
      ClickButton(SrvButton::kFrFw);
      return;
    case 69:  // E
      if (shift == serverlink::kShiftKey) ClickButton(SrvButton::kEject);
      return;
    case 73:  // I
      ReleaseMark(false, 0);
      return;
    case 74:  // J
      ClickButton(shift == serverlink::kShiftKey  ? SrvButton::kStart
                  : shift == serverlink::kCtrlKey ? SrvButton::kRew
                                                  : SrvButton::kPlRev);
      return;
    case 75:  // K
      ClickButton(SrvButton::kPause);
      return;
    case 76:  // L
      if (shift == serverlink::kShiftKey) {
        ClickButton(SrvButton::kEnd);
      } else if (shift == serverlink::kCtrlKey) {
        ClickButton(SrvButton::kFF);
      } else if (shift == serverlink::kAltKey) {
        DoubleClickEnd();
      } else {
        PressPlay(1, 0);
      }
      return;
    case 77:  // M
      if (shift == serverlink::kCtrlKey) {
        ClearMetadata();
      } else {
        ReleaseMark(false, 0);
      }
      return;
    case 79:  // O
      ReleaseMark(true, 0);
      return;
    case 80:  // P
      ClickSubPlay();
      return;
    case 81:  // Q
      if (shift == serverlink::kCtrlKey + serverlink::kAltKey) CrashRecord();
      return;
    case 83:  // S
      RequestSubClip();
      return;
    case 85:  // U
      if (shift == serverlink::kCtrlKey) ClickSubClear();
      return;
    case 219:  // [
      ReleaseSubGoto(false, 0);
      return;
    case 221:  // ]
      ReleaseSubGoto(true, 0);
      return;
    default:
      break;
  }
  const bool digit = key >= 49 && key <= 56;
  const bool keypad = key >= 97 && key <= 104;
  if ((digit || keypad) && shift == serverlink::kCtrlKey)
    ReleasePreset(digit ? key - 48 : key - 96, 0);
}

void ServerWindow::KeyPress(int character, int shift) {
  // Ctrl and Alt combinations are key-down's alone.
  if ((shift & (serverlink::kCtrlKey | serverlink::kAltKey)) != 0) return;
  const int ch = Channel();
  if (!KeysReachChannel(ch) || metadata_focused_ || KeyPressAlike(character)) return;
  switch (character) {
    case ',':
    case '<':
      SetMarkFromTimecode(true);
      SetButton(SrvButton::kEnOut, 4);
      StartRestore();
      break;
    case 'M':
    case 'm':
      SetMarkFromTimecode(false);
      SetButton(SrvButton::kEnIn, 4);
      StartRestore();
      break;
    case 'Q':
    case 'q':
      RecordByKey();
      break;
    default:
      break;
  }
}

void ServerWindow::RecordByKey() {
  if (state_.crash_visible) return;
  if (RecordUnlessClipLoaded(s_, Channel())) SetButton(SrvButton::kRec, 41);
}

// Kept apart from the preview panel's: a crash record here waits until its notice is hidden.
void ServerWindow::CrashRecord() {
  if (!state_.crash_visible) ShowCrashRecord();
}

// --- Soft menu --------------------------------------------------------------------------------

void ServerWindow::PressMenuCaption(int item) {
  // A caption passes the same guard as the key under it.
  if (item < 1 || item > 6 || !MenuKeyPasses()) return;
  state_.menu_pictures[static_cast<size_t>(item)] = 57;
  HoldMenuKey(item);
}

}  // namespace windows
