#pragma once

// What a window that drives server channels from its own panels (the media list player, the
// shot box) reaches of other areas the same way: the jog knob's device choice and idle banner,
// the bank marks, the audio mute, the load-ID dialog and the channel's on-air tally. The
// composition joins them; a member left empty does nothing, so a window works without the knob,
// the GPI layer or the ID flows. Each window's joins add what is its own.

#include <functional>

#include "console/foundation/server_channels.h"

namespace foundation {

struct ChannelWindowJoins {
  // SelectKnobDevice and ShowKnobIdleBanner of the jog knob and control panel.
  std::function<void(int kind, int device)> select_knob_device;
  std::function<void()> show_knob_idle_banner;
  // QueueBankMarksForId and SyncChannelCueBank of the bank marks (every window that shows the
  // channel's banks follows).
  std::function<void(int channel)> queue_bank_marks_for_id;
  std::function<void(int channel)> sync_channel_cue_bank;
  // ToggleChannelMute(channel, no force).
  std::function<void(int channel)> toggle_channel_mute;
  // frmLoadID for LoadIdTargetChannel, shown with the focus.
  std::function<void(int channel)> open_load_id;
  // ChannelOnAir: the channel's tally input says it is on air.
  std::function<bool(int channel)> channel_on_air;

  void SelectKnobDevice(int kind, int device) const {
    if (select_knob_device) select_knob_device(kind, device);
  }
  void ShowKnobIdleBanner() const {
    if (show_knob_idle_banner) show_knob_idle_banner();
  }
  // A bank mark of the channel changed: its marks are queued and every window on it follows
  // (nothing for no channel).
  void BankMarksChanged(int channel) const {
    if (!ValidServerChannel(channel)) return;
    if (queue_bank_marks_for_id) queue_bank_marks_for_id(channel);
    if (sync_channel_cue_bank) sync_channel_cue_bank(channel);
  }
  // False for no channel and while nobody answers.
  bool OnAir(int channel) const {
    return ValidServerChannel(channel) && channel_on_air && channel_on_air(channel);
  }
};

}  // namespace foundation
