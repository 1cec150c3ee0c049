#pragma once

// The foundation's part of the composed console: the start-up splash, the about windows, the
// general settings dialog, the disk-space view, the shortcut-key help, the ID validation cycle
// and the login throttle, registered with the station once.

#include "console/foundation/channel_shortcut_keys.h"
#include "console/rundown/id_validation.h"

namespace station {
struct StationParts;
}
namespace serverlink {
class ChannelViewSink;
}

namespace foundation {

class LoginThrottle;
class StartupSplash;

// What the station needs to finish the wiring. Everything lives as long as the registry.
struct FoundationWiring {
  // Pass every channel-view write here too (splash progress, the disk-space view's label).
  serverlink::ChannelViewSink* view_sink = nullptr;
  // The login window's throttle: pass it to the LoginWindow the login opener makes.
  LoginThrottle* login_throttle = nullptr;
  // The channel shortcut keys (HandleChannelShortcutKey) for the small windows; empty until the
  // shortcut keys exist, and the keys are dropped meanwhile.
  ChannelShortcutKeyHandler* channel_shortcut_keys = nullptr;
  // Lists 1..5 whose rows the validation changed (-1): the one-second redraw clears them.
  station::ListRedrawFlags* list_redraw_flags = nullptr;
  // The validation: its pending record for the reply flows, RestartValidateTimer() for the event
  // dialog and the rundown window's new rows.
  rundown::IdValidation* id_validation = nullptr;
  StartupSplash* splash = nullptr;
};

// Registers the ShowSplash start-up operation, the openers of frmAbout, frmAbout2, frmSetGen,
// frmHDSpace and frmShortCutHelp, the timer timeValidate, and the hooks mark_id_missing,
// catalogue_startup_progress and catalogue_file_progress(_done).
FoundationWiring RegisterWithStation(station::StationParts& parts);

}  // namespace foundation
