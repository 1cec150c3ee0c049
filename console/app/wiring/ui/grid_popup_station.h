#pragma once

// The rundown grid's pop-up menus as the console composes them: the main window's menuPopGrid
// (with its Preview submenu) and menuPopDevice (with its Ripple submenu), whose entries run the
// grid's pop-up commands on GridPopupContext, and the same commands handed to the rundown
// automation for the GPI cue and roll requests. A rundown window shows a menu through the
// registry's show_popup_menu hook after it has written the context.

class QMenu;

namespace station {
struct StationParts;
}
namespace mainwindow {
class MainWindow;
}
namespace rundown {
class GridPopupMenu;
}

namespace rundown::ui {

struct GridPopupWiring {
  GridPopupMenu* commands = nullptr;
  QMenu* grid_menu = nullptr;
  QMenu* device_menu = nullptr;
};

// Call after the grid, device, knob and rundown window areas. Without the grid or rundown window
// area nothing is built (empty result).
GridPopupWiring RegisterGridPopupMenus(station::StationParts& parts, mainwindow::MainWindow& w);

}  // namespace rundown::ui
