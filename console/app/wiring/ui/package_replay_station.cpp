/*
 * Connects the package builder's replay tab to the replay module. The station object checks and
 * copies clip angles out of the module's banks and passes grid work to a grid model of its own,
 * which it registers as a view with the peer links. Attaching builds that station, hands it to a
 * new tab on the window and fills the tab's lists; the selected clip is later found again by
 * searching the window for the tab.
 */
#include "console/app/wiring/ui/package_replay_station.h"

#include "console/app/wiring/ui/package_replay_tab_ui.h"
#include "console/app/wiring/ui/package_window_station.h"
#include "console/app/wiring/ui/replay_station.h"
#include "console/foundation/privilege.h"
#include "console/mediadb/catalogue_categories.h"
#include "console/mediadb/user_field_lists.h"
#include "console/parts/station_parts.h"
#include "console/playout/ui/package_builder_window.h"
#include "console/replay/replay_module.h"
#include "console/serverlink/id_flows.h"
#include "console/serverlink/reply_handlers.h"

namespace playout {

// The grids are marked open before the peer links get a pointer to them, so a refresh coming
// through the links finds them open.
PackageReplayStation::PackageReplayStation(replay::ReplayModule& module,
                                           const foundation::SettingsStore& settings)
    : module_(module), grids_(module.banks(), settings) {
  grids_.set_open(true);
  module_.peers().AddView(&grids_);
}

// The peer links hold a pointer to grids_, so it has to be taken back here, before the member
// itself is destroyed.
PackageReplayStation::~PackageReplayStation() {
  grids_.set_open(false);
  module_.peers().RemoveView(&grids_);
}

// The four numbers are checked before the table is indexed; one out of range gives an empty
// result. The angle is returned as a copy, so a later change to the bank does not alter what the
// caller holds.
std::optional<PackageReplayAngle> PackageReplayStation::Angle(int source, int bank, int clip,
                                                              int angle) const {
  if (!replay::ValidConsole(source) || !replay::ValidBank(bank) || !replay::ValidClip(clip) ||
      !replay::ValidAngle(angle)) {
    return std::nullopt;
  }
  const replay::ReplayClipAngle& a = module_.banks().Clip(source, bank, clip).Angle(angle);
  PackageReplayAngle out;
  out.short_id = a.Id;
  out.long_id = a.LongId;
  out.mark_in = a.MarkIn;
  out.mark_out = a.MarkOut;
  out.description = a.Description;
  out.agency = a.Agency;
  // An empty first element lets user field n sit at index n, from 1 to 4.
  out.user_fields = {QString(), a.UserField1, a.UserField2, a.UserField3, a.UserField4};
  out.saved_at = a.SavedTime;
  return out;
}

void PackageReplayStation::SetUpBankGrids() { grids_.SetUpBankGrids(false); }

void PackageReplayStation::FillBankGrid(int source, int bank) { grids_.FillBankGrid(source, bank); }

void PackageReplayStation::FillClipGrid(int source, int bank) { grids_.FillClipGrid(source, bank); }

void PackageReplayStation::BuildReplaySubClipId() { grids_.BuildReplaySubClipId(); }

// The top row is kept along with the current cell, so that SetBankPlace can restore the scroll
// position as well as the selection.
PackageReplayPlace PackageReplayStation::BankPlace() const {
  const replay::ReplayGrid& g = grids_.bank_grid();
  return {g.top_row, g.row, g.column};
}

void PackageReplayStation::SetBankPlace(const PackageReplayPlace& place) {
  grids_.SelectBankCell(place.row, place.column);
  grids_.ScrollBankGrid(place.top);
}

PackageReplayPlace PackageReplayStation::ClipPlace() const {
  const replay::ReplayGrid& g = grids_.clip_grid();
  return {g.top_row, g.row, g.column};
}

void PackageReplayStation::SetClipPlace(const PackageReplayPlace& place) {
  // The new current cell scrolls the grid to itself: the top row goes back after it.
  grids_.SelectClipCell(place.row, place.column, place.row, place.column);
  grids_.ScrollClipGrid(place.top);
}

void PackageReplayStation::ClearAndResetPeer(int peer) {
  // The link's Connect empties the peer's copy and starts the link afresh.
  module_.peers().ConnectCommand(peer);
}

// Returns null, with nothing built on the window, when there is no replay module.
PackageReplayTabUi* AttachPackageReplayTab(station::StationParts& parts,
                                           PackageBuilderWindow& window,
                                           PackageWindowServices& services,
                                           serverlink::IdFlows* id_flows,
                                           const mediadb::UserFieldValueLists* user_fields) {
  replay::ReplayModule* module = replay::RegisterWithStation(parts, {}).module;
  if (module == nullptr) return nullptr;
  station::StationParts* p = &parts;
  auto station = std::make_unique<PackageReplayStation>(*module, services.settings);
  // The services must be put together before the station is moved into the tab, because
  // own_flows() is read from it here. The station object itself stays at its address when its
  // owner changes.
  PackageReplayServices s{services.engine,
                          services.settings,
                          services.clock,
                          services.link,
                          id_flows != nullptr ? id_flows->state() : station->own_flows(),
                          services.dialogs,
                          services.joins.check_privilege,
                          [p] { return p->reply_handlers.LongIdMode(); },
                          services.joins.write_media_list_log};
  auto* tab = new PackageReplayTabUi(window, std::move(s), std::move(station));
  // The stored lists keep blank spare entries past their last value; the boxes offer none.
  auto offered = [](const QStringList& values) {
    // Blank values are dropped wherever they stand and the others keep their text untrimmed:
    // "NORTH", "", "SOUTH" becomes "NORTH", "SOUTH".
    QStringList out;
    for (const QString& v : values) {
      if (!v.trimmed().isEmpty()) out << v;
    }
    return out;
  };
  // Index 0 stays empty; without user_fields the other four do too, which clears the boxes' lists.
  std::array<QStringList, 5> fields;
  if (user_fields != nullptr) {
    for (int n = 1; n <= 4; ++n) {
      fields[static_cast<std::size_t>(n)] = offered(user_fields->List(n));
    }
  }
  tab->FillSubClipLists(offered(parts.categories.agencies()), fields);
  return tab;
}

std::optional<PackageReplayClip> SelectedPackageReplayClip(station::StationParts& parts) {
  PackageBuilderWindow* window = FindPackageBuilderWindow(parts);
  if (window == nullptr) return std::nullopt;
  // The tab is a direct child object of the window, and the empty name matches it whatever its
  // object name is.
  auto* tab = window->findChild<PackageReplayTabUi*>(QString(), Qt::FindDirectChildrenOnly);
  if (tab == nullptr) return std::nullopt;
  return tab->tab().SelectedClip();
}

}  // namespace playout
