#pragma once

// The foundation's share of the composed console, as references: what an area of any layer may
// reach. The areas above add their own parts beside it (serverlink/server_link_parts.h,
// rundown/rundown_parts.h, mediadb/catalogue_parts.h); parts/station_parts.h joins them all
// into the StationParts the windows' areas take. A registration function takes the parts of its
// own layer and those below, never more, so that this header names no type of a higher area.

#include <QString>

#include "console/foundation/station/area_registry.h"
#include "console/foundation/station/main_window_control.h"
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

namespace station {

class KnobPort;

struct FoundationParts {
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
  OperatorDialogs& dialogs;
  foundation::OperatorMessages& messages;
  MainWindowControl& main_window;
  // The settings and users files ("Cadmere.INI" and "USER.INI" beside the program).
  const QString& settings_file_path;
  const QString& users_file_path;
};

}  // namespace station
