#pragma once

// The failure number of the commands that read and write the operator's files (the File menu's
// playlists, the segment and digitise lists), as the file services report it; the box's text is
// FailureBoxText (playlist_window_commands.h).

#include <QString>

namespace station {

// The number a failed read or write of `path` reports: 53 file not found, 76 path not found,
// 70 permission denied, 75 any other access error.
int FileFailureNumber(const QString& path, bool writing);

}  // namespace station
