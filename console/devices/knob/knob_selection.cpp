#include "console/devices/knob/knob_selection.h"

#include "console/devices/device_server_link.h"
#include "console/foundation/router_names/router_take.h"
#include "console/foundation/settings_store.h"
#include "console/foundation/station/program_tables.h"
#include "console/serverlink/channel_views.h"

namespace devices {
namespace {

bool InRange(int kind, int device) {
  switch (kind) {
    case kKnobServerChannel:
      return device >= 1 && device <= kKnobChannelCount;
    case kKnobVtr:
      return device >= 1 && device <= kKnobVtrCount;
    case kKnobRouter:
      return device >= 1 && device <= kKnobRouterCount;
    default:
      return false;
  }
}

}  // namespace

void KnobSelection::SelectKnobDevice(int kind, int device) {
  if (InRange(kind, device)) {
    QString label(16, u' ');
    const QString name = KnobDeviceLabel(c_, kind, device).left(16);
    label.replace(0, name.size(), name);
    if (c_.JlcKnob()) {
      output_.QueueKnobOutput(BuildKnobDisplayFrame(label));
    } else {
      output_.QueueKnobOutput(BuildPanelDisplayFrame(label, 1));
      output_.QueueKnobOutput(BuildPanelDisplayFrame(u"", 2));
      if (kind != kKnobRouter) {
        const int mode = kind == kKnobServerChannel
                             ? c_.tables.KnobMode[static_cast<size_t>(device)]
                             : c_.state.VtrKnobMode[static_cast<size_t>(device)];
        output_.QueueModeFrame(mode == 1, mode != 1);
      }
    }
    c_.state.DeviceKind = static_cast<std::int16_t>(kind);
    c_.state.Device = static_cast<std::int16_t>(device);
    if (kind == kKnobServerChannel && c_.bindings.PreviewChannel > 0) {
      c_.windows.Preview().SelectPreviewChannel(device, false);
    }
  }
  // Whatever was asked, the next refreshes write the whole display and the lamps again.
  c_.state.LastSent = KnobLastSent{};
  if (InRange(kind, device)) FollowOnRouter(kind, device);
}

void KnobSelection::FollowOnRouter(int kind, int device) {
  const foundation::TestCenterSettings& follow = c_.settings.TestCenterSettings;
  if (!follow.AutoEnabled || (kind != kKnobServerChannel && kind != kKnobVtr)) return;
  int router = 0;
  int input = 0;
  QString name;
  if (kind == kKnobServerChannel) {
    const foundation::ServerChannelSettings& s = c_.settings.ServerChannelSettings[device];
    router = s.SourceRouter;
    input = s.SourceInput;
    name = s.SourceName;
  } else {
    const foundation::VtrSettings& s = c_.settings.VtrSettings[device];
    router = s.SourceRouter;
    input = s.SourceInput;
    name = s.SourceName;
  }
  if (router != follow.RouterNumber || router < 1 || router > kKnobRouterCount) return;
  // An input of 0 is a device the router settings never placed.
  if (input <= 0) return;
  c_.commands.SendDeviceServerCommand(
      kDeviceTypeRouter, router,
      router_names::BuildRouterTakeText(router_names::kAllRouterLevels, input,
                                        follow.DestinationOutput, name, follow.DestinationName),
      0);
}

void KnobSelection::MainWindowDeactivated() {
  c_.state.SavedDeviceKind = c_.state.DeviceKind;
  c_.state.SavedDevice = c_.state.Device;
  c_.state.SavedWindowNumber = c_.state.WindowNumber;
}

void KnobSelection::MainWindowActivated() {
  if (c_.state.SavedDeviceKind <= 0) return;
  c_.state.DeviceKind = c_.state.SavedDeviceKind;
  c_.state.Device = c_.state.SavedDevice;
  c_.state.WindowNumber = c_.state.SavedWindowNumber;
  SelectKnobDevice(c_.state.DeviceKind, c_.state.Device);
}

}  // namespace devices
