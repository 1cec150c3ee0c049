#pragma once

// The main window's one file dialog, as the commands and windows of any area ask for a file.

#include <QString>
#include <functional>
#include <optional>

namespace station {

struct FileDialogSpec {
  bool save = false;
  QString title;
  // "Play List Files" for " (*.PLF)|*.PLF": the dialog lists both letter cases.
  QString description;
  QString pattern;  // "*.PLF"
  // The name offered first; empty: the name of the dialog's previous use.
  QString initial_path;
  // A name typed without an extension gets the pattern's (save); the chosen file must exist
  // (open). The list files' dialogs do neither.
  bool add_extension = true;
  bool must_exist = true;
};

// `done` gets the chosen path, or nothing when cancelled.
class FileDialogs {
 public:
  virtual ~FileDialogs() = default;
  virtual void Choose(const FileDialogSpec& desc,
                      std::function<void(std::optional<QString>)> done) = 0;
};

}  // namespace station
