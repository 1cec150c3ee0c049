#include "console/devices/area/station_wiring.h"

#include "console/devices/area/devices_area.h"
#include "console/mainwindow/station_parts.h"

namespace devices {
namespace {
const QString kAreaObjectName = QStringLiteral("DevicesArea");
}

DevicesArea* RegisterWithStation(mainwindow::StationParts& parts) {
  if (DevicesArea* existing = FindDevicesArea(parts)) return existing;
  auto* area = new DevicesArea(DevicesAreaParts::From(parts), {}, &parts.registry);
  area->setObjectName(kAreaObjectName);
  area->Register();
  return area;
}

DevicesArea* FindDevicesArea(mainwindow::StationParts& parts) {
  return parts.registry.findChild<DevicesArea*>(kAreaObjectName, Qt::FindDirectChildrenOnly);
}

}  // namespace devices
