#pragma once

// The server channel windows, the on-air overview and the re-stripe dialog as the console
// composes them. One call registers the openers of frmSRV (eight numbers) and frmOASRV, the
// re-stripe opener of the soft keys, the windows' view sink on the main window and their
// pictures, and hands the windows the jog knob when the knob area is there.

namespace station {
struct StationParts;
}
namespace mainwindow {
class MainWindow;
}
namespace serverlink {
class IdFlows;
struct ServerLinkAreaWiring;
}  // namespace serverlink
namespace mediadb {
class CatalogueViews;
}

namespace windows {

class ServerWindowsArea;

// `id_flows`: the composed ID flows (IdFlowsWiring::flows), which continue the windows' loads,
// crash records and sub-clips; nullptr: the requests go out but nothing continues them. The
// sub-clip exchange's give-up bound is the flows' job limit from the settings file. Returns the
// area, owned by the registry; nullptr when the server link's area is missing. `views`: the
// catalogue's views, whose dragged clip the drops of the server windows, the fast mark tools and
// the preview panel read; nullptr: those drops load nothing. Call after
// serverlink::RegisterWithStation, the ID flows' and the catalogue's registration.
ServerWindowsArea* RegisterServerWindows(station::StationParts& parts,
                                         mainwindow::MainWindow& main_window,
                                         const serverlink::ServerLinkAreaWiring& link_area,
                                         serverlink::IdFlows* id_flows = nullptr,
                                         mediadb::CatalogueViews* views = nullptr);

}  // namespace windows
