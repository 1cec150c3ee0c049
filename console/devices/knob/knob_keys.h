#pragma once

// The jog knob's 20 keys through its three key maps (Search_Knob's Zyrk_Button, VTR_Button and
// RTR_Button entries): a server channel takes the key as one panel key, a VTR and a router get
// the map's function directly. The jog wheel steps the router window's lists while a router is
// selected.

#include "console/devices/knob/knob_context.h"
#include "console/devices/knob/panel_keys_server.h"
#include "console/devices/knob/panel_keys_vtr.h"

namespace devices {

// The panel key a server-map function stands for; kPanelKeyCount for a function that sets none.
PanelKey ServerKeyFunctionToPanelKey(int function);

class KnobKeys {
 public:
  KnobKeys(KnobContext& context, PanelKeysForServer& server_keys, PanelKeysForVtr& vtr_keys)
      : c_(context), server_keys_(server_keys), vtr_keys_(vtr_keys) {}

  // Keys 0..19; any other key does nothing.
  void DispatchKnobKeyToPanelHandler(int key);
  void HandleKnobKeyForVtr(int key);
  void HandleKnobKeyForRouter(int key);
  // One item of the router window's list per call, and only for the jog wheel while the router
  // window is visible.
  void HandleKnobWheelForRouter(bool jog_wheel, int amount);

 private:
  void CueVtr(int vtr, const QString& timecode);
  void PressOnWindowsOf(int vtr, VtrKnobButton button, int picture);
  void StepVtrWindow(int delta);
  void StepRouterList(int list, int delta);

  KnobContext& c_;
  PanelKeysForServer& server_keys_;
  PanelKeysForVtr& vtr_keys_;
};

}  // namespace devices
