#pragma once

// What the settings dialogs of the devices reached through the device server show, as values:
// the VTRs (frmSetVTR), the routers with the monitor and QC destinations (frmSetRTR) and the
// network GPI devices (frmSetGPI).

#include <QString>
#include <array>
#include <optional>

#include "console/foundation/settings_store.h"
#include "console/windows/device_settings_form.h"

namespace windows {

// --- VTRs 1..16 ---
struct VtrForm {
  DeviceLinkForm link;  // numbers 1..16
  QString pre_roll;     // the time-code box's text
  int source_router_position = -1;
  QString source_input;
  QString source_name;
  int destination_router_position = -1;
  QString destination_output;
  QString destination_name;
  bool operator==(const VtrForm&) const = default;
};
struct VtrSettingsForm {
  std::array<VtrForm, foundation::kVtrCount + 1> vtrs;  // 1..16
  bool operator==(const VtrSettingsForm&) const = default;
};

// A blank stored pre-roll shows, and is stored back, as zero time.
inline const QString kZeroTimecode = QStringLiteral("00:00:00;00");

VtrSettingsForm VtrSettingsFromStore(const foundation::SettingsStore& settings);
void StoreVtrSettings(const VtrSettingsForm& form, foundation::SettingsStore& settings);
std::optional<FormProblem> CheckVtrSettings(const VtrSettingsForm& form,
                                            const foundation::SettingsStore& settings);

// --- Routers 1..8 and the Monitor tab ---
struct RouterSettingsForm {
  std::array<DeviceLinkForm, foundation::kRouterCount + 1> routers;  // 1..8, numbers 1..8
  // Monitor Test Center Destination (TEST_CENTER).
  bool monitor_enabled = false;
  int monitor_router_position = -1;
  QString monitor_output;
  QString monitor_name;  // stored as typed
  // QC Server Destination (QC).
  bool qc_enabled = false;
  int qc_router_position = -1;
  QString qc_output;
  QString qc_label;  // stored trimmed
  bool operator==(const RouterSettingsForm&) const = default;
};

RouterSettingsForm RouterSettingsFromStore(const foundation::SettingsStore& settings);
void StoreRouterSettings(const RouterSettingsForm& form, foundation::SettingsStore& settings);
// Changed addresses and ports of the routers, and output numbers of the Monitor tab that do not
// read as 0..9999.
std::optional<FormProblem> CheckRouterSettings(const RouterSettingsForm& form,
                                               const foundation::SettingsStore& settings);

// --- Network GPI devices 1..4 ---
struct GpiDeviceForm {
  DeviceLinkForm link;                                                // numbers 1..8
  std::array<QString, foundation::kGpiOutputLabelCount + 1> outputs;  // 1..36
  bool operator==(const GpiDeviceForm&) const = default;
};
struct GpiSettingsForm {
  std::array<GpiDeviceForm, foundation::kGpiDeviceCount + 1> devices;  // 1..4
  bool operator==(const GpiSettingsForm&) const = default;
};
inline constexpr int kGpiDeviceNumberCount = 8;

GpiSettingsForm GpiSettingsFromStore(const foundation::SettingsStore& settings);
void StoreGpiSettings(const GpiSettingsForm& form, foundation::SettingsStore& settings);
std::optional<FormProblem> CheckGpiSettings(const GpiSettingsForm& form,
                                            const foundation::SettingsStore& settings);

}  // namespace windows
