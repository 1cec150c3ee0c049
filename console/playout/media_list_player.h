#pragma once

// frmMediaPL: the logic of the media list player, one window with eight player panels beside one
// or two catalogue browsers. Each panel is bound to a server channel through its channel combo
// (WindowBindings::MediaListPanelChannel); it loads dropped clips on the channel and its protect
// partner, plays, steps, chases and ejects it with its transport, keeps fast-cue points in the
// channel's cue banks, and shows the channel's tally, time code, remaining time, progress, audio
// meters, link warning and on-air frame. The browsers' grids fill from the catalogue views 1 and
// 2, their trees narrow them, and the window's and the grids' keys act on every panel whose
// channel has the key. Every operator action goes to the media-list operator log.
//
// The widget shows look() and calls the handlers below; it never reaches the link itself. A
// channel's state belongs to the channel, not to the panel: two panels (or a panel and another
// window) on one channel show and change the same loaded, wanted and stacked IDs and cue banks.
//
// Timers are due times on the clock: the widget (or a test) calls Tick() when NextDueMs() has
// come. Questions to the operator answer through continuations; a continuation that comes after
// the window closed does nothing.

#include <QByteArray>
#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "console/foundation/channel_window_joins.h"
#include "console/foundation/clock_timer.h"
#include "console/mediadb/catalogue_grid.h"
#include "console/mediadb/catalogue_views.h"
#include "console/playout/media_list_layout.h"
#include "console/playout/media_list_state.h"
#include "console/serverlink/audio_meters.h"
#include "console/serverlink/channel_transport.h"
#include "console/serverlink/channel_view_sink.h"

namespace devices {
struct KnobState;
}
namespace station {
class OperatorDialogs;
}
namespace mediadb {
class CatalogueStore;
}

namespace playout {

class MediaListLog;

// The entries of the media list's pop-up menu of a catalogue grid (menuPopML): for each panel
// 1..8 with a channel, its "Cue ID In", "Stack ID In" and "Clear Stack In" entries captioned with
// the channel's label; a panel without a channel has none.
struct MediaListMenu {
  std::array<QString, kPanelCount + 1> captions;  // empty: the panel's entries are hidden
};

// What the player reaches of other areas besides what every channel window reaches; the
// composition joins them. A member left empty does nothing.
struct MediaListJoins : foundation::ChannelWindowJoins {
  // A GPI check box: input 1..16 set or cleared, and the change acted on (HandleGpiInputs).
  std::function<void(int input, bool on)> set_gpi_input;
  // frmSpotInfo for a catalogue row.
  std::function<void(const QString& short_id, const QString& id)> open_id_information;
  // The catalogue's delete of a grid row (the question, the Master Operator gate, the request).
  std::function<void(const std::optional<mediadb::CatalogueGridModel::Clip>& clip)> delete_clip;
  // A heading click through the browser's routine: the sort of every grid and the main window's
  // sort menu (ProgramTables::CatalogueSortField).
  std::function<void(int column)> sort_catalogue;
  // menuPopML at the pointer; nothing is shown while nobody has registered it.
  std::function<void(const MediaListMenu& menu)> show_media_list_menu;
  // The back colour of the rundown grid's "Pri. On-Air" status colour.
  std::function<std::int32_t()> on_air_colour;
  // The server's ID modes: long IDs (the grids' wider columns) and long texts (the grids' IDs).
  std::function<bool()> long_id_mode;
  std::function<bool()> extended_id_mode;
  // The system beep; the counter tells tests how often it sounded.
  std::function<void()> beep;
};

// The console's parts the player works with besides those of every channel window.
struct MediaListServices : serverlink::ChannelWindowServices {
  station::OperatorDialogs& dialogs;
  mediadb::CatalogueStore& catalogue;
  mediadb::CatalogueViews& views;
  MediaListLog& log;
  // The knob's device, window number and the channels' current cue banks (FastCueBank).
  devices::KnobState& knob;
  // The media list panels' peak table of the meter painters, which outlives the window.
  serverlink::MeterPeakHold& meter_peaks;
  // The text of the time-code box being edited, shared by every time-code box.
  QString& timecode_entry_text;
  MediaListJoins& joins;
};

// What the window's widget does when the logic asks.
class MediaListView {
 public:
  virtual ~MediaListView() = default;
  // Paint look() of the window (title, GPI boxes, split button, splitter) or of one panel.
  virtual void ShowWindow() = 0;
  virtual void ShowPanel(int panel) = 0;
  // Place the controls of the layout.
  virtual void ShowLayout(const MediaListLayout& layout) = 0;
  // Grid 1 or 2 was filled again (its model and scroll bar); it takes the focus when asked.
  virtual void ShowGrid(int grid, bool take_focus) = 0;
  virtual void FocusGrid(int grid) = 0;
  // The strokes of one meter paint of panel n, drawn over what the meter shows.
  virtual void PaintMeter(int panel, const std::vector<serverlink::MeterDrawOp>& ops) = 0;
  // The window takes the focus.
  virtual void FocusWindow() = 0;
  // menuPopSpeed over the window, with item `checked_item` (0: none) checked.
  virtual void ShowSpeedMenu(int checked_item) = 0;
  // The drag source shows picture `picture` of imglstDrag as its drag icon.
  virtual void SetDragPicture(int picture) = 0;
  // The window is unloaded.
  virtual void CloseWindow() = 0;
};

// Messages of the window.
namespace media_list_text {
inline const QString kTitle = QStringLiteral("Shot Selector View");
inline const QString kNoCommunication = QStringLiteral("NO COMMUNICATION");
inline const QString kOnAirTitle = QStringLiteral("SERVER ON-AIR!!!!");
inline const QString kCueNext = QStringLiteral(" is On-Air!!  Are you sure you want to cue next?");
inline const QString kEject = QStringLiteral(" is On-Air!!  Are you sure you want to eject?");
inline const QString kReCue = QStringLiteral(" is On-Air!!  Are you sure you want to re-cue?");
inline const QString kLoadNewId =
    QStringLiteral(" is On-Air!!  Are you sure you want to load a new ID?");
}  // namespace media_list_text

// Key codes as the handlers read them (the system's virtual-key codes).
namespace vk {
inline constexpr int kSpace = 32;
inline constexpr int kPageUp = 33;
inline constexpr int kPageDown = 34;
inline constexpr int kEnd = 35;
inline constexpr int kHome = 36;
inline constexpr int kUp = 38;
inline constexpr int kDown = 40;
inline constexpr int kInsert = 45;
inline constexpr int kDelete = 46;
inline constexpr int kKeypadMinus = 109;
inline constexpr int kF10 = 121;
inline constexpr int kMinus = 189;
}  // namespace vk

// A number as the log writes it: a blank before a number of 0 and above.
QString LogNumber(int value);

class MediaListPlayer {
 public:
  MediaListPlayer(MediaListServices& services, MediaListView& view);
  ~MediaListPlayer();
  MediaListPlayer(const MediaListPlayer&) = delete;
  MediaListPlayer& operator=(const MediaListPlayer&) = delete;

  const MediaListLook& look() const { return look_; }
  const PanelLook& panel(int n) const { return look_.panels[static_cast<size_t>(n)]; }
  // MediaListPanel.Channel of panel n (0 for none).
  int Channel(int panel) const;
  bool active() const { return active_; }
  bool quad() const { return quad_; }

  // --- Window (load at construction; the start step runs 1 ms after Shown) ---
  void Shown();
  void Activate();
  void Deactivate();
  // imgEXIT: the search of the first browser ends, the search label hides and the window goes.
  void Close();
  // Form_Unload: the panels are unbound and their channels saved as the default channels.
  void Unload();

  // --- Panels ---
  // The selection event of cmbCH(n): from the operator or from the program alike.
  void ChooseChannel(int panel, int index);
  void ClickButton(int panel, PanelButton button);
  void DoubleClickButton(int panel, PanelButton button);
  // MouseDown of btPlay: mouse buttons as a mask (1 left, 2 right, 4 middle), modifiers 1 Shift,
  // 2 Ctrl, 4 Alt. The first play goes to the head of the channel's queue; with
  // `ahead_of_waiting` false it takes its turn behind what waits there (a clip just dropped on
  // Play must be loaded before it plays).
  void PressPlay(int panel, int button, int shift, bool ahead_of_waiting = true);
  // menuPopSpeed's item chosen.
  void ChooseSpeed(int item);
  // A dragged clip dropped on a control of the panel; on Play it then plays.
  void Drop(int panel, bool on_play);
  // A press on a control of the panel's drag family: true when a drag of its clip starts.
  bool BeginPanelDrag(int panel);
  // A click on the panel's top-strip label or remaining time.
  void ClickTopStrip(int panel);
  void ClickGpi(int input, bool checked);

  // --- Fast-cue banks ---
  // A change of txtCue(n) (typed through the time-code routine, or set by the program).
  void CueTextChanged(int panel, const QString& text);
  void CueKeyReleased(int panel);
  void Mark(int panel);
  void CueGoTo(int panel);
  // An Up or Down click of UpDownHH (field 0), UpDownMM (1), UpDownSS (2) or UpDownFF (3).
  void StepCue(int panel, int field, bool up);
  void SelectBank(int panel, int bank);
  // SyncChannelCueBank of the bank marks reached this window: its panels on the channel show the
  // channel's current bank and time, without running their change handling again.
  void ShowChannelBank(int channel);

  // --- Keys (virtual-key code and shift state 1 Shift, 2 Ctrl, 4 Alt) ---
  // The window's key handler, and the grid's after it when grid 1 or 2 has the focus. True when
  // the key is consumed (F10).
  bool KeyDown(int key, int shift, int focused_grid);

  // --- Catalogue grids 1..2 ---
  mediadb::CatalogueGridState& grid(int n) { return grids_[static_cast<size_t>(n)]; }
  void SetGridVisibleRows(int grid, int rows);
  // RefreshMediaGrid(this window, grid n, view n, focus flag).
  void RefreshGrid(int grid, bool focus_request);
  // The operator moved the grid's selection (1-based data row).
  void SelectGridRow(int grid, int row);
  int SelectedGridRow(int grid) const;
  void ClickHeader(int grid, int column);
  void DoubleClickRow(int grid);
  void GridFocusChanged(int grid, bool focused);
  int focused_grid() const { return focused_grid_; }
  // MouseDown on data row `row` (0 the heading) with mouse button mask `button`: true when a
  // drag of the row starts (left button).
  bool PressGridRow(int grid, int row, int button);
  void MoveOverGrid(int grid);
  void ScrollGrid(int grid, int value, bool dragging);
  // The page keys of a grid: the scroll bar's new value, if any.
  std::optional<int> ScrollValueForGridKey(int grid, int key) const;
  // The grid's cue-next key (and the pop-up menu's "Cue ID In" and "Stack ID In") for a
  // panel's channel, and its Delete key.
  void CueSelectedCatalogueId(int grid, int channel);
  void StackSelectedCatalogueId(int grid, int channel);
  void DeleteSelectedCatalogueId(int grid);
  // The main window's menuPopML on the clip the grid's right click picked (the catalogue views'
  // DraggedClip): "Cue ID In", "Stack ID In" and "Clear Stack In" of panel 1..8, each after the
  // operator's privilege, on a panel channel that is not key-locked and on line.
  void PopupCueIdIn(int panel);
  void PopupStackIdIn(int panel);
  void PopupClearStackIn(int panel);
  // The window's caption (lblFORM) from the catalogue views.
  void SetTitle(const QString& title);

  // --- Layout ---
  // The window's size in twips.
  void Resize(int width, int height);
  const MediaListLayout& layout() const { return layout_; }
  void ClickSplit();
  bool two_browsers() const { return look_.split_picture == picture::kSplitTwo; }
  // The splitter's mouse events: the horizontal offset from its left edge in twips.
  void PressSplitter(bool left_button, double x);
  void MoveSplitter(bool left_held, double x);
  void ReleaseSplitter(double x);
  int splitter_left() const { return splitter_left_; }
  int tree_width() const { return tree_width_; }

  // --- What the server link writes (ChannelViewSink, for panel n) ---
  void SetLinkLabel(int panel, serverlink::ViewLabel label, const QString& text);
  void SetTimecodeDisplay(int panel, const QString& timecode);
  // ShowMediaListTally.
  void ShowMediaListTally(int panel, int channel);
  // DrawMediaListMeters: the two levels of the reply in meter units.
  void DrawMediaListMeters(int panel, int count, const std::array<std::int16_t, 9>& levels);
  void SetPlayReverse(int panel, bool lit);
  void LightButton(int panel, PanelButton button);
  void RedrawChannelLabels() { labels_changed_ = true; }
  // StackIdTextChanged of the ID flows: the panels of the channel show its stacked ID at once.
  void StackIdTextChanged(int channel);

  // --- Timers ---
  std::int64_t NextDueMs() const;
  void Tick();
  bool PlayReversePolling(int panel) const;
  int beeps() const { return beeps_; }

 private:
  enum WindowTimer {
    kStartTimer,
    kMainTimer,
    kProgTimer,
    kWarningTimer,
    kBeepTimer,
    kBankTimer,
    kDragTimer,
    kWindowTimerCount
  };
  enum PanelTimer { kChaseTimer, kPlRevTimer, kTallyTimer, kContButTimer, kPanelTimerCount };

  // Load and the status display.
  void Load();
  void Start();
  void MainTick();
  void TallyTick(int panel);
  void ProgressTick();
  void WarningTick();
  void BankTick();
  void DragTick();
  void ChaseTick(int panel);
  void PlayReverseTick(int panel);
  void RestoreTick(int panel);
  void FillChannelCombos();
  void ApplyBoundLook(int panel);
  void ApplyUnboundLook(int panel);
  void DurRemChanged(int panel);
  void ShowPanelShortcutLegend();
  // lblStID's text; its Change colours the stacked-ID line.
  void SetStackedText(int panel, const QString& text);

  // Transport.
  void HandOver(int channel, bool enabled);
  void HandOverCue(int channel);
  void HandOverPlay(int channel);
  void Play(int panel, int channel, const QString& log_text, bool ahead_of_waiting = true);
  void VariablePlay(int panel, int channel, bool log);
  void Eject(int panel, int channel, bool light_picture);
  void Chase(int panel);
  void SetPicture(int panel, PanelButton button, int picture);
  void StartRestore(int panel);
  void Log(int channel, const QString& text);
  void SendCue(int channel, const QString& timecode);
  // On-air question for the channel, then `go` when answered Yes (at once when not on air).
  void AskOnAir(int channel, const QString& question, std::function<void()> go,
                std::function<void()> otherwise = {});

  // Drops.
  void LoadDraggedIdOnPanel(int panel, std::function<void()> then);
  // Loads `id8` on the channel (or, conjoined, on its partner) with the partner's share, and
  // logs `log_text` (when there is one) for the channel that took it.
  void LoadIdWithPartner(int ch, bool conjoined, const QString& id8, const QString& log_text);
  // The stack of `full` (its ID `id`) on the channel or, conjoined, its partner, and the
  // partner's share.
  void StackIdWithPartner(int ch, bool conjoined, const QString& id, const QString& full,
                          const QString& log_text);
  bool PopupGuard(int channel);

  // Keys.
  void WindowKeyPanels(int panel, int key_number, int shift);
  void KeyAction(int panel, int channel, int key_number, int shift, std::function<void()> next);
  void GridKey(int grid, int key, int shift);

  // Banks.
  void ApplyBank(int panel, int bank, bool run_handlers);
  void StoreInBank(int panel);
  void KnobFocusRule(int channel);
  void FocusLastGrid();
  int Bank(int channel) const;

  // Grids.
  void FillDraggedClip(int grid, int row);
  bool ValidChannel(int channel) const { return serverlink::CommandGuard::ValidChannel(channel); }
  int KnobServerChannel() const;
  bool IsPal() const;
  void Repaint(int panel) { view_.ShowPanel(panel); }

  MediaListServices& s_;
  MediaListView& view_;
  serverlink::ChannelTransport transport_;
  MediaListLook look_;
  MediaListLayout layout_;
  std::array<foundation::ClockTimer, kWindowTimerCount> timers_;
  std::array<std::array<foundation::ClockTimer, kPanelTimerCount>, kPanelCount + 1> panel_timers_;
  std::array<QString, kPanelCount + 1> last_seen_id_;
  std::array<mediadb::CatalogueGridState, 3> grids_;
  std::array<int, 3> selected_row_{};
  int focused_grid_ = 0;
  bool active_ = false;
  bool quad_ = false;
  bool labels_changed_ = false;
  bool unloaded_ = false;
  int speed_menu_channel_ = 0;
  int width_ = kMediaListMinWidth;
  int height_ = kMediaListMinHeight;
  int tree_width_ = kMediaListTreeWidth;
  int splitter_left_ = 0;
  int splitter_drag_x_ = mediadb::kNoSplitterDrag;
  int beeps_ = 0;
  // Continuations check it: a question answered after the window went does nothing.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace playout
