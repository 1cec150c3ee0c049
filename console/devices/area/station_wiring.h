#pragma once

// How the station plugs the device area in: one call when the console is composed (the
// composition adds the rundown's part of the area's parts). The area object it creates lives as
// a child of the registry, for as long as the station.

namespace station {
struct FoundationParts;
}

namespace devices {

class DevicesArea;
struct DevicesAreaParts;

// Creates the device area from `area_parts` and registers its start-up operations, timers, GPI
// outputs and hooks. Returns the area (owned by parts.registry); a second call returns the
// first area.
DevicesArea* RegisterWithStation(station::FoundationParts& parts, DevicesAreaParts area_parts);

// The area registered with these parts; nullptr before RegisterWithStation. Windows and later
// areas use it to reach the device-server client, the VTR tables and the GPI state.
DevicesArea* FindDevicesArea(station::FoundationParts& parts);

}  // namespace devices
