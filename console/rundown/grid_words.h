#pragma once

// What a rundown grid writes into its cells: the text of each of the 26 column kinds, and the
// status colour each event earns. Everything here reads one event plus the few console facts
// passed in (ripple mode, the channels behind the panels), so any grid can use it.

#include <QString>
#include <cstdint>
#include <optional>

#include "console/rundown/rundown_event.h"

namespace rundown {

// Column kinds a grid can show (GridColumns is indexed by them).
enum GridKind : int {
  kKindEvent = 0,
  kKindTime = 1,
  kKindDevice = 2,
  kKindStatus = 3,
  kKindType = 4,
  kKindId = 5,
  kKindSegment = 6,
  kKindTitle = 7,
  kKindDuration = 8,
  kKindSom = 9,
  kKindControl = 10,
  kKindSpare = 11,
  kKindProtectDevice = 12,
  kKindProtectStatus = 13,
  kKindAgency = 14,
  kKindUdf1 = 15,
  kKindUdf4 = 18,
};

// Entries of StatusColours the rules pick.
enum StatusColourEntry : int {
  kColourMissingMedia = 0,
  kColourPreRoll = 1,
  kColourPriOnAir = 2,
  kColourSecOnAir = 3,
  kColourPriDone = 4,
  kColourSecDone = 5,
  kColourProgram = 6,
  kColourValid = 7,
  kColourCued = 8,
  kColourNotReady = 9,
  kColourSwitcher = 10,
};

// The server channels behind a playlist's panels, and what the grid shows of a channel. Channel
// 0, and any number outside 1..32, is no channel: an empty label, no partner, colour 0.
class GridChannels {
 public:
  virtual ~GridChannels() = default;
  // Channel of panel 1..4 (A..D) of the playlist; 0 for none or a panel outside 1..4.
  virtual int PanelChannel(int playlist, int panel) const = 0;
  virtual QString ChannelLabel(int channel) const = 0;
  virtual int ProtectChannel(int channel) const = 0;
  // 0x00BBGGRR.
  virtual std::int32_t ChannelColour(int channel) const = 0;
};

// "HH:MM:SS:FF" of four time bytes.
QString TimeBytesText(const TimeBytes& time);

// The Time cell: with ripple the start time to the second and "--" for the frames
// ("12:34:56:--"), otherwise the air time.
QString EventTimeText(const RundownEvent& event, bool ripple);
// "Auto", "MCS", the label of the panel's channel (or of its protect partner for the second
// device), or empty. The second device looks at the event's Device and Panel too.
QString EventDeviceText(const RundownEvent& event, int playlist, bool second_device,
                        const GridChannels& channels);
// The control letters: L, G, M or A, N, H, R, C in that order.
QString EventControlText(const RundownEvent& event);
QString PrimaryStatusText(const RundownEvent& event);
QString SecondDeviceStatusText(const RundownEvent& event);
// The StatusColours entry the event's state earns, or none.
std::optional<int> PrimaryStatusColour(const RundownEvent& event);
std::optional<int> SecondDeviceStatusColour(const RundownEvent& event);

// The text of a cell of column kind `kind` for event row `row` of the playlist; empty for a row
// not in use and for kinds that show nothing.
QString GridCellText(int kind, const RundownEvent& event, int row, int playlist, bool ripple,
                     const GridChannels& channels);

}  // namespace rundown
