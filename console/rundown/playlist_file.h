#pragma once

// Playlist files (".PLF"): a 32-byte header whose first byte is "U" for the Unicode record
// form (0 for ANSI), then one event record text per saved row, each followed by its trailing
// text, to the end of the file. No count, no terminator.
//
// `path` is a path in the file system (as the file dialog gives it).

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <vector>

#include "console/rundown/rundown_store.h"

namespace rundown {

inline constexpr int kPlaylistFileHeaderSize = 32;

struct PlaylistFileResult {
  // Empty when the operation did all it should; otherwise a sentence for the operator.
  QString error;
  // Rows loaded (open, append) or written (save).
  int rows = 0;
  // Save: rows whose record could not be built and are therefore missing from the file.
  std::vector<int> skipped_rows;

  bool ok() const { return error.isEmpty(); }
};

// The record texts of a file's contents, in file order; a partial last record is dropped.
// `wide` tells which form the header announced.
std::vector<QByteArray> SplitPlaylistFile(QByteArrayView contents, bool* wide = nullptr);

// Reads the whole file first: when it cannot be read the playlist is left as it was and the
// error is returned. Otherwise empties the playlist (ClearPlaylist) and loads the events into
// rows 1, 2, ... (records beyond row 1000 are dropped); loaded rows are validated and cued
// afresh unless they are memos, switcher events or past on air.
PlaylistFileResult OpenPlaylistFile(RundownStore& store, const QString& path, int playlist);

// Loads the file's events from the first free row onward, stopping before row 1000; nothing
// happens when the playlist has no free row. An unreadable file changes nothing.
PlaylistFileResult AppendPlaylistFile(RundownStore& store, const QString& path, int playlist);

// Writes rows 0..1000 that are in use (those past on air only with `include_done`), or every
// row with `all_rows`, in the Unicode form when `unicode_mode` is set. The file is replaced
// atomically; a failed write leaves the old file. A row that cannot be built is left out and
// named in the result's error and skipped_rows.
PlaylistFileResult SavePlaylistFile(const RundownStore& store, const QString& path, int playlist,
                                    bool all_rows, bool include_done, bool unicode_mode);

// Complete records in the file; 0 when it cannot be read.
int CountPlaylistFileEvents(const QString& path);

}  // namespace rundown
