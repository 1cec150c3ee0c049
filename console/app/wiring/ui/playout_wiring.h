#pragma once

// The media list player as the console composes it: the openers of frmMediaPL and frmSearch,
// the catalogue views' refresh and title seams of its two grids, its view sink and its share of
// the ID flows' effects, the knob's view of it, and its listener on the channels' bank marks.

#include <functional>

namespace mainwindow {
class MainWindow;
}
namespace station {
struct StationParts;
}
namespace mediadb {
struct MediadbWiring;
}
namespace serverlink {
class IdFlows;
class IdFlowEffects;
struct ServerLinkAreaWiring;
}  // namespace serverlink

namespace playout {

class MediaListWindow;
struct MediaListJoins;

struct PlayoutWiring {
  // What the ID flows write for the media list (put it behind the catalogue's effects); the
  // rest goes on to the effects given to set_next_id_flow_effects (the event dialog's share).
  serverlink::IdFlowEffects* id_flow_effects = nullptr;
  std::function<void(serverlink::IdFlowEffects* next)> set_next_id_flow_effects;
  // What the player reaches of other areas, for joins made later (menuPopML).
  MediaListJoins* joins = nullptr;
};

// Call after the catalogue is registered. The time-code entry text is the program tables' one,
// shared with every other window. Nothing is registered when the catalogue's views or the server
// link's area are missing.
PlayoutWiring RegisterWithStation(station::StationParts& parts, mainwindow::MainWindow& main_window,
                                  const serverlink::ServerLinkAreaWiring& link_area,
                                  const mediadb::MediadbWiring& catalogue,
                                  serverlink::IdFlows* id_flows);

// The composed console's media list window, or nullptr while it is closed.
MediaListWindow* FindMediaListWindow(station::StationParts& parts);

}  // namespace playout
