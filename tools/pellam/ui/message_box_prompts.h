#pragma once

// The editor's questions and messages as message boxes over its window.

#include <QWidget>

#include "tools/pellam/router_name_editor.h"

namespace pellam {

class MessageBoxPrompts : public EditorPrompts {
 public:
  void set_parent(QWidget* parent) { parent_ = parent; }

  void ShowConflict(const QString& text) override;
  bool AskSaveChanges() override;
  bool AskExit() override;
  void ShowSaveFailure(const QString& text) override;

 private:
  QWidget* parent_ = nullptr;
};

}  // namespace pellam
