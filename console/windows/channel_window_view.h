#pragma once

// What the logic of every channel window (the server channel windows, the preview panel and the
// fast mark tool) asks of its window the same way. Each window's own view adds its parts, its
// meters and what else only it has.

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

}  // namespace windows
