/*
 * Creates the one device area under the registry and finds it again by object name, so the
 * registry itself is the record of it.
 */
#include "console/devices/area/station_wiring.h"

#include "console/devices/area/devices_area.h"
#include "console/foundation/station/foundation_parts.h"

namespace devices {
namespace {
const QString kAreaObjectName = QStringLiteral("DevicesArea");
}

DevicesArea* RegisterWithStation(station::FoundationParts& parts, DevicesAreaParts area_parts) {
  if (DevicesArea* existing = FindDevicesArea(parts)) return existing;
  auto* area = new DevicesArea(std::move(area_parts), {}, &parts.registry);
  // FindDevicesArea matches on this name; without it a second call would create another area.
  area->setObjectName(kAreaObjectName);
  area->Register();
  return area;
}

DevicesArea* FindDevicesArea(station::FoundationParts& parts) {
  return parts.registry.findChild<DevicesArea*>(kAreaObjectName, Qt::FindDirectChildrenOnly);
}

}  // namespace devices
