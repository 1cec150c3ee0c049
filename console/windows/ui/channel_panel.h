#pragma once

// The parts every window that shows one server channel paints and handles the same way: the
// audio meters as MeterPeakHold draws them, the picPROG progress lines, the keyboard taken for
// the window inside its frame, and the Shift+Play speed menu. A channel window composes these
// with its own controls; the title strip and the close with its frame come from title_strip.h,
// the lamp colours and button faces from window_faces.h.

#include <QWidget>
#include <vector>

#include "console/serverlink/audio_meters.h"

namespace windows {

struct ServerWindowServices;

// The meters as MeterPeakHold paints them (twips, y downwards), on black, in a strip of a fixed
// size. The preview panel keeps its own box: it paints into a kept picture scaled to the meter
// picture's own height and clears it on demand.
class ChannelMeterStrip : public QWidget {
 public:
  ChannelMeterStrip(QWidget* parent, int width, int height);
  void SetOps(const std::vector<serverlink::MeterDrawOp>& ops);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  std::vector<serverlink::MeterDrawOp> ops_;
};

// picPROG: 90 upright lines at 30-twip steps, cyan when lit, dark cyan otherwise, from the first
// pixel row down to row `bottom`. The server channel window's bar is a strip of filled segments
// of its own look and stays in its window.
class ChannelProgressLines : public QWidget {
 public:
  ChannelProgressLines(QWidget* parent, int bottom);
  void SetLit(int lit);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  int bottom_;
  int lit_ = 0;
};

// The window takes the keyboard: its MDI frame first when it has one, then the window itself.
void FocusInFrame(QWidget* window);

// The Shift+Play speed menu at the pointer, `checked_item` ticked; the choice sets the speed of
// the channel the services' SpeedMenuChannel names.
void PopUpChannelSpeedMenu(QWidget* window, ServerWindowServices& services, int checked_item);

}  // namespace windows
