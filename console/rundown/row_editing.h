#pragma once

// Whole-row operations on one playlist: insert, delete, copy, cut, paste, clear, the free-row
// count and the duration totals. Every row an operation changes is reported through
// RundownStore::MarkEventChanged; none redraws anything.
//
// Playlist or row indexes outside the table end the operation with false (nothing changed).

#include <QString>
#include <optional>

#include "console/rundown/rundown_store.h"

namespace rundown {

// A total time: the four bytes and "hh:mm:ss;ff" (hours take as many digits as they need).
struct TimecodeParts {
  std::uint8_t frames = 0;
  std::uint8_t seconds = 0;
  std::uint8_t minutes = 0;
  std::uint8_t hours = 0;
  QString text;
};

// The row after `row` in the ring 0..1000.
inline int NextRow(int row) { return row >= kLastRow ? kFirstRow : row + 1; }

bool InsertEventRow(RundownStore& store, int playlist, int row, const RundownEvent& event);
bool DeleteEventRows(RundownStore& store, int playlist, int first, int last);
bool CopyEventRows(RundownStore& store, int playlist, int first, int last);
bool CutEventRows(RundownStore& store, int playlist, int first, int last);
// Does nothing (true) while the clipboard has never been filled.
bool PasteEventRows(RundownStore& store, int playlist, int first, int last);
bool ClearPlaylist(RundownStore& store, int playlist);

// The rows an append can fill (from the first row not in use, searched from row 1, up to row
// 999); 0 for a playlist outside 1..4.
int CountFreeRows(const RundownStore& store, int playlist);

// Nothing when the total reaches 256 hours (the total's hour byte cannot hold it) or the
// playlist is outside the table.
std::optional<TimecodeParts> SumRemainingDuration(const RundownStore& store, int playlist,
                                                  bool is_pal);
std::optional<TimecodeParts> SumSelectedDuration(const RundownStore& store, int playlist, int row_a,
                                                 int row_b, bool is_pal);

}  // namespace rundown
