#pragma once

// What the media list window frmMediaPL shows: every caption, colour, picture number and
// visibility its logic sets, in one record per panel and one for the window, which the widget
// paints from. Colours are 0x00BBGGRR values (red in the lowest byte); pictures are numbers of
// the main window's picture lists.

#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>

namespace playout {

inline constexpr int kPanelCount = 8;
inline constexpr int kGpiBoxCount = 16;

namespace colour {
inline constexpr std::int32_t kCyan = 0xFFFF00;
inline constexpr std::int32_t kRed = 0x0000FF;
inline constexpr std::int32_t kDarkCyan = 0x404000;
inline constexpr std::int32_t kTeal = 0x808000;
inline constexpr std::int32_t kSilver = 0xC0C0C0;
// Every text of a panel that shows nothing live.
inline constexpr std::int32_t kDarkGrey = 0x202020;
inline constexpr std::int32_t kBlack = 0x000000;
}  // namespace colour

// The transport pictures of a panel, left to right.
enum class PanelButton : int { kStart, kPlRev, kFrRev, kPause, kPlay, kFrFw, kEnd, kStop, kCount };
inline constexpr int kPanelButtonCount = static_cast<int>(PanelButton::kCount);

// Pictures of the main window's transport list (ImageBut).
namespace picture {
inline constexpr int kEjectPressed = 8;
inline constexpr int kEnd = 11;
inline constexpr int kEndPressed = 12;
inline constexpr int kFrameForward = 15;
inline constexpr int kFrameForwardPressed = 16;
inline constexpr int kFrameBack = 19;
inline constexpr int kFrameBackPressed = 20;
inline constexpr int kPausePressed = 29;
inline constexpr int kPauseDark = 31;
inline constexpr int kPauseLit = 32;
inline constexpr int kPlayPressed = 33;
inline constexpr int kPlayDark = 35;
inline constexpr int kPlayLit = 36;
inline constexpr int kPlayReverse = 39;
inline constexpr int kPlayReversePressed = 40;
inline constexpr int kStopPressed = 45;
inline constexpr int kStopDark = 47;
inline constexpr int kStopLit = 48;
inline constexpr int kStart = 51;
inline constexpr int kStartPressed = 52;
// imglstFORM: the title strip inactive and active.
inline constexpr int kTitleInactive = 5;
inline constexpr int kTitleActive = 6;
// imglstBut: the split button with the second browser shown and hidden.
inline constexpr int kSplitTwo = 13;
inline constexpr int kSplitOne = 14;
// imglstDrag: frames 1..8 of the drag animation and the still icon.
inline constexpr int kDragStill = 9;
}  // namespace picture

inline const QString kZeroTimecode = QStringLiteral("00:00:00;00");

// One player panel as the window shows it.
struct PanelLook {
  // cmbCH: the list index (0 "Disabled", k channel k).
  int combo = 0;
  // lblTopLabel and lblTopDurRem, the panel's entry in the top strip.
  QString top_label;
  QString top_dur_rem = kZeroTimecode;
  // lblTCHour, lblTCMin, lblTCSec, lblTCFrame.
  std::array<QString, 4> timecode = {QStringLiteral("00:"), QStringLiteral("00:"),
                                     QStringLiteral("00;"), QStringLiteral("00")};
  // lblID, lblDes, lblStID, lblSom, lblEom, lblDur, lblDurRem.
  QString id;
  QString description;
  QString stacked_id;
  QString som = kZeroTimecode;
  QString eom = kZeroTimecode;
  QString duration = kZeroTimecode;
  QString dur_rem = kZeroTimecode;
  // lblStack ("Auto") shown while a stacked clip is armed.
  bool stack_lamp = false;
  // The colours of the two looks: the texts, lblGenID and lblID (its colour is the record of
  // which look the panel has), the meter scale, the top strip's label and its remaining time.
  std::int32_t text_colour = colour::kDarkGrey;
  std::int32_t id_colour = colour::kDarkGrey;
  std::int32_t scale_colour = colour::kDarkGrey;
  std::int32_t top_colour = colour::kDarkGrey;
  std::int32_t top_dur_rem_colour = colour::kDarkGrey;
  // lblStID, lblGenStID and lblStack.
  std::int32_t stacked_colour = colour::kDarkGrey;
  // The transport pictures, the fast-cue controls, the meter and the progress bar.
  bool controls_visible = false;
  bool warning_visible = false;
  std::int32_t key_lamp = colour::kDarkGrey;  // shKey
  std::int32_t inner_frame = colour::kBlack;  // lineIn*: the channel's background colour
  std::int32_t outer_frame = colour::kBlack;  // lineOut*: blinks while on air
  std::array<int, kPanelButtonCount> pictures = {
      picture::kStart,    picture::kPlayReverse,  picture::kFrameBack, picture::kPauseDark,
      picture::kPlayDark, picture::kFrameForward, picture::kEnd,       picture::kStopDark};
  // The tooltips of btPlay and btStart.
  QString play_tip;
  QString start_tip;
  int progress_lit = 0;  // lit segments of picPROG, 0..90
  // The fast-cue box: UpDownBank's value, lblBank and txtCue.
  int bank = 0;
  QString bank_label = QStringLiteral("Bank 0");
  QString cue_text = kZeroTimecode;
  // Panels 5..8 in quad mode.
  bool hidden = false;
};

struct MediaListLook {
  QString title;  // lblFORM
  // The entries of every channel combo: "Disabled", then the labels of channels 1..32.
  QStringList channel_entries;
  int title_picture = picture::kTitleInactive;
  int split_picture = picture::kSplitTwo;
  std::array<bool, kGpiBoxCount + 1> gpi_visible{};  // chkGPI 1..16
  std::array<bool, kGpiBoxCount + 1> gpi_checked{};
  // picSplit turns red while it is dragged.
  bool splitter_dragging = false;
  std::array<PanelLook, kPanelCount + 1> panels;  // 1..8
};

}  // namespace playout
