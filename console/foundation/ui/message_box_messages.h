#pragma once

#include <QPointer>
#include <QWidget>

#include "console/foundation/operator_messages.h"

namespace foundation {

// Operator messages as modal message boxes over `parent`.
class MessageBoxMessages : public OperatorMessages {
 public:
  explicit MessageBoxMessages(QWidget* parent = nullptr) : parent_(parent) {}
  void ShowWarning(const QString& text, const QString& title) override;

 private:
  QPointer<QWidget> parent_;
};

}  // namespace foundation
