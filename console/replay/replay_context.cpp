/*
 * Gives the replay routines checked reads of the settings, the link's channel status and the
 * window's selectors. The channel readers test the number before the lookup, so a bad one yields
 * false or an empty value. IngestChannel and PlayChannel return a channel from 1 to 32 or 0, and
 * that 0 can be passed straight to those readers.
 */
#include "console/replay/replay_context.h"

#include "console/foundation/settings_store.h"
#include "console/serverlink/reply_handlers.h"
#include "console/serverlink/server_link.h"
#include "platform/text.h"

namespace replay {

bool ReplayContext::IsPal() const { return settings.IsPal; }

bool ReplayContext::Online(int channel) const {
  // The order matters: && stops at a bad number before the link is asked for that channel.
  return ValidServerChannel(channel) && link.Link(channel).Online != 0;
}

bool ReplayContext::KeyLocked(int channel) const {
  return ValidServerChannel(channel) && settings.ServerChannelSettings[Slot(channel)].KeyLock;
}

QString ReplayContext::Label(int channel) const {
  return ValidServerChannel(channel) ? settings.ServerChannelSettings[Slot(channel)].Label
                                     : QString();
}

bool ReplayContext::Recording(int channel) const {
  return ValidServerChannel(channel) && link.Status()[channel].Recording != 0;
}

bool ReplayContext::ShowsLive(int channel) const {
  return ValidServerChannel(channel) && link.Status()[channel].EE != 0;
}

QString ReplayContext::CurrentTimecode(int channel) const {
  return ValidServerChannel(channel) ? link.Link(channel).CurrentTimecode : QString();
}

QByteArray ReplayContext::LoadedIdBytes(int channel) const {
  return ValidServerChannel(channel) ? link.LoadedId(channel) : QByteArray();
}

QString ReplayContext::LoadedId(int channel) const {
  return platform::FromAnsi(LoadedIdBytes(channel));
}

QString ReplayContext::LoadedLongId(int channel) const {
  return ValidServerChannel(channel) ? link.LoadedLongId(channel) : QString();
}

bool ReplayContext::LoadedIdProtected(int channel) const {
  return ValidServerChannel(channel) && replies.ChannelClipProtected(channel) != 0;
}

int ReplayContext::IngestChannel(int angle) const {
  if (angle < 1 || angle > 4) return 0;
  // The angle is the index itself, without the minus one of ReplayClip::Angle. The stored channel
  // is checked as well: a setting of 40 comes back as 0.
  const int channel = settings.ReplaySettings.IngestServer[Slot(angle)];
  return ValidServerChannel(channel) ? channel : 0;
}

int ReplayContext::PlayChannel(int angle) const {
  if (angle < 1 || angle > 4) return 0;
  const int channel = settings.ReplaySettings.PlayoutServer[Slot(angle)];
  return ValidServerChannel(channel) ? channel : 0;
}

bool ReplayContext::Selected(int angle) const {
  return angle >= 1 && angle <= 4 && state.SelectorOn[Slot(angle)] != 0;
}

void ReplayContext::Log(const QString& line) const {
  // Calling an empty std::function would throw, so without a log service the line is dropped.
  if (services.log) services.log(line);
}

}  // namespace replay
