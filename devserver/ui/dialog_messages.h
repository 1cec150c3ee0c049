#pragma once

// How the device server's windows tell the operator something: a modal message box with one OK
// button. Tests record the calls instead.

#include <QMessageBox>
#include <QPointer>
#include <QString>
#include <QWidget>

namespace devserver {

class DialogMessages {
 public:
  virtual ~DialogMessages() = default;
  virtual void Show(QMessageBox::Icon icon, const QString& title, const QString& text,
                    QWidget* parent) = 0;
};

class MessageBoxMessages final : public DialogMessages {
 public:
  void Show(QMessageBox::Icon icon, const QString& title, const QString& text,
            QWidget* parent) override;
};

}  // namespace devserver
