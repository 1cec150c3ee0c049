#pragma once

// What a fast mark tool shows: every caption, picture number, colour and visibility its logic
// sets, in one record the window paints from. Pictures are numbers of the main window's picture
// lists: the transport of ImageBut (imglstBut), the mark buttons of imglstButShot, chase and
// sub-clip of imgLstEVS, the title strip and side bars of imglstFORM.

#include <QString>
#include <QStringList>
#include <array>

#include "console/serverlink/audio_meters.h"
#include "console/windows/channel_clip_texts.h"

namespace windows {

enum class FmButton : int {
  // Transport (ImageBut).
  kStart,
  kEnd,
  kFrFw,
  kFrRev,
  kPlay,
  kPause,
  kStop,
  kPlRev,
  kFF,
  kRew,
  // imgLstEVS.
  kChase,
  kSubClip,
  // imglstButShot.
  kMarkIn,
  kMarkOut,
  kGotoIn,
  kGotoOut,
  kGotoLive,
  kInToOut,
  kClearMarks,
  kCount
};
inline constexpr int kFmButtonCount = static_cast<int>(FmButton::kCount);

// Normal pictures of the buttons, in FmButton order.
inline constexpr std::array<int, kFmButtonCount> kFmNormalPictures{
    51, 11, 15, 19, 35, 31, 47, 39, 23, 27, 7, 9, 54, 56, 58, 60, 68, 81, 83};

inline constexpr int kFastMarkCount = 10;  // marks 0..9; box 10 is the cue entry
inline constexpr int kMarkNormal = 25;
inline constexpr int kCueNormal = 29;
inline constexpr int kClearNormal = 21;

struct FastMarkSide : ChannelClipTexts {
  QString label;
  bool warning_visible = false;
};

struct FastMarkToolState {
  // Title strip and channel choice.
  QString title;
  int form_picture = 3;         // imglstFORM: 4 active, 3 inactive
  int record_bar = 7;           // 8 active, 7 inactive
  int play_bar = 3;             // 4 active, 3 inactive
  QStringList channel_entries;  // both combos
  int record_entry = -1;
  int play_entry = -1;
  serverlink::Rgb key_lamp{192, 192, 192};

  // Status display.
  FastMarkSide record;
  FastMarkSide play;
  QString record_status;
  serverlink::Rgb record_status_colour{0, 255, 255};
  serverlink::Rgb id_colour{0, 255, 255};
  serverlink::Rgb servo{192, 192, 192};
  serverlink::Rgb protect{192, 192, 192};
  int progress_lit = 0;

  // Pictures.
  std::array<int, kFmButtonCount> buttons = kFmNormalPictures;
  std::array<int, kFastMarkCount> mark_buttons{25, 25, 25, 25, 25, 25, 25, 25, 25, 25};
  std::array<int, kFastMarkCount + 1> cue_buttons{29, 29, 29, 29, 29, 29, 29, 29, 29, 29, 29};
  std::array<int, kFastMarkCount> clear_buttons{21, 21, 21, 21, 21, 21, 21, 21, 21, 21};

  // Marks: boxes 0..9 show cue banks 0..9 of the play channel, box 10 the cue entry.
  std::array<QString, kFastMarkCount + 1> marks{
      QStringLiteral("00:00:00;00"), QStringLiteral("00:00:00;00"), QStringLiteral("00:00:00;00"),
      QStringLiteral("00:00:00;00"), QStringLiteral("00:00:00;00"), QStringLiteral("00:00:00;00"),
      QStringLiteral("00:00:00;00"), QStringLiteral("00:00:00;00"), QStringLiteral("00:00:00;00"),
      QStringLiteral("00:00:00;00"), QStringLiteral("00:00:00;00")};
  // Mark labels: red for the active mark, else black; each label's tooltip.
  std::array<bool, kFastMarkCount> mark_label_red{};
  std::array<QString, kFastMarkCount> mark_label_tips;
  QString play_mark_in = QStringLiteral("00:00:00;00");
  QString play_mark_out = QStringLiteral("00:00:00;00");
  bool editing = false;

  // Sub-clip.
  QString sub_id;
  QString sub_description;
  bool auto_next = false;
  bool restripe = false;
};

}  // namespace windows
