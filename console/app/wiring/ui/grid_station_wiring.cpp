/*
 * Creates the grid area first, then fills callbacks in both directions: the upkeep timers and ID
 * flows get a way into the area, and the area gets a way to the ID validation and the shortcut
 * keys.
 */
#include "console/app/wiring/ui/grid_station_wiring.h"

#include "console/app/wiring/ui/grid_area.h"
#include "console/rundown/id_validation.h"
#include "console/serverlink/area/upkeep_timers.h"

namespace rundown::grid {

GridArea* RegisterGridWithStation(station::StationParts& parts, const GridStationLinks& links) {
  GridArea* area = RegisterWithStation(parts);
  if (links.upkeep_seams != nullptr) {
    // The area's raw pointer is captured, so the area has to outlive these seams.
    links.upkeep_seams->take_next_switcher_event = [area](int channel) {
      area->TakeNextSwitcherEvent(channel);
    };
    links.upkeep_seams->redraw_playlist_grid = [area](int playlist) {
      area->RedrawPlaylistGrid(playlist);
    };
  }
  if (links.set_id_flow_effects) links.set_id_flow_effects(&area->event_dialog_effects());
  if (rundown::IdValidation* validation = links.id_validation) {
    area->restart_validate_timer = [validation] { validation->RestartValidateTimer(); };
  }
  if (const foundation::ChannelShortcutKeyHandler* keys = links.channel_shortcut_keys) {
    // The handler is tested at the key press, as it may still be empty then.
    area->shortcut_keys = [keys](int key, Qt::KeyboardModifiers modifiers, bool text_entry) {
      if (*keys) (*keys)(key, modifiers, text_entry);
    };
  }
  return area;
}

}  // namespace rundown::grid
