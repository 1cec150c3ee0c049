#pragma once

// Message boxes that the main window's commands show: any buttons, icon and default, answered
// through a continuation. The command returns at once; the continuation runs when the operator
// has answered (never inside the call, so no event loop runs nested in a handler).

#include <QString>
#include <functional>

namespace station {

enum class BoxIcon { kNone, kWarning, kCritical, kQuestion, kInformation };
enum class BoxButtons { kOk, kYesNo, kYesNoCancel, kRetryCancel };
enum class BoxAnswer { kOk, kYes, kNo, kRetry, kCancel };

struct MessageSpec {
  QString title;
  QString text;
  BoxIcon icon = BoxIcon::kNone;
  BoxButtons buttons = BoxButtons::kOk;
  // The button that Enter presses.
  BoxAnswer default_answer = BoxAnswer::kOk;
};

class OperatorDialogs {
 public:
  virtual ~OperatorDialogs() = default;
  virtual void ShowMessage(const MessageSpec& desc,
                           std::function<void(BoxAnswer)> continuation = {}) = 0;
};

}  // namespace station
