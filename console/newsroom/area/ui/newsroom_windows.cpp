/*
 * Registers the openers of the newsroom's two windows with the station's registry. Each opener
 * builds a new window per call and captures the parts by reference, so the parts, the links and
 * the shortcut keys must outlive the registration.
 */
#include "console/newsroom/area/ui/newsroom_windows.h"

#include "console/foundation/privilege.h"
#include "console/newsroom/area/ui/newsstar_picker.h"
#include "console/newsroom/ui/mos_settings_dialog.h"
#include "console/parts/station_parts.h"

namespace newsroom {

void RegisterNewsroomWindows(station::StationParts& parts, NewsroomLinks* links,
                             const foundation::ChannelShortcutKeyHandler* shortcut_keys) {
  // The main window asks for the settings privilege before it calls the opener.
  parts.registry.RegisterWindow({station::form::kSetMos, 1, false, [&parts](int) -> QObject* {
                                   // The dialog has no parent here; it deletes itself when it
                                   // closes.
                                   auto* dialog = new MosSettingsDialog(parts.settings);
                                   dialog->setAttribute(Qt::WA_DeleteOnClose);
                                   return dialog;
                                 }});
  // The settings dialog needs no links, so it is registered before this return.
  if (links == nullptr) return;
  parts.registry.RegisterWindow(
      {station::form::kNewsStar, 1, false, [&parts, links, shortcut_keys](int) -> QObject* {
         // The privilege is checked at each opening, not at registration, so a change of user
         // counts at once. A refusal yields nullptr and no window.
         if (foundation::CheckPrivilege(parts.users, foundation::kPrivilegeOperator,
                                        parts.messages) != foundation::kPrivilegeGo) {
           return nullptr;
         }
         return new NewsStarPicker(parts, *links, shortcut_keys);
       }});
}

}  // namespace newsroom
