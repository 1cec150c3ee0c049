/*
 * Parses console record text into viewer rows and keeps them in one flat vector, playlist after
 * playlist. StoreViewerEvent checks the position, runs ParseViewerEvent and overwrites the slot;
 * Find hands out pointers into the same vector, and SumViewerDurations reads through it. The
 * constructor sets the vector's full size and no method here resizes it, so a pointer from Find
 * keeps its place but shows later stores and clears.
 */
#include "viewer/viewer_event_rows.h"

#include "console/rundown/event_record_text.h"

namespace viewer {

// QByteArrayView::first must not be asked for more bytes than the view holds, hence the min for
// short records.
ViewerEventRow ParseViewerEvent(QByteArrayView record) {
  // Only the fixed part: the console's trailing text means nothing to the viewer.
  const rundown::RundownEvent e = rundown::ParseEventRecordText(
      record.first(std::min<qsizetype>(record.size(), rundown::kRecordSizeAnsi)));
  ViewerEventRow row;
  row.Type = e.Type;
  row.Id = e.Id;
  row.Title = e.Title.left(kViewerTitleWidth);
  row.AirTime = e.AirTime;
  row.Som = e.Som;
  row.Duration = e.Duration;
  row.Segment = e.Segment;
  row.Device = e.Device;
  row.Panel = e.Panel;
  row.TallyRoll = e.TallyRoll;
  row.TallyCueNext = e.TallyCueNext;
  row.ManualStart = e.ManualStart;
  row.NewsLink = e.NewsLink;
  row.HardStart = e.HardStart;
  row.ServerId = e.ServerId;
  row.InUse = e.InUse;
  row.Loading = e.Loading;
  row.Loading2 = e.Loading2;
  row.RunState = e.RunState;
  row.RunState2 = e.RunState2;
  row.Expired = e.Expired;
  row.MediaState = e.MediaState;
  row.MediaState2 = e.MediaState2;
  row.Lock = e.Lock;
  row.Agency = e.Agency;
  // The numbers match the parser's indexes, so Udf[0] is not carried over.
  row.Udf1 = e.Udf[1];
  row.Udf2 = e.Udf[2];
  row.Udf3 = e.Udf[3];
  row.Udf4 = e.Udf[4];
  return row;
}

ViewerEventTable::ViewerEventTable()
    : rows_(static_cast<std::size_t>(kViewerPlaylists * rundown::kRowCount)) {}

const ViewerEventRow* ViewerEventTable::Find(int playlist, int row) const {
  if (!ValidPlaylist(playlist) || !ValidRow(row)) return nullptr;
  return &rows_[static_cast<std::size_t>(playlist * rundown::kRowCount + row)];
}

bool ViewerEventTable::StoreViewerEvent(int playlist, int row, QByteArrayView record) {
  if (!ValidPlaylist(playlist) || !ValidRow(row)) return false;
  rows_[static_cast<std::size_t>(playlist * rundown::kRowCount + row)] = ParseViewerEvent(record);
  return true;
}

void ViewerEventTable::ClearViewerPlaylist(int playlist) {
  if (!ValidPlaylist(playlist)) return;
  const auto first = rows_.begin() + playlist * rundown::kRowCount;
  // Cleared rows stay in the table: Find still returns a pointer, now to an empty row.
  std::fill(first, first + rundown::kRowCount, ViewerEventRow{});
}

std::optional<ViewerDurationTotal> ViewerEventTable::SumViewerDurations(int playlist, int row_a,
                                                                        int row_b,
                                                                        int frame_rate) const {
  if (!ValidPlaylist(playlist) || !ValidRow(row_a) || !ValidRow(row_b)) return std::nullopt;
  ViewerDurationTotal t;
  // The ends may come in either order; equal ends sum one row.
  for (int r = std::min(row_a, row_b); r <= std::max(row_a, row_b); ++r) {
    const ViewerEventRow& row = *Find(playlist, r);
    // Memos and other events take no air time of their own.
    if (row.Type >= 2) continue;
    t.frames += row.Duration[rundown::kFrames];
    t.seconds += row.Duration[rundown::kSeconds];
    t.minutes += row.Duration[rundown::kMinutes];
    t.hours += row.Duration[rundown::kHours];
    // Frames carry first so that the extra second can still roll a minute. At rate 30, 20 + 15
    // frames leave 5 and add a second. One subtraction suffices while each row's frames are below
    // the rate.
    if (t.frames >= frame_rate) {
      t.frames -= frame_rate;
      ++t.seconds;
    }
    if (t.seconds >= 60) {
      t.seconds -= 60;
      ++t.minutes;
    }
    if (t.minutes >= 60) {
      t.minutes -= 60;
      ++t.hours;
    }
  }
  t.text = DurationTotalText(t.hours, t.minutes, t.seconds, t.frames);
  return t;
}

QString DurationTotalText(int hours, int minutes, int seconds, int frames) {
  // Two is a minimum width: 5 gives "05", 100 hours stay "100".
  auto two = [](int v) { return QStringLiteral("%1").arg(v, 2, 10, QChar(u'0')); };
  return two(hours) + u':' + two(minutes) + u':' + two(seconds) + u';' + two(frames);
}

}  // namespace viewer
