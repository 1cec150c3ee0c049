#pragma once

// The rundown grid's whole part of the composed console in one call: the grid area with its
// start-up operations (InitStatusColourTypes, InitSelectColourTypes, LoadGridSettings), the
// openers of the grid settings and playlist settings dialogs and the event_dialog_playlist hook
// (GridArea::Register), joined to what other areas offer: the upkeep timers' end-of-clip and
// one-second redraw, the ID flows' replies into the event dialog, the ID validation's restart
// and the channel shortcut keys. A link left empty is simply not joined.

#include <functional>

#include "console/foundation/channel_shortcut_keys.h"

namespace station {
struct StationParts;
}
namespace rundown {
class IdValidation;
}
namespace serverlink {
class IdFlowEffects;
struct UpkeepSeams;
}  // namespace serverlink

namespace rundown::grid {

class GridArea;

struct GridStationLinks {
  // ServerLinkAreaWiring::upkeep->seams(): timeEnd takes the next switcher event, the
  // one-second redraw redraws the playlist's grid.
  serverlink::UpkeepSeams* upkeep_seams = nullptr;
  // Installs the effects through which the ID flows write into the open event dialog:
  // MediadbWiring::set_next_id_flow_effects once the catalogue's dialogs are wired (they pass
  // the event dialog's share on), otherwise IdFlows::SetEffects.
  std::function<void(serverlink::IdFlowEffects* effects)> set_id_flow_effects;
  // FoundationWiring::id_validation: the event dialog restarts its timer after a store.
  rundown::IdValidation* id_validation = nullptr;
  // FoundationWiring::channel_shortcut_keys, read at each key so that a handler filled later
  // still serves the event dialog.
  const foundation::ChannelShortcutKeyHandler* channel_shortcut_keys = nullptr;
};

// Creates the grid area once (owned by parts.registry), registers it and joins `links`.
// Calling it again returns the same area and joins the links given again.
GridArea* RegisterGridWithStation(station::StationParts& parts, const GridStationLinks& links);

}  // namespace rundown::grid
