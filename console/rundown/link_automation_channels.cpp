/*
 * Passes the automation's questions and orders on to the server link, the window bindings, the
 * settings and the load flows. Nothing is cached: a read returns what those objects hold at that
 * moment, and a write is visible to their other users at once. Most methods first test the channel
 * with Valid, so a number outside 1..32 never becomes an index. Flags are set to -1 and mostly
 * read as "not zero".
 */
#include "console/rundown/link_automation_channels.h"

#include "console/foundation/settings_store.h"
#include "console/serverlink/channel_views.h"
#include "console/serverlink/id_flow_state.h"
#include "console/serverlink/server_link.h"
#include "console/serverlink/speed_bytes.h"
#include "platform/text.h"

namespace rundown {

// Keeps references and a pointer, no copies, so the objects passed in must outlive this one. Only
// loads may be null.
LinkAutomationChannels::LinkAutomationChannels(serverlink::ServerLink& link,
                                               serverlink::WindowBindings& bindings,
                                               const foundation::SettingsStore& settings,
                                               serverlink::ChannelLoadFlows* loads)
    : link_(link), bindings_(bindings), settings_(settings), loads_(loads) {}

// The link keeps the ID as ANSI bytes; callers get it as text.
QString LinkAutomationChannels::LoadedId(int channel) const {
  return Valid(channel) ? platform::FromAnsi(link_.LoadedId(channel)) : QString();
}

bool LinkAutomationChannels::Playing(int channel) const {
  return Valid(channel) && link_.Status()[channel].Playing != 0;
}

bool LinkAutomationChannels::Recording(int channel) const {
  return Valid(channel) && link_.Status()[channel].Recording != 0;
}

bool LinkAutomationChannels::Stacked(int channel) const {
  return Valid(channel) && link_.Status()[channel].Stacked != 0;
}

QString LinkAutomationChannels::CurrentTimecode(int channel) const {
  return Valid(channel) ? link_.Link(channel).CurrentTimecode : QString();
}

QString LinkAutomationChannels::LoadedEom(int channel) const {
  return Valid(channel) ? link_.LoadedClipInfo(channel).EndTc : QString();
}

QString LinkAutomationChannels::Remaining(int channel) const {
  return Valid(channel) ? link_.Link(channel).RemainingTime : QString();
}

QString LinkAutomationChannels::LoadedSom(int channel) const {
  return Valid(channel) ? link_.LoadedClipInfo(channel).StartTc : QString();
}

QString LinkAutomationChannels::RecordDuration(int channel) const {
  return Valid(channel) ? link_.RecordDuration(channel) : QString();
}

// Unlike the other flags, this one must be exactly -1; other non-zero values read as off line.
bool LinkAutomationChannels::Online(int channel) const {
  return Valid(channel) && link_.Link(channel).Online == -1;
}

bool LinkAutomationChannels::EjectPending(int channel) const {
  return Valid(channel) && link_.Link(channel).EjectPending != 0;
}

bool LinkAutomationChannels::KeyLocked(int channel) const {
  return Valid(channel) && settings_.ServerChannelSettings[static_cast<size_t>(channel)].KeyLock;
}

// The 0 returned for a bad channel is itself refused by Valid, so passing it on to another read
// gives an empty result.
int LinkAutomationChannels::ProtectChannel(int channel) const {
  return Valid(channel)
             ? settings_.ServerChannelSettings[static_cast<size_t>(channel)].ProtectChannel
             : 0;
}

QString LinkAutomationChannels::StackRequestId(int channel) const {
  return Valid(channel) ? link_.Status()[channel].StackedId : QString();
}

float LinkAutomationChannels::StackRequestTime(int channel) const {
  return Valid(channel) ? link_.Status()[channel].StackSentTime : 0.0f;
}

// Writes the ID alone. The time belonging to it is set by SetStackRequestTime, so a new request
// needs both calls.
void LinkAutomationChannels::SetStackRequest(int channel, const QString& id) {
  if (Valid(channel)) link_.Status()[channel].StackedId = id;
}

void LinkAutomationChannels::SetStackRequestTime(int channel, float seconds) {
  if (Valid(channel)) link_.Status()[channel].StackSentTime = seconds;
}

bool LinkAutomationChannels::LoopArmed(int channel) const {
  return Valid(channel) && bindings_.ChannelLoop[static_cast<size_t>(channel)] != 0;
}

// Clears the flag only; the ID stored by ArmLoop stays until the loop is armed again.
void LinkAutomationChannels::DisarmLoop(int channel) {
  if (Valid(channel)) bindings_.ChannelLoop[static_cast<size_t>(channel)] = 0;
}

// The output number is stored in 16 bits and so must fit there. Disarming later leaves it in place
// and clears just the pending flag.
void LinkAutomationChannels::ArmEndPulse(int channel, int gpo) {
  if (!Valid(channel)) return;
  link_.Link(channel).EndPulsePending = -1;
  link_.Link(channel).EndPulseGpo = static_cast<std::int16_t>(gpo);
}

void LinkAutomationChannels::DisarmEndPulse(int channel) {
  if (Valid(channel)) link_.Link(channel).EndPulsePending = 0;
}

void LinkAutomationChannels::SetCueId(int channel, const QByteArray& id) {
  // The cue is a load like any other: the reply to its lookup goes on with the ID the channel is
  // loading, so the cue writes that one value (entry 0 takes a partner that is not there).
  if (loads_ != nullptr && channel >= 0 && channel <= 32) {
    // The range here begins at 0, which Valid would refuse. Channels -1 and 33 are dropped, as is
    // the ID when there are no load flows.
    loads_->pending_load_id[static_cast<size_t>(channel)] = platform::FromAnsi(id);
  }
}

// Clears the remembered request ID only; the loaded clip's times and duration stay readable.
void LinkAutomationChannels::ForgetClipInfoRequest(int channel) {
  if (Valid(channel)) link_.Link(channel).LastInfoRequestId.clear();
}

bool LinkAutomationChannels::Stopped(int channel) const {
  return Valid(channel) && link_.Status()[channel].Stopped != 0;
}

bool LinkAutomationChannels::StatusByte3Bit0(int channel) const {
  return Valid(channel) && link_.Status()[channel].Status3Bit0 != 0;
}

QString LinkAutomationChannels::LoadedDuration(int channel) const {
  return Valid(channel) ? link_.LoadedClipInfo(channel).Duration : QString();
}

// Also sets the idle poll's ID check counter back to 0, so it counts afresh from the moment of the
// eject.
void LinkAutomationChannels::MarkEjectPending(int channel) {
  if (!Valid(channel)) return;
  link_.Link(channel).EjectPending = -1;
  link_.IdlePoll(channel).ElapsedIdCheck = 0;
}

// Records which clip the loop was armed for, as the raw bytes the link holds. A clip loaded later
// does not change that ID.
void LinkAutomationChannels::ArmLoop(int channel) {
  if (!Valid(channel)) return;
  bindings_.ChannelLoop[static_cast<size_t>(channel)] = -1;
  bindings_.LoopId[static_cast<size_t>(channel)] = link_.LoadedId(channel);
}

QByteArray LinkAutomationChannels::SpeedPercentToSpeedBytes(int percent, int channel) {
  // The namespace has to be written out, because the bare name would find this member, which takes
  // two arguments, and not the function that also needs the channel status.
  return serverlink::SpeedPercentToSpeedBytes(percent, channel, link_.Status());
}

// Nothing is returned, so the caller gets no sign that a command for a channel outside 1..32 was
// dropped.
void LinkAutomationChannels::SendChannelCommand(int channel, QByteArrayView command, int tag,
                                                bool urgent) {
  if (Valid(channel)) link_.SendChannelCommand(channel, command, tag, urgent);
}

void LinkAutomationChannels::SendListChannelCommand(int channel, QByteArrayView command, int tag,
                                                    bool check_id, bool urgent) {
  if (Valid(channel)) link_.SendListChannelCommand(channel, command, tag, check_id, urgent);
}

}  // namespace rundown
