#pragma once

// The fast mark tools as the console composes them: the tools' area (their table, kept for the
// program's run) owned by the registry, frmFastMark registered with four numbers so that the
// View menu's "Fast Mark Tool" and toolbar button 6 open the lowest free one, the tools' view
// sink on the main window, their pictures, and their part of the knob and control panel.

namespace station {
struct StationParts;
}
namespace mainwindow {
class MainWindow;
}
namespace serverlink {
class BankMarks;
}

namespace windows {

class FastMarkToolsArea;
class ServerWindowsArea;

// Call after the server windows (whose services and shared values the tools use) and the knob.
// `bank_marks`: the server link's bank marks, through which the tools share the channels' cue
// banks; nullptr: the open tools follow each other only. A second call returns the first area.
FastMarkToolsArea* RegisterFastMarkTools(station::StationParts& parts,
                                         mainwindow::MainWindow& main_window,
                                         ServerWindowsArea& server_windows,
                                         serverlink::BankMarks* bank_marks);

}  // namespace windows
