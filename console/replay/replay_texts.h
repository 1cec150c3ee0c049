#pragma once

// The texts of the program's string table that the replay module shows, by their numbers
// (the program-wide offset is 0). Numbers the replay module does not use give the main window's
// entry, or an empty text.

#include <QString>

namespace replay {

QString ReplayStringText(int number);

}  // namespace replay
