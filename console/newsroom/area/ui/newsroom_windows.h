#pragma once

// The newsroom area's windows as the main window opens them: frmSetMOS.

namespace mainwindow {
struct StationParts;
}

namespace newsroom {

void RegisterNewsroomWindows(mainwindow::StationParts& parts);

}  // namespace newsroom
