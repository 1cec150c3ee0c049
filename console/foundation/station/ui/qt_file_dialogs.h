#pragma once

// The main window's one file dialog: it keeps the name of its previous use, so a command that
// offers no name offers that one.

#include <QPointer>
#include <QWidget>

#include "console/foundation/station/file_dialogs.h"

namespace station {

class QtFileDialogs : public FileDialogs {
 public:
  explicit QtFileDialogs(QWidget* parent) : parent_(parent) {}
  void Choose(const FileDialogSpec& desc,
              std::function<void(std::optional<QString>)> done) override;

 private:
  QPointer<QWidget> parent_;
  QString last_path_;
};

}  // namespace station
