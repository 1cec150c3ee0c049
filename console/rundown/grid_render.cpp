/*
 * Paints the visible lines of one playlist into a grid and works out the data around them. A
 * refresh first brings the ripple start times up to date, then reads the selection, draws line by
 * line, sets the selection again and finally totals the selected rows. That order matters: the
 * cell texts show the start times just computed, and the total reads the row numbers that drawing
 * stores in the lines. Channel facts come through GridChannels, where 0 stands for no channel.
 */
#include "console/rundown/grid_render.h"

#include <cmath>
#include <limits>

#include "console/foundation/operator_messages.h"
#include "console/foundation/server_channels.h"
#include "console/foundation/settings_store.h"
#include "console/foundation/timecode.h"
#include "console/rundown/row_editing.h"

namespace rundown {

namespace {

struct LineColours {
  std::int32_t foreground = 0;
  std::int32_t background = 0;
};

void DrawLine(RundownGridSurface& grid, const GridRenderContext& c, int playlist, int line,
              int sel_top, int sel_bottom) {
  const int row = GridLineRow(line);
  grid.SetRowData(line, row);
  const RundownEvent& e = c.rows.Event(playlist, row);
  const int columns = grid.ColumnCount();
  // Gives -1 for a kind that is hidden or whose configured column lies outside this grid, so that
  // no cell call gets a bad index. In a grid of 23 columns, a kind set to column 40 is skipped.
  auto column_of = [&](int kind) -> int {
    const GridColumnSetting& s = c.grid.GridColumns[static_cast<std::size_t>(kind)];
    if (s.Visible == 0 || s.Column < 0 || s.Column >= columns) return -1;
    return s.Column;
  };

  for (int kind = 0; kind < kGridColumnKinds; ++kind) {
    const int column = column_of(kind);
    if (column < 0) continue;
    grid.SetCellText(line, column, GridCellText(kind, e, row, playlist, c.ripple, c.channels));
  }

  // The blank colours are the fallback: they stay for rows not in use, for media states below
  // kMediaMissing2 and for events without an entry from PrimaryStatusColour.
  const GridColourType& blank = c.grid.SelectColours[kSelectBlank];
  LineColours colours{blank.Foreground, blank.Background};
  if (e.in_use() && e.MediaState >= kMediaMissing2) {
    if (const std::optional<int> entry = PrimaryStatusColour(e)) {
      const GridColourType& status = c.grid.StatusColours[static_cast<std::size_t>(*entry)];
      colours = {status.Foreground, status.Background};
    }
  }
  grid.SetLineColours(line, colours.foreground, colours.background);
  // Kept from before the selection colours go on, so that the status cell of a selected server row
  // can still show the event's state.
  const std::int32_t row_background = colours.background;

  if (line >= sel_top && line <= sel_bottom) {
    const GridColourType& selected = c.grid.SelectColours[kSelectSelected];
    grid.SetLineColours(line, selected.Foreground, selected.Background);
  }

  // The steps below recolour single cells on top of the line colours, so they must come after both
  // SetLineColours calls. Rows other than server events are finished here.
  if (!e.in_use() || e.Type != kTypeServer || e.Device != kDeviceServer) return;
  const int channel = c.channels.PanelChannel(playlist, e.Panel);
  if (const int column = column_of(kKindStatus); column >= 0) {
    grid.SetCellBackground(line, column, row_background);
  }
  if (const int column = column_of(kKindDevice); column >= 0) {
    // A panel without a channel blends into the row's own background.
    grid.SetCellBackground(line, column,
                           channel == 0 ? row_background : c.channels.ChannelColour(channel));
  }
  if (const int column = column_of(kKindProtectStatus); column >= 0) {
    const std::optional<int> entry = SecondDeviceStatusColour(e);
    const GridColourType& second =
        entry ? c.grid.StatusColours[static_cast<std::size_t>(*entry)] : blank;
    grid.SetCellColours(line, column, second.Foreground, second.Background);
  }
  if (const int column = column_of(kKindProtectDevice); column >= 0) {
    grid.SetCellBackground(line, column,
                           c.channels.ChannelColour(c.channels.ProtectChannel(channel)));
  }
}

}  // namespace

// The settings are held by reference, so the store must outlive this object; each call reads the
// values it holds at that moment.
SettingsGridChannels::SettingsGridChannels(
    const foundation::SettingsStore& settings,
    std::function<int(int playlist, int panel)> panel_channel)
    : settings_(settings), panel_channel_(std::move(panel_channel)) {}

// An invalid playlist, a panel outside 1 to 4, an empty callback and an invalid channel number all
// give 0, so callers have a single value to test for.
int SettingsGridChannels::PanelChannel(int playlist, int panel) const {
  if (!RundownStore::ValidPlaylist(playlist) || panel < 1 || panel > 4 || !panel_channel_) {
    return 0;
  }
  const int channel = panel_channel_(playlist, panel);
  return foundation::ValidServerChannel(channel) ? channel : 0;
}

QString SettingsGridChannels::ChannelLabel(int channel) const {
  return foundation::ValidServerChannel(channel)
             ? settings_.ServerChannelSettings[static_cast<size_t>(channel)].Label
             : QString();
}

int SettingsGridChannels::ProtectChannel(int channel) const {
  if (!foundation::ValidServerChannel(channel)) return 0;
  const int partner = settings_.ServerChannelSettings[static_cast<size_t>(channel)].ProtectChannel;
  return foundation::ValidServerChannel(partner) ? partner : 0;
}

std::int32_t SettingsGridChannels::ChannelColour(int channel) const {
  if (!foundation::ValidServerChannel(channel)) return 0;
  const double colour =
      settings_.ServerChannelSettings[static_cast<size_t>(channel)].BackgroundColor;
  // The colour number is held as a floating-point value; one that is no 32-bit colour gives
  // black rather than a wrapped value.
  if (!std::isfinite(colour) || colour < std::numeric_limits<std::int32_t>::min() ||
      colour > std::numeric_limits<std::int32_t>::max()) {
    return 0;
  }
  return static_cast<std::int32_t>(colour);
}

// Each counted row takes the running time as its start and then adds its duration to it. A row
// starting at 23:59:50:00 and lasting 00:00:20:10 puts the next one at 00:00:10:10.
void RecomputeRippleTimes(RundownStore& rows, int playlist, bool is_pal) {
  if (!RundownStore::ValidPlaylist(playlist)) return;
  TimeBytes t{};
  for (int row = kFirstRow; row <= kLastRow; ++row) {
    RundownEvent& e = rows.Event(playlist, row);
    if (!e.in_use() || e.Type >= 2 || e.RunState > kRunOnAir) continue;
    if (e.HardStart != 0) t = e.AirTime;
    // Tested after the hard start, so a row on air keeps its actual start even when it also has a
    // hard start.
    if (e.RunState == kRunOnAir) t = e.StartTime;
    e.StartTime = t;
    // The sum is made in a copy, so a failed addition leaves the running time untouched.
    TimeBytes next = t;
    // A sum the time bytes cannot hold is skipped: the chain goes on from where it stood.
    if (foundation::AddTimecodeFields(is_pal, next[kFrames], next[kSeconds], next[kMinutes],
                                      next[kHours], e.Duration[kFrames], e.Duration[kSeconds],
                                      e.Duration[kMinutes], e.Duration[kHours], /*wrap=*/true,
                                      /*no_day_check=*/false)) {
      t = next;
    }
  }
}

Flag CheckSelectionLocked(const RundownStore& rows, int playlist, int first, int last,
                          Flag allow_preroll, foundation::OperatorMessages* messages) {
  if (!RundownStore::ValidPlaylist(playlist)) return kClear;
  bool locked = false;
  // The range is clamped to the existing rows, and one that runs backwards holds no rows and is
  // never locked. The loop stops at the first locked row, so the operator gets one warning however
  // many there are.
  for (int row = std::max(first, kFirstRow); row <= std::min(last, kLastRow) && !locked; ++row) {
    const std::uint8_t state = rows.Event(playlist, row).RunState;
    locked = state == kRunOnAir ||
             (allow_preroll == 0 && (state == kRunPreRoll || state == kRunPreRoll + 1));
  }
  if (!locked) return kClear;
  if (messages != nullptr) {
    messages->ShowWarning(QStringLiteral("The selected event(s) cannot be changed at this time!"),
                          QStringLiteral("Selection Problem!"));
  }
  return kSet;
}

void RefreshPlaylistGrid(RundownGridSurface* grid, const GridRenderContext& context, int playlist,
                         bool take_focus, bool go_to_top) {
  if (!RundownStore::ValidPlaylist(playlist)) return;
  if (context.ripple) RecomputeRippleTimes(context.rows, playlist, context.is_pal);
  if (grid == nullptr) return;

  if (go_to_top) {
    // Must come before the selection is read below, or the old position would be drawn and
    // restored.
    grid->SetTopLine(1);
    grid->SetSelection(1, grid->Col(), 1, grid->Col());
  }
  const int row = grid->Row();
  const int row_sel = grid->RowSel();
  const int col = grid->Col();
  const int sel_top = std::min(row, row_sel);
  const int sel_bottom = std::max(row, row_sel);

  grid->BeginUpdate();
  const int lines = std::min(grid->LineCount(), kGridLineCount);
  // Starts below the header and ends at the first line the grid does not show.
  for (int line = std::max(grid->TopLine(), 1); line < lines && grid->LineIsVisible(line); ++line) {
    DrawLine(*grid, context, playlist, line, sel_top, sel_bottom);
  }

  const int last_column = grid->ColumnCount() - 1;
  if (row < grid->LineCount() && row_sel < grid->LineCount()) {
    // Both ends keep their direction, while the selection is stretched to the last column. A
    // current column at or past the last one becomes 0.
    grid->SetSelection(row, col < last_column ? col : 0, row_sel, last_column);
  } else {
    const int last_line = grid->LineCount() - 1;
    grid->SetSelection(last_line, 0, last_line, last_column);
  }
  // The lines are read back from the grid because the selection may just have moved to the last
  // line. Without a total, the text shown before stays.
  const std::optional<TimecodeParts> total =
      SumSelectedDuration(context.rows, playlist, grid->RowData(grid->Row()),
                          grid->RowData(grid->RowSel()), context.is_pal);
  if (total) grid->ShowSelectionTotal(total->text);
  grid->EndUpdate();
  if (take_focus) grid->TakeFocus();
}

}  // namespace rundown
