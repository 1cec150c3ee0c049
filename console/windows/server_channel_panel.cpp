/*
 * Turns the mouse, key, drop and timer events of one server channel into commands for the link,
 * and keeps what the window shows of that channel in a state struct. A handler typically asks
 * Channel() for the current number, passes a guard, calls a shared routine with the services, then
 * updates the state and calls Paint for the parts that changed. Work that must wait goes through
 * the timers: a handler starts one and the matching tick method finishes the job. In the other
 * direction the link calls the Set and Show methods, which update the same state.
 */
#include "console/windows/server_channel_panel.h"

#include "console/foundation/settings_store.h"
#include "console/foundation/station/program_tables.h"
#include "console/serverlink/area/channel_dialogs.h"
#include "console/serverlink/server_link.h"
#include "console/serverlink/transport_commands.h"
#include "console/windows/channel_window_routines.h"
#include "platform/clock.h"

namespace windows {

// The state and the view are only bound as references here. A derived window may therefore pass
// its own members, which are constructed after this base, as long as this constructor does not use
// them.
ServerChannelPanel::ServerChannelPanel(ServerWindowServices& services,
                                       ServerChannelPanelState& state, ServerChannelView& view)
    : s_(services),
      guard_(services.settings, services.users, services.messages, services.link),
      shown_(state),
      panel_view_(view) {}

void ServerChannelPanel::StartPanelTimer(PanelTimer timer, bool restart) {
  foundation::ClockTimer& t = Timer(timer);
  // Without `restart` a running timer is left alone, so repeated calls cannot keep pushing its
  // tick into the future.
  if (restart || !t.Enabled()) t.Start(s_.clock.MonotonicMs());
}

QString ServerChannelPanel::Label(int channel) const { return ChannelLabel(s_, channel); }

void ServerChannelPanel::SetButton(SrvButton button, int picture) {
  // The enum value is the index, so kCount, which stands for no button in KeyPressAlike, must not
  // get here.
  shown_.buttons[static_cast<size_t>(button)] = picture;
  Paint(ServerChannelView::kButtons);
}

void ServerChannelPanel::ShowKeyLamp() {
  // Only the state changes; the lamp's new colour shows with a later Paint.
  shown_.key_lamp = guard_.KeyLocked(Channel()) ? kRedLamp : kLightGrey;
}

// --- Drop and transport -----------------------------------------------------------------------

void ServerChannelPanel::Drop(bool on_play) {
  // With nothing dragged the focus stays where it is and Play is not pressed.
  if (!s_.shared.dragged_clip) return;
  panel_view_.FocusWindow();
  LoadDroppedClip(s_, guard_, Channel());
  // The dropped ID plays as a plain left press on Play, behind its load.
  if (on_play) PressPlay(1, 0, false);
}

void ServerChannelPanel::ClickTransport(SrvButton button) {
  // The routine hands back the display work in independent fields. Picture 0 means the button
  // keeps the one it has.
  const TransportClick click = ClickTransportButton(s_, Channel(), button, shown_.eom);
  if (click.picture != 0) SetButton(button, click.picture);
  if (click.restore) StartRestore();
  // One poll however often the button is clicked.
  if (click.poll_speed) StartPanelTimer(PanelTimer::kPlayReverse, false);
}

void ServerChannelPanel::PressPlay(int button, int shift, bool ahead_of_waiting) {
  const int ch = Channel();
  if (!guard_.Pass(ch)) return;
  // On false the button keeps its picture. No restore timer is started for 33, so it stays until
  // something else sets the button.
  if (PressPlayOn(s_, panel_view_, ch, button, shift, ahead_of_waiting)) {
    SetButton(SrvButton::kPlay, 33);
  }
}

void ServerChannelPanel::ReleaseRecord(int button) { RecordButtonReleased(s_.shared, button); }

void ServerChannelPanel::DoubleClickEnd() {
  const int ch = Channel();
  if (!guard_.Pass(ch)) return;
  // The timer starts over on each double click, so the play in ChaseTick comes a full interval
  // after the latest cue, not after the first.
  if (CueBackFromEnd(s_, ch)) StartPanelTimer(PanelTimer::kChase, true);
  SetButton(SrvButton::kEnd, 12);
  StartRestore();
}

void ServerChannelPanel::MoveKnob(int buttons, double x, double y, double width, double height) {
  // The mask must be the left button alone: 1 goes on, while 0 (plain hovering) and 3 (left and
  // right together) end here before the guard is asked.
  if (buttons != 1) return;
  const int ch = Channel();
  if (!guard_.Pass(ch)) return;
  switch (TurnOnScreenKnob(s_, ch, x, y, width, height)) {
    case KnobTurn::kJog:
      // A running jog timer keeps its 100 ms cadence.
      StartPanelTimer(PanelTimer::kJog, false);
      break;
    case KnobTurn::kSearch:
      // Every further search move pushes the tick back, so SearchTick sends the knob command once
      // the movement has paused for the timer's interval instead of once per move.
      StartPanelTimer(PanelTimer::kSearch, true);
      break;
    case KnobTurn::kNone:
      break;
  }
}

void ServerChannelPanel::ReleaseKnob() {
  // The guard is handed on rather than asked here, so the decision about the release lies in
  // ReleaseOnScreenKnob.
  if (ReleaseOnScreenKnob(s_, guard_, Channel())) StartPanelTimer(PanelTimer::kSearch, true);
}

// --- Keyboard ---------------------------------------------------------------------------------

bool ServerChannelPanel::KeysReachChannel(int channel) const {
  // Recording uses -1 for true. The privilege is asked last, so an off-line, recording or
  // key-locked channel is refused before that question comes up.
  if (!guard_.Online(channel) || s_.link.Status()[channel].Recording == -1 ||
      guard_.KeyLocked(channel)) {
    return false;
  }
  return guard_.PrivilegeGranted();
}

bool ServerChannelPanel::KeyDownAlike(int key) {
  const int ch = Channel();
  switch (key) {
    case 40:  // Down
      // The status is indexed without a check of the number, so callers must have been through
      // KeysReachChannel first.
      if (s_.link.Status()[ch].Playing == -1) {
        ClickButton(SrvButton::kPause);
      } else {
        PressPlay(1, 0);
      }
      return true;
    case 112:  // F1
      // An opener that is not set does nothing, yet the key still counts as handled and the window
      // does not map it again.
      if (s_.openers.add_id) s_.openers.add_id(ch);
      return true;
    case 113:  // F2
      if (s_.openers.load_id) s_.openers.load_id(ch);
      return true;
    case 115:  // F4
      SubClipDialog();
      return true;
    default:
      return false;
  }
}

bool ServerChannelPanel::KeyPressAlike(int character) {
  // The plain keys are looked up first, so a character found there never reaches the switch below.
  if (const SrvButton button = PlainKeyButton(character); button != SrvButton::kCount) {
    ClickButton(button);
    return true;
  }
  const int ch = Channel();
  // Without a valid channel C, N and n are reported as not handled. N and n go straight to the
  // link below, so they rely on the caller's guard, while C passes the one in PressPlay.
  if (!CommandGuard::ValidChannel(ch)) return false;
  switch (character) {
    case 'C':
    case 'c':
      PressPlay(1, 0);
      return true;
    case 'N':
      s_.link.SendChannelCommand(ch, serverlink::transport::CueTo(shown_.mark_out), 0);
      return true;
    case 'n':
      s_.link.SendChannelCommand(ch, serverlink::transport::CueTo(shown_.mark_in), 0);
      return true;
    default:
      return false;
  }
}

void ServerChannelPanel::ShowCrashRecord() {
  const int ch = Channel();
  StartCrashRecord(s_, ch, Label(ch));
  shown_.crash_visible = true;
  Paint(ServerChannelView::kStatus);
}

void ServerChannelPanel::SubClipDialog() {
  OpenSubClipDialog(s_, Channel(), shown_.mark_in, shown_.mark_out);
}

// --- Soft keys --------------------------------------------------------------------------------

bool ServerChannelPanel::MenuKeyPasses() const {
  const int ch = Channel();
  // Recording is not tested here, unlike in KeysReachChannel: the soft keys stay usable on a
  // recording channel.
  if (guard_.KeyLocked(ch) || !guard_.Online(ch)) return false;
  return guard_.PrivilegeGranted();
}

void ServerChannelPanel::PressMenuKey(int key) {
  if (key < 1 || key > 6 || !MenuKeyPasses()) return;
  const int level = s_.soft_keys.ServerMenuLevel(MenuSlot());
  // A level outside 1 to 6 has no pressed picture to show, but the key is still held and handled
  // at the tick.
  if (level >= 1 && level <= 6) {
    shown_.menu_pictures[static_cast<size_t>(key)] =
        serverlink::ServerMenuKeyPictures(level).pressed;
  }
  HoldMenuKey(key);
}

void ServerChannelPanel::HoldMenuKey(int key) {
  // The key waits in this window: a further press before the action runs only replaces it, and
  // a press in another window never does.
  pressed_menu_key_ = key;
  // The timer is not restarted: if key 2 is pressed and then key 5 before the tick, key 5 runs at
  // the moment key 2 was due.
  StartPanelTimer(PanelTimer::kMenu, false);
  Paint(ServerChannelView::kMenu);
}

void ServerChannelPanel::MenuTick() {
  // Stopped before the key is handled, so a start made during the handling is not cancelled.
  Timer(PanelTimer::kMenu).Stop();
  s_.soft_keys.HandleServerMenuButton(pressed_menu_key_, MenuSlot());
  // The level is read after the handling, so that if the key changed it, the pictures are those of
  // the new level.
  const int level = s_.soft_keys.ServerMenuLevel(MenuSlot());
  if (level >= 1 && level <= 6) {
    // All six keys are released, not just the one that ran: after key 2 was replaced by key 5,
    // both show the pressed picture.
    for (size_t k = 1; k <= 6; ++k) {
      shown_.menu_pictures[k] = serverlink::ServerMenuKeyPictures(level).released;
    }
  }
  Paint(ServerChannelView::kMenu);
}

// --- Timers -----------------------------------------------------------------------------------

void ServerChannelPanel::ChaseTick() {
  // One play per start. Stopping before the channel check also keeps the timer from running on in
  // a window without a channel.
  Timer(PanelTimer::kChase).Stop();
  const int ch = Channel();
  if (!CommandGuard::ValidChannel(ch)) return;
  s_.link.SendChannelCommand(ch, serverlink::transport::PlayCompanion(), 0);
  s_.link.SendChannelCommand(ch, serverlink::transport::Play(), 0);
}

void ServerChannelPanel::JogTick() {
  // This timer repeats until JogKnobTick returns true, whereas the chase and search ticks stop
  // theirs at once.
  if (JogKnobTick(s_, Channel())) Timer(PanelTimer::kJog).Stop();
}

void ServerChannelPanel::SearchTick() {
  Timer(PanelTimer::kSearch).Stop();
  SendKnobCommand(s_, Channel());
}

void ServerChannelPanel::PlayReverseTick() {
  const int ch = Channel();
  if (CommandGuard::ValidChannel(ch)) {
    // The timer keeps running, so the speed is requested at every tick until SetPlayReverse(false)
    // stops it.
    s_.link.SendChannelCommand(ch, serverlink::transport::SpeedRequest(), 0);
  }
}

void ServerChannelPanel::ShowProgress() {
  const int ch = Channel();
  if (!CommandGuard::ValidChannel(ch)) return;
  shown_.progress_lit = ChannelProgressLit(s_, ch);
  Paint(ServerChannelView::kProgress);
}

void ServerChannelPanel::WarningTick() {
  const int ch = Channel();
  // A window without a valid channel is treated as on line, and the guard is not asked about such
  // a number.
  const bool online = !CommandGuard::ValidChannel(ch) || guard_.Online(ch);
  if (BlinkWarning(online, SettingsColour(s_.settings.OtherColors[1]), shown_.warning_visible,
                   shown_.id_colour)) {
    Paint(ServerChannelView::kStatus);
  }
}

// --- What the link writes ---------------------------------------------------------------------

void ServerChannelPanel::SetLinkLabel(serverlink::ViewLabel label, const QString& text) {
  // The marks go to the window's own setters, which also have to see to the painting; for the
  // other labels a repaint follows only if SetClipLabel returns true.
  if (label == serverlink::ViewLabel::kMarkIn) {
    SetMarkIn(text);
  } else if (label == serverlink::ViewLabel::kMarkOut) {
    SetMarkOut(text);
  } else if (SetClipLabel(shown_, label, text)) {
    Paint(ServerChannelView::kStatus);
  }
}

void ServerChannelPanel::SetTimecodeDisplay(const QString& timecode) {
  if (ShowTimecodePieces(shown_, timecode)) Paint(ServerChannelView::kStatus);
}

void ServerChannelPanel::SetProtectLamp(serverlink::Rgb fill) {
  shown_.protect = fill;
  Paint(ServerChannelView::kStatus);
}

void ServerChannelPanel::SetPlayReverse(bool lit) {
  SetButton(SrvButton::kPlRev, lit ? 40 : 39);
  // Going dark ends the speed poll. Lighting does not start it; ClickTransport does that.
  if (!lit) Timer(PanelTimer::kPlayReverse).Stop();
}

void ServerChannelPanel::HideCrashNotice() {
  shown_.crash_visible = false;
  Paint(ServerChannelView::kStatus);
}

void ServerChannelPanel::ShowKnobPicture(int picture) {
  if (picture == shown_.knob_picture) return;
  shown_.knob_picture = picture;
  Paint(ServerChannelView::kButtons);
}

void ServerChannelPanel::SetMenuCaption(int item, const QString& text) {
  // Item 0 is accepted although no soft key has that number; items 1 to 6 match the keys of
  // PressMenuKey.
  if (item < 0 || item > 6) return;
  shown_.menu_captions[static_cast<size_t>(item)] = text;
  Paint(ServerChannelView::kMenu);
}

}  // namespace windows
