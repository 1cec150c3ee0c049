#include "console/app/wiring/devices_wiring.h"

#include "console/devices/area/devices_area.h"
#include "console/devices/area/station_wiring.h"
#include "console/parts/station_parts.h"
#include "console/rundown/rundown_operator_log.h"
#include "console/rundown/rundown_store.h"

namespace devices {

DevicesArea* RegisterDevicesWithStation(station::StationParts& parts) {
  DevicesAreaParts area_parts = DevicesAreaParts::From(parts);
  rundown::RundownStore& rundowns = parts.rundowns;
  rundown::RundownOperatorLog& rundown_log = parts.rundown_log;
  area_parts.row_tally_roll = [&rundowns](int playlist, int row) {
    const rundown::RundownEvent* event = rundowns.Find(playlist, row);
    return event != nullptr && event->TallyRoll != 0;
  };
  area_parts.write_rundown_log = [&rundown_log](int playlist, int channel, const QString& message) {
    rundown_log.WriteRundownLog(playlist, channel, message);
  };
  return RegisterWithStation(parts, std::move(area_parts));
}

}  // namespace devices
