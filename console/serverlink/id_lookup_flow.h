#pragma once

// The lookups that come before an ID's information: the existence answer 81 18 to A8 18 + ID
// (loads, digitise and the ID validation in short-ID mode) and the long-ID answers D8 C4 (the
// 8-character ID of a long ID) and D0 C4 (no such long ID) to CF C4; and the audio-mode answer
// D4 50 with the two short answers that need nothing (D0 84, D8 C0).

#include <array>
#include <cstdint>

#include "console/serverlink/server_link.h"

namespace serverlink {

class IdFlowContext;

// Audio channels (2, 4 or 8) of channels 0..32.
using AudioChannelModes = std::array<std::int16_t, 33>;

class IdLookupFlow {
 public:
  explicit IdLookupFlow(IdFlowContext& context);

  // 81 18: tags 5, 8, 20 and 21 act.
  void OnExists(int channel, const ServerReply& reply, int tag);
  // D8 C4.
  void OnLongIdFound(int channel, const ServerReply& reply, int tag);
  // D0 C4.
  void OnLongIdNotFound(int channel, int tag);
  // D4 50: the channel's audio mode; with tag 0 the server windows that show the channel
  // switch their fader panel.
  void OnAudioMode(int channel, const ServerReply& reply, int tag);

  // Where the audio modes are kept (the program tables'); the flow's own table until set.
  void SetAudioChannelModes(AudioChannelModes* modes) { modes_ = modes != nullptr ? modes : &own_; }
  const AudioChannelModes& audio_channel_modes() const { return *modes_; }

  // The clip-sync partner of a load takes the load's clip too: it asks for the clip's conjoin
  // ID (C9 C3 + ID + 0B) with the load's tag. The partner serves this one load only.
  void PairStep(int channel, int tag);

 private:
  void LoadOnChannel(int channel);

  IdFlowContext& c_;
  AudioChannelModes own_{};
  AudioChannelModes* modes_ = &own_;
};

}  // namespace serverlink
