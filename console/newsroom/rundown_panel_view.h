#pragma once

// What the newsroom links read of the rundown windows: which row each panel A..D of a playlist's
// window holds and which server channel it shows. The rundown windows fill it; without them
// every panel holds nothing.

namespace newsroom {

class RundownPanelView {
 public:
  virtual ~RundownPanelView() = default;
  // Row 0..1000 of the event panel 1..4 of the playlist holds (cued or playing); -1 for none.
  virtual int PanelCurrentRow(int playlist, int panel) const = 0;
  // Server channel 1..32 shown on the panel; 0 for none.
  virtual int PanelChannel(int playlist, int panel) const = 0;
};

class NoRundownPanels final : public RundownPanelView {
 public:
  int PanelCurrentRow(int, int) const override { return -1; }
  int PanelChannel(int, int) const override { return 0; }
};

}  // namespace newsroom
