#pragma once

// What other areas may ask of the main window itself.

#include <QString>

class QObject;

namespace station {

class MainWindowControl {
 public:
  virtual ~MainWindowControl() = default;
  // Opens a window through its registered opener by the menu's rules (lowest free slot, or the
  // playlist's own rundown window for form::kRundown with `slot` = playlist) and brings it up.
  // Returns the window, or nullptr when nothing opened.
  virtual QObject* OpenWindow(const QString& form, int slot = 0) = 0;
  // Shows the File menu's playlist entries while a rundown window is active (playlist 1..4)
  // and hides them otherwise (0).
  virtual void UpdateFileMenu(int playlist) = 0;
  // The Focus_Control menu, shown while a rundown, media-list, package or shot-box window is
  // active.
  virtual void SetFocusControlMenuVisible(bool visible) = 0;
  // The roll-master button lights and goes out half a second later (the automatic pulse to
  // master at the end of a clip).
  virtual void LightRollMasterButton() = 0;
  // menuSetKnob: the knob's button settings, enabled for the JLCooper knob only.
  virtual void SetKnobSettingsMenuEnabled(bool enabled) = 0;
  // The "Search Arkivo" label and its picture (lblGoogle, imgGoogle), shown while a window with
  // a catalogue list is open.
  virtual void SetSearchLabelVisible(bool /*visible*/) {}
};

}  // namespace station
