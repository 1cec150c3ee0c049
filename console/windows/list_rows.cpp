// Rows of a list made from the window's marks, and the split of a segment window's loaded clip
// into pieces of one duration.

#include "console/foundation/entry_filters.h"
#include "console/foundation/settings_store.h"
#include "console/foundation/timecode.h"
#include "console/foundation/station/operator_dialogs.h"
#include "console/mediadb/id_dialog_context.h"
#include "console/serverlink/frame_count_timecode.h"
#include "console/serverlink/reply_handlers.h"
#include "console/serverlink/server_link.h"
#include "console/windows/list_window.h"

namespace windows {
namespace {

// The split stops here: a list of more pieces is not what the operator meant.
constexpr int kSplitRowLimit = 100;

}  // namespace

// The subtraction is out minus in: marks at second 10 and second 25 give 15 seconds. A segment
// list goes through the wrapping form, a digitise list through the plain one.
QString ListWindow::RowDuration(const QString& mark_in, const QString& mark_out) const {
  if (kind_ == ListKind::kSegment) {
    return foundation::AddSubtractTimecodeWrap(IsPal(), mark_out, mark_in, QStringLiteral("-"),
                                               true);
  }
  return foundation::AddSubtractTimecode(IsPal(), mark_out, mark_in, QStringLiteral("-"));
}

// Fills row 1 when its key cell is blank, so a fresh grid does not keep an empty first line;
// otherwise the cells go into a new row. The returned index holds only until the next sort.
int ListWindow::PlaceRow(const QStringList& cells, int key_column) {
  ListGrid& grid = state_.grid;
  int row = 1;
  // The count is tested first so that row 1 is not read in a grid without it.
  if (grid.Rows() < 2 || !grid.Cell(1, key_column).trimmed().isEmpty()) row = grid.AppendRow();
  grid.SetRowCells(row, cells);
  return row;
}

void ListWindow::AddEntry(const QString& id) {
  const bool segment = kind_ == ListKind::kSegment;
  QString kill_date;
  QString agency;
  QString type;
  if (segment) {
    const int ch = Channel();
    // A window bound to no channel still gets its entry, with kill date, agency and type left
    // blank.
    if (ch >= 1 && ch <= 32) {
      const serverlink::ClipInfoRecord& clip = s_.link.LoadedClipInfo(ch);
      kill_date = foundation::StripNulls(clip.KillDate);
      agency = foundation::StripNulls(clip.Agency);
      type = foundation::StripNulls(clip.ClipType);
    }
  } else {
    kill_date = services_.lists.DigitiseKillDate.trimmed();
    if (kill_date.isEmpty())
      kill_date = mediadb::DialogDateText(mediadb::DefaultKillDate(s_.clock));
  }
  ListGrid& grid = state_.grid;
  const int column = grid.Col();
  QStringList cells(grid.Cols());
  cells[list_col::kCheck] = QStringLiteral("1");
  cells[list_col::kId] = id;
  cells[list_col::kDescription] = state_.description;
  cells[list_col::kStart] = state_.mark_in;
  cells[list_col::kEnd] = state_.mark_out;
  cells[list_col::kDuration] = RowDuration(state_.mark_in, state_.mark_out);
  cells[list_col::kKillDate] = kill_date;
  cells[list_col::kAgency] = agency;
  cells[list_col::kType] = type;
  cells[list_col::kStatus] = QStringLiteral("0");
  // The key column both tells a used first row from a blank one and orders the list: ID for
  // segments, start for digitising.
  const int key = segment ? list_col::kId : list_col::kStart;
  const int placed = PlaceRow(cells, key);
  // The new row stays current wherever the sort puts it.
  const int row = grid.SortRows(key, segment ? ListSort::kGeneric : ListSort::kTextNoCase, placed);
  grid.SetCurrent(row, column);
  Paint(ListWindowView::kGrid);
}

// Cuts from split_position_ to the clip's end and leaves both it and next_id_ advanced, so the two
// must be set before the call. With the position at 0, a 30-second duration and a clip ending at
// second 70, the pieces are 0 to 30, 30 to 60 and 60 to 70; the next pass finds the position at
// the end and stops.
void ListWindow::Split(const QString& duration) {
  if (kind_ != ListKind::kSegment) return;
  const int ch = Channel();
  serverlink::ClipInfoRecord none;
  const serverlink::ClipInfoRecord& clip = ch >= 1 && ch <= 32 ? s_.link.LoadedClipInfo(ch) : none;
  const QString clip_end = clip.EndTc;
  ListGrid& grid = state_.grid;
  for (int made = 0;;) {
    if (Frames(clip_end) <= Frames(split_position_)) {
      grid.SortRows(list_col::kId, ListSort::kGeneric);
      grid.SetCurrent(1, list_col::kId);
      Paint(ListWindowView::kGrid);
      return;
    }
    const QString start = split_position_;
    QString end = foundation::AddSubtractTimecode(IsPal(), start, duration, QStringLiteral("+"));
    if (Frames(end) > Frames(clip_end)) end = clip_end;
    // The ID is advanced before use, so the first piece gets the one after the stored ID.
    next_id_ = serverlink::NextClipId(next_id_, s_.replies.ServerIdLength());
    QStringList cells(grid.Cols());
    cells[list_col::kCheck] = QStringLiteral("1");
    cells[list_col::kId] = next_id_;
    cells[list_col::kDescription] = state_.description;
    cells[list_col::kStart] = start;
    cells[list_col::kEnd] = end;
    cells[list_col::kDuration] = RowDuration(start, end);
    cells[list_col::kKillDate] = foundation::StripNulls(clip.KillDate);
    cells[list_col::kAgency] = foundation::StripNulls(clip.Agency);
    cells[list_col::kType] = foundation::StripNulls(clip.ClipType);
    cells[list_col::kStatus] = QStringLiteral("0");
    PlaceRow(cells, list_col::kId);
    split_position_ = end;
    // Counts the pieces of this call, not the rows in the grid. It also ends the loop when the
    // duration adds no frames and the position stands still.
    if (++made == kSplitRowLimit) {
      // The rows stay in the order made.
      Paint(ListWindowView::kGrid);
      Warn(list_text::kSplitLimit);
      return;
    }
  }
}

}  // namespace windows
