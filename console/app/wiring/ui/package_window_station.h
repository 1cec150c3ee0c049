#pragma once

// The package builder's window as the console composes it: toolbar button 16 opens it (or
// brings the one window forward), it attaches itself to the engine while open, refills the
// catalogue's view 3 and carries its caption, and the knob and control panel learn from it
// whether it is active and which area has the focus.

namespace mainwindow {
class MainWindow;
}
namespace mediadb {
class CatalogueViews;
}
namespace serverlink {
class ChannelCommands;
}
namespace station {
struct StationParts;
}

namespace playout {

class PackageBuilderWindow;

// Call after RegisterPackageBuilder and the catalogue area; does nothing without the engine or
// the catalogue views.
void RegisterPackageBuilderWindow(station::StationParts& parts, mainwindow::MainWindow& main_window,
                                  mediadb::CatalogueViews* views,
                                  serverlink::ChannelCommands* commands);

// The open window, or nullptr.
PackageBuilderWindow* FindPackageBuilderWindow(station::StationParts& parts);

}  // namespace playout
