#pragma once

// The catalogue's windows as the console composes them, registered with the station once: the
// browser (made hidden at start-up, its toolbar button, its sort texts), the ID dialogs behind
// the channels' keys and soft keys, the filter settings dialog, the user-field value lists, the
// refresh cycle and view update timers ("timeSB", "timeArkUpdate") and the view refresh hook.

#include <QString>
#include <functional>
#include <optional>

#include "console/mediadb/catalogue_grid.h"

namespace serverlink {
struct ServerLinkAreaWiring;
struct ServerLinkParts;
class IdFlows;
class ChannelViewSink;
class IdFlowEffects;
}  // namespace serverlink

namespace mediadb {

struct CatalogueParts;
class CatalogueViews;
class CatalogueTimers;
class UserFieldValueLists;

// What other areas reach; everything lives as long as the registry.
struct MediadbWiring {
  // The state every catalogue view shares: filter slots, sort, search text and caption, the
  // chosen saved filters, DraggedClip (what the drop targets read), and the seams through which
  // the media list player, the package builder and the shot box are refreshed and titled.
  CatalogueViews* views = nullptr;
  UserFieldValueLists* user_fields = nullptr;
  CatalogueTimers* timers = nullptr;
  // The Add ID dialog is unloaded by the reply side through the channel view sink: hand this to
  // the main window (MainWindow::AddViewSink).
  serverlink::ChannelViewSink* view_sink = nullptr;
  // The ID flows write into the ID dialogs through effects the area installs; what concerns the
  // event dialog and the media list's stacked IDs goes on to the effects set here.
  std::function<void(serverlink::IdFlowEffects* next)> set_next_id_flow_effects;
  // frmSpotInfo for a catalogue row, a picon or a channel: the 8-character ID and the full ID.
  std::function<void(const QString& short_id, const QString& id)> open_id_information;
  // ApplyCatalogueSearch(CatalogueSearchText, slot) for slots 0, 1 and 3: the "Search Options"
  // items, the search box and the user loader call it.
  std::function<void()> apply_search_to_lists;
  // The browser's heading click for any catalogue grid: the sort of every view, the program
  // tables' sort field and the main window's sort menu.
  std::function<void(int column)> sort_by_column;
  // The sort menu's choice: the sort field and direction of every view, copied to the program
  // tables' sort, and the sort menu's checks and the browser's sort text set to match. The
  // views are not refilled.
  std::function<void(int field, bool ascending)> set_sort;
  // The catalogue's delete of a grid row (the question, the Master Operator gate, the request).
  std::function<void(const std::optional<CatalogueGridModel::Clip>& clip)> delete_clip;
};

// `link_area` gives the channel keys and the dialog openers the area fills; `flows` the ID
// flows' pending state (may be nullptr: the dialogs then keep a state of their own).
MediadbWiring RegisterWithStation(serverlink::ServerLinkParts& parts,
                                  CatalogueParts& catalogue_parts,
                                  const serverlink::ServerLinkAreaWiring& link_area,
                                  serverlink::IdFlows* flows);

}  // namespace mediadb
