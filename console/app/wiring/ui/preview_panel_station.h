#pragma once

// The preview panel as the console composes it: frmQC registered as the single top-level window
// that toolbar button 0 opens, its view sink on the main window, the knob's preview part, and
// its seams to the knob, the device server and the shared meter table.

namespace station {
struct StationParts;
}
namespace mainwindow {
class MainWindow;
}
namespace serverlink {
struct ServerLinkAreaWiring;
}

namespace windows {

class PreviewPanelArea;
class ServerWindowsArea;

// Call after RegisterServerWindows (the panel shares the server windows' values and seams).
// Returns the area, owned by the registry; nullptr when the server link's audio is missing.
PreviewPanelArea* RegisterPreviewPanel(station::StationParts& parts,
                                       mainwindow::MainWindow& main_window,
                                       ServerWindowsArea& server_windows,
                                       const serverlink::ServerLinkAreaWiring& link_area);

}  // namespace windows
