/*
 * Turns changes of the GPI input flags into channel commands, tally flags, log lines and playlist
 * requests. HandleGpiInputs compares the current flags with the previous ones and passes an input
 * that came on to ActOnInputActive, which walks the channels and then the playlists; an input that
 * went off only ends tallies. Commands leave at once through the link, while playlist actions just
 * leave a mark in GpiTables. SetGpiInputsFromByte fills flags without acting on them, so nothing
 * happens until HandleGpiInputs runs.
 */
#include "console/devices/gpi_inputs.h"

#include "console/foundation/settings_store.h"

namespace devices {
namespace {

const QByteArray kPlay = QByteArrayLiteral("\x20\x01");
const QByteArray kPlayPrepare = QByteArrayLiteral("\x20\x60");
const QByteArray kRecue = QByteArrayLiteral("\x20\x31");
const QByteArray kRollFollowUp = QByteArrayLiteral("\xC0\x02");

// Play on the channel, head first, and on its protect partner; `roll` adds the
// status-dependent C0 02 on both.
void PlaySequence(int channel, bool roll, const foundation::SettingsStore& settings,
                  GpiChannelLink& link) {
  link.SendChannelCommand(channel, kPlay, 0, /*urgent=*/true);
  link.SendChannelCommand(channel, kPlayPrepare, 0, false);
  link.SendChannelCommand(channel, kPlay, 0, false);
  // The status is read after the plays were handed over, so it is whatever the link holds at that
  // moment.
  if (roll && WantsRollFollowUp(link.ChannelStatus(channel))) {
    link.SendChannelCommand(channel, kRollFollowUp, 0, false);
  }
  const int partner = settings.ServerChannelSettings[static_cast<size_t>(channel)].ProtectChannel;
  // Below 1 means no partner. The list sends below still take the channel's own number, not the
  // partner's.
  if (partner < 1) return;
  link.SendListChannelCommand(channel, kPlayPrepare, 0, /*check_id=*/true);
  link.SendListChannelCommand(channel, kPlay, 0, true);
  // The upper bound must be tested before ChannelStatus(partner), since the partner number comes
  // straight from the settings. A partner above kGpiChannelCount gets the plays but not the
  // follow-up.
  if (roll && partner <= station::kGpiChannelCount &&
      WantsRollFollowUp(link.ChannelStatus(partner))) {
    link.SendListChannelCommand(channel, kRollFollowUp, 0, true);
  }
}

void ActOnInputActive(int input, station::GpiTables& tables,
                      const foundation::SettingsStore& settings, GpiChannelLink& link,
                      GpiRundown& rundown) {
  for (int ch = 1; ch <= station::kGpiChannelCount; ++ch) {
    const auto& s = settings.ServerChannelSettings[static_cast<size_t>(ch)];
    // Evaluated afresh for each action, as an earlier action may change what a later one sees.
    auto usable = [&] { return !s.KeyLock && link.ChannelOnline(ch); };
    if (s.TallyGpi == input) {
      // The tally does not ask usable(), so a locked or off-line channel is tallied too; only the
      // auto roll below needs it.
      tables.ChannelTally[static_cast<size_t>(ch)] = true;
      link.RequestPlayCountField(ch);
      rundown.WriteRundownLog(0, ch, QStringLiteral("Tally On"));
      for (int p = 1; p <= station::kGpiPlaylistCount; ++p) {
        if (!rundown.PlaylistWindowOpen(p)) continue;
        for (int panel = 1; panel <= 4; ++panel) {
          if (rundown.PanelChannel(p, panel) != ch) continue;
          const int row = rundown.PanelCurrentRow(p, panel);
          // The row test comes first so that RowTallyRoll is not asked about row -1.
          if (row < 0 || !rundown.RowTallyRoll(p, row) || !usable()) continue;
          PlaySequence(ch, /*roll=*/false, settings, link);
          rundown.WriteRundownLog(p, ch, QStringLiteral("GPI auto roll command"));
          rundown.TakeChannelRouterSource(ch);
        }
      }
    }
    // These are separate tests, not alternatives: one input number may serve several actions of a
    // channel, which then run in the order tally, roll, re-cue, cue next.
    if (s.RollGpi == input && usable()) {
      PlaySequence(ch, /*roll=*/true, settings, link);
      rundown.TakeChannelRouterSource(ch);
      rundown.WriteRundownLog(0, ch, QStringLiteral("GPI play command"));
    }
    if (s.CueGpi == input && usable()) {
      link.SendChannelCommand(ch, kRecue, 0, false);
      link.SendListChannelCommand(ch, kRecue, 0, /*check_id=*/false);
      rundown.WriteRundownLog(0, ch, QStringLiteral("GPI re-cue command"));
    }
    if (s.CueNextGpi == input && usable()) {
      for (int p = 1; p <= station::kGpiPlaylistCount; ++p) {
        if (!rundown.PlaylistWindowOpen(p) || !rundown.PlaylistOnline(p)) continue;
        for (int panel = 1; panel <= 4; ++panel) {
          if (rundown.PanelChannel(p, panel) != ch) continue;
          // A playlist has one slot, so the highest matching channel stays: with 3 and 7 both
          // shown in playlist 2, the slot ends as 7, though both are logged.
          tables.GpiCueNextChannel[static_cast<size_t>(p)] = static_cast<std::int16_t>(ch);
          rundown.WriteRundownLog(0, ch, QStringLiteral("GPI next cue command"));
        }
      }
    }
  }
  for (int p = 1; p <= station::kGpiPlaylistCount; ++p) {
    const auto& s = settings.PlaylistSettings[static_cast<size_t>(p)];
    if (s.RollGpi == input) tables.GpiRollRequest[static_cast<size_t>(p)] = true;
    if (s.CueGpi == input) tables.GpiCueRequest[static_cast<size_t>(p)] = true;
    if (s.RollTopGpi == input) tables.GpiRollTopRequest[static_cast<size_t>(p)] = true;
  }
}

}  // namespace

bool WantsRollFollowUp(const serverlink::ChannelStatusRecord& status) {
  return status.Playing != 0 && status.Recording == 0 && status.Status3Bit0 != 0;
}

void SetGpiInputsFromByte(station::GpiTables& tables, int first, std::uint8_t byte) {
  for (int bit = 7; bit >= 0; --bit) {
    const int input = first + bit;
    // Bits that fall outside the table are dropped. With first 9, byte 0x05 turns on inputs 9 and
    // 11 and turns off the rest of 9..16.
    if (input < 1 || input > station::kGpiInputCount) continue;
    tables.GpiInputFlags[static_cast<size_t>(input)] = ((byte >> bit) & 1) != 0;
  }
}

void HandleGpiInputs(station::GpiTables& tables, const foundation::SettingsStore& settings,
                     GpiChannelLink& link, GpiRundown& rundown) {
  for (int input = 1; input <= station::kGpiInputCount; ++input) {
    const auto i = static_cast<size_t>(input);
    if (tables.GpiInputFlags[i] == tables.GpiPreviousInputFlags[i]) continue;
    // Remembering the state is what makes a held input act once.
    tables.GpiPreviousInputFlags[i] = tables.GpiInputFlags[i];
    if (tables.GpiInputFlags[i]) {
      ActOnInputActive(input, tables, settings, link, rundown);
      continue;
    }
    for (int ch = 1; ch <= station::kGpiChannelCount; ++ch) {
      if (settings.ServerChannelSettings[static_cast<size_t>(ch)].TallyGpi != input) continue;
      tables.ChannelTally[static_cast<size_t>(ch)] = false;
      rundown.WriteRundownLog(0, ch, QStringLiteral("Tally Off"));
    }
  }
}

}  // namespace devices
