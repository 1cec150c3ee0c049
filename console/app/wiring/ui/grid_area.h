#pragma once

// The rundown grid area as the station composes it: the grid tables and the routines of
// RundownGrid, the start-up operations InitStatusColourTypes, InitSelectColourTypes and
// LoadGridSettings, the openers of the grid settings (frmSetKMQXGrids) and playlist settings
// (frmSetCadmere) dialogs, the one operation that opens the event dialog (frmAddEditPri), its
// replies from the ID flows, and the File menu's entries.
//
// The rundown windows plug in with SetWindows() and panel_current_row; the station connects the
// seams listed in RegisterWithStation.

#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>

#include "console/foundation/channel_shortcut_keys.h"
#include "console/rundown/rundown_grid.h"
#include "console/serverlink/id_flow_effects.h"

namespace station {
struct StationParts;
}

namespace rundown::ui {
class EventDialog;
class RundownGridView;
}  // namespace rundown::ui

namespace rundown::grid {

inline const QString kGridFileName = QStringLiteral("KMQX_GRID.INI");

class GridArea : public QObject {
  Q_OBJECT
 public:
  GridArea(station::StationParts& parts, QObject* parent);
  ~GridArea() override;

  // Registers the start-up operations, the settings dialogs' openers, the event_dialog_playlist
  // hook and, when the device area is there, its take_channel_router_source seam.
  void Register();

  RundownGrid& grid() { return *grid_; }
  const QString& grid_file() const { return grid_file_; }

  // The start-up operations.
  void InitStatusColourTypes() { grid_->InitStatusColourTypes(); }
  void InitSelectColourTypes() { grid_->InitSelectColourTypes(); }
  void LoadGridSettings();

  // The event dialog, opened for row `row` of `playlist` with the opener's picture and Tag ("0"
  // to insert, "1" to update): the row's event when `edit_existing` and the row holds one, else
  // a new event. An open dialog is closed first. Returns the dialog; nullptr for a target
  // outside the table.
  ui::EventDialog* OpenEventDialog(int playlist, int row, int picture, bool edit_existing,
                                   const QString& tag);
  ui::EventDialog* event_dialog() const;
  // What the ID flows write into the event dialog (IdFlows::SetEffects, or a router of the
  // dialogs' effects): the open dialog, or nothing.
  serverlink::IdFlowEffects& event_dialog_effects();

  // ApplyGridLayout of a rundown window's grid, then its redraw when the playlist is above 0.
  void ApplyGridLayout(ui::RundownGridView& view, int playlist);
  // UpdateFileMenu(kind) on the main window's File menu.
  void UpdateFileMenu(int kind, bool shot_box_active = false, bool replay_active = false);

  // The upkeep timers' seams (timeEnd and the one-second redraw).
  void TakeNextSwitcherEvent(int channel) { grid_->takes().TakeNextSwitcherEvent(channel); }
  void RedrawPlaylistGrid(int playlist) { grid_->RefreshPlaylistGrid(playlist, false, false); }

  // Seams the station and the rundown windows fill.
  // PanelCurrentRow of the rundown windows (below 0: none).
  std::function<int(int playlist, int panel)> panel_current_row;
  // The ID validation's RestartValidateTimer (timeValidate to 20 ms).
  std::function<void()> restart_validate_timer;
  // The channel shortcut keys, for the event dialog.
  foundation::ChannelShortcutKeyHandler shortcut_keys;

 private:
  class Lookup;
  class Effects;

  QWidget* MainWidget() const;
  void SendRouterTake(int router, const QByteArray& take);
  std::vector<SwitcherSource> SwitcherSources() const;
  void Log(const QString& line) const;

  station::StationParts& parts_;
  QString grid_file_;
  std::unique_ptr<RundownGrid> grid_;
  std::unique_ptr<Lookup> lookup_;
  std::unique_ptr<Effects> effects_;
  QPointer<ui::EventDialog> event_dialog_;
};

// Creates the area (owned by parts.registry) and registers it. The station then connects:
//   - serverlink UpkeepSeams: take_next_switcher_event -> GridArea::TakeNextSwitcherEvent,
//     redraw_playlist_grid -> GridArea::RedrawPlaylistGrid;
//   - the ID flows: IdFlows::SetEffects(&area->event_dialog_effects());
//   - restart_validate_timer -> the foundation's IdValidation::RestartValidateTimer;
//   - shortcut_keys -> the channel shortcut keys' handler.
GridArea* RegisterWithStation(station::StationParts& parts);
// The area registered with these parts; nullptr before RegisterWithStation.
GridArea* FindGridArea(station::StationParts& parts);

}  // namespace rundown::grid
