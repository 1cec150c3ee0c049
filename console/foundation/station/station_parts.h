#pragma once

// Everything an area's windows and logic may reach of the composed console, as references.
// The station fills one StationParts and hands it to every area's registration function; a
// window keeps the reference it is given when its opener creates it. Types of other areas are
// only declared here: an area that uses one includes that area's header and links its library.

#include <QString>

#include "console/foundation/station/area_registry.h"
#include "console/foundation/station/operator_dialogs.h"
#include "console/foundation/station/program_tables.h"

namespace platform {
class Clock;
class DataRoot;
}  // namespace platform
namespace foundation {
struct SettingsStore;
struct UserTable;
class PasswordHasher;
class ActivityLog;
class GpoPulser;
class OperatorMessages;
}  // namespace foundation
namespace serverlink {
struct WindowBindings;
class ServerLink;
class ReplyHandlers;
class OperatorPrompt;
class PcClockSync;
}  // namespace serverlink
namespace rundown {
class RundownStore;
class RundownOperatorLog;
class AsRunLog;
class ReplayChangeMarks;
}  // namespace rundown
namespace mediadb {
class CatalogueStore;
class CatalogueCategories;
class CatalogueRefresh;
}  // namespace mediadb

namespace station {

class KnobPort;

// What other areas may ask of the main window itself.
class MainWindowControl {
 public:
  virtual ~MainWindowControl() = default;
  // Opens a window through its registered opener by the menu's rules (lowest free slot, or the
  // playlist's own rundown window for form::kRundown with `slot` = playlist) and brings it up.
  // Returns the window, or nullptr when nothing opened.
  virtual QObject* OpenWindow(const QString& form, int slot = 0) = 0;
  // Shows the File menu's playlist entries while a rundown window is active (playlist 1..4)
  // and hides them otherwise (0).
  virtual void UpdateFileMenu(int playlist) = 0;
  // The Focus_Control menu, shown while a rundown, media-list, package or shot-box window is
  // active.
  virtual void SetFocusControlMenuVisible(bool visible) = 0;
  // The roll-master button lights and goes out half a second later (the automatic pulse to
  // master at the end of a clip).
  virtual void LightRollMasterButton() = 0;
  // menuSetKnob: the knob's button settings, enabled for the JLCooper knob only.
  virtual void SetKnobSettingsMenuEnabled(bool enabled) = 0;
  // The "Search Arkivo" label and its picture (lblGoogle, imgGoogle), shown while a window with
  // a catalogue list is open.
  virtual void SetSearchLabelVisible(bool /*visible*/) {}
};

struct StationParts {
  foundation::SettingsStore& settings;
  foundation::UserTable& users;
  const foundation::PasswordHasher& hasher;
  foundation::ActivityLog& activity_log;
  const platform::Clock& clock;
  const platform::DataRoot& data_root;
  ProgramTables& tables;
  AreaRegistry& registry;
  KnobPort& knob_port;
  foundation::GpoPulser& gpo;
  serverlink::WindowBindings& bindings;
  serverlink::ServerLink& link;
  serverlink::ReplyHandlers& reply_handlers;
  serverlink::PcClockSync& pc_clock;
  rundown::RundownStore& rundowns;
  rundown::RundownOperatorLog& rundown_log;
  rundown::AsRunLog& as_run_log;
  rundown::ReplayChangeMarks& replay_marks;
  mediadb::CatalogueStore& catalogue;
  mediadb::CatalogueCategories& categories;
  mediadb::CatalogueRefresh& catalogue_refresh;
  serverlink::OperatorPrompt& prompt;
  OperatorDialogs& dialogs;
  foundation::OperatorMessages& messages;
  MainWindowControl& main_window;
  // The settings and users files ("Cadmere.INI" and "USER.INI" beside the program).
  const QString& settings_file_path;
  const QString& users_file_path;
};

}  // namespace station
