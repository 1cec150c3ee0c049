/*
 * Turns wheel and T-bar positions into motion commands for a server channel or a VTR. A wheel
 * movement ends in the knob state and on the on-screen knobs; nothing is sent here. A T-bar frame
 * stores a var command together with the device it was built for and arms one timer shared by both
 * kinds of device. When that timer fires, SendTBarCommand picks the receiver from the device kind
 * and, for channels, from whether the replay window is active.
 */
#include "console/devices/knob/knob_wheel.h"

#include "console/devices/device_server_link.h"
#include "console/devices/knob_speed.h"
#include "console/devices/nine_pin.h"
#include "console/devices/vtr_views.h"
#include "console/foundation/settings_store.h"
#include "console/foundation/station/program_tables.h"
#include "console/serverlink/channel_view_sink.h"
#include "console/serverlink/channel_views.h"
#include "console/serverlink/server_link.h"

namespace devices {

void KnobWheel::KnobMoveServerChannel(int channel, int position, int step) {
  if (channel < 1 || channel > kKnobChannelCount) return;
  // A reference into the table, so the shuttle mode set below is stored and is also the mode
  // ServerKnobCommand receives. The range check has to come first because the channel is the
  // index.
  std::int16_t& mode = c_.tables.KnobMode[static_cast<size_t>(channel)];
  if (mode == 0) {
    mode = kKnobModeShuttle;
    if (c_.settings.SearchKnobEnabled && !c_.JlcKnob()) output_.QueueModeFrame(false, true);
  }
  // Position 0 shows picture 1 and position 21 shows none, but the command below is still looked
  // up with the unchanged position.
  const int picture = Picture(position);
  if (picture >= 1 && picture <= 20) {
    for (const serverlink::ViewRef& view :
         serverlink::ViewsShowingChannel(c_.bindings, c_.settings, channel)) {
      if (view.kind == serverlink::ViewKind::kServerWindow ||
          view.kind == serverlink::ViewKind::kReplayPlay ||
          view.kind == serverlink::ViewKind::kPreview) {
        c_.views.SetKnobPicture(view, picture);
      }
    }
  }
  const QByteArray command = ServerKnobCommand(mode, c_.settings.SearchKnobJogSpeed,
                                               c_.settings.SearchKnobRange, position, step);
  if (!command.isEmpty()) c_.state.ServerCommand = command;
}

void KnobWheel::KnobMoveVtr(int vtr, int position, int step) {
  if (vtr < 1 || vtr > kKnobVtrCount) return;
  std::int16_t& mode = c_.state.VtrKnobMode[static_cast<size_t>(vtr)];
  if (mode == 0) {
    mode = kKnobModeShuttle;
    if (c_.settings.SearchKnobEnabled && !c_.JlcKnob()) output_.QueueModeFrame(false, true);
  }
  const int picture = Picture(position);
  if (picture >= 1 && picture <= 20) {
    // Several windows can show the same VTR, so the loop goes on after a match.
    for (int w = 1; w <= kVtrWindowCount; ++w) {
      if (c_.vtr_windows.VtrWindowVtr[static_cast<size_t>(w)] == vtr) {
        c_.windows.Vtr().SetKnobPicture(w, picture);
      }
    }
  }
  const QByteArray command = VtrKnobCommand(mode, position, step);
  if (!command.isEmpty()) c_.state.VtrCommand = command;
}

void KnobWheel::StartServerTBarSpeed(int position, bool forward) {
  KnobState& s = c_.state;
  if (s.Device >= 1 && s.Device <= kKnobChannelCount) {
    c_.tables.KnobMode[static_cast<size_t>(s.Device)] = kKnobModeVar;
  }
  output_.QueueModeFrame(false, true);
  // Channel 0: the T-bar leaves the channel's recorded speed alone.
  s.TBarCommand = TBarToVarSpeedCommand(0, position, forward, true, c_.link.Status());
  s.TBarChannel = s.Device;
  StartTBarTimer();
}

void KnobWheel::StartVtrTBarSpeed(int position, bool forward) {
  KnobState& s = c_.state;
  if (s.Device >= 1 && s.Device <= kKnobVtrCount) {
    s.VtrKnobMode[static_cast<size_t>(s.Device)] = kKnobModeVar;
  }
  output_.QueueModeFrame(false, true);
  // Stored without its checksum, which SendTBarCommand appends; adding it here as well would put
  // it in twice.
  s.TBarVtrCommand = TBarToVarSpeedCommand(0, position, forward, true, c_.link.Status());
  s.TBarVtr = s.Device;
  StartTBarTimer();
}

void KnobWheel::StartTBarTimer() {
  // A moving T-bar sends its newest position at most every 30 ms, not 30 ms after it stops.
  if (!c_.timers.tbar.Enabled()) c_.timers.tbar.Start(c_.Now());
}

void KnobWheel::SendTBarCommand() {
  // Stopping the timer makes it a one-shot: the next T-bar frame finds it off and can start a new
  // 30 ms wait.
  c_.timers.tbar.Stop();
  const KnobState& s = c_.state;
  if (s.DeviceKind == kKnobServerChannel) {
    // An active replay window takes the command in place of the channel, and the channel's lock is
    // asked for only on the other path.
    if (c_.windows.Replay().ReplayWindowActive()) {
      c_.windows.Replay().SendReplayTransport(s.TBarCommand, 0, false, false, false);
    } else if (!c_.ChannelLocked(s.TBarChannel)) {
      c_.commands.SendChannelCommand(s.TBarChannel, s.TBarCommand, 0, false);
      c_.commands.SendListChannelCommand(s.TBarChannel, s.TBarCommand, 0, true, false);
    }
  } else if (s.DeviceKind == kKnobVtr) {
    if (s.TBarVtr >= 1 && s.TBarVtr <= kKnobVtrCount) {
      c_.commands.SendDeviceServerCommand(kDeviceTypeVtr, s.TBarVtr,
                                          AppendNinePinChecksum(s.TBarVtrCommand), 0);
    }
  }
}

}  // namespace devices
