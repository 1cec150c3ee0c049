#pragma once

// The control panel's keys while the knob drives a server channel: transport for the channel
// (or the replay module's play channels while the replay window is active), the channel's cue
// banks and time-code entry, and the actions of the window in front (replay module, fast mark
// tools, package builder, media list, rundown windows). Keys are taken in one fixed order; a
// key-locked channel ends the record at its first transport or mode key.

#include "console/devices/knob/knob_context.h"
#include "console/devices/knob/knob_output.h"
#include "console/devices/knob/knob_selection.h"
#include "console/devices/panel_frames.h"

namespace devices {

class PanelKeysForServer {
 public:
  PanelKeysForServer(KnobContext& context, KnobOutput& output, KnobSelection& selection)
      : c_(context), output_(output), selection_(selection) {}

  // HandlePanelKeysForServer: one key record of the panel (or one key of the jog knob).
  void Handle(const PanelKeyRecord& keys);

  // timeSK_DNF_VTR(k) fired without a second press: the media list's panel k goes to the knob.
  void SelectTimerFired(int k);

 private:
  // The steps of one record; a false return ends it (key lock).
  void Digits(const PanelKeyRecord& keys);
  void EntryKeys(const PanelKeyRecord& keys);
  bool Transport(const PanelKeyRecord& keys);
  bool Play();
  void GotoLive();
  bool ReverseAndPause(const PanelKeyRecord& keys);
  void SaveClip();
  void ModeAndBankKeys(const PanelKeyRecord& keys);
  void StepBank(int delta);
  void BankDisplayAndEscape(const PanelKeyRecord& keys);
  bool WheelModes(const PanelKeyRecord& keys);
  void CueAndMarks(const PanelKeyRecord& keys);
  void SelectKey(int k);
  void StoreBank();

  bool PackageEngaged() const;
  bool CanResume(int channel) const;
  // The Start or PlayReverse buttons of every window that shows the channel.
  void LightStartButtons();
  void LightPlayReverseButtons();
  void TypeEntryKey(int key);
  QString& BankTime(int bank);

  KnobContext& c_;
  KnobOutput& output_;
  KnobSelection& selection_;

  // One record's working values.
  int ch_ = 0;
  QString entry_;
  bool store_ = false;
  bool cue_taken_ = false;
  bool mark_out_taken_ = false;
};

}  // namespace devices
