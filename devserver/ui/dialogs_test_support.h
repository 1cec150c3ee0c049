#pragma once

// What the window tests share: recorded message boxes and a settings record in a scratch folder.

#include <QMessageBox>
#include <QString>
#include <vector>

#include "devserver/ui/dialog_messages.h"

namespace devserver_test {

struct ShownMessage {
  QMessageBox::Icon icon;
  QString title;
  QString text;
};

class RecordingMessages final : public devserver::DialogMessages {
 public:
  void Show(QMessageBox::Icon icon, const QString& title, const QString& text, QWidget*) override {
    shown.push_back({icon, title, text});
  }
  std::vector<ShownMessage> shown;
};

}  // namespace devserver_test
