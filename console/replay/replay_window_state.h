#pragma once

// The state of the one replay window (frmEVS) that the replay module's routines share: the
// selection of play channels, the marks, the menu page, the grids' selected cells, and the
// captions and pictures those routines write and later read back. It exists for the life of the
// program; the window gives it its start values when it opens.

#include <QString>
#include <array>
#include <cstdint>

namespace replay {

// A colour as the replay window's lamps and labels take it.
struct ReplayRgb {
  int red = 0, green = 0, blue = 0;
  friend bool operator==(const ReplayRgb&, const ReplayRgb&) = default;
};

inline constexpr ReplayRgb kReplayRed{255, 0, 0};
inline constexpr ReplayRgb kReplayGreen{0, 255, 0};
inline constexpr ReplayRgb kReplayLightGrey{192, 192, 192};
inline constexpr ReplayRgb kReplayCyan{0, 255, 255};

// What ShowReplaySelection draws (pictures are 1-based numbers of the main window's image
// lists imglstBut and imglstFORM).
struct ReplaySelectionDisplay {
  std::array<int, 5> PlayPicture{};    // imgPlayZyrk 1..4
  std::array<int, 5> RecBarPicture{};  // imgRecBar 1..4
  std::array<QString, 5> PlayLabel;    // lblPlayZyrk 1..4
  std::array<QString, 5> RecordLabel;  // lblRecZyrkLabel 1..4
  std::array<QString, 5> BankCueTip;   // imgBankCue 1..4
  std::array<QString, 5> RemoteTip;    // imgPlButChange 1..4
  ReplayRgb KeyLamp;                   // shKey
  friend bool operator==(const ReplaySelectionDisplay&, const ReplaySelectionDisplay&) = default;
};

// What the tally of the current play channel draws (pictures of the main window's ImageBut).
struct ReplayPlayTally {
  int Play = 0, Stop = 0, Pause = 0, FastForward = 0, Rewind = 0;
  int Shuttle = 0, Jog = 0, Var = 0;
  ReplayRgb Servo;
  QString EE;  // lblEE
  int DirectionLeft = 0, DirectionMiddle = 0, DirectionRight = 0;
  int Loop = 0;
  friend bool operator==(const ReplayPlayTally&, const ReplayPlayTally&) = default;
};

// The status label of an ingest angle (lblRecStatus).
struct ReplayRecordStatus {
  QString Caption;
  ReplayRgb Colour;
  friend bool operator==(const ReplayRecordStatus&, const ReplayRecordStatus&) = default;
};

struct ReplayWindowState {
  // -1 while the window is loaded, and while it is the active window.
  std::int16_t WindowOpen = 0;
  std::int16_t WindowActive = 0;
  // Whose banks the grids show: 0 the local console, 1..4 a remote one.
  std::int16_t ShownConsole = 0;
  // The play channel (1..32, 0 none) of the selected angle with the lowest number.
  std::int16_t CurrentPlayChannel = 0;
  // Per angle 1..4: its play channel takes transport commands (-1).
  std::array<std::int16_t, 5> SelectorOn{};
  // Per angle 1..4: the ingest angle whose bar lights with its play channel.
  std::array<std::int16_t, 5> SelectorAngle{};
  // The soft-key menu's page 1..6 (0 before the window's start tick), and the key pending.
  std::int16_t MenuPage = 0;
  std::int16_t PressedMenuKey = 0;
  // Selected cells of the bank grid (the bank) and of the clip grid (clip and angle).
  std::int16_t BankRow = 0;
  std::int16_t BankColumn = 0;
  std::int16_t ClipRow = 0;
  std::int16_t ClipColumn = 0;
  QString JumpBackTime;
  // Per angle 1..4, its marks; a text that is not 11 characters counts as unset.
  std::array<QString, 5> AngleMarkIn;
  std::array<QString, 5> AngleMarkOut;
  // Per remote console 1..4, the bank whose clips last arrived (redrawn a second later).
  std::array<std::int16_t, 5> UpdatedBankRow{};

  // Captions the routines write and read back.
  QString PlayMarkIn;                   // lblPlayMarkIn
  QString PlayMarkOut;                  // lblPlayMarkOut
  QString Som;                          // lblSom
  QString Eom;                          // lblEom
  QString ShownId;                      // lblID
  std::array<QString, 7> MenuCaptions;  // lblMenu 0 (title) .. 6
  std::array<QString, 5> RecMarkIn;     // lblRecMarkIn 1..4
  std::array<QString, 5> RecMarkOut;    // lblRecMarkOut 1..4
  ReplaySelectionDisplay Selection;
  ReplayPlayTally PlayTally;
  std::array<ReplayRecordStatus, 5> RecordStatus;  // lblRecStatus 1..4
};

}  // namespace replay
