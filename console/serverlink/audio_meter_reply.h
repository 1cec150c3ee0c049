#pragma once

// A channel's audio replies (D4 51, D8 51, DF 51 for 2, 4 and 8 audio channels) turned into what
// the operator sees: the meters of every view that shows the channel, the fader knobs of the
// server windows and, from the output gains, the channel's mute state with the blinking meters
// of a muted channel. The reply's tag says what it answers: 0 and 1 levels (channel in input,
// in output), 2 and 3 gains (in input, in output).

#include <QByteArrayView>
#include <array>
#include <cstdint>

#include "console/serverlink/audio_meters.h"
#include "console/serverlink/channel_views.h"

namespace serverlink {

class ChannelViewSink;
class ServerLink;

// The gain each fader of each server window stands for, 0..65535: [window 0..8][audio channel
// 0..8]. The window's fader timer sends it back to the server after the operator moves a fader.
using FaderValueTable = std::array<std::array<double, 9>, 9>;

using MeterValues = std::array<std::int16_t, 9>;

class AudioMeterReply {
 public:
  AudioMeterReply(ServerLink& link, ChannelViewSink& views);

  // Installs the handlers of D4 51, D8 51 and DF 51 into the link.
  void Register();

  // One audio reply as the link hands it over: its levels are read from the data, then the
  // views are updated. `payload` runs from the reply code on.
  void HandleAudioReply(int audio_channel_count, int channel, int tag, QByteArrayView payload);

  // The views' update from the levels last read (Levels()). A count other than 2, 4 or 8, or a
  // mode outside 0..3, changes nothing.
  void ApplyAudioMeterReply(int audio_channel_count, int channel, int mode, QByteArrayView payload);

  // The levels of the reply being handled: audio channels 1..8, 65535 silent.
  AudioLevels& Levels() { return levels_; }
  FaderValueTable& FaderValue() { return fader_value_; }
  // The peak hold of the server windows' meters (columns 1..8) and of the fast-mark tools'
  // meters (columns 1..4, shared by a tool's record and play meters).
  MeterPeakHold& PeakHold() { return peak_hold_; }

 private:
  void MoveFaders(int window, int audio_channel_count);
  void Paint(const ViewRef& view, int audio_channel_count, const MeterValues& values);

  ServerLink& link_;
  ChannelViewSink& views_;
  AudioLevels levels_{};
  FaderValueTable fader_value_{};
  MeterPeakHold peak_hold_;
};

}  // namespace serverlink
