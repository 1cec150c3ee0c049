#include "console/newsroom/area/ui/newsroom_windows.h"

#include "console/foundation/station/station_parts.h"
#include "console/newsroom/ui/mos_settings_dialog.h"

namespace newsroom {

void RegisterNewsroomWindows(station::StationParts& parts) {
  // The main window asks for the settings privilege before it calls the opener.
  parts.registry.RegisterWindow({station::form::kSetMos, 1, false, [&parts](int) -> QObject* {
                                   auto* dialog = new MosSettingsDialog(parts.settings);
                                   dialog->setAttribute(Qt::WA_DeleteOnClose);
                                   return dialog;
                                 }});
}

}  // namespace newsroom
