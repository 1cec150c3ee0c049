/*
 * Sends transport commands and clip loads to a channel and repeats them for its protect partner,
 * which is looked up in the settings on each call. Everything passes through two small gates that
 * drop channels outside the valid range, one queueing for the channel itself and the other handing
 * the command to the link for the partner. Beyond sending, the methods update state that is shared
 * through the link and the load flows: pending ejects, recorded speeds and wanted IDs. They do not
 * check the operator guard themselves, so callers ask Allows first.
 */
#include "console/serverlink/channel_transport.h"

#include "console/foundation/settings_store.h"
#include "console/serverlink/id_flow_state.h"
#include "console/serverlink/server_link.h"
#include "console/serverlink/speed_bytes.h"
#include "console/serverlink/transport_commands.h"
#include "platform/text.h"

namespace serverlink {

// Only references are kept, so the settings, the link and the load flows must outlive this object.
ChannelTransport::ChannelTransport(const ChannelWindowServices& services)
    : settings_(services.settings),
      link_(services.link),
      loads_(services.loads),
      guard_(services.settings, services.users, services.messages, services.link) {}

bool ChannelTransport::Allows(int channel) const {
  // The key lock comes first so that a locked channel refuses before the privilege check can show
  // its message. The on-line check comes last, so a user without the privilege is told even when
  // there is no channel.
  if (guard_.KeyLocked(channel)) return false;
  if (!guard_.PrivilegeGranted()) return false;
  return guard_.Online(channel);
}

QString ChannelTransport::Label(int channel) const {
  return CommandGuard::ValidChannel(channel)
             ? settings_.ServerChannelSettings[static_cast<size_t>(channel)].Label
             : QString();
}

int ChannelTransport::Protect(int channel) const {
  return CommandGuard::ValidChannel(channel)
             ? settings_.ServerChannelSettings[static_cast<size_t>(channel)].ProtectChannel
             : 0;
}

QStringList ChannelTransport::ChannelChoices() const {
  QStringList choices{QStringLiteral("Disabled")};
  // A channel without a label still adds its empty entry, which keeps the list index equal to the
  // channel number, with 0 for "Disabled".
  for (int c = 1; c <= 32; ++c) choices << Label(c);
  return choices;
}

void ChannelTransport::Send(int channel, const QByteArray& command, int tag, bool head) {
  if (!CommandGuard::ValidChannel(channel)) return;
  link_.SendChannelCommand(channel, command, tag, head);
}

void ChannelTransport::Mirror(int channel, const QByteArray& command, int tag, bool check) {
  if (!CommandGuard::ValidChannel(channel)) return;
  link_.SendListChannelCommand(channel, command, tag, check);
}

void ChannelTransport::RequestClipInfo(int channel) {
  if (!CommandGuard::ValidChannel(channel)) return;
  link_.Link(channel).LastInfoRequestId.clear();
  const QByteArray request = CommandBytes({0xC0, 0x50});
  Send(channel, request);
  // The partner is asked without the clip check, because what it holds is the very thing being
  // asked.
  Mirror(channel, request, 0, false);
}

bool ChannelTransport::ResumesWhilePlaying(ChannelStatusTable& status, int channel) {
  if (!CommandGuard::ValidChannel(channel)) return false;
  const ChannelStatusRecord& s = status[channel];
  return s.Playing == -1 && s.Recording == 0 && s.Status3Bit0 == -1;
}

void ChannelTransport::SendPlay(int channel, ResumeTest resumes, bool ahead_of_waiting) {
  if (!CommandGuard::ValidChannel(channel)) return;
  // The first play overtakes the waiting commands, while the companion and the second play queue
  // normally behind them.
  Send(channel, transport::Play(), 0, ahead_of_waiting);
  Send(channel, transport::PlayCompanion());
  Send(channel, transport::Play());
  // The test reads the status known now, before these plays have had an effect, so it tells
  // whether the channel was already under way.
  if (resumes(link_.Status(), channel)) Send(channel, transport::AfterPlay());
  Mirror(channel, transport::PlayCompanion());
  Mirror(channel, transport::Play());
  const int p = Protect(channel);
  // The partner is judged by its own status. Its number is checked first because the status table
  // does not check its index.
  if (CommandGuard::ValidChannel(p) && resumes(link_.Status(), p)) {
    Mirror(channel, transport::AfterPlay());
  }
}

void ChannelTransport::SendVarPlay(int channel, int speed_percent) {
  if (!CommandGuard::ValidChannel(channel)) return;
  // Built once and used for all three sends, as the conversion also records the speed for the
  // channel. At 50 percent the speed bytes are 36 5C.
  const QByteArray var_play =
      transport::VarPlay(SpeedPercentToSpeedBytes(speed_percent, channel, link_.Status()));
  Send(channel, var_play, 0, true);
  Send(channel, transport::PlayCompanion());
  Send(channel, var_play);
  if (!CommandGuard::ValidChannel(Protect(channel))) return;
  Mirror(channel, transport::PlayCompanion());
  Mirror(channel, var_play);
}

void ChannelTransport::SendEject(int channel, bool check_partner) {
  if (!CommandGuard::ValidChannel(channel)) return;
  for (const QByteArray& command : transport::UnloadSequence()) Send(channel, command);
  // Marks the channel as awaiting an empty state and restarts its ID check time from 0.
  link_.Link(channel).EjectPending = -1;
  link_.IdlePoll(channel).ElapsedIdCheck = 0;
  for (const QByteArray& command : transport::UnloadSequence()) {
    Mirror(channel, command, 0, check_partner);
  }
  // The partner is awaited empty even when it took nothing.
  const int p = Protect(channel);
  if (!CommandGuard::ValidChannel(p)) return;
  link_.Link(p).EjectPending = -1;
  link_.IdlePoll(p).ElapsedIdCheck = 0;
}

int ChannelTransport::LoadWithPartner(int channel, bool conjoined, const QString& id8) {
  return ClipWithPartner(channel, conjoined, id8, 5, loads_.pending_load_id, nullptr);
}

int ChannelTransport::StackWithPartner(int channel, bool conjoined, const QString& id8,
                                       const QString& shown) {
  // The text is passed by address and read only during the call; the load passes null instead and
  // so leaves the stacked-ID text alone.
  return ClipWithPartner(channel, conjoined, id8, 8, loads_.pending_stack_id, &shown);
}

int ChannelTransport::ClipWithPartner(int channel, bool conjoined, const QString& id8, int tag,
                                      std::array<QString, 33>& wanted, const QString* shown) {
  const int p = Protect(channel);
  const bool partner = CommandGuard::ValidChannel(p);
  // A conjoined clip belongs to the partner: it goes there, and the channel follows. Without a
  // partner in the channel range it goes nowhere.
  const int target = conjoined ? p : channel;
  // Leaves before anything is noted, so a clip that goes nowhere does not become a wanted ID.
  if (!CommandGuard::ValidChannel(target)) return 0;
  auto note = [&](int ch) {
    wanted[static_cast<size_t>(ch)] = id8;
    if (shown) loads_.stack_id_text[static_cast<size_t>(ch)] = *shown;
  };
  const QByteArray wire = platform::ToAnsi(id8);
  note(target);
  Send(target, transport::LoadClip(wire), tag);
  if (!settings_.ClipSyncEnabled) {
    // The partner's copy is not shown as stacked: only its request is noted.
    if (partner) wanted[static_cast<size_t>(p)] = id8;
    // No clip check here: the partner is about to receive this clip and need not hold the
    // channel's present one.
    Mirror(channel, transport::LoadClip(wire), tag, false);
  } else if (partner && !guard_.KeyLocked(p)) {
    // The channel that did not get the clip is asked for the ID's field 0B.
    const int other = conjoined ? channel : p;
    // This channel's wanted ID, and for a stack its shown text, are noted as well, although it
    // gets a request and not the clip. The request carries the same tag as the load or stack.
    note(other);
    Send(other, transport::ClipSyncRequest(wire), tag);
  }
  return target;
}

}  // namespace serverlink
