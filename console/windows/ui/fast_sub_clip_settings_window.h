#pragma once

// frmSetFastSubClip on screen: 18 time-code boxes over the fast sub-clip offsets. Apply And Save
// stores and writes them; Cancel, the close of the window and the loss of activation discard
// the edits.

#include <QWidget>
#include <array>

#include "console/windows/fast_sub_clip_settings_form.h"

class QLineEdit;
class QPushButton;

namespace station {
class OperatorDialogs;
}

namespace windows {

class FastSubClipSettingsWindow : public QWidget {
  Q_OBJECT
 public:
  FastSubClipSettingsWindow(foundation::SettingsStore& settings, QString& timecode_entry_text,
                            station::OperatorDialogs& dialogs, QWidget* parent = nullptr);

  QLineEdit* box(int index) const { return boxes_[static_cast<size_t>(index)]; }
  QPushButton* apply_button() const { return apply_; }
  QPushButton* cancel_button() const { return cancel_; }

 protected:
  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void ApplyAndSave();
  void CloseDialog();
  int BoxIndex(QObject* watched) const;

  FastSubClipSettingsForm form_;
  station::OperatorDialogs& dialogs_;
  std::array<QLineEdit*, kFastSubClipBoxCount> boxes_{};
  QPushButton* apply_ = nullptr;
  QPushButton* cancel_ = nullptr;
  bool closing_ = false;
};

}  // namespace windows
