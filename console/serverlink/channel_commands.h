#pragma once

// Commands that many windows send to a server channel, one builder each: the mark pair of a
// trim (A8 11), the audio mute and un-mute (C4 53, C8 53, CF 53 by the channel's audio channel
// count) with the levels to restore, the mute of a package item, the play-count field of the
// loaded clip, and the arithmetic they share (level data, fader positions, the play count).
// Every command is queued behind the channel's waiting commands with tag 0 unless said so.

#include <QByteArray>
#include <QString>
#include <array>
#include <cstdint>

namespace serverlink {

class ReplyHandlers;
class ServerLink;

// Audio channels (2, 4 or 8) of channels 1..32, as the program tables hold them (4 until the
// server reports).
using AudioChannelCounts = std::array<std::int16_t, 33>;

// The audio levels of one package item: element n (1..8) is audio channel n, 100 on and 0
// muted; element 0 is not read.
using ItemAudioLevels = std::array<std::uint8_t, 9>;

class ChannelCommands {
 public:
  ChannelCommands(ServerLink& link, const ReplyHandlers& replies,
                  const AudioChannelCounts& audio_channel_counts);

  // A8 11, the four BCD bytes of `in` and those of the frame before `out` (a trim keeps the
  // out point's frame out of the clip).
  void SendInOutMarks(int channel, const QString& in, const QString& out);
  // A8 11 with both points as they are.
  void SendInOutMarksExact(int channel, const QString& in, const QString& out);

  // Mutes an un-muted channel or un-mutes a muted one; with `force_unmute` it only un-mutes and
  // does nothing to a channel that is not muted. A mute keeps the levels of the last gain reply
  // to restore; the un-mute sends them back, or the stored levels of the settings when there
  // are none.
  void ToggleChannelMute(int channel, bool force_unmute);
  // Mutes the channel when any of the item's eight levels is 0, else un-mutes it; sends only a
  // change against the state last acted upon.
  void ApplyItemAudioMute(int channel, const ItemAudioLevels& levels);

  // The level data of the channel's stored levels (ServerChannelSettings.AudioChannel) for its
  // audio channel count: two big-endian bytes a level, halved for 2 audio channels, the count
  // byte 10 first for 8. Empty for another count or when a level does not fit two bytes.
  QByteArray BuildAudioLevelBytes(int channel) const;

  // Asks the loaded clip's play-count user field (C9 C3, the ID and the field number + 13, tag
  // 99), when Play_Count_UDF_Field names a field, the server holds long IDs, the channel is on
  // line and an 8-character ID is loaded.
  void RequestPlayCountField(int channel);

  int AudioChannelCount(int channel) const;

 private:
  void SendMute(int channel);
  void SendUnmute(int channel);
  void Send(int channel, const QByteArray& command, int tag = 0);

  ServerLink& link_;
  const ReplyHandlers& replies_;
  const AudioChannelCounts& audio_channel_counts_;
};

// Levels 1..8 of the audio channels of one level command; element 0 is not read.
using AudioLevelValues = std::array<std::int32_t, 9>;

// The level data of a level command for `audio_channel_count` (2, 4 or 8) audio channels: two
// big-endian bytes a level, halved for 2 audio channels, the count byte 10 first for 8. Empty
// for another count or when a level does not fit two bytes.
QByteArray EncodeAudioLevelBytes(int audio_channel_count, const AudioLevelValues& levels);

// The Top of a fader knob (twips) for a level 0..65535: 2235 - 15 x (level / 512 to the nearest
// whole number, halves to the even one), with 65535 counted as 65536; 0 gives 2235, 65535 315.
std::int16_t LevelToFaderPosition(double level);

// The clip's play-count text one play further: " PB=1" is appended when the text holds no
// "PB="; otherwise every "PB=<n>", n being the number the first "PB=" is followed by (0 when
// none), becomes "PB=<n+1>".
QString IncrementPlayCountText(const QString& text);

}  // namespace serverlink
