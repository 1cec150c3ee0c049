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
struct MediadbWiring;
}
namespace serverlink {
class ChannelCommands;
struct ChannelDialogOpeners;
class IdFlows;
}  // namespace serverlink
namespace station {
struct StationParts;
}

namespace playout {

class PackageBuilderWindow;

// Call after RegisterPackageBuilder and the catalogue area; does nothing without the engine or
// the catalogue views. Without `openers` Shift and the cue key opens no Load ID dialog; without
// `id_flows` the cue-next keys load nothing from the catalogue; without `catalogue` the catalogue
// tab neither sorts, deletes nor opens a clip's information.
void RegisterPackageBuilderWindow(station::StationParts& parts, mainwindow::MainWindow& main_window,
                                  mediadb::CatalogueViews* views,
                                  serverlink::ChannelCommands* commands,
                                  serverlink::ChannelDialogOpeners* openers = nullptr,
                                  serverlink::IdFlows* id_flows = nullptr,
                                  const mediadb::MediadbWiring* catalogue = nullptr);

// The open window, or nullptr.
PackageBuilderWindow* FindPackageBuilderWindow(station::StationParts& parts);

}  // namespace playout
