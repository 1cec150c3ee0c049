#pragma once

// The package builder's engine: the two package lists and the marks of the program-server
// panel, cueing items on the program channels (and their protect partners), the eighteen list
// commands, items made from the panel's marks or from replay clips, the banks with their files,
// and the models of what the window shows. The engine lives for the whole run (the lists and
// banks are the console's, not the window's); the window attaches its view while it is open and
// forwards the operator's actions here. The run engines that play a list on line are the
// window's: this engine starts and stops them through PackageRunEngines.
//
// Questions to the operator answer through continuations; an operation that asks tells its
// caller through `done` when it has ended, so a run engine can hold its list meanwhile.

#include <QByteArray>
#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "console/foundation/clock_timer.h"
#include "console/foundation/file_times.h"
#include "console/playout/package_bank_file.h"
#include "console/playout/package_display.h"
#include "console/playout/package_edl.h"
#include "console/playout/package_lists.h"
#include "console/serverlink/audio_meters.h"

namespace foundation {
struct SettingsStore;
}
namespace platform {
class Clock;
}
namespace rundown {
struct GridSettings;
}
namespace serverlink {
class ChannelCommands;
class ServerLink;
struct ChannelLoadFlows;
struct WindowBindings;
}  // namespace serverlink
namespace station {
class FileDialogs;
class OperatorDialogs;
}  // namespace station

namespace playout {

// The sub-clip dialog's inputs for an item.
struct PackageSubClipRequest {
  int channel = 0;
  QString parent_id;
  QString description;
  QString mark_in;
  QString mark_out;
};

// The replay clip selected in the Replay Banks area (modes 11 and 12).
struct PackageReplayClip {
  QString long_id;
  QString short_id;
  QString description;
  QString mark_in;
  QString mark_out;
};

// What the engine reaches of other areas; the composition joins them. Members left empty do
// nothing (a missing on-air test answers "not on air").
struct PackageBuilderJoins {
  std::function<bool(int channel)> channel_on_air;
  // SetGpiOutput: bit 0..15.
  std::function<void(int bit, bool on)> set_gpi_output;
  std::function<void(int kind, int device)> select_knob_device;
  std::function<void()> show_knob_idle_banner;
  // KnobState::WindowNumber = 0.
  std::function<void()> clear_knob_target_window;
  std::function<void(const PackageSubClipRequest& request)> open_sub_clip;
  // CheckPrivilege at Operator level, showing its own refusal.
  std::function<bool()> check_privilege;
  // The clip of the Replay Banks area's selection; nothing when it is outside the table.
  std::function<std::optional<PackageReplayClip>()> selected_replay_clip;
  // WriteMediaListLog.
  std::function<void(int channel, const QString& text)> write_media_list_log;
  // A line for the activity log (bank files that could not be read or written).
  std::function<void(const QString& line)> log_line;
  // SaveAutoSaveDate.
  std::function<void()> save_auto_save_date;
};

struct PackageBuilderServices {
  foundation::SettingsStore& settings;
  const platform::Clock& clock;
  serverlink::ServerLink& link;
  serverlink::ChannelCommands& commands;
  serverlink::ChannelLoadFlows& loads;
  serverlink::WindowBindings& bindings;
  station::OperatorDialogs& dialogs;
  station::FileDialogs& files;
  const rundown::GridSettings& grid;
  // "AutoSave.BAF" beside the program.
  QString auto_save_path;
  PackageBuilderJoins joins;
};

// The panel's mark labels (lblMarkIn, lblMarkOut and their captions), colours #RRGGBB.
struct PackageMarkLabels {
  QString in_text;
  QString out_text;
  std::int32_t in_colour = 0x00FFFF;
  std::int32_t out_colour = 0x00FFFF;
  bool operator==(const PackageMarkLabels&) const = default;
};

inline constexpr std::int32_t kMarkTaken = 0xFF0000;
inline constexpr std::int32_t kMarkUsed = 0x00FFFF;

// What the window does when the engine asks. Everything it paints is a model built here.
class PackageBuilderView {
 public:
  virtual ~PackageBuilderView() = default;
  // gridPL refilled, with `current_row` (grid row 1..) selected.
  virtual void ShowListGrid(const std::vector<PackageGridRow>& rows, int current_row) = 0;
  virtual void ShowBankGrid(const std::vector<BankGridRow>& rows, int current_row) = 0;
  virtual void ShowRunTime(const QString& text) = 0;  // lblTopRunTime
  // lblTopDurRem (this list) or lblTopDurRemOther, #RRGGBB; colour -1 keeps the colour shown.
  virtual void ShowRemaining(bool other_list, const QString& text, std::int32_t colour) = 0;
  virtual void ShowOnLine(std::int32_t colour) = 0;  // lblTopOnLine
  virtual void ShowMarks(const PackageMarkLabels& marks) = 0;
  virtual void ShowListCaption(const QString& caption) = 0;  // frameFocus(1)
  virtual void ShowCueBox(const QString& text) = 0;          // txtCUE(1)
  virtual void ShowFocus(const std::array<FrameColours, 5>& frames) = 0;
  // The program-server choice: list 1 or 2 current, and the combo's channel.
  virtual void ShowProgramChoice(int current_list, int channel) = 0;
  virtual void ShowTally(const PackageTally& tally) = 0;
  virtual void PaintMeter(const std::vector<serverlink::MeterDrawOp>& ops) = 0;
  // The pressed picture of panel button `mode` or list button `command` (9 for list 1, 3 for
  // list 2), put back by the area's timer.
  virtual void FlashPanelButton(int mode, int picture) = 0;
  virtual void FlashListButton(int command, int picture) = 0;
  virtual void FocusListGrid() = 0;
  // The bank-file watch is restarted after every write.
  virtual void RestartBankFileWatch() = 0;
};

// The window's run engines, started when a list goes on line and stopped when it goes off.
class PackageRunEngines {
 public:
  virtual ~PackageRunEngines() = default;
  virtual void StartEngine(int list, bool mix) = 0;
  virtual void StopEngine(int list, bool mix) = 0;
};

// timeGPIClear (1..3) and timeGPIMix: the list commands and the mix engine both start them.
class PackageGpoTimers {
 public:
  PackageGpoTimers(const foundation::SettingsStore& settings,
                   std::function<void(int bit, bool on)>& set_gpi_output);
  // Output GpiOut(k) on and its clear timer started (a Cue To Top pulse, k = 1, 2).
  void PulseListGpo(int k, std::int64_t now_ms);
  // The mix GPO: after GpiFrames x 25 (PAL) or x 30 ms when set, else at once.
  void StartMixGpo(bool is_pal, std::int64_t now_ms);
  void Tick(std::int64_t now_ms);
  std::int64_t NextDueMs() const;
  const foundation::ClockTimer& clear_timer(int k) const {
    return clear_[static_cast<std::size_t>(k)];
  }
  const foundation::ClockTimer& mix_timer() const { return mix_; }

 private:
  void Output(int k, bool on);

  const foundation::SettingsStore& settings_;
  std::function<void(int bit, bool on)>& set_gpi_output_;
  std::array<foundation::ClockTimer, 4> clear_{
      foundation::ClockTimer(0), foundation::ClockTimer(500), foundation::ClockTimer(600),
      foundation::ClockTimer(700)};
  foundation::ClockTimer mix_{250};
};

namespace package_text {
inline const QString kOnAirTitle = QStringLiteral("SERVER ON-AIR!!!!");
inline const QString kCueQuestion = QStringLiteral(" is On-Air!!  Are you sure you want to cue?");
inline const QString kContinueQuestion =
    QStringLiteral(" is On-Air!!  Are you sure you want to continue?");
inline const QString kSameChannels =
    QStringLiteral("Program 1 and Program 2 server channels must not be the same.");
inline const QString kNoChannel1 = QStringLiteral("No valid server channel selected on Program 1.");
inline const QString kNoChannel2 = QStringLiteral("No valid server channel selected on Program 2.");
inline const QString kIdNotValid = QStringLiteral("This ID is not Valid!");
inline const QString kOnLineRefused =
    QStringLiteral("This function can't execute while the playlist is on-line.");
inline const QString kNoData = QStringLiteral("There is no data in the playlist to save.");
inline const QString kBadTimecode =
    QStringLiteral("Bad time code.  Please check your Mark In and Out points.");
inline const QString kTooShort = QStringLiteral("The minimum duration allowed is two seconds.");
inline const QString kListFull = QStringLiteral("The playlist is full.");
}  // namespace package_text

// The window's drag fields: the grid a drag begins in fills them, the drops read them.
struct PackageDrag {
  // DragSourceRow: the list grid row (1..) a drag of a list row began at; -1 for any other drag.
  int source_row = -1;
  QString in_text;   // DragInText
  QString out_text;  // DragOutText
  // DraggedClip.Animating: from the start of a drag to the first move over the grid after it.
  bool animating = false;
};

class PackageBuilder {
 public:
  explicit PackageBuilder(PackageBuilderServices& services);
  ~PackageBuilder();
  PackageBuilder(const PackageBuilder&) = delete;
  PackageBuilder& operator=(const PackageBuilder&) = delete;

  // The window attaches its view and run engines while it is open (nullptr when it closes).
  void SetView(PackageBuilderView* view) { view_ = view; }
  void SetRunEngines(PackageRunEngines* engines) { engines_ = engines; }

  PackageLists& lists() { return *lists_; }
  PackageList& list(int n) { return (*lists_)[n]; }
  PackageBuilderState& state() { return state_; }
  const PackageBuilderState& state() const { return state_; }
  PanelMarks& marks() { return marks_; }
  const PackageMarkLabels& mark_labels() const { return mark_labels_; }
  // The panel's mark labels as a drop or a mark button leaves them, shown at once.
  void SetMarkLabels(const PackageMarkLabels& labels);
  // Where a drag over the window began, written by the grid it starts in and read by the drops.
  PackageDrag& drag() { return drag_; }
  PackageBankTable& banks() { return banks_; }
  PackageGpoTimers& gpo_timers() { return gpo_; }
  serverlink::MeterPeakHold& meter_peaks() { return meter_peaks_; }

  int CurrentList() const;
  int ProgramChannel(int list) const;

  // The grids' current rows (grid row 1.., as the window's selection stands).
  void SetListGridRow(int row) { list_grid_row_ = row; }
  int list_grid_row() const { return list_grid_row_; }
  void SetBankGridRow(int row) { bank_grid_row_ = row; }
  void SetCueBoxText(const QString& text) { cue_box_text_ = text; }
  void SetAutoUpdate(bool on) { auto_update_ = on; }
  QString& bank_file_path() { return bank_file_path_; }
  foundation::FileTime bank_file_write_time() const { return bank_file_write_time_; }
  const QString& list_bank_name(int list) const {
    return list_bank_name_[static_cast<std::size_t>(list)];
  }
  void SetListBankName(int list, const QString& name);
  // The out point of a tag-15 load, kept for the run engines.
  QByteArray& pending_load_out(int channel);

  // --- Cueing ---
  // Loads the item on the channel (and its partner) with tag 15, asking first while the
  // channel is on air; `done` runs when the step has ended, whatever the answer.
  void CueItemOnChannel(int channel, const PackageItem& item, std::function<void()> done = {});
  // Loads the item into the channel's stack (and its partner's) with tag 18; never asks.
  void CueItemToStack(int channel, const PackageItem& item);
  // true when the list's program channel may be changed (not on air, or the operator said Yes).
  void ConfirmOnAirChange(int list, std::function<void(bool)> answer);
  void TakeListOffLine(int list);

  // --- Times ---
  double RemainingItemTime(int list, int channel) const;
  void UpdatePackageTimers(int list, bool item_only, bool use_active, bool force);

  // --- The panel and the list commands ---
  void AddItemFromMarks(int mode);
  void RunPackageCommand(int command);

  // --- Banks ---
  // The save after a bank change: the named file with "Auto Update", the auto-save file and
  // its date. Failures are logged, once each until that file writes again.
  void SaveBanks();
  void DeleteBank(int index);
  void SaveBankFileDialog();
  void OpenBankFileDialog();
  // The start-up's and the watch's read; a refused file is logged and the table kept.
  bool ReadBankFile(const QString& path);

  // --- Description editor ---
  // What a double click on a list row (row index) or a bank (bank index) makes the editor edit.
  void SetDescriptionEditTarget(bool list_row, int index) {
    description_list_row_ = list_row;
    description_index_ = index;
  }
  QString DescriptionText();
  // In memory only, then the grid that shows it is redrawn.
  void SaveDescription(const QString& text);

  // --- Display ---
  void RefreshPackageBuilder();
  void PaintPackageFocus(int area);
  void RefreshPackageListGrid(int list);
  void RefreshBankGrid();
  void ShowPackageTally(int channel);
  void DrawPackageMeters(int panel, int track_count, const std::array<std::int16_t, 9>& levels);
  int focus_area() const { return focus_area_; }

 private:
  bool IsPal() const;
  bool ChannelOk(int channel) const;
  bool KeyLocked(int channel) const;
  bool OnAir(int channel) const;
  int Partner(int channel) const;
  bool Conjoined(int partner, const PackageItem& item) const;
  void Send(int channel, const QByteArray& command, int tag = 0);
  // "Server <label>" + question, Yes and No with No the default.
  void AskOnAir(int channel, const QString& question, std::function<void(bool)> answer);
  // The load of a cue (tag 15) or a stack load (tag 18) with its pending records (`ids` and
  // `points`), on the channel or the partner that holds a conjoined half, and the pair's part.
  void LoadOnPair(int c, const PackageItem& item, int tag, const QString& log_text,
                  std::array<QString, 33>& ids, const std::function<void(int channel)>& points,
                  const std::function<void(int other)>& on_other);
  void Mirror(int channel, const QByteArray& command, int tag = 0, bool check = false);
  void Log(int channel, const QString& text);
  void Message(const QString& title, const QString& text, int icon);
  void ShowMarks();
  void FlashPanel(int mode);
  void FlashList(int command);
  int SelectedRow() const;  // the table row of the list grid's current row; -1 when none
  std::vector<int> GridRows(int list) const;
  void ListCaption();

  void GoOnLine(int command);
  void Move(int delta);
  void StoreBank(bool clear);
  void UpdateBank();
  void MakeItem(int mode);
  void CueToTime(int mode);
  void TakeMark(int mode);
  void PlaceMadeItem(int mode, PackageItem item);
  bool WriteBanks(const QString& path, bool named);

  PackageBuilderServices& s_;
  PackageBuilderView* view_ = nullptr;
  PackageRunEngines* engines_ = nullptr;
  std::unique_ptr<PackageLists> lists_;
  PackageBuilderState state_;
  PanelMarks marks_;
  PackageMarkLabels mark_labels_;
  PackageDrag drag_;
  PackageBankTable banks_;
  PackageGpoTimers gpo_;
  EdlExporter edl_;
  serverlink::MeterPeakHold meter_peaks_;
  std::array<QByteArray, 33> pending_load_out_{};
  int list_grid_row_ = 1;
  int bank_grid_row_ = 1;
  int focus_area_ = 0;
  bool description_list_row_ = true;
  int description_index_ = 0;
  QString cue_box_text_;
  bool auto_update_ = false;
  QString bank_file_path_;
  foundation::FileTime bank_file_write_time_ = 0;
  std::array<QString, 3> list_bank_name_;
  // Files whose last write failed, so the failure is logged once.
  std::vector<QString> failed_writes_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace playout
