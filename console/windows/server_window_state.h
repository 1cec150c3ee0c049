#pragma once

// What a server channel window shows: every caption, picture number, colour and visibility the
// window's logic sets, in one record the window paints from. Pictures are numbers of the main
// window's picture lists (see server_window_services.h).

#include <QString>
#include <QStringList>
#include <array>

#include "console/serverlink/audio_meters.h"
#include "console/windows/channel_clip_texts.h"

namespace windows {

// The picture buttons of the transport, mark and knob-mode rows (pictures of imglstBut).
enum class SrvButton : int {
  kStart,
  kEnd,
  kFrFw,
  kFrRev,
  kEject,
  kFF,
  kRew,
  kStop,
  kPause,
  kPlay,
  kPlRev,
  kRec,
  kLoop,
  kJog,
  kSH,
  kVar,
  kEnIn,
  kEnOut,
  kCount
};
inline constexpr int kSrvButtonCount = static_cast<int>(SrvButton::kCount);

// The pictures the transport table shows when nothing is pressed, by SrvButton.
inline constexpr std::array<int, kSrvButtonCount> kSrvButtonIdlePictures{
    51, 11, 15, 19, 7, 23, 27, 47, 31, 35, 39, 43, 105, 3, 3, 3, 3, 3};

// The sub-clip panel's picture buttons (pictures of imglstFastSubClip); the presets are
// kSub1 + 0..7.
enum class SubButton : int {
  kSub1,
  kSub8 = 7,
  kClear,
  kPlay,
  kIn,
  kOut,
  kGotoIn,
  kGotoOut,
  kCount
};
inline constexpr int kSubButtonCount = static_cast<int>(SubButton::kCount);

inline constexpr int kCompactHeight = 4110;
inline constexpr int kPillHeight = 5355;
inline constexpr int kSubClipHeight = 9840;
inline constexpr int kProgressSegments = 90;

inline const serverlink::Rgb kLightGrey{192, 192, 192};
inline const serverlink::Rgb kRedLamp{255, 0, 0};

// What the server channel windows and the preview panel show alike of their channel: the status
// display, the transport table's pictures, the on-screen knob and the soft menu.
struct ServerChannelPanelState : ChannelClipTexts {
  serverlink::Rgb key_lamp = kLightGrey;
  serverlink::Rgb protect = kLightGrey;

  // Status display.
  bool warning_visible = false;
  bool crash_visible = false;
  serverlink::Rgb id_colour{0, 255, 255};
  int progress_lit = 0;
  QString frame_mode;
  QString mark_in = QStringLiteral("00:00:00;00");
  QString mark_out = QStringLiteral("00:00:00;00");
  std::array<int, 3> direction{58, 61, 62};  // imgSLL, imgSLM, imgSLR

  // Pictures of the transport, mark and knob-mode rows; the knob (imglstSearch).
  std::array<int, kSrvButtonCount> buttons = kSrvButtonIdlePictures;
  int knob_picture = 1;

  // Soft menu: title (0) and captions (1..6), key pictures (1..6).
  std::array<QString, 7> menu_captions;
  std::array<int, 7> menu_pictures{0, 85, 85, 85, 85, 85, 85};
};

struct ServerWindowState : ServerChannelPanelState {
  // The server window's menu shows the main page's captions before the soft keys first write.
  ServerWindowState() {
    menu_captions = {QStringLiteral("Main Menu"), QStringLiteral("Menu"), QStringLiteral("Mark"),
                     QStringLiteral("Goto")};
  }

  // Title strip and channel choice.
  QString title;
  int title_picture = 3;  // imglstFORM: 4 active, 3 inactive
  QStringList channel_entries;
  int channel_entry = -1;
  int page = 1;
  std::array<QString, 9> pill_captions;  // 1..8
  std::array<int, 9> pill_pictures{};    // 1..8: 53, or 54 for the bound channel

  // Height and the lower area's layout.
  int height = kCompactHeight;
  bool pill_row_visible = false;
  bool sub_clip_controls_visible = false;
  bool line_split_visible = false;
  std::array<int, 3> size_pictures{0, 68, 68};  // imgSIZE(1), (2)
  int bottom_back_height = 0;                   // 0: as designed

  // Status display beside the shared one.
  QString cue_text = QStringLiteral("00:00:00;00");
  QString ee = QStringLiteral("IN");
  serverlink::Rgb servo = kLightGrey;

  // The sub-clip panel's picture buttons.
  std::array<int, kSubButtonCount> sub_buttons{1, 3, 5, 7, 9, 11, 13, 15, 17, 19, 21, 23, 25, 27};

  // Fader panel.
  bool faders_visible = false;
  std::array<QString, 5> fader_labels{QString(), QStringLiteral("1"), QStringLiteral("2"),
                                      QStringLiteral("3"), QStringLiteral("4")};
  std::array<int, 5> gang_pictures{0, 3, 3, 3, 3};
  std::array<int, 5> fader_tops{0, 2235, 2235, 2235, 2235};
  bool two_channel_cover = false;
  bool unity_3_4_visible = true;

  // Sub-clip panel.
  QString sub_id;
  QString sub_description;
  QString sub_agency;
  QString sub_type;
  std::array<QString, 5> sub_fields;           // 1..4
  std::array<QString, 5> sub_field_titles;     // 1..4
  std::array<QStringList, 5> sub_field_lists;  // 1..4
  QString sub_som = QStringLiteral("00:00:00;00");
  QString sub_eom = QStringLiteral("00:00:00;00");
  QString sub_duration = QStringLiteral("00:00:00;00");
  QString kill_date;
  bool restripe = false;
  bool auto_next = true;
  bool date_picker_visible = false;
  bool sub_clip_enabled = false;
  std::array<QString, 9> preset_tips;  // imgSub(1..8)
};

}  // namespace windows
