#pragma once

// The picon tool's two settings dialogs. Each is filled from the settings in force when it opens;
// "Save" stores the boxes (texts trimmed, numbers by their leading number, rounded), writes
// "Corvel.ini" and closes; "Cancel" closes without storing, and so does another window of the
// program becoming active. New values count from the next message and the next picon pass.

#include <QLineEdit>
#include <QPushButton>
#include <array>

#include "tools/corvel/picon_settings.h"
#include "tools/pellam/ui/tool_windows.h"

namespace corvel {

class PiconTool;

// frmSetZumar: the four server addresses.
class ZumarSettingsDialog : public pellam::ToolDialog {
  Q_OBJECT
 public:
  explicit ZumarSettingsDialog(PiconTool& tool, QWidget* parent = nullptr);

  QLineEdit* AddressBox(int n) const { return addresses_[static_cast<size_t>(n)]; }
  QPushButton* SaveButton() const { return save_; }
  QPushButton* CancelButton() const { return cancel_; }

 private:
  void Save();

  PiconTool& tool_;
  std::array<QLineEdit*, kServerCount + 1> addresses_{};
  QPushButton* save_ = nullptr;
  QPushButton* cancel_ = nullptr;
};

// frmSetPicons: the picon folder, the picture size and the first capture frame.
class PiconSettingsDialog : public pellam::ToolDialog {
  Q_OBJECT
 public:
  explicit PiconSettingsDialog(PiconTool& tool, QWidget* parent = nullptr);

  QLineEdit* SavePathBox() const { return save_path_; }
  QLineEdit* SizeXBox() const { return size_x_; }
  QLineEdit* SizeYBox() const { return size_y_; }
  QLineEdit* FirstFrameBox() const { return first_frame_; }
  QPushButton* SaveButton() const { return save_; }
  QPushButton* CancelButton() const { return cancel_; }

 private:
  void Save();

  PiconTool& tool_;
  QLineEdit* save_path_ = nullptr;
  QLineEdit* size_x_ = nullptr;
  QLineEdit* size_y_ = nullptr;
  QLineEdit* first_frame_ = nullptr;
  QPushButton* save_ = nullptr;
  QPushButton* cancel_ = nullptr;
};

}  // namespace corvel
