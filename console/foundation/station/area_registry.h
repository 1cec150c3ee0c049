#pragma once

// Where the console's areas plug into the main window. An area registers, once, when the
// console is composed:
//   - the opener of each of its windows (menu entries and toolbar buttons of a window that has
//     no opener stay disabled);
//   - its start-up operations, by the name the start-up calls them at their step;
//   - its exit checks, timers and File-menu commands;
//   - the seams through which the main window's commands reach its windows (rundown windows).
// The registry holds no widgets: an opener returns the window as a QObject, and the main window
// shows it.

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "console/foundation/loop_timer.h"
#include "console/foundation/station/program_tables.h"
#include "console/foundation/station/startup_context.h"

namespace station {

// Forms as the console names them.
namespace form {
inline const QString kPreview = QStringLiteral("frmQC");
inline const QString kServer = QStringLiteral("frmSRV");
inline const QString kSegment = QStringLiteral("frmPgmSeg");
inline const QString kVtr = QStringLiteral("frmVTR");
inline const QString kDigitise = QStringLiteral("frmVTRDIG");
inline const QString kRouter = QStringLiteral("frmRTR");
inline const QString kFastMark = QStringLiteral("frmFastMark");
inline const QString kCatalogue = QStringLiteral("frmDodeZizu");
inline const QString kLogin = QStringLiteral("frmLogin");
inline const QString kRundown = QStringLiteral("frmCadmere");
inline const QString kMediaList = QStringLiteral("frmMediaPL");
inline const QString kPackageBuilder = QStringLiteral("frmMultiPL");
inline const QString kPackageDescription = QStringLiteral("frmMultiEdit");
inline const QString kShotBox = QStringLiteral("frmShotBox");
inline const QString kReplay = QStringLiteral("frmEVS");
inline const QString kSearch = QStringLiteral("frmSearch");
inline const QString kStart = QStringLiteral("frmStart");
inline const QString kHdSpace = QStringLiteral("frmHDSpace");
inline const QString kOverallServer = QStringLiteral("frmOASRV");
inline const QString kOverallVtr = QStringLiteral("frmOAVTR");
inline const QString kAbout = QStringLiteral("frmAbout");
inline const QString kAbout2 = QStringLiteral("frmAbout2");
inline const QString kShortcutHelp = QStringLiteral("frmShortCutHelp");
inline const QString kNewsStar = QStringLiteral("frmNewsStar");
// Settings dialogs.
inline const QString kSetFastSubClip = QStringLiteral("frmSetFastSubClip");
inline const QString kSetGen = QStringLiteral("frmSetGen");
inline const QString kSetGpi = QStringLiteral("frmSetGPI");
inline const QString kSetVedEvuvo = QStringLiteral("frmSetVedEvuvo");
inline const QString kSetNic = QStringLiteral("frmSetNic");
inline const QString kSetZumar = QStringLiteral("frmSetZumar");
inline const QString kSetMos = QStringLiteral("frmSetMOS");
inline const QString kSetMulti = QStringLiteral("frmSetMultiPL");
inline const QString kSetGrids = QStringLiteral("frmSetKMQXGrids");
inline const QString kSetPlaylist = QStringLiteral("frmSetCadmere");
inline const QString kSetReplay = QStringLiteral("frmSetEVS");
inline const QString kSetRouter = QStringLiteral("frmSetRTR");
inline const QString kSetKnob = QStringLiteral("frmSetJLC");
inline const QString kSetFilter = QStringLiteral("frmSetSBFilter");
inline const QString kSetServer = QStringLiteral("frmSetZyrk");
inline const QString kSetVtr = QStringLiteral("frmSetVTR");
inline const QString kSetUsers = QStringLiteral("frmSetUsers");
}  // namespace form

// How a window of one form is made.
struct WindowSpec {
  QString form;
  // 8 or 4 for the multi-instance windows (the lowest free slot opens), 4 for the rundown
  // windows (one per playlist, opened by number), 1 for a single window.
  int slot_count = 1;
  // Inside the main window's MDI area; false for a top-level window or dialog.
  bool mdi_child = true;
  // Makes the window of `slot` (1..slots). The main window sets its "Tag" property to the slot's
  // text before it shows it. A window that is deleted when it closes frees its slot.
  std::function<QObject*(int slot)> create;
};

// What an open asked for gave.
struct OpenedWindow {
  QObject* window = nullptr;  // nullptr: every slot was in use, or the form has no opener
  int slot = 0;
  bool created = false;  // a new instance (else an open one brought up again)
};

// The newsroom links' part of the exit question: the connections that still hold rundowns.
struct NewsroomExitChecks {
  // Names of the iNews lineups of every connected iNews monitor, in socket order.
  std::function<QStringList()> inews_lineup_names;
  // Sends every connected iNews monitor its close-down notice.
  std::function<void()> send_inews_close_notices;
  // Names of the rundowns of every connected KTRX client, in socket order.
  std::function<QStringList()> ktrx_rundown_names;
};

// What the main window's playlist commands do to a rundown window. The rundown window's area
// implements it; until then the commands change the playlist and say nothing to a window.
class RundownWindowEffects {
 public:
  virtual ~RundownWindowEffects() = default;
  // The window of the playlist, created when the playlist has none, shows this caption.
  virtual void SetCaption(int playlist, const QString& caption) = 0;
  // Redraws the playlist's grid and gives it the focus; `to_first_row` scrolls back to row 1
  // and selects it.
  virtual void RefreshGrid(int playlist, bool to_first_row) = 0;
  // Starts the window's 3-second "cue all" timer.
  virtual void StartCueAll(int playlist) = 0;
};

// What importing a linked newsroom file gave.
struct NewsFileImportResult {
  bool read = false;
  QString source_name;
};

// One entry of a main-window pop-up menu as the window that shows the menu sets it first: the
// entry by control name and element (-1 for none), its caption (an empty text keeps it) and
// whether it is enabled.
struct PopupEntryState {
  QString object_name;
  int index = -1;
  QString caption;
  bool enabled = true;
};

// Calls between areas that the station routes. An area fills the members it provides; the
// others stay empty and their callers do without.
struct AreaHooks {
  // What the rundown windows show, for the playlist server and the rundown operator log.
  std::function<QString(int playlist)> playlist_trt;
  std::function<int()> event_dialog_playlist;
  // The GPI layer: whether a channel's tally input is on.
  std::function<bool(int channel)> channel_tally;
  // The catalogue views: refill the grids and the shot box.
  std::function<void()> refresh_catalogue_views;
  // An ID the servers no longer hold (playlists and media lists mark it).
  std::function<void(const QString& id)> mark_id_missing;
  // Progress of the start-up catalogue load on the splash: an ID of the start-up list arrived
  // (the channel's count so far), the list is done; the transfer file loader read `count_label`
  // records (every 1000), the loader is done.
  std::function<void(int count)> catalogue_startup_progress;
  std::function<void()> catalogue_startup_progress_done;
  std::function<void(int count_label)> catalogue_file_progress;
  std::function<void()> catalogue_file_progress_done;
  // A playlist's newsroom link ends (Open and Clear of the File menu, a rundown window's unload):
  // the rows' statuses go back to their newsroom system (ResetNewsLinkStatuses) and the playlist
  // follows no rundown.
  std::function<void(int playlist)> reset_news_link;
  // The File menu's news-link entries 0..127 for a playlist: their captions (an entry shows
  // while its caption is not empty), and the choice of one, which binds the playlist to that
  // rundown and returns the rundown's name (nothing when the binding did not happen or the
  // link holds no such rundown).
  std::function<QStringList(int playlist)> news_link_rundown_names;
  std::function<std::optional<QString>(int playlist, int entry)> bind_news_link_rundown;
  // The File menu's newsroom file entries, after their dialog and log line: the playlist is
  // linked to the file, the file read with the playlist's reader and merged into the rows as
  // they are. The answer says whether a story list was read and gives the name the playlist
  // now goes by; nothing read leaves the rows, caption and source name as they were.
  std::function<NewsFileImportResult(int playlist, const QString& path)> import_news_link_file;
  // The end-of-clip timer of a channel fired (next switcher event, pulse to master).
  std::function<void(int channel)> end_of_clip;
  // The main window became the active application window, or stopped being it (the knob's
  // device selection is kept across the change).
  std::function<void()> main_window_activated;
  std::function<void()> main_window_deactivated;

  // The main window's pop-up menus of the child windows ("menuPopGrid", "menuPopDevice"):
  // shown at the pointer once the window has written the menu's record (GridPopupContext),
  // with the given entries set first. Nothing shows for a menu nobody has built.
  std::function<void(const QString& menu, const std::vector<PopupEntryState>& entries)>
      show_popup_menu;

  // Provided by the station: the splash calls it when it closes. The catalogue's first load
  // ends and the catalogue refresh timer ("timeSB") starts.
  std::function<void()> end_catalogue_first_load;
};

// A command of the File menu that another area owns (imports, banks, news links).
struct MenuCommand {
  QString menu;         // "menuFile"
  QString object_name;  // the entry's control name
  QString caption;
  std::function<void()> run;
};

class AreaRegistry : public QObject {
  Q_OBJECT
 public:
  // The loop's timers count `clock`.
  AreaRegistry(ProgramTables& tables, const platform::Clock& clock, QObject* parent = nullptr);
  // Deletes the areas first (DeleteAreas), while the registry's tables and seams still stand.
  ~AreaRegistry() override;

  // The areas are the registry's children. Deletes them, the last registered first, so that an
  // area going away still finds the areas it was built on. Whoever composed the console calls
  // it before the parts the areas hold references to go.
  void DeleteAreas();

  // --- Windows ---
  void RegisterWindow(WindowSpec desc);
  bool HasOpener(const QString& form) const;
  // Every form with an opener, by name.
  QStringList Forms() const;
  int Slots(const QString& form) const;
  bool IsMdiChild(const QString& form) const;
  // The open flags of a multi-instance form (slot 1..n), from the program tables; nullptr for a
  // single window.
  std::int16_t* OpenFlags(const QString& form);
  // Multi-instance windows: the lowest slot whose flag is clear (the flag is then set), or the
  // given `slot` (1..n) that an opener has taken already. The rundown form: the playlist
  // `slot`. Single windows: the open one, or a new one.
  OpenedWindow Open(const QString& form, int slot = 0);
  // The open window of a form's slot; nullptr when there is none.
  QObject* Instance(const QString& form, int slot = 1) const;

  // --- Start-up operations, by name (see startup_steps.h). One operation per name. ---
  void SetStartupOperation(const QString& name, StartupOperation operation);
  bool HasStartupOperation(const QString& name) const;
  // Runs the operation of that name; false when none is registered.
  bool RunStartupOperation(const QString& name, StartupContext& context) const;

  // --- Exit, timers, menus, seams ---
  void SetNewsroomExitChecks(NewsroomExitChecks checks) { exit_checks_ = std::move(checks); }
  const NewsroomExitChecks& newsroom_exit_checks() const { return exit_checks_; }

  // A timer of the main loop, counting the console's clock. Timers marked `running_at_load` start
  // when the start-up has run; the others start through StartTimer. The tick runs on the
  // console's one thread.
  void AddTimer(const QString& name, int interval_ms, bool running_at_load,
                std::function<void()> tick);
  foundation::LoopTimer* Timer(const QString& name) const;
  // The clock the loop's timers count.
  const platform::Clock& clock() const { return clock_; }
  void StartTimer(const QString& name);
  void StopTimer(const QString& name);
  // Starts every timer marked running at load.
  void StartLoadTimers();

  void AddMenuCommand(MenuCommand command);
  const std::vector<MenuCommand>& menu_commands() const { return menu_commands_; }

  void SetRundownWindowEffects(RundownWindowEffects* effects) { rundown_effects_ = effects; }
  RundownWindowEffects* rundown_window_effects() const { return rundown_effects_; }

  AreaHooks hooks;

  // GPI outputs (the GPI board and the Modbus box), and closing the board at the end.
  std::function<void(int output, bool on)> set_gpi_output;
  std::function<void()> close_gpi_board;

 signals:
  // A window opener, or a menu command, was registered: menus and toolbar refresh what they
  // enable.
  void RegistryChanged();

 private:
  struct Kind {
    WindowSpec desc;
    std::vector<QPointer<QObject>> instances;  // 1..slots
    std::int16_t* flags = nullptr;             // 1..slots; multi-instance forms only
  };
  Kind* Find(const QString& form);
  const Kind* Find(const QString& form) const;

  ProgramTables& tables_;
  const platform::Clock& clock_;
  std::map<QString, Kind> kinds_;
  std::map<QString, StartupOperation> startup_operations_;
  NewsroomExitChecks exit_checks_;
  struct TimerEntry {
    std::unique_ptr<foundation::LoopTimer> timer;
    bool running_at_load = false;
  };
  std::map<QString, TimerEntry> timers_;
  std::vector<MenuCommand> menu_commands_;
  RundownWindowEffects* rundown_effects_ = nullptr;
};

// The lowest slot 1..count whose flag is clear; 0 when every slot is in use.
int NextFreeSlot(const std::int16_t* flags, int count);

}  // namespace station
