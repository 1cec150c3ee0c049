#pragma once

// The failure box of the commands that read and write the operator's files (the File menu's
// playlists, the segment and digitise lists): the system's description of the failure and its
// number, as the file services report them.

#include <QString>

namespace mainwindow {

// Text 240, "! ( ", the description, " ) (", the number with a leading blank (or its minus
// sign), " )".
QString FailureBoxText(const QString& description, int number);
// The number a failed read or write of `path` reports: 53 file not found, 76 path not found,
// 70 permission denied, 75 any other access error.
int FileFailureNumber(const QString& path, bool writing);

}  // namespace mainwindow
