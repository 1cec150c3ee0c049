#pragma once

// The package builder's engine as the console composes it: it lives for the whole run, sizes
// and reads its banks at start-up, gives the server link's loop timer the lists' on-line state,
// takes the tally and meter replies of its program channel, and lets the control panel and the
// jog knob reach its marks and list commands. Its window attaches its view and run engines to
// the engine while it is open.

namespace mainwindow {
class MainWindow;
}
namespace station {
struct StationParts;
class FileDialogs;
}  // namespace station
namespace serverlink {
class IdFlows;
struct ServerLinkAreaWiring;
}  // namespace serverlink

namespace playout {

class PackageBuilder;

// Call after the server link, knob, ID flow and grid areas are registered. Returns the engine,
// or nullptr when the server link's area is missing.
PackageBuilder* RegisterPackageBuilder(station::StationParts& parts,
                                       mainwindow::MainWindow& main_window,
                                       const serverlink::ServerLinkAreaWiring& link_area,
                                       serverlink::IdFlows* id_flows, station::FileDialogs& files);

// The composed console's engine, or nullptr.
PackageBuilder* FindPackageBuilder(station::StationParts& parts);

}  // namespace playout
