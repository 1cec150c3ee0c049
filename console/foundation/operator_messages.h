#pragma once

// How logic tells the operator something that must be acknowledged. The console's windows
// fill this with a message box; tests record the calls.

#include <QString>

namespace foundation {

class OperatorMessages {
 public:
  virtual ~OperatorMessages() = default;
  // A modal box with the warning icon and an OK button; returns once it is closed.
  virtual void ShowWarning(const QString& text, const QString& title) = 0;
};

}  // namespace foundation
