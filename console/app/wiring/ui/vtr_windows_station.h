#pragma once

// The VTR windows, the overall VTR view and the digitise windows as the console composes them.
// One call registers frmVTR (eight numbers), frmOAVTR and frmVTRDIG (eight numbers) with the
// registry, so the View menu's entries and the toolbar's VTR and digitise buttons open them;
// hands the device area the full VTR view (button pictures, time codes, menu captions, marks,
// the Fast Cue pad and the digitise openers); sets the knob's VTR windows part; and joins the
// digitise lists to the segment windows' list area, its row pop-up and the row editor.

#include <functional>

namespace mainwindow {
class MainWindow;
}
namespace serverlink {
class IdFlows;
}
namespace station {
struct StationParts;
}

namespace windows {

class ServerWindowsArea;
class VtrWindowsStation;

// Call after RegisterSegmentWindows (the list area) and after the device and knob areas.
// `id_flows` may be null (no digitise run then gets an answer). Returns the station, owned by
// the registry.
VtrWindowsStation* RegisterVtrWindows(station::StationParts& parts,
                                      mainwindow::MainWindow& main_window,
                                      ServerWindowsArea& server_windows,
                                      serverlink::IdFlows* id_flows);

}  // namespace windows
