#pragma once

// The GPI inputs and what their changes do. Inputs 1..16 come from the local board, the Modbus
// box or the GPI check boxes of the rundown and media list windows (17..32 stay off); each
// change tallies, rolls, re-cues or cues-next the server channels assigned to it and asks the
// rundown windows to roll or cue their playlists.

#include <QByteArrayView>
#include <QString>
#include <array>
#include <cstdint>

#include "console/foundation/station/gpi_tables.h"
#include "console/serverlink/channel_status_record.h"

namespace foundation {
struct SettingsStore;
}

namespace devices {

// What the GPI actions need of the server link.
class GpiChannelLink {
 public:
  virtual ~GpiChannelLink() = default;
  virtual bool ChannelOnline(int channel) const = 0;
  virtual const serverlink::ChannelStatusRecord& ChannelStatus(int channel) const = 0;
  virtual void SendChannelCommand(int channel, QByteArrayView command, int tag, bool urgent) = 0;
  // Repeats the command on the channel's protect partner when the partner can take it.
  virtual void SendListChannelCommand(int channel, QByteArrayView command, int tag,
                                      bool check_id) = 0;
  virtual void RequestPlayCountField(int channel) = 0;
};

// What they need of the rundown windows and the rundown data.
class GpiRundown {
 public:
  virtual ~GpiRundown() = default;
  virtual bool PlaylistWindowOpen(int playlist) const = 0;
  virtual bool PlaylistOnline(int playlist) const = 0;
  // Server channel of panel 1..4 of the playlist's window, 0 for none.
  virtual int PanelChannel(int playlist, int panel) const = 0;
  // The row the panel holds, -1 for none.
  virtual int PanelCurrentRow(int playlist, int panel) const = 0;
  // The row's event rolls when its channel is tallied.
  virtual bool RowTallyRoll(int playlist, int row) const = 0;
  virtual void TakeChannelRouterSource(int channel) = 0;
  virtual void WriteRundownLog(int playlist, int channel, const QString& message) = 0;
};

// Acts on every input whose state differs from its state at the last call, input 1 first, and
// remembers the new states.
void HandleGpiInputs(station::GpiTables& tables, const foundation::SettingsStore& settings,
                     GpiChannelLink& link, GpiRundown& rundown);

// Sets inputs first..first+7 from the bits of `byte` (bit 0: input `first`).
void SetGpiInputsFromByte(station::GpiTables& tables, int first, std::uint8_t byte);

// The status of a channel that a roll also sends C0 02: playing, not recording, status byte 3
// bit 0 set.
bool WantsRollFollowUp(const serverlink::ChannelStatusRecord& status);

}  // namespace devices
