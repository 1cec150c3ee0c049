#pragma once

// Drawing a playlist into its rundown grid (gridPL): the cell texts of every shown column kind,
// each line's colours by its event's state, the selection, and the duration total of the
// selected rows; also the ripple start times and the guard that commands run before they
// change selected rows.
//
// The grid sits behind RundownGridSurface, so the drawing runs the same on the window's widget
// and in tests. Only the lines the grid shows are drawn: a redraw costs the visible lines, not
// the playlist.

#include <QString>
#include <cstdint>
#include <functional>

#include "console/rundown/grid_settings.h"
#include "console/rundown/grid_words.h"
#include "console/rundown/rundown_store.h"

namespace foundation {
struct SettingsStore;
class OperatorMessages;
}  // namespace foundation

namespace rundown {

// Grid lines: line 0 is the header, lines 1..1000 show rows 1..1000 and line 1001 shows row 0.
inline constexpr int kGridLineCount = 1002;
inline constexpr int kLastGridLine = 1001;
// The event row a grid line shows.
inline int GridLineRow(int line) { return line == kLastGridLine ? 0 : line; }

// The grid as the drawing sees it. Lines count from 0 (the header line, which the drawing never
// touches); columns from 0. Colours are 0x00BBGGRR.
class RundownGridSurface {
 public:
  virtual ~RundownGridSurface() = default;
  virtual int LineCount() const = 0;
  virtual int ColumnCount() const = 0;
  virtual int TopLine() const = 0;
  virtual void SetTopLine(int line) = 0;
  // Whether the grid shows the line now (a line shown in part counts).
  virtual bool LineIsVisible(int line) const = 0;
  // The current line and column, and the other end of the selection (RowSel, ColSel).
  virtual int Row() const = 0;
  virtual int Col() const = 0;
  virtual int RowSel() const = 0;
  virtual void SetSelection(int row, int col, int row_sel, int col_sel) = 0;
  virtual int RowData(int line) const = 0;
  virtual void SetRowData(int line, int row) = 0;
  virtual void SetCellText(int line, int column, const QString& text) = 0;
  virtual void SetLineColours(int line, std::int32_t foreground, std::int32_t background) = 0;
  virtual void SetCellColours(int line, int column, std::int32_t foreground,
                              std::int32_t background) = 0;
  virtual void SetCellBackground(int line, int column, std::int32_t background) = 0;
  // Between the two the grid is hidden, so that it repaints once.
  virtual void BeginUpdate() = 0;
  virtual void EndUpdate() = 0;
  // lblTopSelTotal of the window.
  virtual void ShowSelectionTotal(const QString& text) = 0;
  virtual void TakeFocus() = 0;
};

// Channel facts from the console's settings; the panels' channels from `panel_channel`.
class SettingsGridChannels : public GridChannels {
 public:
  SettingsGridChannels(const foundation::SettingsStore& settings,
                       std::function<int(int playlist, int panel)> panel_channel);
  int PanelChannel(int playlist, int panel) const override;
  QString ChannelLabel(int channel) const override;
  int ProtectChannel(int channel) const override;
  std::int32_t ChannelColour(int channel) const override;

 private:
  const foundation::SettingsStore& settings_;
  std::function<int(int, int)> panel_channel_;
};

// What a redraw reads besides the grid.
struct GridRenderContext {
  RundownStore& rows;
  const GridSettings& grid;
  const GridChannels& channels;
  // RippleEnable of the playlist being drawn.
  bool ripple = false;
  bool is_pal = false;
};

// StartTime of the playlist's rows as the ripple display shows them: a running time from
// midnight through rows 0..1000, restarted by hard-start rows and by the row on air, passing
// midnight into hour 0. Rows not in use, of type 2 or more, or past post-roll are skipped. The
// rows are not marked changed for the playlist-server clients.
void RecomputeRippleTimes(RundownStore& rows, int playlist, bool is_pal);

// -1, after the operator was told ("The selected event(s) cannot be changed at this time!",
// titled "Selection Problem!"), when a row from `first` to `last` is on air, or pre-rolling while
// `allow_preroll` is 0; 0 otherwise, silently. `messages` may be null (nothing is shown).
Flag CheckSelectionLocked(const RundownStore& rows, int playlist, int first, int last,
                          Flag allow_preroll, foundation::OperatorMessages* messages);

// Redraws the lines `grid` shows of the playlist (ripple times first, when ripple is on). With
// no grid (the playlist's window is not open) only the ripple times change.
void RefreshPlaylistGrid(RundownGridSurface* grid, const GridRenderContext& context, int playlist,
                         bool take_focus, bool go_to_top);

}  // namespace rundown
