/*
 * Shows each operator warning in a modal box with one OK button and returns once it is dismissed.
 */
#include "console/foundation/ui/message_box_messages.h"

#include <QMessageBox>

namespace foundation {

void MessageBoxMessages::ShowWarning(const QString& text, const QString& title) {
  QMessageBox::warning(parent_, title, text, QMessageBox::Ok);
}

}  // namespace foundation
