/*
 * Gives the knob handlers their shared lock checks, time source, command routing and lamp flashes.
 */
#include "console/devices/knob/knob_context.h"

#include "console/foundation/settings_store.h"
#include "platform/clock.h"

namespace devices {

std::int64_t KnobContext::Now() const { return clock.MonotonicMs(); }

bool KnobContext::JlcKnob() const { return settings.SearchKnobType; }

bool KnobContext::ChannelLocked(int channel) const {
  // The range test guards the table index: channel 0 reads as locked without a lookup.
  if (channel < 1 || channel > kKnobChannelCount) return true;
  return settings.ServerChannelSettings[channel].KeyLock;
}

bool KnobContext::VtrLocked(int vtr) const {
  if (vtr < 1 || vtr > kKnobVtrCount) return true;
  return settings.VtrSettings[vtr].KeyLock;
}

void KnobContext::SendToKnobChannel(int channel, const QByteArray& command) {
  // An active replay window takes the command instead, and `channel` is then ignored.
  if (windows.Replay().ReplayWindowActive()) {
    windows.Replay().SendReplayTransport(command, 0, false, false, false);
    return;
  }
  commands.SendChannelCommand(channel, command, 0, false);
  commands.SendListChannelCommand(channel, command, 0, true, false);
}

void KnobContext::Flash(PanelFlashLamp lamp) {
  state.PanelFlash[static_cast<size_t>(lamp)] = true;
  // The flag is set even when no timer service is installed.
  if (services.start_flash_button) services.start_flash_button();
}

}  // namespace devices
