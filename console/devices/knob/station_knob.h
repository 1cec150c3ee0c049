#pragma once

// How the station plugs the knob and the control panel in: one call when the console is
// composed, after the device area and the server link's area. The knob area lives as a child of
// the registry, for as long as the station.
//
// It fills the knob port's registration points (the two poll ticks, QueueKnobOutput,
// ShowKnobIdleBanner), the main window's activation hooks (the selection is kept while another
// application is active), and the device area's clear_panel_flash (timeFlashButton).

namespace station {
struct FoundationParts;
}
namespace serverlink {
class ChannelViewSink;
class BankMarks;
struct ServerLinkParts;
}  // namespace serverlink

namespace devices {

class KnobArea;

// `views` is the view sink the windows are reached through (the main window's); `bank_marks` is
// the server link area's (ServerLinkAreaWiring::bank_marks). Returns the area (owned by
// parts.registry), or nullptr while the device area is not registered; a second call returns the
// first area.
KnobArea* RegisterKnobWithStation(serverlink::ServerLinkParts& parts,
                                  serverlink::ChannelViewSink& views,
                                  serverlink::BankMarks& bank_marks);

// The knob area registered with these parts; nullptr before RegisterKnobWithStation. Windows
// use it to select the knob's device, show the idle banner, queue frames and set their part of
// KnobArea::windows().
KnobArea* FindKnobArea(station::FoundationParts& parts);

}  // namespace devices
