#pragma once

// frmMultiPL, the package builder's window: the program-server panel on the left, the title
// strip with the lists' times and flags, the list grid with its eighteen buttons, the bank grid
// with its six, and below them a tab control with the catalogue browser and the replay banks.
// The lists, banks and their commands are the engine's; the window paints the engine's models
// and hands the operator's clicks to it. At most one exists; it lives until the operator closes
// it, and the engine outlives it.

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QScrollBar>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTreeWidget>
#include <QWidget>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>

#include "console/foundation/ui/click_label.h"
#include "console/foundation/ui/key_arrival.h"
#include "console/foundation/ui/window_activation.h"
#include "console/mediadb/catalogue_grid.h"
#include "console/playout/package_builder.h"
#include "console/playout/package_keys.h"
#include "console/playout/package_program_panel.h"
#include "console/playout/package_run_engines.h"

namespace foundation {
struct SettingsStore;
}
namespace mediadb {
class CatalogueStore;
class CatalogueViews;
}  // namespace mediadb
namespace foundation {
class ClockTimerDriver;
class LoopTimer;
}  // namespace foundation
namespace serverlink {
struct ChannelLoadFlows;
}
namespace station {
class OperatorDialogs;
struct ProgramTables;
}  // namespace station
namespace serverlink {
class ChannelCommands;
class ServerLink;
struct WindowBindings;
}  // namespace serverlink

namespace playout {

// A 0xRRGGBB colour as a style sheet names it ("#rrggbb").
QString PackageStyleColour(std::int32_t rgb);

// What the window reaches outside the engine; the composition joins them. Members left empty
// do nothing.
struct PackageWindowJoins : PackageOperatorJoins {
  std::function<void(bool visible)> show_search_label;  // lblGoogle, imgGoogle
  std::function<void(bool visible)> show_focus_menu;    // menuFC
  std::function<bool()> extended_id_mode;
  // LongIdMode: the catalogue grid's codec and user columns are widened for long IDs.
  std::function<bool()> long_id_mode;
  // The catalogue's search of view 3 emptied (unload).
  std::function<void()> clear_catalogue_search;
  std::function<bool(int channel)> channel_on_air;
  // frmSearch shown, not modally, with the focus.
  std::function<void()> open_search;
  // LoadIdChannel := channel and frmLoadID shown.
  std::function<void(int channel)> open_load_id;
  // KnobDeviceKind := 1, KnobDeviceNumber := channel (a mix's incoming channel).
  std::function<void(int channel)> point_knob;
  // The back colour of the rundown grid's "Pri. On-Air" status colour (a Windows colour value).
  std::function<std::int32_t()> on_air_colour;
  // CatalogueRecordCount: a resize refills the catalogue grid only when there are records.
  std::function<int()> catalogue_record_count;
  // The ID flows' pending loads and stacks, which the cue-next keys fill.
  serverlink::ChannelLoadFlows* loads = nullptr;
  // The full ID of the clip last picked in a catalogue or list grid (DraggedClip.Id).
  std::function<QString()> dragged_clip_id;
  // timeType of the Replay Banks area runs: keys belong to its text boxes.
  std::function<bool()> typing;
};

struct PackageWindowServices {
  PackageBuilder& engine;
  const foundation::SettingsStore& settings;
  const platform::Clock& clock;
  serverlink::WindowBindings& bindings;
  // ProgramTables::PackageBuilderOpen.
  std::int16_t& builder_open;
  mediadb::CatalogueStore& catalogue;
  mediadb::CatalogueViews& views;
  serverlink::ServerLink& link;
  serverlink::ChannelCommands& commands;
  station::ProgramTables& tables;
  station::OperatorDialogs& dialogs;
  PackageWindowJoins joins;
};

inline constexpr int kPackageListButtons = 18;
inline constexpr int kPackageBankButtons = 6;

class PackageBuilderWindow : public QWidget, public PackageBuilderView, public PackageRunEngines {
  Q_OBJECT
 public:
  // `first_opening` is true until the window has opened once since the program started: that
  // opening shows list 2.
  PackageBuilderWindow(PackageWindowServices& services, bool& first_opening,
                       QWidget* parent = nullptr);
  ~PackageBuilderWindow() override;

  // PackageBuilderActive.
  bool active() const { return active_; }
  // The lists' run engines, which live and end with the window.
  PackageRunEngine& run_engines() { return *run_; }
  // Runs the start tick now when it has not run (the event loop runs it otherwise).
  void FinishStarting();
  bool starting() const { return starting_; }
  // RefreshMediaGrid for view 3 with this window's grid.
  void RefreshCatalogueGrid(bool focus_request);
  void SetCatalogueTitle(const QString& title);
  // Activation and deactivation, as the console's focus follows the windows.
  void SetActive(bool active);
  // Keys typed into the grid of area 1..4 ("{DOWN}", "+{TAB}", "{INSERT}", "{ENTER}", "{DEL}",
  // "+" for Shift), as the control panel's keypad types them.
  void TypeIntoArea(int area, const QString& keys);
  // The tips of btPlay and btStart from the roll and cue keys of the current program channel.
  void UpdateTransportKeyTips();
  // The server channel labels changed: the next progress tick refills the channel choice.
  void MarkChannelLabelsChanged() { labels_changed_ = true; }
  // The status timers' ticks (timeWARNING 500 ms, timeProg 400 ms, timeTally 250 ms) and the
  // main timer's (100 ms), which run on the clock; tests call them directly.
  void WarningTick();
  void ProgressTick();
  void TallyTick();
  void MainTick();
  bool tally_running() const;
  // The progress bar's lit segments (0..90) as last drawn.
  int progress_lit() const { return progress_lit_; }
  // SplitDragX: the splitter's drag anchor, kNoSplitDrag while no drag runs.
  static constexpr int kNoSplitDrag = 2147483647;
  int split_drag_x() const { return split_drag_x_; }

  // PackageBuilderView.
  void ShowListGrid(const std::vector<PackageGridRow>& rows, int current_row) override;
  void ShowBankGrid(const std::vector<BankGridRow>& rows, int current_row) override;
  void ShowRunTime(const QString& text) override;
  void ShowRemaining(bool other_list, const QString& text, std::int32_t colour) override;
  void ShowOnLine(std::int32_t colour) override;
  void ShowMarks(const PackageMarkLabels& marks) override;
  void ShowListCaption(const QString& caption) override;
  void ShowCueBox(const QString& text) override;
  void ShowFocus(const std::array<FrameColours, 5>& frames) override;
  void ShowProgramChoice(int current_list, int channel) override;
  void ShowTally(const PackageTally& tally) override;
  void PaintMeter(const std::vector<serverlink::MeterDrawOp>& ops) override;
  void FlashPanelButton(int mode, int picture) override;
  void FlashListButton(int command, int picture) override;
  void FocusListGrid() override;
  void RestartBankFileWatch() override;

  // PackageRunEngines: the run engines on the clock's driver.
  void StartEngine(int list, bool mix) override;
  void StopEngine(int list, bool mix) override;

  // The program-server panel.
  std::array<foundation::ClickLabel*, 3> lblProgPrev{};
  QComboBox* cmbCH = nullptr;
  QLabel* lblTC = nullptr;
  QLabel* lblGenID = nullptr;
  QLabel* lblID = nullptr;
  QLabel* lblGenDes = nullptr;
  QLabel* lblDes = nullptr;
  QLabel* lblGenStID = nullptr;
  QLabel* lblStID = nullptr;
  QLabel* lblGenMarkIn = nullptr;
  QLabel* lblMarkIn = nullptr;
  QLabel* lblGenMarkOut = nullptr;
  QLabel* lblMarkOut = nullptr;
  QLabel* lblGenSOM = nullptr;
  QLabel* lblSom = nullptr;
  QLabel* lblGenEOM = nullptr;
  QLabel* lblEom = nullptr;
  QLabel* lblGenDur = nullptr;
  QLabel* lblDur = nullptr;
  QLabel* lblDurRem = nullptr;
  QLabel* lblWARNING = nullptr;
  QLabel* txtCUE = nullptr;
  QLabel* lblGenKL = nullptr;
  // The key-lock shape.
  QFrame* shKey = nullptr;
  // The meter scale: 0, 6, 10, 13, 16, 25 and 50.
  std::array<QLabel*, 7> lblGenA{};
  // The transport images; imgBut is the frame they lie on.
  QLabel* imgBut = nullptr;
  foundation::ClickLabel* btStart = nullptr;
  foundation::ClickLabel* btPlRev = nullptr;
  foundation::ClickLabel* btFrRev = nullptr;
  foundation::ClickLabel* btPause = nullptr;
  foundation::ClickLabel* btPlay = nullptr;
  foundation::ClickLabel* btFrFw = nullptr;
  foundation::ClickLabel* btEnd = nullptr;
  foundation::ClickLabel* btStop = nullptr;
  QWidget* picMeter = nullptr;
  QWidget* picPROG = nullptr;
  QLabel* lblStack = nullptr;
  // The mark buttons 0..12, placed by the mark area; a press lights the one it finds here.
  std::array<QLabel*, 13> lblZyrkBut{};
  // The title strip.
  QWidget* picTitle = nullptr;
  QLabel* lblTopOnAir = nullptr;
  QLabel* lblTopOnLine = nullptr;
  std::array<QLabel*, 4> lblTopLabel{};
  QLabel* lblTopRunTime = nullptr;
  QLabel* lblTopDurRem = nullptr;
  QLabel* lblTopDurRemOther = nullptr;
  QLabel* lblTopFileName = nullptr;
  QCheckBox* chkAuto = nullptr;
  QCheckBox* chkMix = nullptr;
  // The areas.
  std::array<QWidget*, 5> frameFocus{};
  std::array<QLabel*, 5> frameCaption{};
  QTableWidget* gridPL = nullptr;
  std::array<foundation::ClickLabel*, kPackageListButtons + 1> lblPLBut{};
  QTableWidget* gridBK = nullptr;
  std::array<foundation::ClickLabel*, kPackageBankButtons + 1> lblBKBut{};
  QTabWidget* tabBottom = nullptr;
  QTreeWidget* treeView = nullptr;
  QWidget* picSplit = nullptr;
  QTableView* gridSB = nullptr;
  QScrollBar* VScroll = nullptr;
  QTableWidget* gridBank = nullptr;
  QTableWidget* gridItem = nullptr;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void BuildPanel();
  void BuildTitleStrip();
  void BuildListArea();
  void BuildBankArea();
  void BuildTabs();
  void Load();
  void StartTick();
  // Shortcut n of the settings presses its button.
  void PressShortcut(int n);
  void Unload();
  void LayOut();
  // The splitter's mouse handling in its own x (pixels).
  void SplitterDown(Qt::MouseButton button, int x);
  void SplitterMove(Qt::MouseButtons buttons, int x);
  void SplitterUp(int x);
  void PaintLiveLook();
  void PaintDimLook();
  void StartStatusTimers();

  PackageWindowServices& s_;
  bool& first_opening_;
  mediadb::CatalogueGridState catalogue_grid_;
  std::unique_ptr<PackageRunEngine> run_;
  std::unique_ptr<PackageKeys> keys_;
  foundation::KeyArrival key_arrival_;
  foundation::ClockTimerDriver* run_driver_ = nullptr;
  // timeContBut.
  foundation::LoopTimer* cont_but_ = nullptr;
  bool starting_ = true;
  bool active_ = false;
  // A selection set from code runs no handler.
  bool filling_ = false;
  bool labels_changed_ = false;
  bool dimmed_ = true;
  int split_drag_x_ = kNoSplitDrag;
  int progress_lit_ = 0;
  std::int32_t tally_colour_ = 0x202020;
  foundation::ClockTimerDriver* status_driver_ = nullptr;
  struct StatusTimers;
  std::unique_ptr<StatusTimers> timers_;
  // Last: gone first, so no activation reaches the window's parts after them.
  foundation::WindowActivation activation_{this, [this](bool active) { SetActive(active); }};
};

}  // namespace playout
