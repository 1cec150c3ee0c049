#pragma once

// The device area joined to the rundowns: the GPI actions read the rows' tally roll and write
// the rundown log through the station's rundown store and log.

namespace station {
struct StationParts;
}

namespace devices {

class DevicesArea;

// Creates and registers the device area (devices::RegisterWithStation) with the rundown's part
// filled in. Returns the area (owned by parts.registry); a second call returns the first area.
DevicesArea* RegisterDevicesWithStation(station::StationParts& parts);

}  // namespace devices
