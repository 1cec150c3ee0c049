#pragma once

// The rundown window of one playlist without its widgets: what the window shows (RundownWindowLook,
// which the widget paints), its timers on the clock, and its handlers: load, resize, activation,
// the close question and unload; the on-line and off-line switch with its conflict check; the
// deferred start; the progress bars and running-time total; the tally outline, on-line indicator
// and reverse-play poll; the remaining time and its end warning; the channel choice of the
// panels; the warning and newsroom tick; "cue all"; and the automation tick, which runs through
// RundownAutomation.
//
// Colours are colour numbers as the settings file holds them (red in the low byte).

#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "console/foundation/clock_timer.h"
#include "console/foundation/operator_messages.h"
#include "console/foundation/station/area_registry.h"
#include "console/foundation/station/operator_dialogs.h"
#include "console/rundown/automation_channels.h"
#include "console/rundown/panel_transport.h"
#include "console/rundown/row_options.h"
#include "console/rundown/rundown_automation.h"
#include "console/rundown/rundown_window_tables.h"
#include "console/serverlink/time_data.h"

namespace foundation {
struct SettingsStore;
}
namespace platform {
class Clock;
}
namespace station {
struct GpiTables;
}  // namespace station

namespace rundown {

class RundownStore;

namespace colour {
inline constexpr std::int32_t kBlack = 0x000000;
inline constexpr std::int32_t kRed = 0x0000FF;
inline constexpr std::int32_t kGreen = 0x00FF00;
inline constexpr std::int32_t kCyan = 0xFFFF00;
inline constexpr std::int32_t kTeal = 0x808000;
inline constexpr std::int32_t kDarkCyan = 0x404000;
inline constexpr std::int32_t kDarkGrey = 0x404040;
inline constexpr std::int32_t kLightGrey = 0xC0C0C0;
}  // namespace colour

// Pictures of the main window's imglstBut that the on-line switch shows.
inline constexpr int kPictureOnLineLit = 5;
inline constexpr int kPictureOnLineDark = 6;
inline constexpr int kPictureOffLineLit = 9;
inline constexpr int kPictureOffLineDark = 10;

using serverlink::kProgressSegments;

// One channel panel as the window shows it.
struct PanelLook {
  // The totals strip.
  QString top_label;
  QString top_dur_rem = QStringLiteral("00:00:00;00");
  std::int32_t top_colour = colour::kDarkGrey;
  std::int32_t top_dur_rem_colour = colour::kDarkGrey;
  // The panel's channel list: position 0 "Disabled", position k channel k.
  int channel_index = 0;
  bool channel_list_enabled = true;
  std::int32_t key_lamp = colour::kDarkGrey;
  std::int32_t inner_frame = colour::kBlack;
  std::int32_t outer_frame = colour::kBlack;
  int progress_lit = 0;
  QString gang_label;
  bool gang_checked = false;
  int bank = 0;
  // txtCUE: the time of the panel channel's selected bank.
  QString cue_text = QStringLiteral("00:00:00;00");
  QString mark = QStringLiteral("00:00:00;00");
  // The labels the channel's replies fill.
  QString id, description;
  QString som = QStringLiteral("00:00:00;00"), eom = QStringLiteral("00:00:00;00");
  QString duration = QStringLiteral("00:00:00;00"), dur_rem = QStringLiteral("00:00:00;00");
  // Dimmed or normal: lblGenID's colour is the record of which (the warning tick compares it).
  std::int32_t id_colour = colour::kDarkGrey;
  std::int32_t caption_colour = colour::kDarkGrey;
  std::int32_t scale_colour = colour::kDarkGrey;
  bool fast_cue_visible = false;
  bool meter_visible = false;
  // The big time code ("hh:mm:ss;ff") and the colours of its hours, minutes, seconds, frames.
  QString timecode;
  std::array<std::int32_t, 4> timecode_colours{colour::kDarkGrey, colour::kDarkGrey,
                                               colour::kDarkGrey, colour::kDarkGrey};
  bool warning_visible = false;
};

struct RundownWindowLook {
  QString caption;
  int online_picture = kPictureOnLineDark;
  int offline_picture = kPictureOffLineLit;
  bool offline_flash_visible = false;
  // Entries of the four channel lists.
  QStringList channel_entries;
  std::array<PanelLook, 5> panels;  // 1..4
  QString trt = QStringLiteral("00:00:00;00");
  bool news_linked = false;
  bool gpi_boxes_visible = false;
  // The time-code banks are hidden and the top of the window uses the narrow layout.
  bool narrow = false;
  // Font 1 of the general settings, which the panels' ID and title labels take.
  QString id_font_name;
  int id_font_size = 0;
  bool id_font_bold = false;
  bool id_font_italic = false;
};

// The grid's size after a resize of the window (twips); never negative.
struct ResizeGeometry {
  int grid_width = 0;
  int grid_height = 0;
  int title_width = 0;
};
ResizeGeometry ComputeResize(int window_width, int window_height, int grid_left, int grid_top,
                             int title_left);

using serverlink::ProgressLitCount;
// Whether a remaining time ("hh:mm:ss;ff") is within the end warning of `warning_seconds`.
bool EndWarningDue(const QString& remaining, int warning_seconds);

// The newsroom poll of one tick (the warning tick's first step): what it asks of the newsroom
// links and the file importers. The socket side is the newsroom area's; the file importers
// belong to the importers and are reached through this interface.
class NewsLinkPoll {
 public:
  virtual ~NewsLinkPoll() = default;
  virtual int Connection(int playlist) const = 0;
  virtual bool TakeKtrxLoadEnded(int playlist) = 0;
  virtual bool KtrxChanged(int playlist) const = 0;
  virtual bool INewsChanged(int playlist) const = 0;
  virtual bool MosChanged(int playlist) const = 0;
  virtual void BuildStoriesFromKtrx(int playlist) = 0;
  virtual void BuildStoriesFromINews(int playlist) = 0;
  virtual void BuildStoriesFromMos(int playlist) = 0;
  virtual void MergeStoriesIntoPlaylist(int playlist) = 0;
  virtual QString NewsLinkFile(int playlist) const = 0;
  virtual bool NewsFileChanged(int playlist) = 0;
  // The file importers by newsroom system (0 text, 1..3 NewsStar, 4 EZ News, 5 iNews print,
  // 6 ENPS, 7 Brask, 8 Easy News, 10 CSV). The answer is whether a story list was read, and so
  // whether there is something to merge: a file that gave none leaves the rows alone.
  virtual bool ImportNewsFile(int system, int playlist, const QString& file) = 0;
};

// Runs the poll for the playlist; true when the caller must merge (the merge itself is the
// caller's). `linked` is chkNews.
bool PollNewsLink(NewsLinkPoll& poll, int playlist, int news_system, bool linked);

// The values the main window's grid pop-up commands act on (PopupPlaylist, PopupFirstRow,
// PopupLastRow, PopupRow, PopupRowType, PopupPicture).
struct PopupValues {
  int playlist = 0;
  int first_row = 0;
  int last_row = 0;
  int row = 0;
  int row_type = 0;
  int picture = 0;
};

// The grid's tool tip at line `line` (0 the header) of a column of `kind`: the column's own tool
// tip on the header; on a control-letters column (kind 10) the words of the cell's letters,
// joined by "/"; else, and when that gives nothing, the cell's text, trimmed.
QString GridToolTip(int line, int kind, const QString& column_tool_tip, const QString& cell_text);

// The dialog title picture of the rundown windows (imglstFORM), which the event dialog shows.
inline constexpr int kRundownFormPicture = 2;

// The console's one dragged clip, which every drag source fills and every drop target reads:
// the 8-character server ID, the ID as the catalogue shows it (the long ID), the duration, the
// description and the start of media.
struct DraggedClipFields {
  QString& ShortId;
  QString& Id;
  QString& Duration;
  QString& Description;
  QString& Start;
};

// What the window's keys, drags and drops ask of the console besides the window's host.
class RundownKeyHost {
 public:
  virtual ~RundownKeyHost() = default;
  // DraggedClip and DragIconFrame (1..8), shared by every window.
  virtual DraggedClipFields DraggedClip() = 0;
  virtual std::int16_t& DragIconFrame() = 0;
  // The long ID and description the channel's clip information reported for its loaded clip.
  virtual QString LoadedLongId(int channel) const = 0;
  virtual QString LoadedDescription(int channel) const = 0;
  // The server works with IDs longer than 8 characters.
  virtual bool LongIdMode() const = 0;
  // The ToolTip of grid column kind 0..25 in the grid settings.
  virtual QString ColumnToolTip(int kind) const = 0;
  // The check mark of "Enable Drag and Drop Focus".
  virtual bool DragDropFocusEnabled() const = 0;
  // The main window's timeValidate restarted at 20 ms.
  virtual void RestartValidateTimer() = 0;
  // The playlist's window (created when empty) takes the keyboard focus.
  virtual void FocusOwnWindow(int playlist) = 0;
  // CheckPrivilege at `level` (1 Operator, 2 Master Operator), which shows its own refusal.
  virtual bool CheckPrivilege(int level) = 0;
  // The grid's Row and RowSel (lines) and the event row a line shows.
  virtual int GridRow() const = 0;
  virtual int GridRowSel() const = 0;
  virtual int RowData(int line) const = 0;
  // PopupFirstRow and PopupLastRow, set on every key.
  virtual void SetPopupRows(int first, int last) = 0;
  // Every pop-up value, then the main window's menu ("menuPopGrid" or "menuPopDevice") at the
  // pointer with the entries set first.
  virtual void ShowPopupMenu(const PopupValues& values, const QString& menu,
                             const std::vector<station::PopupEntryState>& entries) = 0;
  // menuPopGridItem(item), menuPopGridItemPrev(item) and menuPopUpDeviceRip(index), each run
  // with the pop-up values set first.
  virtual void RunGridCommand(const PopupValues& values, int item) = 0;
  virtual void RunPreviewCommand(const PopupValues& values, int item) = 0;
  virtual void RunRippleCommand(const PopupValues& values, int index) = 0;
  // The playlist's window (created when its entry is empty) takes the focus.
  virtual void FocusPlaylistWindow(int playlist) = 0;
  // frmAddEditPri, modeless, with its Tag: a copy of the row's event when `edit_existing`, else
  // BlankEvent with the playlist's start, roll and cue-next defaults.
  virtual void OpenEventDialog(int playlist, int row, int picture, bool edit_existing,
                               const QString& tag) = 0;
  // frmLoadID and frmCUE for a server channel, given the focus.
  virtual void OpenLoadId(int channel) = 0;
  virtual void OpenFastCue(int channel) = 0;
  virtual void ToggleChannelMute(int channel) = 0;
};

// The operator's warnings shown as the console's message boxes.
class DialogWarnings final : public foundation::OperatorMessages {
 public:
  explicit DialogWarnings(station::OperatorDialogs& dialogs) : dialogs_(dialogs) {}
  void ShowWarning(const QString& text, const QString& title) override {
    dialogs_.ShowMessage({title, text, station::BoxIcon::kWarning});
  }

 private:
  station::OperatorDialogs& dialogs_;
};

// What the window asks of the rest of the console.
class RundownWindowHost {
 public:
  virtual ~RundownWindowHost() = default;
  // RefreshPlaylistGrid into this window's grid.
  virtual void RefreshGrid(bool take_focus, bool go_to_top) = 0;
  // The event rows of gridPL's Row and RowSel, and of Row alone (0 when Row is not above 0).
  virtual std::pair<int, int> SelectionRows() const = 0;
  virtual int CurrentEventRow() const = 0;
  virtual void ApplyGridLayout() = 0;
  virtual void SetGridTopAndCurrentRow(int line) = 0;
  virtual void GiveGridFocus() = 0;
  virtual void Beep() = 0;
  // The jog knob: the check marks of "Enable Cue Focus" and "Enable Play Focus".
  virtual bool CueFocusEnabled() const = 0;
  virtual bool PlayFocusEnabled() const = 0;
  virtual void ClearKnobWindow() = 0;
  virtual void SelectKnobDevice(int channel) = 0;
  virtual void ShowKnobIdleBanner() = 0;
  // The main window.
  virtual void UpdateFileMenu(int kind) = 0;
  virtual void SetFocusControlMenuVisible(bool visible) = 0;
  // The File menu's Save for the playlist: true when a file was written.
  virtual void SavePlaylist(int playlist, std::function<void(bool written)> done) = 0;
  // The operator's privilege (CheckPrivilege at operator level, which shows its own message).
  virtual bool OperatorPrivilege() = 0;
  // The playlist's rows go: their statuses go back to the newsroom system, then the playlist
  // follows no rundown, running order or file.
  virtual void ResetNewsLinkStatuses(int playlist) = 0;
  virtual void HandleGpiInputs() = 0;
  virtual void WriteActivityLog(const QString& line) = 0;
  virtual void WriteRundownLog(int playlist, int channel, const QString& message) = 0;
  // The panels' transport: the channel's router source onto the playlist's router output
  // (TakeChannelRouterSource), and the Shift+Play speed menu for the channel at the pointer.
  virtual void TakeChannelRouterSource(int channel) = 0;
  virtual void ShowSpeedMenu(int channel) = 0;
};

struct RundownWindowParts {
  int playlist = 1;
  RundownStore& rows;
  const foundation::SettingsStore& settings;
  RundownWindowTables tables;
  AutomationChannels& channels;
  ChannelCommandSender& sender;
  RundownAutomation& automation;
  station::GpiTables& gpi;
  // Playlists 1..4: the grid settings changed (-1); each window clears its own.
  std::array<std::int16_t, 5>& grid_settings_changed;
  // Slots 1..4: rebuild the caption, channel lists and key-lock lamps once.
  std::array<std::int16_t, 5>& panel_lists_stale;
  station::OperatorDialogs& dialogs;
  const platform::Clock& clock;
  RundownWindowHost& host;
  NewsLinkPoll* news = nullptr;
  // The console's fast-cue banks and Shift+Play speeds; nullptr: the window keeps its own.
  FastCueStore* fast_cue = nullptr;
  // nullptr: the window's keys do nothing.
  RundownKeyHost* keys = nullptr;
};

class RundownWindowLogic final : private AutomationWindow, private PanelTransportWindow {
 public:
  explicit RundownWindowLogic(RundownWindowParts parts);

  int playlist() const { return parts_.playlist; }
  const RundownWindowLook& look() const { return look_; }
  RundownWindowLook& look() { return look_; }
  // The panels' transport, gang control and fast-cue banks.
  PanelTransport& transport() { return transport_; }
  // The console's time-code entry text, which the window's time-code boxes share.
  QString& timecode_entry_text() { return parts_.tables.TimecodeEntryText; }
  bool IsPal() const;

  // --- Frame ---
  void Load();
  // Resize: the new sizes of the grid and the title strip; the grid redraws 100 ms after the
  // last of a run of resizes.
  ResizeGeometry Resize(int window_width, int window_height, int grid_left, int grid_top,
                        int title_left);
  void Activate();
  void Deactivate();
  // The close question; `close` runs with true when the window may close (Unload has run).
  void QueryClose(std::function<void(bool close)> close);
  void Unload();
  // A mouse press on the grid's header row: back to row 1 a moment later.
  void StartHome();

  // --- On line ---
  void SwitchOnline();
  void SwitchOffline();
  void ApplyOnlineState(bool cue);
  bool Online() const { return parts_.tables.Online(parts_.playlist); }

  // --- Panels ---
  // The channel list of panel 1..4 chose position 0..32.
  void ChooseChannel(int panel, int index);
  void DurRemUpdate(int panel, const QString& text);
  // Mark on lblMark/lblGenMark; knob focus from the totals strip.
  void MarkPressed(int panel, bool left_button);
  void TopLabelClicked(int panel);
  void NewsClicked(bool checked);
  // The test buttons and GPI boxes need the operator's privilege; a refused box is false (the
  // window takes its tick back).
  void TestButton(int k);
  bool GpiBoxClicked(int input, bool checked);
  // The reverse-play button of a panel starts its speed poll; the end button's double click
  // its delayed play.
  void StartReversePoll(int panel) override;
  void StopReversePoll(int panel) override;
  bool ReversePollRunning(int panel) const override;
  void StartChase(int panel) override;
  // The gang cue controls restart the focus return.
  void RestartCueFocusTimer() override;
  // The knob-focus rule of the panels (cue focus, or play focus for `play`).
  void GiveKnob(int channel, bool play) override;
  // The File menu's cue offer.
  void StartCueAll();
  // The reply handlers' label writes for a panel.
  void SetPanelLabel(int panel, int which, const QString& text);

  int KnobChannel() const { return knob_channel_; }
  // The background of status colour 2 ("Pri. On-Air"), which the tally outline flashes.
  void SetTallyFlashColour(std::int32_t colour) { tally_flash_colour_ = colour; }

  // --- Keys ---
  // A key the window sees before its focused control: `key_code` is the virtual-key code,
  // `shift` 1 Shift, 2 Ctrl, 4 Alt added together. F10 comes back as 0 and 0 (swallowed).
  void KeyDown(int& key_code, int& shift);
  // The row options of the selected rows (the start, tally and device keys), each redrawing.
  void ToggleManualStart() { ChangeSelectedRows(RowOption::kManualStart); }
  void CycleTallyOptions() { ChangeSelectedRows(RowOption::kTally); }
  void RotatePanel() { ChangeSelectedRows(RowOption::kPanel); }

  // --- Drag and drop ---
  // A press on one of the panel's drag labels: true when a drag of the panel channel's clip
  // starts (the window then runs it).
  bool StartPanelDrag(int panel);
  // A Ctrl + left press on grid line `line`: true when a drag of its row's clip starts.
  bool StartGridDrag(int line);
  // Any mouse move over the grid ends the drag icon's animation.
  void GridMouseMoved();
  // A clip dropped on panel 1..4, whatever was dragged; `on_play`: dropped on Play, which is then
  // pressed with the left button once the drop is done with (after the on-air question's
  // answer, whatever it was), behind the load in the channel's queue.
  void DropClipOnPanel(int panel, bool on_play = false);
  // A clip dropped on the grid at event row `row`: the privilege, ID and duration checks first.
  void DropOnGrid(int row);
  // A new server event for the dragged clip, inserted at the row.
  void DropClipOnGrid(int row);
  bool DragActive() const { return drag_active_; }

  // --- The grid's own mouse and keys ---
  // A press on grid line `line` (0 the header): back to the top for the header, a redraw, and
  // the selection's rows for the pop-up commands.
  void GridPressed(int line);
  // A right press on grid line `line` in a column of `kind`: inside the selection, the panel
  // menu for the Device column (kind 2), else the grid menu.
  void GridRightPressed(int line, int kind);
  // A double click: the event dialog on the grid's current row.
  void GridDoubleClicked();
  // The grid's KeyDown after the window's: true for the six navigation keys, which are logged
  // and redrawn (the window moves End and Home).
  bool GridKeyDown(int key_code);
  // A move with the left button held over line `line`: a redraw for each new line entered.
  void GridSelectionDragged(int line);
  void GridScrolled();
  // The grid's tool tip over line `line` of a column of `kind` showing `cell_text`.
  QString GridToolTipAt(int line, int kind, const QString& cell_text) const;
  // The imglstDrag picture the drag icon shows.
  int DragPicture() const { return drag_picture_; }

  // --- Timers ---
  void Service();
  std::int64_t NextDueMs() const;
  // Each tick, also callable on its own.
  void StartTick();
  void MainTick();
  void ProgTick();
  void OnOffLineTick();
  void TallyTick(int panel);
  void PlRevTick(int panel);
  void WarningTick();
  void CueAllTick();
  void ChaseTick(int panel);
  bool TimerRunning(const char* name, int panel = 0) const;

 private:
  // AutomationWindow.
  void StartTallyTimer(int panel) override;
  std::pair<int, int> SelectionRows() const override { return parts_.host.SelectionRows(); }
  void RefreshGrid(bool take_focus) override { parts_.host.RefreshGrid(take_focus, false); }

  // The per-panel timers (timeTally, timePLREV, timeChase): 250 ms each.
  static std::array<foundation::ClockTimer, 5> PanelTimers() {
    const foundation::ClockTimer t(250);
    return {t, t, t, t, t};
  }
  struct Timers {
    foundation::ClockTimer start{1}, main{100}, on_off_line{250}, prog{400}, warning{500},
        cue{3000}, beep{500}, resize{100}, home{1}, cue_all{3000}, drag{100};
    std::array<foundation::ClockTimer, 5> tally = PanelTimers(), pl_rev = PanelTimers(),
                                          chase = PanelTimers();
  };

  std::int64_t Now() const;
  int Channel(int panel) const { return parts_.tables.Channel(parts_.playlist, panel); }
  const QString& Label() const;
  QString Caption() const;
  void FillChannelLists();
  void ApplyChannel(int panel, int index, bool knob);
  void DimPanel(int panel);
  void BringBackPanel(int panel, std::int32_t other_colour);
  void ChaseStep(int panel);
  void SetTimerRunning(foundation::ClockTimer& timer, bool running);
  // The keys' steps; a step that asks the operator goes on when answered.
  using KeyStep = std::function<void(std::function<void(bool go_on)> next)>;
  void RunKeySteps(std::shared_ptr<std::vector<KeyStep>> steps, std::size_t index);
  void ChangeSelectedRows(RowOption option);
  void DeleteSelectedRows(const PopupValues& values);
  void AddPlaylistKeySteps(std::vector<KeyStep>& steps, int code, const PopupValues& values);
  void AddChannelKeySteps(std::vector<KeyStep>& steps, int code, int shift);
  void OffLineMessage(const QString& text, std::function<void(bool)> next);
  // The on-air question for the channel ("… Are you sure you want to " + `what`), asked only
  // while its tally is on; `answer` runs with whether to go on.
  void AskWhenOnAir(int channel, const QString& what, std::function<void(bool yes)> answer);
  // DropClipOnPanel's load; `then` runs when the drop is done with. False when it ended at once
  // (`then` not run), true when the on-air question holds `then` for its answer.
  bool LoadDroppedClip(int panel, const std::function<void()>& then);
  void Recue(int panel, int channel);
  void StartDragIcon();
  void DragTick();
  void CueNext(int channel);

  RundownWindowParts parts_;
  RundownWindowLook look_;
  Timers timers_;
  int knob_channel_ = 0;
  std::int32_t tally_flash_colour_ = colour::kRed;
  // Stand-ins when the console hands in no fast-cue store.
  station::CueBankTable own_banks_;
  ChannelValueTable own_selected_banks_{};
  ChannelValueTable own_speeds_{};
  FastCueStore own_fast_cue_{own_banks_, own_selected_banks_, own_speeds_};
  PanelTransport transport_;
  bool drag_active_ = false;
  // GridMouseRow: the grid line under the mouse at the last selection redraw.
  int grid_mouse_row_ = 0;
  int drag_picture_ = 0;
  // Answers that come after the window has gone are dropped.
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace rundown
