#pragma once

// The program-wide tables the rundown windows share with the rest of the console, as references
// into the tables the composition keeps (the program tables and the window bindings). Tests hand
// in plain arrays. Every table keeps the operator's numbering: index 0 of a playlist or panel
// table belongs to no playlist or panel. Flags are 16-bit, -1 set and 0 clear.

#include <QString>
#include <array>
#include <cstdint>

namespace rundown {

inline constexpr int kFirstPanel = 1;
inline constexpr int kLastPanel = 4;
inline constexpr int kLastChannel = 32;

using PlaylistFlagTable = std::array<std::int16_t, 5>;
// [playlist 0..4][panel 0..4].
using PanelTable = std::array<std::array<std::int16_t, 5>, 5>;
using PlaylistTextTable = std::array<QString, 5>;

struct RundownWindowTables {
  // Server channel 1..32 shown on each panel; 0 for "Disabled".
  PanelTable& PanelChannel;
  // The row the automation tick made current on each panel; -1 for none.
  PanelTable& PanelCurrentRow;
  PlaylistFlagTable& PlaylistOnline;
  PlaylistFlagTable& PlaylistWindowOpen;
  PlaylistFlagTable& PlaylistWindowActive;
  // The playlist file last opened, appended or saved (the caption's second half).
  PlaylistTextTable& PlaylistFileName;
  PlaylistTextTable& PlaylistTrt;
  // The playlist the File menu acts on (FilePlaylist) and the kind of the active window handed
  // to the File menu (0 none, 1..4 the rundown window of that playlist).
  std::int16_t& FilePlaylist;
  std::int16_t& ActiveWindowKind;
  // The text of the time-code box being edited, shared by the console's time-code boxes.
  QString& TimecodeEntryText;

  int Channel(int playlist, int panel) const {
    if (playlist < 0 || playlist > 4 || panel < 0 || panel > 4) return 0;
    return PanelChannel[static_cast<std::size_t>(playlist)][static_cast<std::size_t>(panel)];
  }
  bool Online(int playlist) const {
    return playlist >= 1 && playlist <= 4 &&
           PlaylistOnline[static_cast<std::size_t>(playlist)] != 0;
  }
};

}  // namespace rundown
