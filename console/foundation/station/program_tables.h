#pragma once

// The console's program-wide tables that more than one area reads or writes: which windows are
// open, the playlist the File menu acts on, the cue banks of every channel and VTR, and the
// per-channel values the start-up gives every server channel. One object holds them (the
// station) and hands them by reference to whoever needs them; nothing here is global.
//
// Tables keep the operator's numbering: index 0 is unused, so channel 6 is entry 6. Window-open
// flags are 16-bit, -1 while the window is open and 0 while it is not.

#include <QByteArray>
#include <QString>
#include <array>
#include <cstdint>

#include "console/foundation/users.h"

namespace station {

inline constexpr int kChannelCount = 32;
inline constexpr int kVtrCount = 16;
inline constexpr int kRouterCount = 8;
inline constexpr int kPlaylistCount = 4;
inline constexpr int kUserCount = 12;
inline constexpr int kRowCount = 1000;  // rows 0..1000 of a playlist
// Channel panels A..D (1..4) of a rundown window.
inline constexpr int kRundownPanelCount = 4;
// Windows of which several can be open: server, segmenting, VTR and digitise windows have 8
// slots, fast-mark tools 4, rundown windows one per playlist.
inline constexpr int kMultiWindowSlots = 8;
inline constexpr int kFastMarkSlots = 4;

// Fast-cue banks 0..20 of every server channel and every VTR.
inline constexpr int kCueBankCount = 21;
// The cue-bank table covers VTRs 1..32, though only 16 VTRs exist.
inline constexpr int kCueBankVtrCount = 32;
inline constexpr char16_t kEmptyBank[] = u"00:00:00;00";

using CueBankTable =
    std::array<std::array<QString, kCueBankCount>, kChannelCount + 1>;  // [channel][bank]
using VtrCueBankTable = std::array<std::array<QString, kCueBankCount>, kCueBankVtrCount + 1>;

// One flag per list number 1..5 (lists 1..4 are the playlists, 5 the shot box's list 5); entry
// 0 unused. A routine that changes a row or entry sets its list's flag to -1; the main window's
// one-second redraw clears it.
using ListRedrawFlags = std::array<std::int16_t, 6>;

// Every bank of channels 1..32 and VTRs 1..32 becomes "00:00:00;00".
void ResetBankMarks(CueBankTable& channel_banks, VtrCueBankTable& vtr_banks);

// The knob's motion mode of a channel or VTR.
enum KnobModeValue : std::int16_t {
  kKnobModeNone = 0,
  kKnobJog = 1,
  kKnobShuttle = 2,
  kKnobVar = 3
};

// Every panel of every playlist without a current row.
constexpr std::array<std::array<std::int16_t, kRundownPanelCount + 1>, kPlaylistCount + 1>
NoCurrentRows() {
  std::array<std::array<std::int16_t, kRundownPanelCount + 1>, kPlaylistCount + 1> rows{};
  for (auto& playlist : rows) playlist.fill(-1);
  return rows;
}

// What a rundown window's grid was showing when it opened one of the main window's grid menus
// (or ran a grid command from a key or a GPI request): the playlist 1..4, the first and last
// event rows of the selection in ascending order, the row under the pointer and its type, and
// the picture the event dialog shows in its title.
struct GridPopupContext {
  std::int16_t PopupPlaylist = 0;
  std::int16_t PopupFirstRow = 0;
  std::int16_t PopupLastRow = 0;
  std::int16_t PopupRow = 0;
  std::int16_t PopupRowType = 0;
  std::int16_t PopupPicture = 0;
};

struct ProgramTables {
  // Window-open flags of the multi-instance windows (slot 1..n).
  std::array<std::int16_t, kMultiWindowSlots + 1> ServerWindowOpen{};
  std::array<std::int16_t, kMultiWindowSlots + 1> SegmentWindowOpen{};
  std::array<std::int16_t, kMultiWindowSlots + 1> VtrWindowOpen{};
  std::array<std::int16_t, kMultiWindowSlots + 1> DigitiseWindowOpen{};
  std::array<std::int16_t, kFastMarkSlots + 1> FastMarkWindowOpen{};
  std::array<std::int16_t, kPlaylistCount + 1> PlaylistWindowOpen{};
  // The server channel handed to the next segment window that starts (0: none, it takes
  // channel 1), which clears it. An opener that finds no free window leaves it for the next.
  std::int16_t SegmentStartChannel = 0;
  // Open flags of the single windows; those windows set and clear them themselves.
  std::int16_t MediaListOpen = 0;
  std::int16_t PackageBuilderOpen = 0;
  std::int16_t ShotBoxOpen = 0;
  std::int16_t ReplayModuleOpen = 0;

  // The playlist whose rundown window is active (0: none), and the one activated last, which
  // the File menu acts on (0 until a rundown window has been activated; never cleared).
  std::int16_t ActivePlaylist = 0;
  std::int16_t FocusedPlaylist = 0;
  // What each playlist was last opened, appended, imported or saved from or to.
  std::array<QString, kPlaylistCount + 1> PlaylistSourceName;
  // -1 while the playlist's rundown window has it on line.
  std::array<std::int16_t, kPlaylistCount + 1> PlaylistOnLine{};
  // The file name the File menu's dialogs offer first.
  QString LastFileName;
  // The text of the time-code box being edited; the time-code boxes share it, and a rundown
  // window resets it when it loads.
  QString TimecodeEntryText = QStringLiteral("00:00:00;00");

  // The rundown windows. -1 while the playlist's window is the active window.
  std::array<std::int16_t, kPlaylistCount + 1> PlaylistWindowActive{};
  // The package builder: -1 while its window is the active window. The package window sets it
  // and answers the knob from it; the preview panel clears it while it is active.
  std::int16_t PackageWindowActive = 0;
  // The row 0..1000 the automation tick made current on panel 1..4 of the playlist; -1 for
  // none. Panel 0 belongs to no panel.
  std::array<std::array<std::int16_t, kRundownPanelCount + 1>, kPlaylistCount + 1> PanelCurrentRow =
      NoCurrentRows();
  // The playlist's running-time total ("hh:mm:ss;ff") as its window last worked it out.
  std::array<QString, kPlaylistCount + 1> PlaylistTrt;

  // A device-server bind found its address unavailable, or a listener failed, at start-up.
  bool NetworkProblemFound = false;

  // The Focus_Control check marks (the knob follows the channel a panel is worked with).
  bool FocusCueEnabled = false;
  bool FocusDdEnabled = false;
  bool FocusPlayEnabled = false;

  // The check marks of the catalogue search menu, items 1..9.
  foundation::UserSearchFlags SearchItemChecked{};

  // The grid pop-up's Delete entry caption, by Cadmere_Keys/Ctrl_Delete.
  QString GridDeleteCaption;

  // Cue banks.
  CueBankTable ChannelCueBanks;
  VtrCueBankTable VtrCueBanks;

  // Per-channel starting values (channels 1..32).
  std::array<std::int16_t, kChannelCount + 1> AudioChannelCount{};
  std::array<std::int16_t, kChannelCount + 1> ShiftPlaySpeed{};  // percent
  std::array<std::int16_t, kChannelCount + 1> KnobMode{};
  std::array<QString, kChannelCount + 1> ChannelTimeText;

  // The records the child windows fill before they show a main-window pop-up menu: the grid
  // menus' context, the package list row under the pointer, and the segment or digitise window
  // whose grid opened its menu.
  GridPopupContext GridPopup;
  std::int16_t PackagePopupRow = 0;
  std::int16_t PopupSegmentWindow = 0;
  std::int16_t PopupDigitiseWindow = 0;

  // The catalogue's sort: 99 is none of the sort menu's entries.
  std::int16_t CatalogueSortField = 99;
  bool CatalogueSortAscending = true;

  // KeyWindowKind: which kind of window last took a key (0: a window that handles its keys
  // itself).
  std::int16_t KeyWindowKind = 0;
};

// The starting values of channels 1..32: 4 audio channels, shift-play speed 50 %, knob in
// shuttle, time text "23:59:59;29".
void SetChannelStartingValues(ProgramTables& tables);

// The rundown window's caption: "(" label ") " source name.
QString PlaylistWindowCaption(const QString& label, const QString& source_name);

}  // namespace station
