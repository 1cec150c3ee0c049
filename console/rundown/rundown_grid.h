#pragma once

// The rundown grid area as the console composes it: the program-wide grid tables (columns,
// fonts, colours), the flags the grid settings and playlist settings dialogs raise for the
// rundown windows, the values the event dialog shares with its openers, and the routines the
// rundown windows and the reply handlers call: the grid redraw, the selection guard, the router
// takes, the panel tally and the panel meters.
//
// The rundown windows plug in through RundownWindowPort. A routine that paints into a playlist's
// window does nothing to a window that is not open and never creates one; the rows still change.

#include <QByteArray>
#include <QString>
#include <array>
#include <cstdint>
#include <functional>

#include "console/rundown/event_dialog_form.h"
#include "console/rundown/grid_layout.h"
#include "console/rundown/grid_render.h"
#include "console/rundown/grid_settings.h"
#include "console/rundown/panel_tally.h"
#include "console/rundown/switcher_takes.h"

namespace foundation {
struct SettingsStore;
class OperatorMessages;
}  // namespace foundation
namespace serverlink {
struct ChannelStatusRecord;
}

namespace rundown {

// The open rundown windows' grid and panels, by playlist 1..4; nullptr while the playlist's
// window is not open. The rundown window area implements it.
class RundownWindowPort {
 public:
  virtual ~RundownWindowPort() = default;
  virtual RundownGridSurface* GridOf(int playlist) = 0;
  virtual RundownPanelSurface* PanelsOf(int playlist) = 0;
};

// Flags of the rundown windows that the settings dialogs raise (-1).
struct RundownGridFlags {
  // Playlists 1..4: the grid settings changed; the window's warning timer lays its grid out
  // again and clears the flag.
  std::array<Flag, 5> GridSettingsChanged{};
  // Slots 1..4: the playlist's window rebuilds its caption, channel lists and key-lock lamps
  // once; slot 0 serves the media-list player and the shot box.
  std::array<Flag, 5> PanelListsStale{};
};

struct RundownGridParts {
  RundownStore& rows;
  foundation::SettingsStore& settings;
  // PanelChannel of panel 1..4 of a playlist (0: none).
  std::function<int(int playlist, int panel)> panel_channel;
  // PlaylistOnline.
  std::function<bool(int playlist)> playlist_online;
  // PanelCurrentRow: the row the automation last found current on the panel (below 0: none).
  std::function<int(int playlist, int panel)> panel_current_row;
  // A router take for console router 1..8 (SendDeviceServerCommand with device type 2, tag 0).
  std::function<void(int router, const QByteArray& command)> send_router_take;
  foundation::OperatorMessages* messages = nullptr;
};

class RundownGrid {
 public:
  explicit RundownGrid(RundownGridParts parts);

  GridSettings& grid_settings() { return grid_; }
  const GridSettings& grid_settings() const { return grid_; }
  RundownGridFlags& flags() { return flags_; }
  EventDialogShared& event_dialog() { return event_dialog_; }
  SwitcherTakes& takes() { return takes_; }
  RundownMeters& meters() { return meters_; }
  const GridChannels& channels() const { return channels_; }
  RundownStore& rows() { return parts_.rows; }
  const foundation::SettingsStore& settings() const { return parts_.settings; }

  void SetWindows(RundownWindowPort* windows) { windows_ = windows; }
  RundownWindowPort* windows() const { return windows_; }

  // The start-up operations, in the order the start-up calls them.
  void InitStatusColourTypes();
  void InitSelectColourTypes();
  void LoadGridSettings(const QString& file, const GridSettingsLog& log = {});

  // The layout ApplyGridLayout gives a grid, with the user-field titles of the settings.
  GridLayout Layout() const;
  // "Apply And Save" of the grid settings dialog reached the tables: every playlist's window
  // lays its grid out again.
  void MarkGridSettingsChanged();
  // "Apply And Save" of the playlist settings dialog: every window rebuilds its panel lists.
  void MarkPanelListsStale();

  // RefreshPlaylistGrid into the playlist's open window (nothing to a closed one), or into
  // `grid` itself.
  void RefreshPlaylistGrid(int playlist, bool take_focus, bool go_to_top);
  void RefreshGrid(RundownGridSurface* grid, int playlist, bool take_focus, bool go_to_top);
  Flag CheckSelectionLocked(int playlist, int first, int last, Flag allow_preroll = kClear);

  // A channel's status on panel 1..4 of the playlist's window.
  void ShowRundownTally(int playlist, int panel, const serverlink::ChannelStatusRecord& status,
                        bool loop_armed);
  // One audio-level reply on panel 1..4 of the playlist's window: the meter is painted and the
  // peaks move on. Nothing happens while the window is not open.
  void DrawRundownMeters(int playlist, int panel, int count,
                         const std::array<std::int16_t, 9>& levels);

 private:
  RundownGridParts parts_;
  GridSettings grid_;
  RundownGridFlags flags_;
  EventDialogShared event_dialog_;
  SettingsGridChannels channels_;
  SwitcherTakes takes_;
  RundownMeters meters_;
  RundownWindowPort* windows_ = nullptr;
};

}  // namespace rundown
