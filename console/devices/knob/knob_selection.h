#pragma once

// SelectKnobDevice: the one way a window hands the knob its device (a server channel, a VTR or a
// router). The knob shows the device's label and, on the panel, its wheel mode; the preview
// panel may follow the channel; with router follow on, the device's source is switched to the
// monitor output of the follow router. The main window keeps the selection while another
// application is active.

#include "console/devices/knob/knob_context.h"
#include "console/devices/knob/knob_output.h"

namespace devices {

class KnobSelection {
 public:
  KnobSelection(KnobContext& context, KnobOutput& output) : c_(context), output_(output) {}

  // kind 1 server channel (1..32), 2 VTR (1..16), 3 router (1..8). A kind or device out of range
  // changes no selection and sends nothing, but the refresh still writes the whole display next.
  void SelectKnobDevice(int kind, int device);

  // The main window's Deactivate keeps the selection; its Activate hands it back.
  void MainWindowDeactivated();
  void MainWindowActivated();

 private:
  void FollowOnRouter(int kind, int device);

  KnobContext& c_;
  KnobOutput& output_;
};

}  // namespace devices
