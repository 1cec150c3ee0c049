#pragma once

// What the logic of every channel window (the server channel windows, the preview panel and the
// fast mark tool) asks of its window the same way. Each window's own view adds its parts, its
// meters and what else only it has.

#include <vector>

#include "console/serverlink/audio_meters.h"

namespace windows {

class ChannelWindowView {
 public:
  virtual ~ChannelWindowView() = default;
  // Paint the parts of the state that changed (the view's own Part bits).
  virtual void ShowState(unsigned parts) = 0;
  // The window takes the focus (it activates).
  virtual void FocusWindow() = 0;
  // menuPopSpeed as a pop-up menu of the window, with item `checked_item` (0: none) checked.
  virtual void ShowSpeedMenu(int checked_item) = 0;
  // The window is unloaded.
  virtual void CloseWindow() = 0;
};

// The window of a server channel window or the preview panel: the parts both paint alike (each
// adds its own above kMenu) and the channel's meters.
class ServerChannelView : public ChannelWindowView {
 public:
  static constexpr unsigned kFrame = 1u << 0;    // title, strip picture, pills, page, key lamp
  static constexpr unsigned kLayout = 1u << 1;   // height and what the height or view shows
  static constexpr unsigned kStatus = 1u << 2;   // labels, lamps, warning, crash notice
  static constexpr unsigned kButtons = 1u << 3;  // transport, mark and knob-mode pictures, knob
  static constexpr unsigned kProgress = 1u << 4;
  static constexpr unsigned kMenu = 1u << 5;
  static constexpr unsigned kAll = 0xFFFFFFFFu;

  virtual void PaintMeters(const std::vector<serverlink::MeterDrawOp>& ops) = 0;
};

}  // namespace windows
