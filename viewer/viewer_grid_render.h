#pragma once

// Drawing the viewer's rundown grid: the text of every cell by column kind, the colours of each
// row by the state of its event, the device cells by their channel, the highlight of the
// selection and the duration total of the selected rows. The grid itself sits behind
// ViewerGridSurface, so the drawing runs the same on the window's grid and in tests. Also here:
// the grid's set-up from the grid settings, its tool tips, the printed lines, the one-row wheel
// scroll and the sizes of a resized window.

#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>
#include <vector>

#include "console/rundown/grid_settings.h"
#include "viewer/panel_channel_map.h"
#include "viewer/viewer_event_rows.h"
#include "viewer/viewer_settings.h"

namespace viewer {

// Row 0 is the heading row; rows 1..1001 show the rundown, row 1001 showing event row 0.
inline constexpr int kViewerGridRows = 1002;

// Column kinds the drawing treats specially.
inline constexpr int kKindDevice = 2;
inline constexpr int kKindStatus = 3;
inline constexpr int kKindControl = 10;
inline constexpr int kKindProtectDevice = 12;
inline constexpr int kKindProtectStatus = 13;

class ViewerGridSurface {
 public:
  virtual ~ViewerGridSurface() = default;
  virtual int RowCount() const = 0;
  virtual int ColumnCount() const = 0;
  // The first rundown row shown (1 or more).
  virtual int TopRow() const = 0;
  // The grid keeps the top row where it can show a full page.
  virtual void SetTopRow(int row) = 0;
  virtual bool RowIsVisible(int row) const = 0;
  // The current row and the other end of the selection, which spans whole rows.
  virtual int Row() const = 0;
  virtual int RowSel() const = 0;
  virtual void SetRowAndSelection(int row, int row_sel) = 0;
  virtual int RowData(int row) const = 0;
  virtual void SetRowData(int row, int value) = 0;
  // Row 0 gives the column's heading.
  virtual QString CellText(int row, int column) const = 0;
  virtual void SetCellText(int row, int column, const QString& text) = 0;
  // Colours are 0x00BBGGRR.
  virtual void SetRowColours(int row, std::int32_t background, std::int32_t foreground) = 0;
  virtual void SetCellColours(int row, int column, std::int32_t background,
                              std::int32_t foreground) = 0;
  virtual void SetCellBackground(int row, int column, std::int32_t background) = 0;
  // Hides the grid while many cells change, and shows the result at once.
  virtual void BeginUpdate() = 0;
  virtual void EndUpdate() = 0;
};

// The viewer's status colours 0..10 with their names and defaults.
void InitViewerStatusColourTypes(rundown::GridSettings& settings);

// Everything a cell's text or colour depends on besides its row.
struct ViewerRenderContext {
  const ViewerEventTable& rows;
  const ViewerTables& tables;
  const PanelChannelMap& panels;
};

QString ViewerTimeText(const ViewerEventRow& row);
QString ViewerDeviceText(const ViewerEventRow& row, int playlist, bool protect,
                         const ViewerRenderContext& context);
QString ViewerStatusText(const ViewerEventRow& row);
QString ViewerSecondStatusText(const ViewerEventRow& row);
QString ViewerControlLetters(const ViewerEventRow& row);
// An entry of the status colours, or -1 for none.
int ViewerStatusColourIndex(const ViewerEventRow& row);
int ViewerSecondColourIndex(const ViewerEventRow& row);
// The text of a cell of column kind `kind` for event row number `event_row`.
QString ViewerCellText(int kind, const ViewerEventRow& row, int event_row, int playlist,
                       const ViewerRenderContext& context);

// Draws the visible rows of the playlist and returns the duration total of the selection, or
// nothing when the selection's row data lie outside the table.
std::optional<QString> RenderViewerGrid(ViewerGridSurface& grid, const ViewerRenderContext& context,
                                        int playlist, bool go_to_top);

// The grid's columns as the grid settings lay them out (Grid_Prep).
struct ViewerGridColumn {
  int kind = -1;  // the column's data value; -1 when no kind is shown there
  QString heading;
  int width = 0;  // twips
  int alignment = rundown::kAlignLeftCentre;
};
struct ViewerGridFont {
  QString name;
  int size = 0;
  bool bold = false;
  bool italic = false;
};
struct ViewerGridLayout {
  std::vector<ViewerGridColumn> columns;
  ViewerGridFont cell_font;
  ViewerGridFont fixed_font;
  rundown::GridColourType selection;
  rundown::GridColourType cells;
  rundown::GridColourType fixed;
};
ViewerGridLayout BuildViewerGridLayout(const rundown::GridSettings& settings);

// The tool tip over a cell: on the heading row the column's tool tip; on a control cell the
// names of its control letters joined by "/"; otherwise, or when that gives nothing, the
// cell's own text, trimmed.
QString ViewerGridToolTip(const rundown::GridSettings& settings, int row, int kind,
                          const QString& cell_text);
QString ControlLetterNames(const QString& letters);

// One line per row whose first cell is not blank, the heading row included: every cell's text
// followed by a tab. With `missing_only`, only rows with a cell starting with "MISSING" in any
// letter case.
QStringList BuildPrintLines(const ViewerGridSurface& grid, bool missing_only);

// Moves the top row one row up (rotation above 0) or down, within 1 .. row count - 1.
void ScrollGridByWheel(ViewerGridSurface& grid, int rotation);

// A window's rectangle on the screen, edges included.
struct ScreenRect {
  int left = 0;
  int top = 0;
  int right = -1;
  int bottom = -1;
};
bool IsPointInWindow(const ScreenRect& rect, int x, int y);

// Sizes, in twips, of the grid and the banner in a window of the given size.
struct ViewerResizeLayout {
  int grid_width = 0;
  int grid_height = 0;
  int banner_width = 0;
};
ViewerResizeLayout ResizeViewerLayout(int window_width, int window_height);

}  // namespace viewer
