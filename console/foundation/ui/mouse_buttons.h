#pragma once

// The mouse buttons as the console's handlers count them, whichever window hands them over.

#include <Qt>

namespace foundation {

// 1 left, 2 right, 4 middle, added together; any other button counts nothing.
inline int ButtonMask(Qt::MouseButtons buttons) {
  int mask = 0;
  if (buttons & Qt::LeftButton) mask |= 1;
  if (buttons & Qt::RightButton) mask |= 2;
  if (buttons & Qt::MiddleButton) mask |= 4;
  return mask;
}

}  // namespace foundation
