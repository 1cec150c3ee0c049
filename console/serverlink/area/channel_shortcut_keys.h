#pragma once

// Each server channel's own keys: Roll, Cue, Eject and Mute, set per channel in the settings.
// Almost every window hands its key presses here first; a key that is one of these keys on a
// channel that some window or list uses plays, cues, ejects or mutes that channel and mirrors
// the command onto its partner. The answer says whether the key was used, so a window can give
// an unused key its own meaning.

#include <QString>
#include <Qt>
#include <functional>

#include "console/foundation/channel_shortcut_keys.h"

namespace station {
class OperatorDialogs;
struct ProgramTables;
}  // namespace station

namespace serverlink {

class ChannelCommands;
class ServerLink;
struct ChannelDialogOpeners;

// Shift states of a key press, summed.
inline constexpr int kShiftKey = 1;
inline constexpr int kCtrlKey = 2;
inline constexpr int kAltKey = 4;

// The key number of the settings for a virtual-key code: Space 1, F1..F12 2..13, the digits of
// the main keys and of the numeric pad 14..23, A..Z 24..49, F13..F24 50..61; 0 for any other
// key. While a text is being typed, Space, digits and letters give 0.
int ShortcutKeyNumber(int virtual_key, bool text_entry);

// The virtual-key code of a Qt key (0 for a key without one): keypad digits (with the keypad
// modifier) are 96..105, keypad * 106 and + 107; the navigation keys, Insert and Delete have
// theirs (33..40, 45, 46) and "=" (or "+" beside it) is 187. A shifted digit arrives as its symbol
// on a US keyboard and is taken back to the digit.
int VirtualKeyOfQtKey(int qt_key, Qt::KeyboardModifiers modifiers);
// Shift 1, Ctrl 2, Alt 4, summed.
int ShiftStateOf(Qt::KeyboardModifiers modifiers);

inline const QString kOnAirTitle = QStringLiteral("SERVER ON-AIR!!!!");
// "Server " + label + the rest.
inline const QString kOnAirTextEnd =
    QStringLiteral(" is On-Air!!  Are you sure you want to re-cue?");

class ChannelShortcutKeys {
 public:
  // Only the first sixteen channels are searched for keys.
  static constexpr int kKeyChannels = 16;

  // `channel_tally` answers whether a channel's tally input says it is on air.
  ChannelShortcutKeys(ServerLink& link, ChannelCommands& commands,
                      const station::ProgramTables& tables, station::OperatorDialogs& dialogs,
                      const ChannelDialogOpeners& openers,
                      std::function<bool(int channel)> channel_tally);

  // A key press: its virtual-key code, its shift state and whether the window is typing text.
  // True when the key is the Roll, Cue, Eject or Mute key of a channel that is not key-locked,
  // is on line and is in use, even when the shift state then sends nothing.
  bool HandleChannelShortcutKey(int virtual_key, int shift_state, bool text_entry);
  // The same for a Qt key event: one adapter for every window.
  bool HandleQtKey(int qt_key, Qt::KeyboardModifiers modifiers, bool text_entry);
  // The handler the small windows take.
  foundation::ChannelShortcutKeyHandler Handler();

  // True when a server window, segment window, rundown panel, media list panel or package
  // program server uses the channel, when it is the partner of the channel of a server window,
  // rundown panel, media list panel or package program server, or when it is the preview
  // channel.
  bool IsChannelAssignedToList(int channel) const;

 private:
  void Roll(int channel, int shift_state);
  void Eject(int channel);
  void Cue(int channel, int shift_state);
  void Send(int channel, const QByteArray& command, bool urgent = false);
  void SendToPartner(int channel, const QByteArray& command);
  int Partner(int channel) const;
  bool AfterPlayWanted(int channel) const;

  ServerLink& link_;
  ChannelCommands& commands_;
  const station::ProgramTables& tables_;
  station::OperatorDialogs& dialogs_;
  const ChannelDialogOpeners& openers_;
  std::function<bool(int channel)> channel_tally_;
};

}  // namespace serverlink
