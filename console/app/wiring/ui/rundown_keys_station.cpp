/*
 * Gives the four rundown windows a host object through which their keys, drops and grid mouse
 * reach the rest of the console. RegisterRundownKeys builds one station object under the registry;
 * its constructor puts a host for playlists 1 to 4 into the windows area, which passes it on when
 * a window is created. The grid commands arrive later, from ConnectRundownKeysToGridPopup. Popup
 * values travel through the shared GridPopup table, so they are written there before the menu or
 * command runs. The grid area, dialog openers, channel commands and catalogue may be missing,
 * which gives a default answer or no action.
 */
#include "console/app/wiring/ui/rundown_keys_station.h"

#include <QMimeData>

#include "console/app/wiring/ui/grid_area.h"
#include "console/app/wiring/ui/rundown_windows_area.h"
#include "console/foundation/privilege.h"
#include "console/foundation/users.h"
#include "console/mediadb/catalogue_views.h"
#include "console/mediadb/ui/catalogue_browser_window.h"
#include "console/parts/station_parts.h"
#include "console/rundown/grid_popup_commands.h"
#include "console/rundown/ui/rundown_grid_view.h"
#include "console/rundown/ui/rundown_window.h"
#include "console/serverlink/area/channel_dialogs.h"
#include "console/serverlink/channel_commands.h"
#include "console/serverlink/reply_handlers.h"
#include "console/serverlink/server_link.h"

namespace rundown::ui {
namespace {

const QString kKeysObjectName = QStringLiteral("RundownKeysStation");

// Copies the six values together, so a command cannot pick up a row or picture left from an
// earlier popup. The table holds 16-bit numbers, so a value must lie between -32768 and 32767 to
// arrive unchanged.
void WritePopupContext(station::ProgramTables& tables, const PopupValues& v) {
  station::GridPopupContext& c = tables.GridPopup;
  c.PopupPlaylist = static_cast<std::int16_t>(v.playlist);
  c.PopupFirstRow = static_cast<std::int16_t>(v.first_row);
  c.PopupLastRow = static_cast<std::int16_t>(v.last_row);
  c.PopupRow = static_cast<std::int16_t>(v.row);
  c.PopupRowType = static_cast<std::int16_t>(v.row_type);
  c.PopupPicture = static_cast<std::int16_t>(v.picture);
}

}  // namespace

class RundownKeysStation::KeyHost final : public RundownKeyHost {
 public:
  // Stores references and plain pointers and owns none of them. The reference to the station
  // matters: its command callbacks are filled after the hosts exist, so they are looked up at the
  // time of the call.
  KeyHost(RundownKeysStation& station, station::StationParts& parts, RundownWindowsArea& windows,
          const serverlink::ChannelDialogOpeners* openers, serverlink::ChannelCommands* commands,
          mediadb::CatalogueViews* views, int playlist)
      : station_(station),
        parts_(parts),
        windows_(windows),
        openers_(openers),
        commands_(commands),
        views_(views),
        playlist_(playlist) {}

  // The five fields go by position: short ID, ID, duration, description, start. own_clip_ uses the
  // same order, so index 2 is the duration. Without a catalogue the four hosts share that one set
  // in the station, which lets a drag from one window be dropped on another.
  DraggedClipFields DraggedClip() override {
    if (views_ == nullptr) {
      QString* c = station_.own_clip_;
      return {c[0], c[1], c[2], c[3], c[4]};
    }
    mediadb::DraggedClip& clip = views_->dragged_clip();
    return {clip.ShortId, clip.Id, clip.Duration, clip.Description, clip.Start};
  }
  // Returns a reference, so the caller can change the frame in place. It picks its source by the
  // same test as DraggedClip, which keeps icon and clip in the same owner.
  std::int16_t& DragIconFrame() override {
    return views_ != nullptr ? views_->drag_icon_frame : station_.own_icon_frame_;
  }
  // Channels run from 1 to 32; any other number, such as 0, gives an empty string without asking
  // the link.
  QString LoadedLongId(int channel) const override {
    return channel >= 1 && channel <= 32 ? parts_.link.LoadedLongId(channel) : QString();
  }
  QString LoadedDescription(int channel) const override {
    return channel >= 1 && channel <= 32 ? parts_.link.LoadedClipInfo(channel).Description
                                         : QString();
  }
  bool LongIdMode() const override { return parts_.reply_handlers.LongIdMode(); }
  // The kind is an index into GridColumns, so it is checked against 0 to kGridColumnKinds - 1
  // first. Without a grid area the tip is empty.
  QString ColumnToolTip(int kind) const override {
    grid::GridArea* grid = grid::FindGridArea(parts_);
    if (grid == nullptr || kind < 0 || kind >= kGridColumnKinds) return {};
    return grid->grid().grid_settings().GridColumns[static_cast<std::size_t>(kind)].ToolTip;
  }
  bool DragDropFocusEnabled() const override { return parts_.tables.FocusDdEnabled; }
  void RestartValidateTimer() override {
    grid::GridArea* grid = grid::FindGridArea(parts_);
    if (grid != nullptr && grid->restart_validate_timer) grid->restart_validate_timer();
  }
  // Works on the number passed in, not on playlist_.
  void FocusOwnWindow(int playlist) override { FocusPlaylistWindow(playlist); }

  bool CheckPrivilege(int level) override {
    // The level is narrowed to 16 bits for the check. Any result other than kPrivilegeGo counts as
    // a refusal.
    return foundation::CheckPrivilege(parts_.users, static_cast<qint16>(level), parts_.messages) ==
           foundation::kPrivilegeGo;
  }
  int GridRow() const override {
    const RundownWindow* window = windows_.Window(playlist_);
    return window != nullptr ? const_cast<RundownWindow*>(window)->grid().Row() : 0;
  }
  int GridRowSel() const override {
    const RundownWindow* window = windows_.Window(playlist_);
    return window != nullptr ? const_cast<RundownWindow*>(window)->grid().RowSel() : 0;
  }
  // Turns a grid line into the data stored for it. With no window the answer is 0, so a caller
  // cannot tell that case from a stored 0.
  int RowData(int line) const override {
    RundownWindow* window = windows_.Window(playlist_);
    return window != nullptr ? window->grid().RowData(line) : 0;
  }
  void SetPopupRows(int first, int last) override {
    if (station_.set_popup_rows) station_.set_popup_rows(first, last);
  }
  void ShowPopupMenu(const PopupValues& values, const QString& menu,
                     const std::vector<station::PopupEntryState>& entries) override {
    // The context goes in before the hook runs, so that an item chosen from the menu works on
    // these values. It is written even when no hook is set.
    WritePopupContext(parts_.tables, values);
    if (parts_.registry.hooks.show_popup_menu) {
      parts_.registry.hooks.show_popup_menu(menu, entries);
    }
  }
  // The callback writes the popup context itself, so nothing is written here. The same holds for
  // the preview and ripple commands below.
  void RunGridCommand(const PopupValues& values, int item) override {
    if (station_.grid_command) station_.grid_command(values, item);
  }
  void RunPreviewCommand(const PopupValues& values, int item) override {
    if (station_.preview_command) station_.preview_command(values, item);
  }
  void RunRippleCommand(const PopupValues& values, int index) override {
    if (station_.ripple_command) station_.ripple_command(values, index);
  }
  void FocusPlaylistWindow(int playlist) override {
    // The cast gives null for a null object or one that is not a widget, and then the focus stays
    // where it is.
    if (auto* window = qobject_cast<QWidget*>(
            parts_.main_window.OpenWindow(station::form::kRundown, playlist))) {
      window->setFocus(Qt::OtherFocusReason);
    }
  }
  void OpenEventDialog(int playlist, int row, int picture, bool edit_existing,
                       const QString& tag) override {
    if (grid::GridArea* grid = grid::FindGridArea(parts_)) {
      grid->OpenEventDialog(playlist, row, picture, edit_existing, tag);
    }
  }
  void OpenLoadId(int channel) override {
    // Two tests are needed: the openers may be absent as a whole, or present with this one still
    // unfilled.
    if (openers_ != nullptr && openers_->load_id) openers_->load_id(channel);
  }
  void OpenFastCue(int channel) override {
    if (openers_ != nullptr && openers_->fast_cue) openers_->fast_cue(channel, /*server=*/true);
  }
  void ToggleChannelMute(int channel) override {
    if (commands_ != nullptr) commands_->ToggleChannelMute(channel, /*force_unmute=*/false);
  }

 private:
  RundownKeysStation& station_;
  station::StationParts& parts_;
  RundownWindowsArea& windows_;
  const serverlink::ChannelDialogOpeners* openers_;
  serverlink::ChannelCommands* commands_;
  mediadb::CatalogueViews* views_;
  // The playlist whose grid the row queries read, 1 to 4. Methods with a playlist argument use
  // that argument instead.
  int playlist_;
};

RundownKeysStation::RundownKeysStation(station::StationParts& parts, RundownWindowsArea& windows,
                                       const serverlink::ChannelDialogOpeners* openers,
                                       serverlink::ChannelCommands* commands,
                                       mediadb::CatalogueViews* views, QObject* parent)
    : QObject(parent) {
  // Slot 0 stays null so that the playlist number is the index. The station owns the hosts and the
  // windows area gets bare pointers. A window takes its pointer when it is created, so this must
  // run before the first window opens.
  for (int p = 1; p <= 4; ++p) {
    auto& host = key_hosts_[static_cast<std::size_t>(p)];
    host = std::make_unique<KeyHost>(*this, parts, windows, openers, commands, views, p);
    windows.key_hosts[static_cast<std::size_t>(p)] = host.get();
  }
}

// Defined here because KeyHost is complete only in this file; destroying the unique_ptr array in
// the header would not compile.
RundownKeysStation::~RundownKeysStation() = default;

// Any of the four hosts would give the same answer, since the clip does not depend on the
// playlist. Host 1 is simply one that exists from construction on.
DraggedClipFields RundownKeysStation::DraggedClip() { return key_hosts_[1]->DraggedClip(); }

RundownKeysStation* RegisterRundownKeys(station::StationParts& parts, RundownWindowsArea& windows,
                                        const serverlink::ChannelDialogOpeners* openers,
                                        serverlink::ChannelCommands* commands,
                                        mediadb::CatalogueViews* views) {
  // A repeated call returns the first station and ignores its other arguments.
  if (RundownKeysStation* existing = FindRundownKeys(parts)) return existing;
  auto* station = new RundownKeysStation(parts, windows, openers, commands, views, &parts.registry);
  // Every drag carries the catalogue's private marker; the drops read DraggedClip, not the data.
  windows.make_clip_drag_data = [station] {
    // The clip is read when the drag starts, not at registration, so the data carries the fields
    // as they stand then.
    const DraggedClipFields clip = station->DraggedClip();
    return mediadb::CatalogueBrowserWindow::MakeClipMimeData(
        {clip.ShortId, clip.Id, clip.Duration, clip.Description, clip.Start});
  };
  windows.is_clip_drag = mediadb::CarriesDraggedClip;
  // FindRundownKeys searches by this name; without it a second registration would build another
  // station.
  station->setObjectName(kKeysObjectName);
  // The windows keep pointers to the hosts: they go when the station part goes.
  QObject::connect(station, &QObject::destroyed, &windows,
                   [&windows] { windows.key_hosts.fill(nullptr); });
  return station;
}

// Needs RegisterRundownKeys to have run, since it returns without effect when there is no station.
// The callbacks keep `commands` and a reference to the tables, so both must stay alive while keys
// can be pressed.
void ConnectRundownKeysToGridPopup(station::StationParts& parts, GridPopupMenu* commands) {
  RundownKeysStation* keys = FindRundownKeys(parts);
  if (keys == nullptr || commands == nullptr) return;
  station::ProgramTables& tables = parts.tables;
  // Changes just the first and last row; the other four popup values keep what the last full write
  // left.
  keys->set_popup_rows = [&tables](int first, int last) {
    tables.GridPopup.PopupFirstRow = static_cast<std::int16_t>(first);
    tables.GridPopup.PopupLastRow = static_cast<std::int16_t>(last);
  };
  keys->grid_command = [&tables, commands](const PopupValues& values, int item) {
    // The context comes first because GridItemClicked receives nothing but the item number. For a
    // click on row 7, PopupRow must already hold 7 when the command starts.
    WritePopupContext(tables, values);
    commands->GridItemClicked(item);
  };
  keys->preview_command = [&tables, commands](const PopupValues& values, int item) {
    WritePopupContext(tables, values);
    commands->PreviewItemClicked(item);
  };
  keys->ripple_command = [&tables, commands](const PopupValues& values, int index) {
    WritePopupContext(tables, values);
    commands->RippleItemClicked(index);
  };
}

RundownKeysStation* FindRundownKeys(station::StationParts& parts) {
  // Looks at direct children of the registry, which is the parent RegisterRundownKeys gives the
  // station.
  return parts.registry.findChild<RundownKeysStation*>(kKeysObjectName, Qt::FindDirectChildrenOnly);
}

}  // namespace rundown::ui
