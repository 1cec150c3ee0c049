/*
 * Ties the grid tables, flags, router takes and meters to whichever rundown windows are open. Each
 * painting call checks the playlist, asks the window port for that playlist's surface and hands it
 * to a free function of the area. The grid redraw gathers rows, tables and settings into a context
 * first. A router take comes back through a callback into the same redraw, so takes and direct
 * calls paint by one path.
 */
#include "console/rundown/rundown_grid.h"

#include "console/foundation/settings_store.h"

namespace rundown {

// Members initialise in declaration order, so parts_ must stay declared ahead of channels_ and
// takes_, which read it after the argument has been moved from. The refresh callback keeps `this`,
// so the object must stay at its address while takes_ can call it.
RundownGrid::RundownGrid(RundownGridParts parts)
    : parts_(std::move(parts)),
      channels_(parts_.settings, parts_.panel_channel),
      takes_(SwitcherTakeParts{
          .rows = parts_.rows,
          .settings = parts_.settings,
          .playlist_online = parts_.playlist_online,
          .panel_channel = parts_.panel_channel,
          .panel_current_row = parts_.panel_current_row,
          .send_router_take = parts_.send_router_take,
          .refresh_grid = [this](int playlist) { RefreshPlaylistGrid(playlist, true, false); }}) {}

// The namespace prefix is needed: unqualified, the name would find this member, which takes no
// argument.
void RundownGrid::InitStatusColourTypes() { rundown::InitStatusColourTypes(grid_); }

void RundownGrid::InitSelectColourTypes() { rundown::InitSelectColourTypes(grid_); }

void RundownGrid::LoadGridSettings(const QString& file, const GridSettingsLog& log) {
  rundown::LoadGridSettings(grid_, file, parts_.settings.ClipSyncEnabled,
                            parts_.settings.HarnowEnabled, log);
}

GridLayout RundownGrid::Layout() const {
  UserFieldTitles titles;
  for (std::size_t n = 1; n <= 4; ++n) titles[n] = parts_.settings.UserFieldTitles[n];
  return BuildGridLayout(grid_, titles);
}

void RundownGrid::MarkGridSettingsChanged() {
  for (int p = kFirstPlaylist; p <= kLastPlaylist; ++p) {
    flags_.GridSettingsChanged[static_cast<std::size_t>(p)] = kSet;
  }
}

void RundownGrid::MarkPanelListsStale() { flags_.PanelListsStale.fill(kSet); }

void RundownGrid::RefreshPlaylistGrid(int playlist, bool take_focus, bool go_to_top) {
  if (!RundownStore::ValidPlaylist(playlist)) return;
  // A missing port and a closed window both become nullptr, which travels on into the redraw
  // instead of ending here.
  RefreshGrid(windows_ != nullptr ? windows_->GridOf(playlist) : nullptr, playlist, take_focus,
              go_to_top);
}

void RundownGrid::RefreshGrid(RundownGridSurface* grid, int playlist, bool take_focus,
                              bool go_to_top) {
  if (!RundownStore::ValidPlaylist(playlist)) return;
  // Built afresh on every call, so a changed ripple or PAL setting shows at the next redraw. The
  // playlist check above also guards this array index.
  const GridRenderContext context{
      .rows = parts_.rows,
      .grid = grid_,
      .channels = channels_,
      .ripple = parts_.settings.PlaylistSettings[static_cast<std::size_t>(playlist)].RippleEnable,
      .is_pal = parts_.settings.IsPal};
  rundown::RefreshPlaylistGrid(grid, context, playlist, take_focus, go_to_top);
}

Flag RundownGrid::CheckSelectionLocked(int playlist, int first, int last, Flag allow_preroll) {
  return rundown::CheckSelectionLocked(parts_.rows, playlist, first, last, allow_preroll,
                                       parts_.messages);
}

void RundownGrid::ShowRundownTally(int playlist, int panel,
                                   const serverlink::ChannelStatusRecord& status, bool loop_armed) {
  if (!RundownStore::ValidPlaylist(playlist) || panel < 1 || panel > 4 || windows_ == nullptr) {
    return;
  }
  if (RundownPanelSurface* panels = windows_->PanelsOf(playlist)) {
    rundown::ShowRundownTally(*panels, panel, status, loop_armed);
  }
}

void RundownGrid::DrawRundownMeters(int playlist, int panel, int count,
                                    const std::array<std::int16_t, 9>& levels) {
  if (!RundownStore::ValidPlaylist(playlist) || panel < 1 || panel > 4 || windows_ == nullptr) {
    return;
  }
  RundownPanelSurface* panels = windows_->PanelsOf(playlist);
  // This must come before Draw, which moves the stored peaks: a closed window would otherwise gain
  // peaks that were never painted.
  if (panels == nullptr) return;
  const std::vector<MeterStroke> strokes = meters_.Draw(playlist, panel, count, levels);
  if (!strokes.empty()) panels->PaintMeter(panel, strokes);
}

}  // namespace rundown
