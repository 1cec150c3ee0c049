#pragma once

// The console's logic as the station composes it, without its windows, for the targets that
// feed the server link: the link with every reply handler, the catalogue and the ID flows
// registered, and channels 1..`channels` each on a server of its own. A new rig per input, so
// that no flow's state leaks into the next.

#include <QString>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>

#include "console/app/station.h"
#include "console/app/station_test_support.h"
#include "console/app/wiring/id_flows_wiring.h"
#include "console/rundown/id_validation.h"
#include "console/serverlink/area/station_wiring.h"
#include "console/serverlink/id_flows.h"
#include "fuzz/scratch_files.h"
#include "platform/clock.h"

namespace fuzz {

inline QString ServerAddress(int channel) { return QStringLiteral("10.0.%1.1").arg(channel); }

struct StationRig {
  explicit StationRig(int channels) {
    const std::filesystem::path root = ScratchFolder() / "station";
    std::filesystem::create_directories(root);
    station::StationOptions options;
    options.data_root = QString::fromStdString(root.string());
    options.clock = &clock;
    options.ports = station::PortPlan::FreePorts();
    options.hash_cost = foundation::PasswordHashCost::Minimum();
    options.set_realtime = [](long long, long) { return 0; };
    options.quit = [] {};
    station = std::make_unique<station::Station>(options, station::StationUi{ui, ui, ui, ui, ui});
    foundation::SettingsStore& settings = station->settings();
    for (int channel = 1; channel <= channels; ++channel) {
      auto& s = settings.ServerChannelSettings[static_cast<std::size_t>(channel)];
      s.IpAddress = ServerAddress(channel);
      s.NicCard = 1;
      s.ServerChannel = static_cast<std::int16_t>(channel);
    }
    station::StationParts& parts = station->parts();
    serverlink::RegisterWithStation(parts, ui, redraw);
    validation = std::make_unique<rundown::IdValidation>(station->rundowns(), settings,
                                                         station->link(), redraw, clock);
    validation->UseReplyHandlerModes(station->reply_handlers());
    flows = serverlink::RegisterWithStation(parts, ui, *validation).flows;
    station->link().Start();
  }

  // The channels have answered the start-up poll: a reply is taken as the answer to what was
  // sent, not as the first sign of life (which sends the on-line poll in its place).
  void ChannelsOnline(int channels) {
    for (int channel = 1; channel <= channels; ++channel) station->link().Link(channel).Online = -1;
  }

  platform::ManualClock clock;
  station::FakeStationUi ui;
  std::unique_ptr<station::Station> station;
  station::ListRedrawFlags redraw{};
  std::unique_ptr<rundown::IdValidation> validation;
  serverlink::IdFlows* flows = nullptr;
};

}  // namespace fuzz
