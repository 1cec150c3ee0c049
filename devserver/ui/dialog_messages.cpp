#include "devserver/ui/dialog_messages.h"

namespace devserver {

void MessageBoxMessages::Show(QMessageBox::Icon icon, const QString& title, const QString& text,
                              QWidget* parent) {
  QMessageBox box(icon, title, text, QMessageBox::Ok, parent);
  box.exec();
}

}  // namespace devserver
