/*
 * Builds the byte commands that set marks, mute or un-mute a channel and ask for a play-count
 * field, and passes them through one shared send to the link. Mute and un-mute work as a pair
 * through the channel's link state: muting saves the current gains and sends zeros, un-muting
 * sends the saved gains back. The conversions of levels, fader positions and play-count text keep
 * no state.
 */
#include "console/serverlink/channel_commands.h"

#include <cmath>
#include <limits>

#include "console/foundation/bcd_time.h"
#include "console/foundation/byte_helpers.h"
#include "console/foundation/settings_store.h"
#include "console/serverlink/reply_handlers.h"
#include "console/serverlink/server_channel_message.h"
#include "console/serverlink/server_link.h"

namespace serverlink {

namespace {

constexpr int kPlayCountTag = 99;
// A value the audio poll never reaches by itself: the next idle turn asks for the gains.
constexpr double kAudioPollDueNow = 10;

bool ValidChannel(int channel) { return channel >= 1 && channel <= 32; }

// C4 53, C8 53 or CF 53: the level command for 2, 4 or any other number of audio channels.
QByteArray LevelCommand(int audio_channel_count) {
  const int code = audio_channel_count == 2 ? 0xC4 : audio_channel_count == 4 ? 0xC8 : 0xCF;
  return CommandBytes({code, 0x53});
}

}  // namespace

ChannelCommands::ChannelCommands(ServerLink& link, const ReplyHandlers& replies,
                                 const AudioChannelCounts& audio_channel_counts)
    : link_(link), replies_(replies), audio_channel_counts_(audio_channel_counts) {}

int ChannelCommands::AudioChannelCount(int channel) const {
  return ValidChannel(channel) ? audio_channel_counts_[static_cast<size_t>(channel)] : 0;
}

void ChannelCommands::Send(int channel, const QByteArray& command, int tag) {
  link_.SendChannelCommand(channel, command, tag, false);
}

void ChannelCommands::SendInOutMarks(int channel, const QString& in, const QString& out) {
  // Only the out mark depends on the PAL setting; SendInOutMarksExact converts both marks alike.
  Send(channel, CommandBytes({0xA8, 0x11}) + foundation::TimecodeToBcd(in, false) +
                    foundation::TimecodeBeforeToBcd(link_.Settings().IsPal, out));
}

void ChannelCommands::SendInOutMarksExact(int channel, const QString& in, const QString& out) {
  Send(channel, CommandBytes({0xA8, 0x11}) + foundation::TimecodeToBcd(in, false) +
                    foundation::TimecodeToBcd(out, false));
}

void ChannelCommands::ToggleChannelMute(int channel, bool force_unmute) {
  if (!ValidChannel(channel)) return;
  ChannelLinkState& state = link_.Link(channel);
  std::int16_t muted = 0;
  if (force_unmute) {
    // A forced un-mute of a channel that is not muted sends nothing and leaves the state alone.
    if (state.ChannelMuted == 0) return;
  } else {
    muted = state.ChannelMuted == 0 ? -1 : 0;
  }
  state.ChannelMuted = muted;
  // Kept in step with ChannelMuted, so a later ApplyItemAudioMute that arrives at the same state
  // sends no second command.
  state.LastMuteState = muted;
  if (muted != 0) {
    SendMute(channel);
  } else {
    SendUnmute(channel);
  }
}

void ChannelCommands::ApplyItemAudioMute(int channel, const ItemAudioLevels& levels) {
  if (!ValidChannel(channel)) return;
  std::int16_t muted = 0;
  for (int k = 1; k <= 8; ++k) {
    // A single zero among the eight levels mutes the whole channel: 0 in entry 3 alone gives -1.
    if (levels[static_cast<size_t>(k)] == 0) muted = -1;
  }
  ChannelLinkState& state = link_.Link(channel);
  state.ChannelMuted = muted;
  if (muted == state.LastMuteState) return;
  state.LastMuteState = muted;
  if (muted != 0) {
    SendMute(channel);
  } else {
    SendUnmute(channel);
  }
}

void ChannelCommands::SendMute(int channel) {
  ChannelLinkState& state = link_.Link(channel);
  // Saved before the zeros go out, since SendUnmute sends these bytes back. They may be empty; the
  // un-mute then builds the gains from the settings.
  state.RestoreLevelBytes = state.CurrentLevelBytes;
  state.MutedId = link_.LoadedId(channel);
  state.MuteBlinkPhase = 0;
  link_.IdlePoll(channel).ElapsedAudioSlow = kAudioPollDueNow;
  const int count = AudioChannelCount(channel);
  QByteArray command = LevelCommand(count);
  if (count == 2) {
    command.append(4, '\0');
  } else if (count == 4) {
    command.append(8, '\0');
  } else {
    // This form has a leading 10 byte, which makes 17 bytes of data against the 4 and 8 above.
    command.append('\x10');
    command.append(16, '\0');
  }
  Send(channel, command);
}

void ChannelCommands::SendUnmute(int channel) {
  ChannelLinkState& state = link_.Link(channel);
  state.MutedId.clear();
  link_.IdlePoll(channel).ElapsedAudioSlow = kAudioPollDueNow;
  // The settings stand in only when no gains were saved. They give nothing for a count other than
  // 2, 4 or 8 or for a level that does not fit, and then no command is sent.
  if (state.RestoreLevelBytes.isEmpty()) state.RestoreLevelBytes = BuildAudioLevelBytes(channel);
  if (state.RestoreLevelBytes.isEmpty()) return;
  Send(channel, LevelCommand(AudioChannelCount(channel)) + state.RestoreLevelBytes);
}

QByteArray ChannelCommands::BuildAudioLevelBytes(int channel) const {
  if (!ValidChannel(channel)) return {};
  const auto& stored =
      link_.Settings().ServerChannelSettings[static_cast<size_t>(channel)].AudioChannel;
  AudioLevelValues levels{};
  for (size_t k = 1; k < levels.size(); ++k) levels[k] = stored[k];
  return EncodeAudioLevelBytes(AudioChannelCount(channel), levels);
}

QByteArray EncodeAudioLevelBytes(int audio_channel_count, const AudioLevelValues& levels) {
  const int count = audio_channel_count;
  if (count != 2 && count != 4 && count != 8) return {};
  QByteArray out;
  if (count == 8) out.append('\x10');
  for (int k = 1; k <= count; ++k) {
    std::int32_t level = levels[static_cast<size_t>(k)];
    // Mirrors the doubling done when a 4-byte reply is read: 65535 is sent as 32767, and an odd
    // level loses its half.
    if (count == 2) level /= 2;
    const QByteArray word = foundation::WordToBytes(level);
    // One level that does not fit two bytes spoils the whole set.
    if (word.isEmpty()) return {};
    out += word;
  }
  return out;
}

void ChannelCommands::RequestPlayCountField(int channel) {
  if (!ValidChannel(channel)) return;
  const int field = link_.Settings().PlayCountUdfField;
  // A setting outside 0..4 reads as 0: no field counts plays.
  if (field <= 0 || field > 4) return;
  if (!replies_.LongIdMode() || link_.Link(channel).Online != -1) return;
  const QByteArray& id = link_.LoadedId(channel);
  if (id.size() != 8) return;
  // Field 1 is sent as 14 and field 4 as 17, after an ID already held to exactly 8 bytes.
  Send(channel, CommandBytes({0xC9, 0xC3}) + id + CommandBytes({field + 13}), kPlayCountTag);
}

// Each 512 of level takes 15 units off 2235: 4096 is 8 steps and gives 2115, 65535 is 128 steps
// and gives 315. A level of 256 is half a step, which rounds to 0 and stays at 2235.
std::int16_t LevelToFaderPosition(double level) {
  if (level == 65535) level = 65536;
  // nearbyint rounds halves to the even neighbour in the default rounding mode.
  return static_cast<std::int16_t>(2235 - 15 * std::nearbyint(level / 512.0));
}

QString IncrementPlayCountText(const QString& text) {
  static const QString kKey = QStringLiteral("PB=");
  const qsizetype at = text.indexOf(kKey);
  if (at < 0) return text + QStringLiteral(" PB=1");
  // Only ASCII digits are taken, since isDigit also accepts the digits of other scripts. PB=9
  // gives the count 9 and becomes PB=10.
  qsizetype end = at + kKey.size();
  while (end < text.size() && text[end].isDigit() && text[end].unicode() < 128) ++end;
  const QString digits = text.mid(at + kKey.size(), end - at - kKey.size());
  qint64 count = 0;
  if (!digits.isEmpty()) {
    bool ok = false;
    count = digits.toLongLong(&ok);
    // A count too large to step leaves the text as it is.
    if (!ok || count == std::numeric_limits<qint64>::max()) return text;
  }
  QString out = text;
  return out.replace(kKey + QString::number(count), kKey + QString::number(count + 1));
}

}  // namespace serverlink
