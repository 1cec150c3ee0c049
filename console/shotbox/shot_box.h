#pragma once

// frmShotBox: the logic of the shot box. The window shows the catalogue clips that pass its
// filter as picture buttons ("picons"), ten by ten to a page; a press loads, stacks or plays the
// clip on the server channel of the selected panel "Server 1".."Server 4", or adds it to the
// panel's playlist. One set of transport, cue, bank and mark controls shows the selected panel.
//
// The widget shows look() and calls the handlers below; it never reaches the link itself.
// Everything program-wide (the panels' channels, modes, lists, marks, the playlists) lives in
// ShotBoxTables and the window bindings, so it outlives the window; the window's own state
// (hovered picon, animation step, stack button, search focus) is lost with it.
//
// Timers are due times on the clock: the widget (or a test) calls Tick() when NextDueMs() has
// come. Questions to the operator answer through continuations; one that comes after the window
// closed does nothing.

#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "console/foundation/channel_window_joins.h"
#include "console/foundation/clock_timer.h"
#include "console/serverlink/audio_meters.h"
#include "console/serverlink/channel_transport.h"
#include "console/serverlink/channel_view_sink.h"
#include "console/shotbox/picon_files.h"
#include "console/shotbox/shot_box_lists.h"

namespace devices {
struct KnobState;
}
namespace mediadb {
class CatalogueStore;
class CatalogueViews;
}  // namespace mediadb

namespace shotbox {

inline constexpr int kPanelCount = 4;
inline constexpr int kCellCount = 100;
inline constexpr int kRowCount = 11;  // playlist rows 0..10
inline constexpr int kLastBank = 20;

// ShotBoxMode.
enum ShotBoxMode : std::uint8_t { kModeCue = 0, kModeCueAndPlay = 1, kModePlaylist = 2 };

// The program-wide panel state, kept by the composition (it outlives the window). The selected
// panel, the panels' channels and the open flag are the window bindings' (ShotBoxProgramSelect,
// ShotBoxProgramChannel, ShotBoxWindowOpen).
struct ShotBoxTables {
  std::array<std::uint8_t, 6> PanelMode{};
  std::array<std::uint8_t, 6> PanelCueMode{};
  std::array<std::int16_t, 6> PanelList{};
  std::array<std::int16_t, 6> PanelAutoAdvance{};
  std::array<QString, 6> MarkIn;
  std::array<QString, 6> MarkOut;
  std::int16_t Active = 0;
  std::int16_t Page = 0;
  std::int16_t PageSize = 0;
  ShotBoxPlaylists playlists;
  // The status display's meter peaks (ShotBoxMeterPeak, ShotBoxMeterHold).
  serverlink::MeterPeakHold meter_peaks;
};

// Picture numbers of the main window's image lists the window shows.
namespace picture {
// imglstButShot
inline constexpr int kPageDown = 35;
inline constexpr int kPageUp = 37;
inline constexpr int kStackOff = 77;
inline constexpr int kStackOn = 78;
inline constexpr int kAutoOff = 11;
inline constexpr int kAutoOn = 12;
inline constexpr int kModeCueOff = 29;
inline constexpr int kModeCueAndPlayOff = 31;
inline constexpr int kModePlaylistOff = 33;
inline constexpr int kMoveUp = 15;    // imgPlBut 1, 3; imgUp; imgBankUp
inline constexpr int kMoveDown = 13;  // imgPlBut 2, 4; imgDown; imgBankDown
inline constexpr int kDelete = 52;
inline constexpr int kClear = 21;
inline constexpr int kMarkIn = 54;
inline constexpr int kMarkOut = 56;
inline constexpr int kGotoIn = 58;
inline constexpr int kGotoOut = 60;
inline constexpr int kCue = 27;
inline constexpr int kMark = 66;
// imgCuePl 1..4
inline constexpr std::array<int, 5> kCuePl{0, 46, 44, 50, 48};
// imglstBut
inline constexpr int kPanelOff = 2;
inline constexpr int kPanelOn = 9;
// ImageBut
inline constexpr int kStop = 47;
inline constexpr int kPlay = 35;
inline constexpr int kPlayPressed = 33;
inline constexpr int kPause = 31;
inline constexpr int kLoop = 105;
inline constexpr int kStart = 51;
inline constexpr int kStartPressed = 52;
inline constexpr int kFrameBack = 19;
inline constexpr int kFrameForward = 15;
inline constexpr int kEjectPressed = 8;
inline constexpr int kPausePressed = 29;
inline constexpr int kStopPressed = 45;
// imgTree
inline constexpr int kClipPicture = 4;
inline constexpr int kShortClipPicture = 8;
inline constexpr int kRecordingPicture = 9;
}  // namespace picture

// Colours as 0xRRGGBB.
namespace colour {
inline constexpr std::int32_t kBlack = 0x000000;
inline constexpr std::int32_t kCyan = 0x00FFFF;
inline constexpr std::int32_t kDarkCyan = 0x004040;
inline constexpr std::int32_t kTeal = 0x008080;
inline constexpr std::int32_t kDarkGrey = 0x202020;
inline constexpr std::int32_t kRed = 0xFF0000;
inline constexpr std::int32_t kGreen = 0x00FF00;
inline constexpr std::int32_t kYellow = 0xFFFF00;
inline constexpr std::int32_t kGrey = 0x808080;
inline constexpr std::int32_t kLightBlue = 0x6060FF;
}  // namespace colour

struct PiconCell {
  bool visible = true;
  QString caption;         // lblUniPicon: the clip's code
  QString server_id;       // lblUniPicon's tag
  QString tooltip;         // code " / " duration
  QString description;     // imgPicon's tool tip
  QString duration;        // imgPicon's tag
  bool recording = false;  // lblPicon's tag "REC"
  int placeholder = 0;     // imgTree picture, 0 for none
  PiconPicture picture;    // the file's picture, when it loaded
  std::int32_t back_colour = colour::kGrey;
};

struct PlaylistRow {
  bool visible = true;
  QString number;
  QString id;  // lblPLID1, tag server_id
  QString server_id;
  QString description;  // lblPLID2, tag entry
  QString entry;
  QString duration;
  int placeholder = 0;
  PiconPicture picture;
  bool highlighted = false;
  std::int32_t border_colour = colour::kBlack;
};

// What the widget shows; the captions, tags and picture numbers the handlers read live here.
struct ShotBoxLook {
  QString caption;
  // Grid.
  std::array<PiconCell, kCellCount> cells;
  QString count_text = QStringLiteral("0 ID's");
  QString page_text = QStringLiteral("Page 1 of 0");
  int page_up_picture = picture::kPageUp;
  int page_down_picture = picture::kPageDown;
  int stack_picture = picture::kStackOff;
  QStringList search_history;
  // Playlist panel.
  std::array<PlaylistRow, kRowCount> rows;
  QString clip_count = QStringLiteral("0");
  QString total_duration = QStringLiteral("00:00:00;00");
  std::array<int, 5> list_button_pictures{0, 15, 13, 15, 13};  // imgPlBut 1..4
  int delete_picture = picture::kDelete;
  int clear_picture = picture::kClear;
  std::array<int, 5> cue_list_pictures{0, 46, 44, 50, 48};
  // Panel and mode buttons.
  std::array<int, 5> panel_pictures{0, picture::kPanelOn, picture::kPanelOff, picture::kPanelOff,
                                    picture::kPanelOff};
  std::array<int, 6> list_pictures{0, 2, 3, 5, 7, 9};  // imgPlButChange 1..5
  std::array<int, 3> mode_pictures{picture::kModeCueOff + 1, picture::kModeCueAndPlayOff,
                                   picture::kModePlaylistOff};
  int auto_picture = picture::kAutoOff;
  QStringList channel_items;  // "Disabled", then the labels of channels 1..32
  int channel_index = -1;
  QString mark_in;
  QString mark_out;
  // Channel panel.
  bool enabled_look = false;
  std::int32_t text_colour = colour::kDarkGrey;
  std::int32_t id_colour = colour::kDarkGrey;
  std::int32_t scale_colour = colour::kDarkGrey;
  std::int32_t digit_colour = colour::kDarkGrey;
  std::int32_t key_lamp = colour::kDarkGrey;
  QString remaining = QStringLiteral("00:00:00;00");  // the large digits
  QString position = QStringLiteral("00:00:00;00");   // lblDurRem
  QString id;
  QString description;
  QString stacked_id;
  QString som = QStringLiteral("00:00:00;00");
  QString eom = QStringLiteral("00:00:00;00");
  QString duration = QStringLiteral("00:00:00;00");
  bool auto_visible = false;
  bool warning_visible = false;
  int progress_lit = 0;  // of serverlink::kProgressSegments
  int play_picture = picture::kPlay;
  int stop_picture = picture::kStop;
  int pause_picture = picture::kPause;
  int loop_picture = picture::kLoop;
  int start_picture = picture::kStart;
  int frame_back_picture = picture::kFrameBack;
  int frame_forward_picture = picture::kFrameForward;
  // Cue area.
  QString cue_text = QStringLiteral("00:00:00;00");
  int bank = 0;
  QString bank_label = QStringLiteral("Bank 0");
  int cue_picture = picture::kCue;
  int mark_picture = picture::kMark;
  int mark_in_picture = picture::kMarkIn;
  int mark_out_picture = picture::kMarkOut;
  int goto_in_picture = picture::kGotoIn;
  int goto_out_picture = picture::kGotoOut;
  int bank_up_picture = picture::kMoveUp;
  int bank_down_picture = picture::kMoveDown;
  std::array<int, 5> up_pictures{0, 15, 15, 15, 15};
  std::array<int, 5> down_pictures{0, 13, 13, 13, 13};
};

// What the shot box reaches of other areas besides what every channel window reaches; the
// composition joins them. A member left empty does nothing.
struct ShotBoxJoins : foundation::ChannelWindowJoins {
  // UpdateFileMenu (window kind 0) with the shot box's active flag.
  std::function<void(bool shot_box_active)> update_file_menu;
  // frmSpotInfo for InfoDialogId and InfoDialogCode.
  std::function<void(const QString& id, const QString& code)> open_id_information;
  // ChannelLabelsChanged(0): read and cleared by the progress tick.
  std::function<bool()> take_channel_labels_changed;
};

// The console's parts the shot box works with besides those of every channel window.
struct ShotBoxServices : serverlink::ChannelWindowServices {
  serverlink::OperatorPrompt& prompt;
  mediadb::CatalogueStore& catalogue;
  mediadb::CatalogueViews& views;
  devices::KnobState& knob;
  ShotBoxTables& shot_box;
  PiconStore& picons;
  ShotBoxJoins& joins;
};

class ShotBoxView {
 public:
  virtual ~ShotBoxView() = default;
  // Paint look() again.
  virtual void ShowLook() = 0;
  virtual void FocusWindow() = 0;
  // menuPopSpeed over the window with item `checked_item` checked (0: none).
  virtual void ShowSpeedMenu(int checked_item) = 0;
  virtual void PaintMeter(const std::vector<serverlink::MeterDrawOp>& ops) = 0;
  // The message box of the system's texts (information icon, OK).
  virtual void ShowInformation(const QString& title, const QString& text) = 0;
};

namespace text {
inline const QString kCaption = QStringLiteral("Shot Box");
inline const QString kOnAirTitle = QStringLiteral("SERVER ON-AIR!!!!");
inline const QString kContinue = QStringLiteral(" is On-Air!!  Are you sure you want to continue?");
inline const QString kReCue = QStringLiteral(" is On-Air!!  Are you sure you want to re-cue?");
inline const QString kEject = QStringLiteral(" is On-Air!!  Are you sure you want to eject?");
inline const QString kLoadNewId =
    QStringLiteral(" is On-Air!!  Are you sure you want to load a new ID?");
inline const QString kMissing = QStringLiteral("---MISSING---");
}  // namespace text

// The page label: "Page " P + 1 " of " the page count.
QString FormatPiconPageText(int page, int item_count, int page_size);

class ShotBox {
 public:
  ShotBox(ShotBoxServices& services, ShotBoxView& view);
  ~ShotBox();
  ShotBox(const ShotBox&) = delete;
  ShotBox& operator=(const ShotBox&) = delete;

  const ShotBoxLook& look() const { return look_; }
  int Panel() const;
  int Channel() const;  // the selected panel's channel
  bool stack_armed() const { return stack_armed_; }

  // --- Window ---
  void Activate();
  void Deactivate();
  void Unload();
  // What fits the window (ShowFittingPicons, ShowFittingPlaylistRows): the grid's columns and
  // rows of picons and the playlist rows; then the grid and the playlist are redrawn.
  void Resize(int picon_columns, int picon_rows, int playlist_rows);
  void SelectPanel(int panel);
  // The selection event of cmbCH(1), from the operator or the program alike.
  void ChooseChannel(int index);
  void ClickMode(int mode);

  // --- Grid ---
  void RebuildShotBox();
  void PageUp();
  void PageDown();
  void Hover(int cell);  // -1: no picon
  int hovered() const { return hovered_; }
  void ClickTreeNode(const QString& key, const QString& node_text, bool shown_chosen);
  void SearchFocus(bool focused);
  bool search_focused() const { return search_focused_; }
  void SearchTextChanged(const QString& text);
  void SearchKeyStroke(const QString& text);

  // --- Picon press (button 1 left, 2 right, 4 middle; shift 1 Shift, 2 Ctrl, 4 Alt) ---
  void PressPicon(int cell, int button, int shift);
  void ClickStack();

  // --- Playlist panel ---
  void RefreshShotBoxPlaylist();
  void ClickRow(int row);
  void ChooseList(int list, bool double_click);
  void ClickListButton(int button);
  void ClickDelete();
  void ClickClear();
  void ClickCueList(int button);
  void ClickAuto();

  // --- Transport ---
  void PressPlay(int button, int shift);
  void ChooseSpeed(int item);
  void ClickPause();
  void ClickStop();
  void DoubleClickStop();
  void ClickStart();
  void ClickFrameForward();
  void ClickFrameBack();
  void ClickLoop();

  // --- Cue entry, marks, banks ---
  // txtCue's key press; returns the caret after it.
  int CueKeyPress(int key, int caret, int selection_length);
  void CueFocus();
  void CueDoubleClick();
  // txtCue's change (typed, pasted or set by the program).
  void CueTextChanged(const QString& text);
  void ClickCue();
  void ClickNudge(int step, bool up);
  void ClickMark();
  void ClickMarkIn();
  void ClickMarkOut();
  void ClickGotoIn();
  void ClickGotoOut();
  void ClickBankDown();
  void ClickBankUp();
  // UpDownBank set to `bank` (a value it already shows raises nothing).
  void SetBank(int bank);
  // SyncChannelCueBank reached the window for `channel`.
  void SyncChannelCueBank(int channel);

  // --- Keys (virtual-key code and shift state); true when the key is consumed (F10) ---
  bool KeyDown(int key, int shift);

  // --- What the server link writes (ChannelViewSink of the shot box) ---
  void SetLinkLabel(serverlink::ViewLabel label, const QString& text);
  void SetTimecodeDisplay(const QString& remaining);
  void ShowShotBoxChannelStatus(int channel);
  void DrawShotBoxMeters(int count, const std::array<std::int16_t, 9>& levels);

  // --- Timers ---
  std::int64_t NextDueMs() const;
  void Tick();
  bool delayed_play_armed() const { return timers_[kPlayTimer].Enabled(); }

 private:
  enum Timer {
    kStartTimer,
    kPiconTimer,
    kAutoTimer,
    kPlaylistTimer,
    kMainTimer,
    kWarningTimer,
    kProgTimer,
    kPlayTimer,
    kButTimer,
    kContButTimer,
    kTimerCount
  };

  void Load();
  void Start();
  void FillChannelCombo();
  void ShowShotBoxModeButtons();
  void StartIfStopped(Timer timer);
  void StartBut() { StartIfStopped(kButTimer); }
  void StartContBut() { StartIfStopped(kContButTimer); }
  void AnimateTick();
  void AutoTick();
  void PlaylistBlinkTick();
  void MainTick();
  void WarningTick();
  void ProgTick();
  void PlayTick();
  void ButTick();
  void ContButTick();
  void ArmDelayedPlay(int channel);
  void ApplyEnabledLook(bool enabled);

  // Commands.
  void SendCue(int channel, const QString& timecode);
  void AskOnAir(int channel, const QString& question, std::function<void()> go,
                std::function<void()> otherwise = {});
  void Play(int channel, serverlink::ChannelTransport::ResumeTest resumes);
  void LoadOrStack(int ch, int cell, int shift);
  void AutoAdvanceOff(int ch);
  void CueFocusRule(int channel);
  void PlayFocusRule(int channel);
  bool Recording(int channel) const;
  void SetCueText(const QString& text);

  // Playlist helpers.
  int List() const;
  std::int16_t& Selected();
  std::int16_t& FirstShown();
  ShotBoxList& CurrentList();

  bool KeyLocked(int channel) const;
  bool Online(int channel) const;
  bool IsPal() const;
  std::int32_t OtherColor1() const;
  QString LoadedId(int channel) const;
  QString& StackRequestId(int channel);
  QString& StackedIdText(int channel);
  std::int64_t Now() const;

  ShotBoxServices& s_;
  ShotBoxView& view_;
  serverlink::ChannelTransport transport_;
  ShotBoxLook look_;
  std::array<foundation::ClockTimer, kTimerCount> timers_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  int hovered_ = -1;
  int frame_step_ = 0;
  bool stack_armed_ = false;
  bool search_focused_ = false;
  int visible_rows_ = kRowCount;
  int speed_menu_channel_ = 0;
  // The delayed play: the channel taken when it was armed and when it was armed.
  int play_channel_ = 0;
  std::int64_t play_armed_ms_ = 0;
};

}  // namespace shotbox
