/*
 * Turns stored event rows into the texts and colours of the viewer's grid. RenderViewerGrid walks
 * the visible grid rows, looks each one up in the event table, asks ViewerCellText for the text of
 * each shown column kind, and then paints colours from broad to narrow: the row's state, the
 * selection, and last the single cells of server events. The status texts and colour indexes are
 * built by rules in which a later match replaces an earlier one, so the order of those lines is
 * part of the result. The remaining functions work on settings, cell texts or sizes and keep no
 * state between calls.
 */
#include "viewer/viewer_grid_render.h"

#include <algorithm>

#include "console/foundation/entry_filters.h"
#include "console/foundation/timecode.h"

namespace viewer {

namespace {

using rundown::kFrames;
using rundown::kHours;
using rundown::kMinutes;
using rundown::kSeconds;

// Colours are 0x00BBGGRR, so the high byte of the three is blue and 0xFF0000 is not red.
constexpr std::int32_t kBlue = 0xFF0000;
constexpr std::int32_t kWhite = 0xFFFFFF;
constexpr std::int32_t kBlack = 0x000000;

struct StatusDefault {
  const char16_t* name;
  std::int32_t foreground;
};

// The position in this table is the index that ViewerStatusColourIndex and ViewerSecondColourIndex
// return, so entries can't be reordered without changing both functions.
constexpr StatusDefault kStatusDefaults[rundown::kStatusColourCount] = {
    {u"Missing Media", kBlue},
    {u"PreRoll", kBlue},
    {u"Pri. On-Air", kBlue},
    {u"Sec. On-Air", kBlue},
    {u"Pri. Done", kBlack},
    {u"Sec. Done", kBlue},
    {u"Program", kBlue},
    {u"Valid", kBlue},
    {u"Cued", kBlue},
    {u"", kBlack},
    {u"", kBlack},
};

// TimeBytes start with the frames while the text starts with the hours: {5, 4, 3, 2} gives
// 02:03:04:05.
QString TimeText(const TimeBytes& t) {
  return foundation::HmsfToText(t[kHours], t[kMinutes], t[kSeconds], t[kFrames]);
}

// The status text of one device: its media state, then each later rule that applies.
QString StatusText(std::uint8_t media_state, std::uint8_t loading, std::uint8_t run_state,
                   bool expired, bool second_device) {
  // Media state gives the first text, and each rule below may replace it. With media state 3,
  // loading 1 and run state 7 the text goes from "Valid" to "Loading" to "On-Air". Run states 0, 6
  // and 9 match no rule and leave the text as it was.
  QString t;
  switch (media_state) {
    case 0:
      t = QStringLiteral("Unknown");
      break;
    case 1:
    case 2:
      t = QStringLiteral("Missing");
      break;
    case 3:
      // The word "Server" is added for the second device in this state alone; state 5 reads the
      // same for both devices.
      if (second_device) {
        t = expired ? QStringLiteral("Expired Server") : QStringLiteral("Valid Server");
      } else {
        t = expired ? QStringLiteral("Expired") : QStringLiteral("Valid");
      }
      break;
    case 5:
      t = expired ? QStringLiteral("Expired") : QStringLiteral("Valid");
      break;
    case 4:
      t = QStringLiteral("Not Valid");
      break;
    // Other media states, such as 6 and 7, leave the text empty unless a loading or run state
    // fills it.
    default:
      break;
  }
  if (loading == 1) t = QStringLiteral("Loading");
  if (run_state == 1) t = QStringLiteral("Cueing");
  if (run_state >= 2 && run_state <= 4) t = QStringLiteral("Cued");
  if (run_state == 5) t = QStringLiteral("Pre-Roll");
  if (run_state == 7) t = QStringLiteral("On-Air");
  // For the second device run state 8 changes nothing, so a row with media state 5 goes on reading
  // "Valid".
  if (run_state == 8 && !second_device) t = QStringLiteral("Post-Roll");
  // This also matches 11 and 12, so the two more exact rules have to come after it. A value such
  // as 13 stays "Done".
  if (run_state >= 10) t = QStringLiteral("Done");
  if (run_state == 11) t = QStringLiteral("Aborted");
  if (run_state == 12) t = QStringLiteral("Skipped");
  return t;
}

// Index -1 means that no status colour applies, and the null result tells the caller to use the
// blank colours. The pointer leads into the settings passed in and is good only as long as they
// are.
const rundown::GridColourType* StatusEntry(const rundown::GridSettings& grid, int index) {
  if (index < 0 || index >= rundown::kStatusColourCount) return nullptr;
  return &grid.StatusColours[static_cast<std::size_t>(index)];
}

}  // namespace

// Sets the colours in use as well as the defaults, so a call after custom status colours were set
// replaces them. Every entry gets a white background; the table above varies the name and the
// foreground.
void InitViewerStatusColourTypes(rundown::GridSettings& settings) {
  for (int i = 0; i < rundown::kStatusColourCount; ++i) {
    rundown::GridColourType& entry = settings.StatusColours[static_cast<std::size_t>(i)];
    entry.Name = QString::fromUtf16(kStatusDefaults[i].name);
    entry.DefaultForeground = kStatusDefaults[i].foreground;
    entry.DefaultBackground = kWhite;
    entry.Foreground = entry.DefaultForeground;
    entry.Background = entry.DefaultBackground;
  }
}

QString ViewerTimeText(const ViewerEventRow& row) { return TimeText(row.AirTime); }

// A server event names a panel, not a channel. The panel map turns playlist and panel into a
// channel, and with `protect` the console settings turn that into its protect channel before the
// label is looked up. If panel 2 of playlist 1 is on channel 7 and channel 7 is protected by 8,
// the result is the label of 7 or of 8. Device codes without a case give an empty text.
QString ViewerDeviceText(const ViewerEventRow& row, int playlist, bool protect,
                         const ViewerRenderContext& context) {
  switch (row.Device) {
    case rundown::kDeviceAuto:
    case rundown::kDeviceAutoAlt:
      return QStringLiteral("Auto");
    case rundown::kDeviceSwitcher:
      return QStringLiteral("MCS");
    case rundown::kDeviceServer: {
      int channel = context.panels.Channel(playlist, row.Panel);
      if (protect) channel = context.tables.console.ProtectChannel(channel);
      return context.tables.console.ChannelLabel(channel);
    }
    default:
      return QString();
  }
}

QString ViewerStatusText(const ViewerEventRow& row) {
  return StatusText(row.MediaState, row.Loading, row.RunState, row.Expired == 1, false);
}

// The second device has its own media, loading and run states but shares the Expired field with
// the first.
QString ViewerSecondStatusText(const ViewerEventRow& row) {
  return StatusText(row.MediaState2, row.Loading2, row.RunState2, row.Expired == 1, true);
}

// The letters come in a fixed order, and M or A is present in every result, so it is not empty.
// Lock must be exactly 1, whereas the other flags count when nonzero, because a set flag is stored
// as -1. Lock 1 with ManualStart and TallyRoll at -1 gives "LMR".
QString ViewerControlLetters(const ViewerEventRow& row) {
  QString letters;
  if (row.Lock == 1) letters += u'L';
  letters += row.ManualStart ? u'M' : u'A';
  if (row.NewsLink) letters += u'N';
  if (row.HardStart) letters += u'H';
  if (row.TallyRoll) letters += u'R';
  if (row.TallyCueNext) letters += u'C';
  return letters;
}

// Starts from "no colour" and lets later rules win, so run state outranks media state and media
// state outranks the segment. Segment 2 with media state 2 goes from 6 to 0; media state 3 with
// run state 7 goes from 7 to 2.
int ViewerStatusColourIndex(const ViewerEventRow& row) {
  int index = -1;
  if (row.Segment > 0) index = 6;
  if (row.MediaState == 2 || row.MediaState == 6) index = 0;
  if (row.MediaState == 7) index = 9;
  if (row.MediaState == 3) index = 7;
  if (row.RunState >= 2 && row.RunState <= 4) index = 8;
  if (row.RunState == 5) index = 1;
  // Types 0 and 1, server and break, use the primary entries 2 and 4; higher types use the
  // secondary entries 3 and 5. The done colour starts at run state 8 for the first group but at 10
  // for the second, so type 64 in run state 8 keeps what the media state chose.
  if (row.Type <= 1) {
    if (row.RunState == 7) index = 2;
    if (row.RunState >= 8) index = 4;
  } else {
    if (row.RunState == 7) index = 3;
    if (row.RunState >= 10) index = 5;
  }
  return index;
}

// Unlike the first device's index, this one ignores the event type: a type 64 event on air gives 2
// here and 3 there. Media states 6 and 7 choose nothing, and done starts at run state 10 for every
// type.
int ViewerSecondColourIndex(const ViewerEventRow& row) {
  int index = -1;
  if (row.Segment > 0) index = 6;
  if (row.MediaState2 == 2) index = 0;
  if (row.MediaState2 == 3) index = 7;
  if (row.RunState2 >= 2 && row.RunState2 <= 4) index = 8;
  if (row.RunState2 == 5) index = 1;
  if (row.RunState2 == 7) index = 2;
  if (row.RunState2 >= 10) index = 4;
  return index;
}

QString ViewerCellText(int kind, const ViewerEventRow& row, int event_row, int playlist,
                       const ViewerRenderContext& context) {
  // An unused row is blank in every column, its row number included.
  if (row.InUse == 0) return QString();
  switch (kind) {
    case 0:
      return QString::number(event_row);
    case 1:
      return ViewerTimeText(row);
    case kKindDevice:
      // The memo check comes before the device, so a memo whose device field says server still
      // reads "Memo".
      if (row.Type == rundown::kTypeMemo) return QStringLiteral("Memo");
      return ViewerDeviceText(row, playlist, false, context);
    case kKindStatus:
      return ViewerStatusText(row);
    case 4:
      switch (row.Type) {
        case rundown::kTypeServer:
          return QStringLiteral("Server");
        case rundown::kTypeBreak:
          return QStringLiteral("Break");
        case rundown::kTypeMemo:
          return QStringLiteral("Memo");
        default:
          return QString();
      }
    case 5: {
      // The server ID is padded with NULs. Stripping them lets an all-NUL field count as empty and
      // keeps NULs out of the joined text: "ABC" followed by five NULs gives "ABC / " and then the
      // event's ID.
      const QString server_id = foundation::StripNulls(row.ServerId);
      if (row.MediaState == 4 && !server_id.isEmpty()) {
        return server_id + QStringLiteral(" / ") + row.Id;
      }
      return row.Id;
    }
    case 6:
      return row.Segment == 0 ? QString() : QString::number(row.Segment);
    case 7:
      return row.Title;
    case 8:
      return TimeText(row.Duration);
    case 9:
      // Media state 2 hides this time. State 1 also reads "Missing" in the status column but still
      // shows it.
      return row.MediaState == 2 ? QString() : TimeText(row.Som);
    case kKindControl:
      return ViewerControlLetters(row);
    case kKindProtectDevice:
      return ViewerDeviceText(row, playlist, true, context);
    case kKindProtectStatus:
      return ViewerSecondStatusText(row);
    case 14:
      return row.Agency;
    case 15:
      return row.Udf1;
    case 16:
      return row.Udf2;
    case 17:
      return row.Udf3;
    case 18:
      return row.Udf4;
    default:
      return QString();
  }
}

std::optional<QString> RenderViewerGrid(ViewerGridSurface& grid, const ViewerRenderContext& context,
                                        int playlist, bool go_to_top) {
  const rundown::GridSettings& settings = context.tables.grid;
  // Has to come before the selection is read below, or the highlight and the total would use the
  // old rows.
  if (go_to_top) {
    grid.SetTopRow(1);
    grid.SetRowAndSelection(1, 1);
  }
  const int current = grid.Row();
  const int selection_end = grid.RowSel();
  // The current row can be either end of the selection: current 12 with other end 5 highlights
  // rows 5 to 12.
  const int first_selected = std::min(current, selection_end);
  const int last_selected = std::max(current, selection_end);
  const int column_count = grid.ColumnCount();
  // The grid column of each shown kind; -1 when the kind has no column in this grid.
  std::array<int, rundown::kGridColumnKinds> column_of{};
  for (int k = 0; k < rundown::kGridColumnKinds; ++k) {
    const rundown::GridColumnSetting& c = settings.GridColumns[static_cast<std::size_t>(k)];
    // Visible is a flag with -1 for true. The bounds check keeps a setting with a column number
    // the grid doesn't have from writing outside it.
    const bool shown = c.Visible == -1 && c.Column >= 0 && c.Column < column_count;
    column_of[static_cast<std::size_t>(k)] = shown ? c.Column : -1;
  }
  const rundown::GridColourType& blank = settings.SelectColours[rundown::kSelectBlank];
  const rundown::GridColourType& selected = settings.SelectColours[rundown::kSelectSelected];

  grid.BeginUpdate();
  // Row 0 is the heading, so drawing starts at 1 or later and stops at the first row that isn't
  // visible. The cost of a redraw depends on the window's height and not on the length of the
  // rundown.
  for (int r = std::max(grid.TopRow(), 1); r < grid.RowCount() && grid.RowIsVisible(r); ++r) {
    // Row numbers up to the last event row map to themselves; grid row 1001 wraps to event row 0.
    const int event_row = r <= rundown::kLastRow ? r : r % rundown::kRowCount;
    grid.SetRowData(r, event_row);
    // Stands in when the table has no such row, so that the row's cells are still written and old
    // text is cleared.
    static const ViewerEventRow kEmpty;
    const ViewerEventRow* found = context.rows.Find(playlist, event_row);
    const ViewerEventRow& row = found != nullptr ? *found : kEmpty;
    for (int k = 0; k < rundown::kGridColumnKinds; ++k) {
      const int column = column_of[static_cast<std::size_t>(k)];
      // Blank texts are written too, which removes what an earlier drawing left. If two kinds
      // share a column, the higher kind is written last and stays.
      if (column >= 0)
        grid.SetCellText(r, column, ViewerCellText(k, row, event_row, playlist, context));
    }

    // Media states 0 and 1 keep the blank colours whatever the run state is.
    const rundown::GridColourType* status = nullptr;
    if (row.InUse == 1 && row.MediaState > 1)
      status = StatusEntry(settings, ViewerStatusColourIndex(row));
    const rundown::GridColourType& row_colours = status != nullptr ? *status : blank;
    grid.SetRowColours(r, row_colours.Background, row_colours.Foreground);
    // Kept from before the highlight, because the status cell of a selected server row is given
    // this background again below.
    const std::int32_t row_background = row_colours.Background;
    if (r >= first_selected && r <= last_selected) {
      grid.SetRowColours(r, selected.Background, selected.Foreground);
    }

    // The cell colours have to follow the row colours, which would otherwise paint over them.
    // Breaks, memos and other types keep the plain row colours in these cells.
    if (row.InUse != 0 && row.Type == rundown::kTypeServer) {
      const int channel = context.panels.Channel(playlist, row.Panel);
      const ViewerConsoleSettings& console = context.tables.console;
      if (const int c = column_of[kKindStatus]; c >= 0) {
        // The status colour shows through the selection highlight.
        grid.SetCellBackground(r, c, row_background);
      }
      if (const int c = column_of[kKindDevice]; c >= 0) {
        grid.SetCellBackground(r, c, console.ChannelColour(channel));
      }
      if (const int c = column_of[kKindProtectStatus]; c >= 0) {
        // With no entry for the second device the cell takes the blank colours, not those of its
        // row, even inside the selection.
        const rundown::GridColourType* second = StatusEntry(settings, ViewerSecondColourIndex(row));
        const rundown::GridColourType& colours = second != nullptr ? *second : blank;
        grid.SetCellColours(r, c, colours.Background, colours.Foreground);
      }
      if (const int c = column_of[kKindProtectDevice]; c >= 0) {
        grid.SetCellBackground(r, c, console.ChannelColour(console.ProtectChannel(channel)));
      }
    }
  }

  const int last = grid.RowCount() - 1;
  // Puts back the two ends as they were read, keeping their direction. If either lies past the
  // grid's rows, both move to the last row.
  if (current < grid.RowCount() && selection_end < grid.RowCount()) {
    grid.SetRowAndSelection(current, selection_end);
  } else {
    grid.SetRowAndSelection(last, last);
  }
  std::optional<QString> total;
  // The ends are translated through the row data that the loop above stores, so the total has to
  // come after the drawing. It reads Row and RowSel again because the lines above may have moved
  // them.
  if (auto sum = context.rows.SumViewerDurations(playlist, grid.RowData(grid.Row()),
                                                 grid.RowData(grid.RowSel()),
                                                 context.tables.console.FrameRate)) {
    total = sum->text;
  }
  // Nothing returns between BeginUpdate and this call; an early return added there would leave the
  // grid hidden.
  grid.EndUpdate();
  return total;
}

// The number of columns is the number of visible kinds, and each kind then goes to the column its
// setting names. With three visible kinds set to columns 0, 1 and 9, the last is not placed and
// column 2 keeps kind -1. If two kinds name one column, the higher kind wins, as it does when
// drawing.
ViewerGridLayout BuildViewerGridLayout(const rundown::GridSettings& settings) {
  ViewerGridLayout layout;
  int count = 0;
  for (const rundown::GridColumnSetting& c : settings.GridColumns) count += c.Visible == -1 ? 1 : 0;
  layout.columns.resize(static_cast<std::size_t>(count));
  for (int k = 0; k < rundown::kGridColumnKinds; ++k) {
    const rundown::GridColumnSetting& c = settings.GridColumns[static_cast<std::size_t>(k)];
    // A column number outside the grid places nothing.
    if (c.Visible != -1 || c.Column < 0 || c.Column >= count) continue;
    ViewerGridColumn& column = layout.columns[static_cast<std::size_t>(c.Column)];
    column.kind = k;
    column.heading = settings.GridColumnHeaders[static_cast<std::size_t>(k)];
    column.width = c.Width;
    column.alignment = c.Alignment;
  }
  // Font slot 1 belongs to the cells and slot 2 to the fixed row. Bold and italic count as set for
  // any nonzero value, so -1 works as true.
  auto font = [&settings](int n) {
    const auto i = static_cast<std::size_t>(n);
    return ViewerGridFont{settings.GridFontName[i], settings.GridFontSize[i],
                          settings.GridFontBold[i] != 0, settings.GridFontItalic[i] != 0};
  };
  layout.cell_font = font(1);
  layout.fixed_font = font(2);
  layout.selection = settings.SelectColours[rundown::kSelectSelected];
  layout.cells = settings.SelectColours[rundown::kSelectBlank];
  layout.fixed = settings.SelectColours[rundown::kSelectFixed];
  return layout;
}

// Letters without a name are skipped, so a text with none of them gives an empty result, on which
// ViewerGridToolTip falls back to the cell's own text.
QString ControlLetterNames(const QString& letters) {
  QStringList names;
  for (const QChar c : letters) {
    switch (c.unicode()) {
      case u'L':
        names << QStringLiteral("Locked");
        break;
      case u'M':
        names << QStringLiteral("Manual Start");
        break;
      case u'A':
        names << QStringLiteral("Auto Start");
        break;
      case u'N':
        names << QStringLiteral("News Link");
        break;
      case u'H':
        names << QStringLiteral("Hard Start");
        break;
      case u'R':
        names << QStringLiteral("Tally Roll");
        break;
      case u'C':
        names << QStringLiteral("Tally Cue Next");
        break;
      case u'U':
        names << QStringLiteral("Up Count");
        break;
      default:
        break;
    }
  }
  return names.join(u'/');
}

QString ViewerGridToolTip(const rundown::GridSettings& settings, int row, int kind,
                          const QString& cell_text) {
  QString text;
  if (row == 0) {
    // A column without a kind arrives as -1 and must not be used as an index.
    if (kind >= 0 && kind < rundown::kGridColumnKinds) {
      text = settings.GridColumns[static_cast<std::size_t>(kind)].ToolTip.trimmed();
    }
  } else if (kind == kKindControl) {
    text = ControlLetterNames(cell_text);
  }
  return text.isEmpty() ? cell_text.trimmed() : text;
}

QStringList BuildPrintLines(const ViewerGridSurface& grid, bool missing_only) {
  QStringList lines;
  const int columns = grid.ColumnCount();
  for (int r = 0; r < grid.RowCount(); ++r) {
    // The column check comes first so that a grid without columns is not asked for cell 0. A blank
    // first cell drops the row even if another cell says "Missing".
    if (columns == 0 || grid.CellText(r, 0).trimmed().isEmpty()) continue;
    QString line;
    bool missing = false;
    for (int c = 0; c < columns; ++c) {
      const QString text = grid.CellText(r, c);
      // The test looks at the start of each cell without trimming: "missing" and "MISSINGNO"
      // count, "Not Missing" does not.
      missing = missing || text.toUpper().startsWith(QStringLiteral("MISSING"));
      line += text;
      line += u'\t';
    }
    if (!missing_only || missing) lines << line;
  }
  return lines;
}

void ScrollGridByWheel(ViewerGridSurface& grid, int rotation) {
  const int top = grid.TopRow();
  // The size of the rotation doesn't matter, just its sign: -360 moves one row, and 0 counts as
  // down.
  const int row = rotation > 0 ? std::max(top - 1, 1) : std::min(top + 1, grid.RowCount() - 1);
  grid.SetTopRow(row);
}

// Since both edges belong to the window, a default ScreenRect with right and bottom at -1 contains
// no point.
bool IsPointInWindow(const ScreenRect& rect, int x, int y) {
  return x >= rect.left && x <= rect.right && y >= rect.top && y <= rect.bottom;
}

ViewerResizeLayout ResizeViewerLayout(int window_width, int window_height) {
  constexpr int kLeft = 60;
  constexpr int kGridTop = 1200;
  constexpr int kRightMargin = 190;
  constexpr int kBottomMargin = 950;
  ViewerResizeLayout layout;
  // For a width of 12315 this is 12315 - 60 - 190 = 12065. A window narrower than the margins
  // would give a negative size, so the result stops at 0.
  layout.grid_width = std::max(window_width - kLeft - kRightMargin, 0);
  layout.grid_height = std::max(window_height - kGridTop - kBottomMargin, 0);
  layout.banner_width = std::max(window_width - kLeft - kRightMargin, 0);
  return layout;
}

}  // namespace viewer
