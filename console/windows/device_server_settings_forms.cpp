/*
 * Carries the VTR, router and GPI settings between the settings store and the forms that edit
 * them. Each form has the same three steps: fill it from the store, check it, write it back. The
 * check compares the form with the settings still in the store, so it has to run before the write,
 * which does no checking of its own. Devices are numbered from 1, and the loops leave slot 0 of
 * the arrays alone.
 */
#include "console/windows/device_server_settings_forms.h"

#include "console/foundation/settings_rules.h"

namespace windows {

VtrSettingsForm VtrSettingsFromStore(const foundation::SettingsStore& settings) {
  VtrSettingsForm form;
  for (int n = 1; n <= foundation::kVtrCount; ++n) {
    const foundation::VtrSettings& v = settings.VtrSettings[size_t(n)];
    VtrForm& f = form.vtrs[size_t(n)];
    f.link = DeviceLinkFormOf(v, foundation::kVtrCount);
    // An empty pre-roll is shown as the zero timecode. StoreVtrSettings writes the box back as it
    // stands, so saving an untouched form turns the empty value into that timecode.
    f.pre_roll = v.PreRoll.isEmpty() ? kZeroTimecode : v.PreRoll;
    f.source_router_position = ListPosition(v.SourceRouter, 1, foundation::kRouterCount);
    f.source_input = NumberBoxText(v.SourceInput);
    f.source_name = v.SourceName;
    f.destination_router_position = ListPosition(v.DestinationRouter, 1, foundation::kRouterCount);
    f.destination_output = NumberBoxText(v.DestinationOutput);
    f.destination_name = v.DestinationName;
  }
  return form;
}

// The lowest list value, 1, must be the same here as in VtrSettingsFromStore, or a router choice
// would shift on its way through the form.
void StoreVtrSettings(const VtrSettingsForm& form, foundation::SettingsStore& settings) {
  for (int n = 1; n <= foundation::kVtrCount; ++n) {
    foundation::VtrSettings& v = settings.VtrSettings[size_t(n)];
    const VtrForm& f = form.vtrs[size_t(n)];
    StoreDeviceLinkForm(f.link, v);
    v.PreRoll = f.pre_roll;
    StoreListPosition(f.source_router_position, 1, v.SourceRouter);
    StoreNumberBox(f.source_input, v.SourceInput);
    StoreTrimmedText(f.source_name, v.SourceName);
    StoreListPosition(f.destination_router_position, 1, v.DestinationRouter);
    StoreNumberBox(f.destination_output, v.DestinationOutput);
    StoreTrimmedText(f.destination_name, v.DestinationName);
  }
}

// Stops at the first problem, so with faulty links on VTR 2 and VTR 3 the operator hears of VTR 2
// alone. Just the link part is checked; pre-roll, router choices, numbers and names pass
// unchecked.
std::optional<FormProblem> CheckVtrSettings(const VtrSettingsForm& form,
                                            const foundation::SettingsStore& settings) {
  for (int n = 1; n <= foundation::kVtrCount; ++n) {
    if (auto problem =
            CheckDeviceLinkForm(form.vtrs[size_t(n)].link, settings.VtrSettings[size_t(n)],
                                QStringLiteral("VTR %1").arg(n))) {
      return problem;
    }
  }
  return std::nullopt;
}

// Besides the routers, the form holds two outputs from other settings groups: the test center
// monitor and the QC server. Both choose their router from the same numbers, 1 to kRouterCount.
RouterSettingsForm RouterSettingsFromStore(const foundation::SettingsStore& settings) {
  RouterSettingsForm form;
  for (int n = 1; n <= foundation::kRouterCount; ++n) {
    form.routers[size_t(n)] =
        DeviceLinkFormOf(settings.RouterSettings[size_t(n)], foundation::kRouterCount);
  }
  const foundation::TestCenterSettings& t = settings.TestCenterSettings;
  form.monitor_enabled = t.AutoEnabled;
  form.monitor_router_position = ListPosition(t.RouterNumber, 1, foundation::kRouterCount);
  form.monitor_output = NumberBoxText(t.DestinationOutput);
  form.monitor_name = t.DestinationName;
  const foundation::QcSettings& q = settings.QcSettings;
  form.qc_enabled = q.RouterEnabled;
  form.qc_router_position = ListPosition(q.RouterNum, 1, foundation::kRouterCount);
  form.qc_output = NumberBoxText(q.RouterDes);
  form.qc_label = q.RouterDesLabel;
  return form;
}

namespace {

// Writes only when the box differs from what the stored number shows as. If the field shows as 12
// and the box still reads 12, the field is untouched; a 15 goes through OutputNumberValue.
void StoreOutputBox(const QString& box, std::int16_t& field) {
  if (box != NumberBoxText(field)) field = OutputNumberValue(box);
}

}  // namespace

void StoreRouterSettings(const RouterSettingsForm& form, foundation::SettingsStore& settings) {
  for (int n = 1; n <= foundation::kRouterCount; ++n) {
    StoreDeviceLinkForm(form.routers[size_t(n)], settings.RouterSettings[size_t(n)]);
  }
  foundation::TestCenterSettings& t = settings.TestCenterSettings;
  t.AutoEnabled = form.monitor_enabled;
  StoreListPosition(form.monitor_router_position, 1, t.RouterNumber);
  StoreOutputBox(form.monitor_output, t.DestinationOutput);
  // The monitor name is stored exactly as typed, while the QC label goes through StoreTrimmedText.
  t.DestinationName = form.monitor_name;
  foundation::QcSettings& q = settings.QcSettings;
  q.RouterEnabled = form.qc_enabled;
  StoreListPosition(form.qc_router_position, 1, q.RouterNum);
  StoreOutputBox(form.qc_output, q.RouterDes);
  StoreTrimmedText(form.qc_label, q.RouterDesLabel);
}

// Routers come first, then the monitor output, then the QC output, and the first problem ends the
// check.
std::optional<FormProblem> CheckRouterSettings(const RouterSettingsForm& form,
                                               const foundation::SettingsStore& settings) {
  for (int n = 1; n <= foundation::kRouterCount; ++n) {
    if (auto problem =
            CheckDeviceLinkForm(form.routers[size_t(n)], settings.RouterSettings[size_t(n)],
                                QStringLiteral("Router %1").arg(n))) {
      return problem;
    }
  }
  const QString monitor = QStringLiteral("Monitor");
  // An output box is checked only if it was changed, by the same comparison StoreOutputBox makes.
  // A stored number that would fail the check therefore does not block saving the rest of the
  // form.
  if (form.monitor_output != NumberBoxText(settings.TestCenterSettings.DestinationOutput)) {
    if (auto problem = CheckOutputNumber(monitor, QStringLiteral("Monitor Test Center Output #"),
                                         form.monitor_output)) {
      return problem;
    }
  }
  if (form.qc_output != NumberBoxText(settings.QcSettings.RouterDes)) {
    if (auto problem =
            CheckOutputNumber(monitor, QStringLiteral("QC Server Output #"), form.qc_output)) {
      return problem;
    }
  }
  return std::nullopt;
}

GpiSettingsForm GpiSettingsFromStore(const foundation::SettingsStore& settings) {
  GpiSettingsForm form;
  for (int n = 1; n <= foundation::kGpiDeviceCount; ++n) {
    const foundation::GpiDeviceSettings& g = settings.GpiDeviceSettings[size_t(n)];
    GpiDeviceForm& f = form.devices[size_t(n)];
    // The list length here is kGpiDeviceNumberCount, not the number of GPI devices the loop runs
    // over; VTRs and routers use one count for both.
    f.link = DeviceLinkFormOf(g, kGpiDeviceNumberCount);
    f.outputs = g.OutputLabel;
  }
  return form;
}

void StoreGpiSettings(const GpiSettingsForm& form, foundation::SettingsStore& settings) {
  for (int n = 1; n <= foundation::kGpiDeviceCount; ++n) {
    foundation::GpiDeviceSettings& g = settings.GpiDeviceSettings[size_t(n)];
    const GpiDeviceForm& f = form.devices[size_t(n)];
    StoreDeviceLinkForm(f.link, g);
    // The form took the label array as a whole, but labels go back one by one from 1, so the
    // store's slot 0 is never written.
    for (int o = 1; o <= foundation::kGpiOutputLabelCount; ++o) {
      StoreTrimmedText(f.outputs[size_t(o)], g.OutputLabel[size_t(o)]);
    }
  }
}

// Covers the device links; the output labels are free text and are not checked.
std::optional<FormProblem> CheckGpiSettings(const GpiSettingsForm& form,
                                            const foundation::SettingsStore& settings) {
  for (int n = 1; n <= foundation::kGpiDeviceCount; ++n) {
    if (auto problem =
            CheckDeviceLinkForm(form.devices[size_t(n)].link, settings.GpiDeviceSettings[size_t(n)],
                                QStringLiteral("GPI %1").arg(n))) {
      return problem;
    }
  }
  return std::nullopt;
}

}  // namespace windows
