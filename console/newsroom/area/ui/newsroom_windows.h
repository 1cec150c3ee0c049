#pragma once

// The newsroom area's windows as the main window opens them: frmSetMOS, and the line-up picker
// frmNewsStar, whose opener asks for the operator's privilege itself (the File menu's NewsStar
// entry only opens it).

#include "console/foundation/channel_shortcut_keys.h"

namespace station {
struct StationParts;
}

namespace newsroom {

class NewsroomLinks;

// `links` null: no picker. `shortcut_keys` may be null (keys to the picker are dropped).
void RegisterNewsroomWindows(station::StationParts& parts, NewsroomLinks* links = nullptr,
                             const foundation::ChannelShortcutKeyHandler* shortcut_keys = nullptr);

}  // namespace newsroom
