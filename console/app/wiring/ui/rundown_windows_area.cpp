/*
 * Creates the rundown windows for playlists 1 to 4 and links them with the rest of the console in
 * both directions. RegisterRundownWindows builds one area, whose Register method hands a window
 * factory to the registry and the area itself to the grid and the registry. Outgoing requests pass
 * from a window's logic through its Host to the other areas. Incoming labels, time codes, button
 * lights and grid effects are checked for range, sent to the open window and followed by a redraw
 * or service step. Windows share one automation object and one set of Fast Cue links, and closed
 * windows are skipped.
 */
#include "console/app/wiring/ui/rundown_windows_area.h"

#include <QApplication>

#include "console/app/wiring/ui/grid_area.h"
#include "console/devices/area/devices_area.h"
#include "console/devices/area/station_wiring.h"
#include "console/devices/knob/knob_area.h"
#include "console/devices/knob/station_knob.h"
#include "console/foundation/activity_log.h"
#include "console/foundation/privilege.h"
#include "console/foundation/settings_store.h"
#include "console/foundation/users.h"
#include "console/newsroom/area/newsroom_area.h"
#include "console/newsroom/newsroom_links.h"
#include "console/parts/station_parts.h"
#include "console/rundown/rundown_operator_log.h"
#include "console/rundown/ui/rundown_grid_view.h"
#include "console/rundown/ui/rundown_window.h"
#include "console/serverlink/channel_views.h"
#include "console/serverlink/server_link.h"

namespace rundown::ui {
namespace {

const QString kRundownAreaObjectName = QStringLiteral("RundownWindowsArea");

// Accepts a rundown panel whose playlist and panel both lie in 1 to 4. Sinks call it before they
// index by panel, and it also turns away views of other kinds, whose index could equally be 1 to
// 4.
bool ValidPanelView(const serverlink::ViewRef& view) {
  return view.kind == serverlink::ViewKind::kRundownPanel && view.index >= 1 && view.index <= 4 &&
         view.panel >= 1 && view.panel <= 4;
}

// The choice is made once, in the area's constructor, so a devices area registered afterwards is
// not picked up.
station::GpiTables& GpiOf(station::StationParts& parts, station::GpiTables& fallback) {
  devices::DevicesArea* area = devices::FindDevicesArea(parts);
  return area != nullptr ? area->gpi() : fallback;
}

}  // namespace

// The newsroom links as the warning tick polls them; the file side goes through the area's
// seams until the importers are there.
class RundownWindowsArea::NewsPoll final : public NewsLinkPoll {
 public:
  NewsPoll(RundownWindowsArea& area, newsroom::NewsroomLinks& links) : area_(area), links_(links) {}

  // Gives the key under which the stores below are searched, not a yes or no. The playlist number
  // itself would find the wrong entry.
  int Connection(int playlist) const override {
    return links_.State().NewsLinkConnection(playlist);
  }
  bool TakeKtrxLoadEnded(int playlist) override { return links_.TakeKtrxLoadEnded(playlist); }
  bool KtrxChanged(int playlist) const override {
    // No rundown for the connection counts as unchanged. Changed has an entry per playlist, so one
    // rundown can be new for playlist 1 and already handled for playlist 2.
    const newsroom::KtrxRundown* rundown = links_.KtrxSide().Store().Rundown(Connection(playlist));
    return rundown != nullptr && rundown->Changed[static_cast<std::size_t>(playlist)];
  }
  bool INewsChanged(int playlist) const override {
    const newsroom::INewsLineup* lineup = links_.INewsSide().Store().Lineup(Connection(playlist));
    return lineup != nullptr && lineup->Changed[static_cast<std::size_t>(playlist)];
  }
  bool MosChanged(int playlist) const override {
    // An unbound playlist is reported unchanged without a look in the store, whatever its
    // connection number is.
    if (!links_.State().Playlist(playlist).MosBound) return false;
    const newsroom::MosRunningOrder* order = links_.MosSide().Store().Entry(Connection(playlist));
    return order != nullptr && order->Changed[static_cast<std::size_t>(playlist)];
  }
  void BuildStoriesFromKtrx(int playlist) override { links_.BuildStoriesFromKtrx(playlist); }
  void BuildStoriesFromINews(int playlist) override { links_.BuildStoriesFromINews(playlist); }
  void BuildStoriesFromMos(int playlist) override { links_.BuildStoriesFromMos(playlist); }
  void MergeStoriesIntoPlaylist(int playlist) override {
    links_.MergeStoriesIntoPlaylist(playlist);
  }
  QString NewsLinkFile(int playlist) const override {
    return links_.State().Playlist(playlist).NewsLinkFile;
  }
  // With the seam unfilled the answer is false, so the tick sees no file change.
  bool NewsFileChanged(int playlist) override {
    return area_.news_file_changed && area_.news_file_changed(playlist);
  }
  // False also covers the case where no importer is set, so the caller cannot tell it from an
  // import that failed.
  bool ImportNewsFile(int system, int playlist, const QString& file) override {
    return area_.import_news_file && area_.import_news_file(system, playlist, file);
  }

 private:
  RundownWindowsArea& area_;
  newsroom::NewsroomLinks& links_;
};

// What the jog knob reads of the rundown windows.
class RundownWindowsArea::KnobView final : public devices::KnobRundownWindows {
 public:
  explicit KnobView(station::ProgramTables& tables) : tables_(tables) {}
  bool RundownWindowActive(int playlist) const override {
    // The range test protects the table index. The flag counts as set for any value other than 0,
    // including -1.
    return playlist >= 1 && playlist <= 4 &&
           tables_.PlaylistWindowActive[static_cast<std::size_t>(playlist)] != 0;
  }

 private:
  station::ProgramTables& tables_;
};

// What one playlist's window asks of the console.
class RundownWindowsArea::Host final : public RundownWindowHost {
 public:
  // Holds the area and a number, not the window: the host is made in the area's constructor, long
  // before its window, and looks it up at each call.
  Host(RundownWindowsArea& area, int playlist) : area_(area), playlist_(playlist) {}

  void RefreshGrid(bool take_focus, bool go_to_top) override {
    RundownWindow* window = area_.Window(playlist_);
    RundownGrid* grid = area_.Grid();
    // Both are needed: the grid area does the filling and the window supplies the surface to fill.
    if (window == nullptr || grid == nullptr) return;
    grid->RefreshGrid(&window->grid(), playlist_, take_focus, go_to_top);
  }
  std::pair<int, int> SelectionRows() const override {
    RundownWindow* window = area_.Window(playlist_);
    if (window == nullptr) return {0, 0};
    const RundownGridView& g = window->grid();
    return {g.RowData(g.Row()), g.RowData(g.RowSel())};
  }
  int CurrentEventRow() const override {
    RundownWindow* window = area_.Window(playlist_);
    if (window == nullptr || window->grid().Row() <= 0) return -1;
    return window->grid().RowData(window->grid().Row());
  }
  void ApplyGridLayout() override {
    RundownWindow* window = area_.Window(playlist_);
    grid::GridArea* grid_area = grid::FindGridArea(area_.parts_);
    if (window != nullptr && grid_area != nullptr) {
      grid_area->ApplyGridLayout(window->grid(), playlist_);
    }
  }
  void SetGridTopAndCurrentRow(int line) override {
    RundownWindow* window = area_.Window(playlist_);
    if (window == nullptr) return;
    RundownGridView& g = window->grid();
    g.SetTopLine(line);
    g.SetSelection(line, g.Col(), line, g.ColSel());
  }
  void GiveGridFocus() override {
    if (RundownWindow* window = area_.Window(playlist_)) window->grid().setFocus();
  }
  void Beep() override { QApplication::beep(); }
  bool CueFocusEnabled() const override { return area_.parts_.tables.FocusCueEnabled; }
  bool PlayFocusEnabled() const override { return area_.parts_.tables.FocusPlayEnabled; }
  void ClearKnobWindow() override {
    // The knob area is looked up at each call and may be absent; the three knob methods then do
    // nothing.
    if (devices::KnobArea* knob = devices::FindKnobArea(area_.parts_)) {
      knob->state().WindowNumber = 0;
    }
  }
  void SelectKnobDevice(int channel) override {
    if (devices::KnobArea* knob = devices::FindKnobArea(area_.parts_)) {
      knob->SelectKnobDevice(1, channel);
    }
  }
  void ShowKnobIdleBanner() override {
    if (devices::KnobArea* knob = devices::FindKnobArea(area_.parts_)) knob->ShowKnobIdleBanner();
  }
  // The main window's one File-menu routine (the grid area's rule in the composed console).
  void UpdateFileMenu(int kind) override { area_.parts_.main_window.UpdateFileMenu(kind); }
  void SetFocusControlMenuVisible(bool visible) override {
    area_.parts_.main_window.SetFocusControlMenuVisible(visible);
  }
  void SavePlaylist(int playlist, std::function<void(bool)> done) override {
    // `done` is moved into the saver, so it must not be used after that. Without a saver it runs
    // before this method returns, and the caller has to be ready for that.
    if (area_.save_playlist) {
      area_.save_playlist(playlist, std::move(done));
    } else {
      // Nothing can save: the window keeps its rows.
      done(false);
    }
  }
  bool OperatorPrivilege() override {
    // Passing takes an exact kPrivilegeGo; any other result is a refusal.
    return foundation::CheckPrivilege(area_.parts_.users, foundation::kPrivilegeOperator,
                                      area_.parts_.messages) == foundation::kPrivilegeGo;
  }
  void ResetNewsLinkStatuses(int playlist) override {
    // The hook is read at the time of the call, so it may be filled after the windows are made.
    const station::AreaHooks& hooks = area_.parts_.registry.hooks;
    if (hooks.reset_news_link) hooks.reset_news_link(playlist);
  }
  void HandleGpiInputs() override {
    if (devices::DevicesArea* devices = devices::FindDevicesArea(area_.parts_)) {
      devices->HandleGpiInputs();
    }
  }
  void WriteActivityLog(const QString& line) override { area_.parts_.activity_log.Write(line); }
  void WriteRundownLog(int playlist, int channel, const QString& message) override {
    area_.parts_.rundown_log.WriteRundownLog(playlist, channel, message);
  }
  void TakeChannelRouterSource(int channel) override {
    // Router takes belong to the grid's take object, so without a grid area the channel's source
    // is left alone.
    if (RundownGrid* grid = area_.Grid()) grid->takes().TakeChannelRouterSource(channel);
  }
  void ShowSpeedMenu(int channel) override {
    if (area_.show_speed_menu) area_.show_speed_menu(channel);
  }

 private:
  RundownWindowsArea& area_;
  int playlist_;
};

// Members are initialised in the order the class declares them, not the order written here.
// Tables() reads parts_, and automation_ also uses channels_ and gpi_, so these must be declared
// before automation_. When no selected banks are passed in, the Fast Cue links fall back to the
// area's own.
RundownWindowsArea::RundownWindowsArea(station::StationParts& parts,
                                       serverlink::ChannelLoadFlows* loads,
                                       const RundownWindowsLinks& links, QObject* parent)
    : QObject(parent),
      parts_(parts),
      gpi_(GpiOf(parts, own_gpi_)),
      channels_(parts.link, parts.bindings, parts.settings, loads),
      automation_(AutomationParts{parts.rundowns, parts.settings, Tables(), channels_, channels_,
                                  gpi_, parts.as_run_log, parts.clock}),
      fast_cue_{parts.tables.ChannelCueBanks,
                links.selected_banks != nullptr ? *links.selected_banks : own_selected_banks_,
                parts.tables.ShiftPlaySpeed, links.bank_link} {
  // Optional, and decided here: without a newsroom area news_ stays null and is passed on to the
  // windows as null.
  if (newsroom::NewsroomArea* news = newsroom::FindNewsroomArea(parts)) {
    news_ = std::make_unique<NewsPoll>(*this, news->links());
  }
  // Slot 0 stays empty so the playlist number is the index. CreateWindow dereferences its entry
  // without a test, so the four hosts must exist before Register offers the factory.
  for (int p = 1; p <= 4; ++p) {
    hosts_[static_cast<std::size_t>(p)] = std::make_unique<Host>(*this, p);
  }
  knob_view_ = std::make_unique<KnobView>(parts.tables);
}

RundownWindowsArea::~RundownWindowsArea() {
  // Each link is withdrawn only if it still points at this area, so one that has since been given
  // to another object is left as it is. The grid, registry and knob would otherwise keep a pointer
  // to a destroyed object.
  if (RundownGrid* grid = Grid(); grid != nullptr && grid->windows() == this) {
    grid->SetWindows(nullptr);
  }
  if (parts_.registry.rundown_window_effects() == this) {
    parts_.registry.SetRundownWindowEffects(nullptr);
  }
  if (devices::KnobArea* knob = devices::FindKnobArea(parts_);
      knob != nullptr && knob->windows().rundown == knob_view_.get()) {
    knob->windows().rundown = nullptr;
  }
}

RundownWindowTables RundownWindowsArea::Tables() {
  station::ProgramTables& t = parts_.tables;
  // The values go by position, so their order must follow RundownWindowTables. The panel channels
  // come from the bindings and the rest from the program tables.
  return RundownWindowTables{parts_.bindings.RundownPanelChannel,
                             t.PanelCurrentRow,
                             t.PlaylistOnLine,
                             t.PlaylistWindowOpen,
                             t.PlaylistWindowActive,
                             t.PlaylistSourceName,
                             t.PlaylistTrt,
                             t.FocusedPlaylist,
                             t.ActivePlaylist,
                             t.TimecodeEntryText};
}

// Looked up afresh at each call, so a grid area that appears after construction is found. Callers
// must expect null.
RundownGrid* RundownWindowsArea::Grid() const {
  grid::GridArea* area = grid::FindGridArea(parts_);
  return area != nullptr ? &area->grid() : nullptr;
}

// The grid and knob links are made just once, here, and are skipped if those areas are not
// registered yet. Both should therefore come before this one.
void RundownWindowsArea::Register() {
  // The 4 is the number of window slots. The slot the factory receives is used directly as the
  // playlist number.
  parts_.registry.RegisterWindow({station::form::kRundown, 4, /*mdi_child=*/true,
                                  [this](int slot) -> QObject* { return CreateWindow(slot); }});
  parts_.registry.SetRundownWindowEffects(this);
  parts_.registry.hooks.playlist_trt = [this](int playlist) -> QString {
    // An unknown playlist gives empty text instead of reading outside the table.
    if (playlist < 1 || playlist > 4) return {};
    return parts_.tables.PlaylistTrt[static_cast<std::size_t>(playlist)];
  };
  if (RundownGrid* grid = Grid()) grid->SetWindows(this);
  if (devices::KnobArea* knob = devices::FindKnobArea(parts_)) {
    knob->windows().rundown = knob_view_.get();
  }
  if (grid::GridArea* grid_area = grid::FindGridArea(parts_)) {
    grid_area->panel_current_row = [this](int playlist, int panel) -> int {
      // -1 means no row. Both indexes are tested, since the table is read first by playlist and
      // then by panel.
      if (playlist < 1 || playlist > 4 || panel < 1 || panel > 4) return -1;
      return parts_.tables
          .PanelCurrentRow[static_cast<std::size_t>(playlist)][static_cast<std::size_t>(panel)];
    };
  }
}

RundownWindow* RundownWindowsArea::Window(int playlist) const {
  // Bounds the number for the whole area: methods that take a bare playlist rely on null here for
  // both a wrong number and a closed window.
  if (playlist < 1 || playlist > 4) return nullptr;
  return windows_[static_cast<std::size_t>(playlist)].data();
}

RundownWindow* RundownWindowsArea::CreateWindow(int playlist) {
  if (playlist < 1 || playlist > 4) return nullptr;
  // A window that is already open is returned as it is, so a playlist cannot have two.
  if (RundownWindow* open = Window(playlist)) return open;
  const auto p = static_cast<std::size_t>(playlist);
  auto* window = new RundownWindow(playlist, parts_.clock);
  // Stored before the logic is built and attached, because the host finds the window through this
  // slot.
  windows_[p] = window;
  RundownGrid* grid = Grid();
  // The window shares the grid's two flags when there is a grid, so a change seen by one is seen
  // by the other. Otherwise the area's own flags stand in.
  RundownGridFlags* flags = grid != nullptr ? &grid->flags() : nullptr;
  // The key host, the news poll and the Fast Cue links are passed in at this moment. What is
  // registered later reaches windows created after that, not this one.
  auto logic = std::make_unique<RundownWindowLogic>(RundownWindowParts{
      playlist, parts_.rundowns, parts_.settings, Tables(), channels_, channels_, automation_, gpi_,
      flags != nullptr ? flags->GridSettingsChanged : own_grid_changed_,
      flags != nullptr ? flags->PanelListsStale : own_lists_stale_, parts_.dialogs, parts_.clock,
      *hosts_[p], news_.get(), &fast_cue_, key_hosts[p]});
  if (grid != nullptr) {
    // Read once at creation, from the background of the kColourPriOnAir status colour.
    logic->SetTallyFlashColour(grid->grid_settings().StatusColours[kColourPriOnAir].Background);
  }
  window->SetPictures(pictures_);
  // The drag functions are handed over once, so RegisterRundownKeys has to set them before the
  // window opens.
  window->make_clip_drag_data = make_clip_drag_data;
  window->is_clip_drag = is_clip_drag;
  window->AttachLogic(std::move(logic));
  // Open is stored as -1, so a test for 1 would miss it; compare with 0 instead.
  parts_.tables.PlaylistWindowOpen[p] = -1;
  return window;
}

// --- RundownWindowPort -----------------------------------------------------------------------

RundownGridSurface* RundownWindowsArea::GridOf(int playlist) {
  RundownWindow* window = Window(playlist);
  return window != nullptr ? &window->grid() : nullptr;
}

// The window itself is the panel surface, while GridOf returns the grid inside it.
RundownPanelSurface* RundownWindowsArea::PanelsOf(int playlist) { return Window(playlist); }

// --- RundownWindowEffects --------------------------------------------------------------------

void RundownWindowsArea::SetCaption(int playlist, const QString& caption) {
  // The File menu acts on a playlist whose window is open; a closed one only changes state.
  if (RundownWindow* window = Window(playlist)) {
    // Writing to the look changes stored state; the Render call is what brings it to the screen.
    window->logic().look().caption = caption;
    window->Render();
  }
}

void RundownWindowsArea::RefreshGrid(int playlist, bool to_first_row) {
  if (RundownWindow* window = Window(playlist)) {
    if (to_first_row) hosts_[static_cast<std::size_t>(playlist)]->SetGridTopAndCurrentRow(1);
    hosts_[static_cast<std::size_t>(playlist)]->RefreshGrid(true, to_first_row);
    (void)window;
  }
}

void RundownWindowsArea::StartCueAll(int playlist) {
  if (RundownWindow* window = Window(playlist)) {
    // The logic starts the cue-all and Service follows at once, the same pairing the transport
    // methods below use.
    window->logic().StartCueAll();
    window->Service();
  }
}

// --- ChannelViewSink -------------------------------------------------------------------------

void RundownWindowsArea::SetLabel(const serverlink::ViewRef& view, serverlink::ViewLabel label,
                                  const QString& text) {
  if (!ValidPanelView(view)) return;
  RundownWindow* window = Window(view.index);
  if (window == nullptr) return;
  // Panel labels are numbered 0 to 5 in the order ID, description, SOM, EOM, duration, remaining
  // duration. A kSom text thus goes to label 2. Other labels return before anything is drawn.
  int which = -1;
  switch (label) {
    case serverlink::ViewLabel::kId:
      which = 0;
      break;
    case serverlink::ViewLabel::kDescription:
      which = 1;
      break;
    case serverlink::ViewLabel::kSom:
      which = 2;
      break;
    case serverlink::ViewLabel::kEom:
      which = 3;
      break;
    case serverlink::ViewLabel::kDuration:
      which = 4;
      break;
    case serverlink::ViewLabel::kDurRem:
      which = 5;
      break;
    default:
      return;
  }
  window->logic().SetPanelLabel(view.panel, which, text);
  window->Render();
}

void RundownWindowsArea::SetTimecodeDisplay(const serverlink::ViewRef& view,
                                            const QString& timecode) {
  if (!ValidPanelView(view)) return;
  if (RundownWindow* window = Window(view.index)) {
    // The panel number, 1 to 4 after the check, is used as the index without subtracting 1.
    window->logic().look().panels[static_cast<std::size_t>(view.panel)].timecode = timecode;
    window->Render();
  }
}

void RundownWindowsArea::DurRemUpdate(int playlist, int panel, const QString& remaining) {
  // Takes a plain playlist number instead of a view, so the range check is the one inside Window.
  if (RundownWindow* window = Window(playlist)) {
    window->logic().DurRemUpdate(panel, remaining);
    window->Service();
  }
}

void RundownWindowsArea::RefreshTally(const serverlink::ViewRef& view, int channel) {
  // The channel indexes both the status and the loop table, so it is checked as well as the view.
  // A panel with channel 0 is left as it was.
  if (!ValidPanelView(view) || channel < 1 || channel > 32) return;
  RundownGrid* grid = Grid();
  if (grid == nullptr || Window(view.index) == nullptr) return;
  // The grid draws the tally from the link's current status, not from a value sent with the call.
  // The loop flag is turned into a bool by comparing it with 0.
  grid->ShowRundownTally(view.index, view.panel, parts_.link.Status()[channel],
                         parts_.bindings.ChannelLoop[static_cast<std::size_t>(channel)] != 0);
}

void RundownWindowsArea::SetMeterValues(const serverlink::ViewRef& view, int audio_channel_count,
                                        const std::array<std::int16_t, 9>& values) {
  if (!ValidPanelView(view)) return;
  // The grid does the drawing, but the window is tested first so that no meters are drawn for a
  // closed playlist.
  if (RundownGrid* grid = Grid(); grid != nullptr && Window(view.index) != nullptr) {
    grid->DrawRundownMeters(view.index, view.panel, audio_channel_count, values);
  }
}

void RundownWindowsArea::SetPlayReverse(const serverlink::ViewRef& view, bool lit) {
  // PanelWindow covers a wrong view and a closed window in one test, so view.panel is known to be
  // 1 to 4 inside the block.
  if (RundownWindow* window = PanelWindow(view)) {
    window->logic().transport().SetPlayReverse(view.panel, lit);
    window->Service();
  }
}

void RundownWindowsArea::LightStartButton(const serverlink::ViewRef& view) {
  if (RundownWindow* window = PanelWindow(view)) {
    window->logic().transport().LightStartButton(view.panel);
    window->Service();
  }
}

void RundownWindowsArea::LightPlayReverseButton(const serverlink::ViewRef& view) {
  if (RundownWindow* window = PanelWindow(view)) {
    window->logic().transport().LightPlayReverseButton(view.panel);
    window->Service();
  }
}

RundownWindow* RundownWindowsArea::PanelWindow(const serverlink::ViewRef& view) const {
  // The view is checked before its index is used, so a view of another kind with index 2 does not
  // reach the window of playlist 2.
  return ValidPanelView(view) ? Window(view.index) : nullptr;
}

RundownWindowsArea* RegisterRundownWindows(station::StationParts& parts,
                                           serverlink::ChannelLoadFlows* loads,
                                           const RundownWindowsLinks& links) {
  // On a second call the loads and links passed in are ignored and the first area is returned.
  if (RundownWindowsArea* existing = FindRundownWindowsArea(parts)) return existing;
  auto* area = new RundownWindowsArea(parts, loads, links, &parts.registry);
  area->setObjectName(kRundownAreaObjectName);
  // Register comes after the constructor has finished, because it publishes the area to others
  // that may call it from then on.
  area->Register();
  return area;
}

RundownWindowsArea* FindRundownWindowsArea(station::StationParts& parts) {
  // Finds the area by type and object name among the registry's direct children, so the name set
  // at registration must stay unchanged.
  return parts.registry.findChild<RundownWindowsArea*>(kRundownAreaObjectName,
                                                       Qt::FindDirectChildrenOnly);
}

}  // namespace rundown::ui
