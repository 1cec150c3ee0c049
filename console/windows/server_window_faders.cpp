// The audio fader panel of the server channel window: the panel button's cycle through the banks,
// the knob drag with gang, unity, the gang switches and the level command of the 100 ms timer.

#include "console/foundation/settings_store.h"
#include "console/foundation/station/program_tables.h"
#include "console/serverlink/channel_commands.h"
#include "console/serverlink/channel_views.h"
#include "console/serverlink/server_link.h"
#include "console/windows/fader_scale.h"
#include "console/windows/knob_angle.h"
#include "console/windows/server_window.h"

namespace windows {

// The bank is 0 until the panel is first opened and 1 or 2 afterwards. It lives in the shared
// bindings, not in the window.
int ServerWindow::FaderBank() const {
  if (number_ < 1 || number_ > 8) return 0;
  return s_.bindings.ServerWindowFaderPage[static_cast<size_t>(number_)];
}

int ServerWindow::AudioChannelOfFader(int fader) const {
  // Fader 3 is audio channel 7 on bank 2 and channel 3 otherwise, bank 0 included.
  return FaderBank() == 2 ? fader + 4 : fader;
}

// Rebuilds the four strips from the gang switches and levels held for all eight audio channels, so
// changes made while a bank was hidden appear now. Callers check the window number first.
void ServerWindow::ShowBank(int bank) {
  s_.bindings.ServerWindowFaderPage[static_cast<size_t>(number_)] = static_cast<std::int16_t>(bank);
  const int first = bank == 2 ? 4 : 0;
  for (int n = 1; n <= 4; ++n) {
    const auto k = static_cast<size_t>(n + first);
    state_.fader_labels[static_cast<size_t>(n)] = QString::number(n + first);
    state_.gang_pictures[static_cast<size_t>(n)] = gang_[k] ? 4 : 3;
    state_.fader_tops[static_cast<size_t>(n)] =
        serverlink::LevelToFaderPosition(s_.fader_value[static_cast<size_t>(number_)][k]);
  }
}

void ServerWindow::ClickFaderPanel() {
  if (number_ < 1 || number_ > 8) return;
  if (FaderBank() == 0) s_.bindings.ServerWindowFaderPage[static_cast<size_t>(number_)] = 1;
  const int ch = Channel();
  if (state_.faders_visible) {
    const int count =
        CommandGuard::ValidChannel(ch) ? s_.tables.AudioChannelCount[static_cast<size_t>(ch)] : 0;
    // Successive clicks go from closed to bank 1, then to bank 2 if the channel has eight audio
    // channels, then to closed. With any other count, the click on bank 1 closes the panel.
    if (count == 8 && FaderBank() == 1) {
      ShowBank(2);
    } else {
      state_.faders_visible = false;
    }
  } else {
    view_.FocusWindow();
    state_.faders_visible = true;
    ShowBank(1);
  }
  Paint(ServerWindowView::kFaders);
}

void ServerWindow::PressFader(int fader, double y) {
  if (fader < 1 || fader > 4) return;
  // Keeps where on the knob it was grabbed, so the knob does not jump to the pointer when the drag
  // begins.
  grab_offset_ = y;
}

void ServerWindow::DragFader(int fader, int buttons, double y) {
  if (buttons != 1 || fader < 1 || fader > 4 || number_ < 1 || number_ > 8) return;
  const double top = state_.fader_tops[static_cast<size_t>(fader)] + y - grab_offset_;
  // A position beyond the travel is ignored, not clamped: the knob stays at the last accepted
  // place. A knob at 500 grabbed at 40 with the pointer now at 100 asks for 560.
  if (top < kFaderTopFull || top > kFaderTopSilent) return;
  const int ch = Channel();
  if (!CommandGuard::ValidChannel(ch) || guard_.KeyLocked(ch)) return;
  if (!guard_.PrivilegeGranted() || !guard_.Online(ch)) return;

  const int shown_top = RoundHalfEven(top);
  state_.fader_tops[static_cast<size_t>(fader)] = shown_top;
  // The level comes from the unrounded position; rounding serves the picture only.
  const std::int32_t level = FaderTopToLevel(top);
  const int k = AudioChannelOfFader(fader);
  auto& levels = s_.fader_value[static_cast<size_t>(number_)];
  levels[static_cast<size_t>(k)] = level;
  // Ganged channels take the same level, not the same change, so earlier differences between them
  // are lost. On bank 2, channel 7 moves knob 7 - 5 + 1 = 3.
  if (gang_[static_cast<size_t>(k)]) {
    const int first = FaderBank() == 2 ? 5 : 1;
    for (int other = 1; other <= 8; ++other) {
      if (other == k || !gang_[static_cast<size_t>(other)]) continue;
      levels[static_cast<size_t>(other)] = level;
      // Knobs of the bank not shown follow when that bank is shown.
      if (other >= first && other < first + 4) {
        state_.fader_tops[static_cast<size_t>(other - first + 1)] = shown_top;
      }
    }
  }
  // A running timer is not restarted, so a long drag keeps sending about every 100 ms and each
  // tick uses the newest levels.
  if (!timers_[kFadersTimer].Enabled()) timers_[kFadersTimer].Start(s_.clock.MonotonicMs());
  Paint(ServerWindowView::kFaders);
}

void ServerWindow::ClickUnity(int fader) {
  if (fader < 1 || fader > 4 || number_ < 1 || number_ > 8) return;
  const int ch = Channel();
  // The on-line state plays no part here.
  if (!CommandGuard::ValidChannel(ch) || guard_.KeyLocked(ch) || !guard_.PrivilegeGranted()) {
    return;
  }
  const int k = AudioChannelOfFader(fader);
  // The level is the one configured for this audio channel in the server channel's settings.
  // Ganged channels do not follow.
  const std::int32_t level = s_.settings.ServerChannelSettings[static_cast<size_t>(ch)]
                                 .AudioChannel[static_cast<size_t>(k)];
  state_.fader_tops[static_cast<size_t>(fader)] = serverlink::LevelToFaderPosition(level);
  s_.fader_value[static_cast<size_t>(number_)][static_cast<size_t>(k)] = level;
  if (!timers_[kFadersTimer].Enabled()) timers_[kFadersTimer].Start(s_.clock.MonotonicMs());
  Paint(ServerWindowView::kFaders);
}

void ServerWindow::ClickGang(int fader) {
  if (fader < 1 || fader > 4) return;
  const auto k = static_cast<size_t>(AudioChannelOfFader(fader));
  // Kept per audio channel, so the switch survives a change of bank. Levels are not aligned until
  // the next drag.
  gang_[k] = !gang_[k];
  state_.gang_pictures[static_cast<size_t>(fader)] = gang_[k] ? 4 : 3;
  Paint(ServerWindowView::kFaders);
}

void ServerWindow::FadersTick() {
  // One tick per start: the next drag or unity click arms the timer again.
  timers_[kFadersTimer].Stop();
  const int ch = Channel();
  if (!CommandGuard::ValidChannel(ch)) return;
  serverlink::ChannelLinkState& link = s_.link.Link(ch);
  if (link.ChannelMuted != 0) {
    // The levels below put the sound back, so the mute is over.
    link.ChannelMuted = 0;
    link.LastMuteState = 0;
    link.MutedId.clear();
  }
  const QByteArray command = BuildFaderLevelCommand(
      s_.tables.AudioChannelCount[static_cast<size_t>(ch)], s_.link.Status()[ch].EE == -1,
      s_.fader_value[static_cast<size_t>(number_)]);
  // An empty command means there is nothing to send.
  if (!command.isEmpty()) Send(ch, command);
}

void ServerWindow::SetFaderKnob(int knob, int top) {
  if (knob < 1 || knob > 4) return;
  // Moves the picture only; the stored level is not changed here.
  state_.fader_tops[static_cast<size_t>(knob)] = top;
  Paint(ServerWindowView::kFaders);
}

void ServerWindow::ShowMode(int mode) {
  // An unknown mode leaves the cover and the unity buttons as they were.
  if (!serverlink::ServerWindowModeKnown(mode)) return;
  state_.two_channel_cover = mode == 2;
  state_.unity_3_4_visible = mode != 2;
  Paint(ServerWindowView::kFaders);
}

}  // namespace windows
