#pragma once

// How the station plugs the device area in: one call when the console is composed. The area
// object it creates lives as a child of the registry, for as long as the station.

namespace mainwindow {
struct StationParts;
}

namespace devices {

class DevicesArea;

// Creates the device area and registers its start-up operations, timers, GPI outputs and
// hooks. Returns the area (owned by parts.registry).
DevicesArea* RegisterWithStation(mainwindow::StationParts& parts);

// The area registered with these parts; nullptr before RegisterWithStation. Windows and later
// areas use it to reach the device-server client, the VTR tables and the GPI state.
DevicesArea* FindDevicesArea(mainwindow::StationParts& parts);

}  // namespace devices
