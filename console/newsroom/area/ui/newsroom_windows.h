#pragma once

// The newsroom area's windows as the main window opens them: frmSetMOS.

namespace station {
struct StationParts;
}

namespace newsroom {

void RegisterNewsroomWindows(station::StationParts& parts);

}  // namespace newsroom
