#pragma once

// The segment windows and the Fast Cue pad as the console composes them. One call registers
// the opener of frmPgmSeg (eight numbers; the View menu's "Zyrk Segmenting View" and toolbar
// button 2 open the lowest free one on channel 1), fills the channel openers `segment_window`
// (a number the caller has taken, on its channel) and `fast_cue`, hands the device area a VTR
// view that opens the pad from the VTR windows' soft key, joins the list windows to the device
// area's VTR tables and the main window's list pop-ups, and puts the windows' view sink on the
// main window. The segment and digitise lists share the server windows' services.

#include <QString>
#include <functional>
#include <optional>

#include "console/windows/list_window.h"

namespace mainwindow {
class MainWindow;
}
namespace station {
struct StationParts;
}
namespace serverlink {
struct ChannelDialogOpeners;
}

namespace windows {

class ListWindowsArea;
class ServerWindowsArea;

// Returns the area, owned by the registry. Call after RegisterServerWindows and after the
// device area is registered. `choose_file` is the console's file dialog for the list files.
ListWindowsArea* RegisterSegmentWindows(station::StationParts& parts,
                                        mainwindow::MainWindow& main_window,
                                        ServerWindowsArea& server_windows,
                                        serverlink::ChannelDialogOpeners& openers,
                                        ListFileChooser choose_file);

// The area registered with these parts; nullptr before RegisterSegmentWindows.
ListWindowsArea* FindListWindowsArea(station::StationParts& parts);

}  // namespace windows
