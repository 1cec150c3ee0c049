#pragma once

// The viewer's copy of the console's rundowns: one row per playlist 0..4 and row 0..1000, each
// parsed from the record text that the console's playlist server sends for a changed row. The
// record is read by the console's own record parser; the viewer keeps only what it shows.

#include <QByteArrayView>
#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

#include "console/rundown/rundown_event.h"

namespace viewer {

using rundown::Flag;
using rundown::TimeBytes;

inline constexpr int kViewerPlaylists = 5;  // 0..4; 1..4 are the console's playlists
inline constexpr int kViewerTitleWidth = 32;

// Texts keep the characters as received, NUL characters included; the empty row has empty
// texts and zero numbers.
struct ViewerEventRow {
  std::uint8_t Type = 0;
  QString Id;
  QString Title;
  TimeBytes AirTime{};
  TimeBytes Som{};
  TimeBytes Duration{};
  std::uint8_t Segment = 0;
  std::uint8_t Device = 0;
  std::uint8_t Panel = 0;
  Flag TallyRoll = 0;
  Flag TallyCueNext = 0;
  Flag ManualStart = 0;
  Flag NewsLink = 0;
  Flag HardStart = 0;
  QString ServerId;
  std::uint8_t InUse = 0;
  std::uint8_t Loading = 0;
  std::uint8_t Loading2 = 0;
  std::uint8_t RunState = 0;
  std::uint8_t RunState2 = 0;
  std::uint8_t Expired = 0;
  std::uint8_t MediaState = 0;
  std::uint8_t MediaState2 = 0;
  std::uint8_t Lock = 0;
  QString Agency;
  QString Udf1;
  QString Udf2;
  QString Udf3;
  QString Udf4;

  bool operator==(const ViewerEventRow&) const = default;
};

// Never fails: a short text reads as if padded with NUL characters, and anything after the
// 367-character record is ignored. Breaks and memos read as valid media; types other than
// server, break and memo become 64; segment 255 reads as 0.
ViewerEventRow ParseViewerEvent(QByteArrayView record);

// The total duration of a run of rows. The sums are not limited to a day.
struct ViewerDurationTotal {
  int frames = 0;
  int seconds = 0;
  int minutes = 0;
  int hours = 0;
  QString text;
};

class ViewerEventTable {
 public:
  ViewerEventTable();

  static bool ValidPlaylist(int playlist) { return playlist >= 0 && playlist < kViewerPlaylists; }
  static bool ValidRow(int row) { return row >= rundown::kFirstRow && row <= rundown::kLastRow; }

  // nullptr outside playlists 0..4 and rows 0..1000.
  const ViewerEventRow* Find(int playlist, int row) const;

  // Parses `record` into the row; false (and the table unchanged) for a playlist or row
  // outside the table.
  bool StoreViewerEvent(int playlist, int row, QByteArrayView record);
  // Empties rows 0..1000 of the playlist.
  void ClearViewerPlaylist(int playlist);

  // Server and break rows from the lower to the higher row, both included, carrying frames at
  // `frame_rate` and then seconds and minutes once per row. Nothing for a row or playlist
  // outside the table.
  std::optional<ViewerDurationTotal> SumViewerDurations(int playlist, int row_a, int row_b,
                                                        int frame_rate) const;

 private:
  std::vector<ViewerEventRow> rows_;  // playlist-major
};

// hours:minutes:seconds;frames, each with at least two digits.
QString DurationTotalText(int hours, int minutes, int seconds, int frames);

}  // namespace viewer
