#pragma once

// The main window's menuPopML, which the media list player shows on a right click in its
// catalogue grids: "Cue ID In", "Stack ID In" and "Clear Stack In", each with an entry per panel
// 1..8 (menuPopMLCueItem, menuPopMLStackItem, menuPopMLClearItem) captioned with the panel's
// channel and shown only for panels with a channel. The entries run the open player's pop-up
// commands on the clip its grid picked.

namespace station {
struct StationParts;
}
namespace mainwindow {
class MainWindow;
}

namespace playout {

struct MediaListJoins;

// Builds the menu and fills the player's show_media_list_menu join (nothing without `joins`).
void RegisterMediaListMenu(station::StationParts& parts, mainwindow::MainWindow& w,
                           MediaListJoins* joins);

}  // namespace playout
