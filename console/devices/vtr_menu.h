#pragma once

// The soft-key menu of a VTR window: go to the mark in or out, take a mark from the VTR's time,
// hand the VTR to the Fast Cue pad or to a free digitise window.

#include "console/devices/device_server_link.h"
#include "console/devices/vtr_status.h"
#include "console/devices/vtr_views.h"

namespace devices {

// The labels button 0 writes: "Main Menu", "Goto In", "Goto Out", "Mark In", "Mark Out",
// "Fast Cue", "Digitize".
const VtrMenuLabels& VtrMenuButtonLabels();

// The Fast Cue pad's device kind for a VTR.
inline constexpr int kFastCueDeviceVtr = 0;

// Button 0..6 of VTR window `window` (1..8), acting on the VTR the window shows. Anything out
// of range does nothing.
void HandleVtrMenuButton(int button, int window, VtrWindowTables& windows,
                         const VtrStatusTable& vtrs, VtrViewSink& views, DeviceServerLink& link);

}  // namespace devices
