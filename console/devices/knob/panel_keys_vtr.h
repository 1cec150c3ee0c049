#pragma once

// The control panel's keys while the knob drives a VTR: transport and wheel modes through the
// device server, and 21 cue banks per VTR selected by number or stepped through, typed in on the
// panel, taken from the VTR's time code and cued to. A key-locked VTR ends the record at its
// first transport or mode key.

#include "console/devices/knob/knob_context.h"
#include "console/devices/knob/knob_output.h"
#include "console/devices/panel_frames.h"

namespace devices {

class PanelKeysForVtr {
 public:
  PanelKeysForVtr(KnobContext& context, KnobOutput& output) : c_(context), output_(output) {}

  // HandlePanelKeysForVtr: one key record of the panel (or one key of the jog knob).
  void Handle(const PanelKeyRecord& keys);

 private:
  void Send(std::initializer_list<int> command_with_checksum);
  void TypeEntryKey(int key);
  QString& BankTime(int bank);

  KnobContext& c_;
  KnobOutput& output_;
  int vtr_ = 0;
  QString entry_;
  bool store_ = false;
};

}  // namespace devices
