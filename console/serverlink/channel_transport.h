#pragma once

// What a window that drives server channels from panels of its own (the media list player, the
// shot box) works with and sends the same way. ChannelWindowServices are the console's parts
// every such window takes; each window's services add what is its own. ChannelTransport sends
// to a channel and, mirrored, to its protect partner: the play, the var play, the eject, the
// request for the loaded clip's information, and the load and the stack of a clip with the
// partner's share. Both windows send through one, so a button sends the same bytes in either;
// the command guard they check first lives here too.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <array>

#include "console/serverlink/command_guard.h"

namespace station {
class MainWindowControl;
struct ProgramTables;
}  // namespace station
namespace platform {
class Clock;
}

namespace serverlink {

class ChannelStatusTable;
struct ChannelLoadFlows;
struct WindowBindings;

struct ChannelWindowServices {
  foundation::SettingsStore& settings;
  const foundation::UserTable& users;
  foundation::OperatorMessages& messages;
  station::MainWindowControl& main_window;
  const platform::Clock& clock;
  station::ProgramTables& tables;
  WindowBindings& bindings;
  ServerLink& link;
  // PendingLoadId (the wanted ID), PendingStackId and StackIdText of every channel.
  ChannelLoadFlows& loads;
};

class ChannelTransport {
 public:
  explicit ChannelTransport(const ChannelWindowServices& services);

  const CommandGuard& guard() const { return guard_; }
  // The guard of a panel's transport: a key-locked channel refuses silently, a user below
  // Operator is told so (also on a panel without a channel), an off-line channel refuses.
  bool Allows(int channel) const;

  // The channel's label and protect partner setting ("" and 0 for no channel).
  QString Label(int channel) const;
  int Protect(int channel) const;
  // The entries of a panel's channel combo: "Disabled", then the labels of channels 1..32.
  QStringList ChannelChoices() const;

  // To the channel; nothing for no channel.
  void Send(int channel, const QByteArray& command, int tag = 0, bool head = false);
  // To the channel's partner, when it is on line and not key-locked and, with `check`, holds
  // the channel's clip.
  void Mirror(int channel, const QByteArray& command, int tag = 0, bool check = true);

  // C0 50 to the channel and (whatever it holds) its partner: the loaded clip's information is
  // asked afresh.
  void RequestClipInfo(int channel);

  // Which channels resume a play with C0 02 after it; each window asks its own question.
  using ResumeTest = bool (*)(ChannelStatusTable& status, int channel);
  // The question of the windows that resume a channel already under way: it plays, does not
  // record, and its status byte 3 has bit 0 set.
  static bool ResumesWhilePlaying(ChannelStatusTable& status, int channel);
  // Play: 20 01 at the head of the queue (behind what waits there with `ahead_of_waiting`
  // false: a clip dropped on Play loads first), 20 60, 20 01, and C0 02 when the channel resumes;
  // the partner on the clip gets 20 60, 20 01, and C0 02 when it resumes.
  void SendPlay(int channel, ResumeTest resumes, bool ahead_of_waiting = true);
  // Var play at `speed_percent`: 22 12 with its speed bytes at the head, 20 60, 22 12 again;
  // a partner on the clip gets 20 60 and the 22 12.
  void SendVarPlay(int channel, int speed_percent);
  // The unload sequence to the channel and to its partner (only a partner on the clip with
  // `check_partner`); both are awaited empty.
  void SendEject(int channel, bool check_partner);

  // The load (tag 5) of `id8` on the channel, or on its partner when the clip is `conjoined`:
  // without clip sync the partner loads it too, with clip sync the other channel (when it takes
  // commands) is asked for the clip's field 0B. Each channel's wanted ID is noted. Returns the
  // channel the load went to, 0 when it went nowhere (no channel, or a conjoined clip without a
  // partner in the channel range).
  int LoadWithPartner(int channel, bool conjoined, const QString& id8);
  // The same for a stack (tag 8); `shown` is the stacked-ID text of the channels that stack.
  int StackWithPartner(int channel, bool conjoined, const QString& id8, const QString& shown);

 private:
  // The load or stack of LoadWithPartner and StackWithPartner with its tag; `wanted` notes the
  // requested IDs, `shown` (when given) the stacked-ID text.
  int ClipWithPartner(int channel, bool conjoined, const QString& id8, int tag,
                      std::array<QString, 33>& wanted, const QString* shown);

  const foundation::SettingsStore& settings_;
  ServerLink& link_;
  ChannelLoadFlows& loads_;
  CommandGuard guard_;
};

}  // namespace serverlink
