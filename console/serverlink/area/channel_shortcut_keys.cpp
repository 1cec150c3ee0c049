/*
 * Turns a key press into play, cue, eject or mute commands for server channels. A Qt key becomes a
 * virtual-key code, then a settings key number, which is compared with the four keys of each
 * eligible channel. Commands go out through the link, and roll, cue and eject also hand it a copy
 * for the partner. Settings, window bindings and channel status are read afresh on each press, so
 * nothing here has to be told when they change.
 */
#include "console/serverlink/area/channel_shortcut_keys.h"

#include "console/foundation/server_channels.h"
#include "console/foundation/settings_store.h"
#include "console/foundation/station/operator_dialogs.h"
#include "console/foundation/station/program_tables.h"
#include "console/serverlink/area/channel_dialogs.h"
#include "console/serverlink/channel_commands.h"
#include "console/serverlink/server_channel_message.h"
#include "console/serverlink/server_link.h"
#include "console/serverlink/speed_bytes.h"

namespace serverlink {

// F-keys are matched before the typing test because they enter no text. Each range is shifted to
// its own block: F5 is 116 - 110 = 6, and keypad 0 is 96 - 82 = 14, the same number as the main 0
// (48 - 34).
int ShortcutKeyNumber(int key, bool text_entry) {
  if (key >= 112 && key <= 123) return key - 110;  // F1..F12
  if (key >= 124 && key <= 135) return key - 74;   // F13..F24
  if (text_entry) return 0;
  if (key == 32) return 1;
  if (key >= 48 && key <= 57) return key - 34;   // 0..9
  if (key >= 96 && key <= 105) return key - 82;  // keypad 0..9
  if (key >= 65 && key <= 90) return key - 41;   // A..Z
  return 0;
}

// Qt's codes for main digits and letters equal the virtual-key codes, so they pass unchanged. The
// keypad tests come before the plain ones, since only the modifier tells such keys apart: + is 107
// on the keypad and 187 elsewhere.
int VirtualKeyOfQtKey(int qt_key, Qt::KeyboardModifiers modifiers) {
  if (qt_key == Qt::Key_Space) return 32;
  if (qt_key >= Qt::Key_F1 && qt_key <= Qt::Key_F24) return 112 + (qt_key - Qt::Key_F1);
  if (qt_key >= Qt::Key_0 && qt_key <= Qt::Key_9) {
    return (modifiers & Qt::KeypadModifier) ? 96 + (qt_key - Qt::Key_0) : qt_key;
  }
  if (qt_key >= Qt::Key_A && qt_key <= Qt::Key_Z) return qt_key;
  const bool keypad = modifiers & Qt::KeypadModifier;
  if (keypad && qt_key == Qt::Key_Asterisk) return 106;
  if (keypad && qt_key == Qt::Key_Plus) return 107;
  switch (qt_key) {
    case Qt::Key_PageUp:
      return 33;
    case Qt::Key_PageDown:
      return 34;
    case Qt::Key_End:
      return 35;
    case Qt::Key_Home:
      return 36;
    case Qt::Key_Left:
      return 37;
    case Qt::Key_Up:
      return 38;
    case Qt::Key_Right:
      return 39;
    case Qt::Key_Down:
      return 40;
    case Qt::Key_Insert:
      return 45;
    case Qt::Key_Delete:
      return 46;
    // The "=" key, which gives "+" with Shift.
    case Qt::Key_Equal:
    case Qt::Key_Plus:
      return 187;
    default:
      break;
  }
  if (modifiers & Qt::ShiftModifier) {
    // The symbols of Shift + 1..0 on a US keyboard.
    static const int kShifted[10] = {Qt::Key_ParenRight,  Qt::Key_Exclam,    Qt::Key_At,
                                     Qt::Key_NumberSign,  Qt::Key_Dollar,    Qt::Key_Percent,
                                     Qt::Key_AsciiCircum, Qt::Key_Ampersand, Qt::Key_Asterisk,
                                     Qt::Key_ParenLeft};
    // The index is the digit: & stands at 7 and gives 48 + 7 = 55. Keypad * has already returned
    // 106, so a * found here is Shift + 8, giving 56.
    for (int digit = 0; digit <= 9; ++digit) {
      if (kShifted[digit] == qt_key) return 48 + digit;
    }
  }
  return 0;
}

int ShiftStateOf(Qt::KeyboardModifiers modifiers) {
  int state = 0;
  if (modifiers & Qt::ShiftModifier) state += kShiftKey;
  if (modifiers & Qt::ControlModifier) state += kCtrlKey;
  if (modifiers & Qt::AltModifier) state += kAltKey;
  return state;
}

ChannelShortcutKeys::ChannelShortcutKeys(ServerLink& link, ChannelCommands& commands,
                                         const station::ProgramTables& tables,
                                         station::OperatorDialogs& dialogs,
                                         const ChannelDialogOpeners& openers,
                                         std::function<bool(int channel)> channel_tally)
    : link_(link),
      commands_(commands),
      tables_(tables),
      dialogs_(dialogs),
      openers_(openers),
      channel_tally_(std::move(channel_tally)) {}

bool ChannelShortcutKeys::HandleQtKey(int qt_key, Qt::KeyboardModifiers modifiers,
                                      bool text_entry) {
  const int key = VirtualKeyOfQtKey(qt_key, modifiers);
  if (key == 0) return false;
  return HandleChannelShortcutKey(key, ShiftStateOf(modifiers), text_entry);
}

foundation::ChannelShortcutKeyHandler ChannelShortcutKeys::Handler() {
  // Holds a plain pointer to this object, which must outlive the handler. Whether the key was used
  // is dropped.
  return [this](int key, Qt::KeyboardModifiers modifiers, bool text_entry) {
    HandleQtKey(key, modifiers, text_entry);
  };
}

bool ChannelShortcutKeys::IsChannelAssignedToList(int channel) const {
  if (!foundation::ValidServerChannel(channel)) return false;
  const WindowBindings& b = link_.Bindings();
  if (b.PreviewChannel == channel) return true;
  // A used channel, and the partner of a channel that is used where partners follow.
  auto uses = [&](int shown, bool with_partner) {
    if (!foundation::ValidServerChannel(shown)) return false;
    return shown == channel || (with_partner && Partner(shown) == channel);
  };
  for (int k = 1; k <= 8; ++k) {
    if (uses(b.ServerWindowChannel[static_cast<size_t>(k)], true)) return true;
    if (uses(b.SegmentWindowChannel[static_cast<size_t>(k)], false)) return true;
    if (uses(b.MediaListPanelChannel[static_cast<size_t>(k)], true)) return true;
  }
  for (int p = 1; p <= 4; ++p) {
    for (int q = 1; q <= 4; ++q) {
      if (uses(b.RundownPanelChannel[static_cast<size_t>(p)][static_cast<size_t>(q)], true)) {
        return true;
      }
    }
  }
  return uses(b.PackageProgramChannel[1], true) || uses(b.PackageProgramChannel[2], true);
}

int ChannelShortcutKeys::Partner(int channel) const {
  if (!foundation::ValidServerChannel(channel)) return 0;
  // The link is one way: with 2 set as the partner of 1, asking for 2 gives whatever its own
  // setting holds. The value is returned unchecked, so callers validate it before indexing with
  // it.
  return link_.Settings().ServerChannelSettings[static_cast<size_t>(channel)].ProtectChannel;
}

bool ChannelShortcutKeys::HandleChannelShortcutKey(int virtual_key, int shift_state,
                                                   bool text_entry) {
  const int key = ShortcutKeyNumber(virtual_key, text_entry);
  // Stops unmapped keys here; otherwise they would match a Roll, Eject, Mute or Cue key left at 0
  // in the settings.
  if (key < 1) return false;
  bool used = false;
  // There is no early exit: a key shared by two channels acts on both.
  for (int channel = 1; channel <= kKeyChannels; ++channel) {
    const foundation::ServerChannelSettings& s =
        link_.Settings().ServerChannelSettings[static_cast<size_t>(channel)];
    if (s.KeyLock || link_.Link(channel).Online != -1 || !IsChannelAssignedToList(channel)) {
      continue;
    }
    // Each function on its own: one key set for several functions fires each of them.
    if (key == s.RollKey) {
      used = true;
      Roll(channel, shift_state);
    }
    if (key == s.EjectKey) {
      used = true;
      Eject(channel);
    }
    if (key == s.MuteKey) {
      used = true;
      commands_.ToggleChannelMute(channel, false);
    }
    if (key == s.CueKey) {
      used = true;
      Cue(channel, shift_state);
    }
  }
  return used;
}

void ChannelShortcutKeys::Send(int channel, const QByteArray& command, bool urgent) {
  link_.SendChannelCommand(channel, command, 0, urgent);
}

void ChannelShortcutKeys::SendToPartner(int channel, const QByteArray& command) {
  // Takes the main channel, not the partner. The link may hold the copy back, so a call does not
  // prove that anything was sent.
  link_.SendListChannelCommand(channel, command, 0, true, false);
}

// C0 02 follows a roll only on a channel that was already playing, not recording, with status
// byte 3 bit 0 set.
bool ChannelShortcutKeys::AfterPlayWanted(int channel) const {
  // Roll asks about the partner as well, which may be 0 for none, so the number is checked before
  // the status table is indexed.
  if (!foundation::ValidServerChannel(channel)) return false;
  const ChannelStatusRecord& s = link_.Status()[channel];
  return s.Playing == -1 && s.Recording == 0 && s.Status3Bit0 == -1;
}

void ChannelShortcutKeys::Roll(int channel, int shift_state) {
  const QByteArray companion = CommandBytes({0x20, 0x60});
  const int partner = Partner(channel);
  if (shift_state == 0) {
    const QByteArray play = CommandBytes({0x20, 0x01});
    const QByteArray after_play = CommandBytes({0xC0, 0x02});
    // Both states are taken before the first send, because they must describe the channels before
    // this roll; read later, a channel just started could pass for one already playing.
    const bool after = AfterPlayWanted(channel);
    const bool partner_after = AfterPlayWanted(partner);
    // The urgent play overtakes commands still waiting, while the other two take their turn. With
    // A0 05 waiting, the channel gets 20 01, A0 05, 20 60, 20 01.
    Send(channel, play, true);
    Send(channel, companion);
    Send(channel, play);
    if (after) Send(channel, after_play);
    if (partner > 0) {
      SendToPartner(channel, companion);
      SendToPartner(channel, play);
      if (partner_after) SendToPartner(channel, after_play);
    }
    return;
  }
  if (shift_state == kShiftKey) {
    // Built once from this channel's speed and reused for the partner, whose own speed entry is
    // not consulted. A speed of 50 gives 22 12 36 5C.
    const QByteArray var_play =
        CommandBytes({0x22, 0x12}) +
        SpeedPercentToSpeedBytes(tables_.ShiftPlaySpeed[static_cast<size_t>(channel)], channel,
                                 link_.Status());
    Send(channel, var_play, true);
    Send(channel, companion);
    Send(channel, var_play);
    if (partner > 0) {
      SendToPartner(channel, companion);
      SendToPartner(channel, var_play);
    }
  }
}

void ChannelShortcutKeys::Eject(int channel) {
  // The sequence of the server window's Eject button.
  const QByteArray sequence[] = {CommandBytes({0x40, 0x20}), CommandBytes({0x40, 0x40}),
                                 CommandBytes({0x40, 0x20}), CommandBytes({0x40, 0x40}),
                                 CommandBytes({0xA4, 0x02, 0, 0, 0, 0})};
  for (const QByteArray& command : sequence) Send(channel, command);
  // Set without waiting for replies: the eject counts as pending once the commands are handed
  // over, and the ID-check time restarts from zero.
  link_.Link(channel).EjectPending = -1;
  link_.IdlePoll(channel).ElapsedIdCheck = 0;
  const int partner = Partner(channel);
  if (partner <= 0) return;
  for (const QByteArray& command : sequence) SendToPartner(channel, command);
  // The partner counts as ejected even when its copy was not sent.
  if (foundation::ValidServerChannel(partner)) {
    link_.Link(partner).EjectPending = -1;
    link_.IdlePoll(partner).ElapsedIdCheck = 0;
  }
}

void ChannelShortcutKeys::Cue(int channel, int shift_state) {
  if (shift_state == kShiftKey) {
    if (openers_.load_id) openers_.load_id(channel);
    return;
  }
  if (shift_state == kCtrlKey) {
    if (openers_.fast_cue) openers_.fast_cue(channel, true);
    return;
  }
  // Shift + Ctrl sums to 3 and matches neither test above, so it does nothing, as does Alt.
  if (shift_state != 0) return;
  // Captures the channel by value because the operator's answer may arrive after this method
  // returns; this object must still exist then.
  auto cue = [this, channel] {
    const QByteArray start = CommandBytes({0x20, 0x31});
    Send(channel, start);
    SendToPartner(channel, start);
  };
  // Without a tally function the channel counts as off air and is cued at once.
  if (!(channel_tally_ && channel_tally_(channel))) {
    cue();
    return;
  }
  const QString label = link_.Settings().ServerChannelSettings[static_cast<size_t>(channel)].Label;
  // No is the default, and any answer but Yes leaves the channel as it is.
  dialogs_.ShowMessage(
      {kOnAirTitle, QStringLiteral("Server ") + label + kOnAirTextEnd, station::BoxIcon::kWarning,
       station::BoxButtons::kYesNo, station::BoxAnswer::kNo},
      [cue](station::BoxAnswer answer) {
        if (answer == station::BoxAnswer::kYes) cue();
      });
}

}  // namespace serverlink
