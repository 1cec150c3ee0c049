#pragma once

// The package builder's "Replay Banks" tab joined to the replay module: the tab's banks are the
// module's table, shown through grids of the tab's own (which the peer link refreshes while the
// shown console's banks arrive), and Connect resets the module's peer link. The engine's marks
// read the selected clip angle for their replay modes through SelectedPackageReplayClip.

#include <optional>

#include "console/playout/package_builder.h"
#include "console/playout/package_replay_tab.h"
#include "console/replay/replay_bank_grids.h"
#include "console/serverlink/id_flow_state.h"

namespace station {
struct StationParts;
}
namespace serverlink {
class IdFlows;
}
namespace replay {
class ReplayModule;
}
namespace mediadb {
class UserFieldValueLists;
}

namespace playout {

class PackageBuilderWindow;
struct PackageWindowServices;
class PackageReplayTabUi;

// The tab's banks over the replay module: its table, the tab's own grid model, the peer links.
class PackageReplayStation : public PackageReplayBanks {
 public:
  explicit PackageReplayStation(replay::ReplayModule& module, const foundation::SettingsStore& s);
  ~PackageReplayStation() override;

  replay::ReplayBankGrids& grids() { return grids_; }
  // The pending records used when the console has no ID flows.
  serverlink::IdFlowState& own_flows() { return own_flows_; }

  std::optional<PackageReplayAngle> Angle(int source, int bank, int clip, int angle) const override;
  void SetUpBankGrids() override;
  void FillBankGrid(int source, int bank) override;
  void FillClipGrid(int source, int bank) override;
  void BuildReplaySubClipId() override;
  PackageReplayPlace BankPlace() const override;
  void SetBankPlace(const PackageReplayPlace& place) override;
  PackageReplayPlace ClipPlace() const override;
  void SetClipPlace(const PackageReplayPlace& place) override;
  void ClearAndResetPeer(int peer) override;

 private:
  replay::ReplayModule& module_;
  replay::ReplayBankGrids grids_;
  serverlink::IdFlowState own_flows_;
};

// Builds the tab on an open window (the composition calls it once the window exists). Without
// the ID flows the fast sub-clip keeps a record nobody answers; `user_fields` fills the user
// field boxes' lists (none without it).
PackageReplayTabUi* AttachPackageReplayTab(
    station::StationParts& parts, PackageBuilderWindow& window, PackageWindowServices& services,
    serverlink::IdFlows* id_flows, const mediadb::UserFieldValueLists* user_fields = nullptr);

// The clip angle selected in the open window's tab, for the engine's marks (modes 11 and 12);
// nothing while no window is open.
std::optional<PackageReplayClip> SelectedPackageReplayClip(station::StationParts& parts);

}  // namespace playout
