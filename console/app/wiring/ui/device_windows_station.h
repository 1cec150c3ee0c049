#pragma once

// The router window and the device settings dialogs as the console composes them. One call
// registers the openers of frmRTR (inside the main window) and of frmSetZyrk, frmSetVTR,
// frmSetRTR, frmSetGPI, frmSetJLC, frmSetZumar and frmSetVedEvuvo (top-level dialogs), adds the
// router window's title pictures, and hands the jog knob its router window part. Call after the
// device and knob areas are registered.

#include <QWidget>
#include <functional>

#include "console/foundation/channel_shortcut_keys.h"

namespace station {
struct StationParts;
class PictureLists;
}  // namespace station
namespace serverlink {
class ChannelViewSink;
}

namespace windows {

// What the main window lends these windows.
struct DeviceWindowsHost {
  station::PictureLists& pictures;
  // RedrawChannelLabels after the server settings are saved reaches every window through it.
  serverlink::ChannelViewSink& views;
  // The dialogs' owner (they go with it).
  QWidget* dialog_parent = nullptr;
  // A router window loaded by the knob goes into the main window's MDI area without being
  // shown; the toolbar and the View menu show it later.
  std::function<void(QWidget* window)> adopt_hidden;
  // The console's channel shortcut keys.
  const foundation::ChannelShortcutKeyHandler* shortcut_keys = nullptr;
};

// False when the device area is missing (nothing is registered then).
bool RegisterDeviceWindows(station::StationParts& parts, DeviceWindowsHost host);

}  // namespace windows
