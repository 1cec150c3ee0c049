#pragma once

// A wheel movement as a motion command for the knob's device: the knob mode (jog, shuttle, var)
// picks the speed table, a device that has none yet becomes shuttle, and the on-screen knobs that
// show the device turn with it. The routines build commands and leave them in the knob state;
// the callers send them. The T-bar builds a var command that a 30 ms one-shot sends: frames
// arriving meanwhile only replace the command, they do not restart the timer.

#include "console/devices/knob/knob_context.h"
#include "console/devices/knob/knob_output.h"

namespace devices {

class KnobWheel {
 public:
  KnobWheel(KnobContext& context, KnobOutput& output) : c_(context), output_(output) {}

  // position: the knob picture 0..20 in jog, the speed index in shuttle and var; step: the jog
  // step. Sets KnobState.ServerCommand / VtrCommand unless the table has no entry.
  void KnobMoveServerChannel(int channel, int position, int step);
  void KnobMoveVtr(int vtr, int position, int step);

  // The panel's T-bar for the knob's channel or VTR.
  void StartServerTBarSpeed(int position, bool forward);
  void StartVtrTBarSpeed(int position, bool forward);
  // timeTBar_DNF fired: the newest T-bar command goes out once.
  void SendTBarCommand();

 private:
  void StartTBarTimer();
  // Picture k (position 0 shows 1), only 1..20.
  static int Picture(int position) { return position == 0 ? 1 : position; }

  KnobContext& c_;
  KnobOutput& output_;
};

}  // namespace devices
